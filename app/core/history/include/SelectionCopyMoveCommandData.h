#pragma once

// What a move of a copy of selected pixels recorded: the layer, the
// positions where the move starts and ends, and the pixels with their
// positions at both ends.

#include "KestCommandData.h"

#include <memory>

class QPoint;
struct KTRGBA32i;
template <class T, int TW, int TH>
class VLImage;

class SelectionCopyMoveCommandData : public KestCommandData
{
public:
    SelectionCopyMoveCommandData();
    ~SelectionCopyMoveCommandData() override;

    void SetLayerIndex(unsigned int index);
    void SetStartPos(const QPoint& position);
    void SetStartImagePos(const QPoint& position);
    void SetEndPos(const QPoint& position);
    void SetEndImagePos(const QPoint& position);
    // Copied with shared tiles.
    void SetStartImage(const VLImage<KTRGBA32i, 128, 128>& image);
    void SetEndImage(const VLImage<KTRGBA32i, 128, 128>& image);

    // False without a payload.
    bool GetLayerIndex(unsigned int& index) const;
    bool GetStartPos(QPoint& position) const;
    bool GetStartImagePos(QPoint& position) const;
    bool GetEndPos(QPoint& position) const;
    bool GetEndImagePos(QPoint& position) const;
    bool GetStartImage(VLImage<KTRGBA32i, 128, 128>& image) const;
    bool GetEndImage(VLImage<KTRGBA32i, 128, 128>& image) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;
    // One field of the payload copied out; false without a payload.
    template <class T>
    bool CopyOut(T Payload::*field, T& out) const;

    std::unique_ptr<Payload> m_payload;
};
