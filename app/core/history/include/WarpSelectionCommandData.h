#pragma once

// What a warp of the selection recorded: the whole selection mask with its
// offset before the warp and after it.

#include "KestCommandData.h"

#include <memory>

class QPoint;
struct KTRGBA32i;
template <class T, int TW, int TH>
class VLImage;

class WarpSelectionCommandData : public KestCommandData
{
public:
    WarpSelectionCommandData();
    ~WarpSelectionCommandData() override;

    // Copied with shared tiles.
    void SetUndoImage(const VLImage<KTRGBA32i, 128, 128>& mask, const QPoint& offset);
    void SetRedoImage(const VLImage<KTRGBA32i, 128, 128>& mask, const QPoint& offset);
    // False without a payload.
    bool GetUndoImage(VLImage<KTRGBA32i, 128, 128>& mask, QPoint& offset) const;
    bool GetRedoImage(VLImage<KTRGBA32i, 128, 128>& mask, QPoint& offset) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
