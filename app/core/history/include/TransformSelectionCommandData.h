#pragma once

// What an affine transform of the selection recorded: the whole selection
// mask before it with its offset, and the transform, which maps the stored
// mask's own pixel coordinates to canvas coordinates.

#include "KestCommandData.h"

#include <memory>

class QPoint;
class QTransform;
struct KTRGBA32i;
template <class T, int TW, int TH>
class VLImage;

class TransformSelectionCommandData : public KestCommandData
{
public:
    TransformSelectionCommandData();
    ~TransformSelectionCommandData() override;

    // Copied with shared tiles.
    void SetUndoImage(const VLImage<KTRGBA32i, 128, 128>& mask, const QPoint& offset);
    void SetTransform(const QTransform& transform);
    // False without a payload.
    bool GetUndoImage(VLImage<KTRGBA32i, 128, 128>& mask, QPoint& offset) const;
    // Null without a payload.
    const QTransform* GetTransform() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
