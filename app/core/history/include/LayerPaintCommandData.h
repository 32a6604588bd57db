#pragma once

// What a pixel change of one layer recorded: the old and the new pixels of
// the changed area, the rectangles of the images that are put back and put
// in, the layer's rectangle before the change and the canvas rectangle the
// change covers (which may reach beyond the layer: the layer then grows).
// Only the changed area is kept, never the whole layer.

#include "KestCommandData.h"

#include <memory>

class QRect;
struct KTRGBA32i;
template <class T, int TW, int TH>
class VLImage;

class LayerPaintCommandData : public KestCommandData
{
public:
    LayerPaintCommandData();
    ~LayerPaintCommandData() override;

    void SetLayerID(unsigned int index);
    // The layer's (mask's) canvas rectangle before the change.
    void SetUndoGeometry(const QRect& rect);
    // The canvas rectangle the change covers.
    void SetRedoGeometry(const QRect& rect);
    // The images are copied with shared tiles; rect is the part of the image
    // that is put back (put in); an empty rectangle means the whole image.
    void SetUndoImage(const VLImage<KTRGBA32i, 128, 128>& image, const QRect& rect);
    void SetRedoImage(const VLImage<KTRGBA32i, 128, 128>& image, const QRect& rect);

    bool GetLayerID(unsigned int& index) const;
    bool GetUndoGeometry(QRect& rect) const;
    bool GetRedoGeometry(QRect& rect) const;
    bool GetUndoImage(VLImage<KTRGBA32i, 128, 128>& image, QRect& rect) const;
    bool GetRedoImage(VLImage<KTRGBA32i, 128, 128>& image, QRect& rect) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
