#pragma once

// What a flip or rotation of layers (or of their masks) recorded: for each
// layer index, the image as it was before (the layer's image or its mask)
// with its position; the transform that redo applies; and the layers' text
// transformation as it was (the identity for layers without one).

#include "KestCommandData.h"

#include <QList>

#include <memory>

class QPoint;
class QTransform;
struct KTRGBA32i;
template <class T, int TW, int TH>
class VLImage;

class TransformCommandData : public KestCommandData
{
public:
    TransformCommandData();
    ~TransformCommandData() override;

    // Replaces an entry already stored under the index; the image is copied
    // with shared tiles.
    void SetUndoLayerImage(uint index, const VLImage<KTRGBA32i, 128, 128>& image, const QPoint& position);
    // False without a payload or an entry for the index.
    bool GetUndoLayerImage(uint index, VLImage<KTRGBA32i, 128, 128>& image, QPoint& position) const;
    // The indexes of the entries, ascending; empty without a payload.
    QList<uint> GetIndexList() const;
    void SetTransform(const QTransform& transform);
    void SetOldTransform(const QTransform& transform);
    // Null without a payload.
    const QTransform* GetTransform() const;
    const QTransform* GetOldTransform() const;
    bool HasPayload() const { return m_payload != nullptr; }

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
