#pragma once

// What a free transform or warp of a layer's mask recorded: the whole mask
// before and after it, the rectangles (offset and size) that place each on
// the canvas, and the layer.

#include "KestCommandData.h"

#include <memory>

class QRect;
struct KTRGBA32i;
template <class T, int TW, int TH>
class VLImage;

class WarpMaskCommandData : public KestCommandData
{
public:
    WarpMaskCommandData();
    ~WarpMaskCommandData() override;

    void SetLayerID(unsigned int index);
    void SetUndoGeometry(const QRect& rect);
    void SetRedoGeometry(const QRect& rect);
    // Copied with shared tiles.
    void SetUndoImage(const VLImage<KTRGBA32i, 128, 128>& image);
    void SetRedoImage(const VLImage<KTRGBA32i, 128, 128>& image);

    // False without a payload.
    bool GetLayerID(unsigned int& index) const;
    bool GetUndoGeometry(QRect& rect) const;
    bool GetRedoGeometry(QRect& rect) const;
    bool GetUndoImage(VLImage<KTRGBA32i, 128, 128>& image) const;
    bool GetRedoImage(VLImage<KTRGBA32i, 128, 128>& image) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

protected:
    // The payload holds the layer data's text transforms too
    // (WarpLayerCommandData), which this class neither writes nor reads.
    struct Payload;
    Payload& Ensure();
    Payload* GetPayload() const { return m_payload.get(); }

private:
    std::unique_ptr<Payload> m_payload;
};
