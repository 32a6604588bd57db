#pragma once

// A new layer mask: the layer, where the mask goes, its pixels and the
// document's mask type for it. The constructors compute the pixels from a
// kind of mask (MaskType) and a source image: the layer's own image for
// raster, text and group layers, the selection mask for the selection kinds.
// Written as mask offset, layer index, mask image and mask type.

#include "KestCommandData.h"

#include <memory>

class QPoint;
class QSize;
struct KTRGBA32i;
template <class T, int TW, int TH>
class VLImage;

class LayerMaskCreateCommandData : public KestCommandData
{
public:
    enum MaskType : int
    {
        FromImage = 0,             // a copy of the image
        RevealAll = 1,             // everything shown
        HideAll = 2,               // everything hidden
        FromTransparency = 3,      // the image's alpha
        FromSource = 4,            // the image's brightness
        FromSelection = 5,         // a copy of the selection mask
        FromInvertedSelection = 6  // the selection mask inverted
    };

    // The mask's pixels made from the image as the type says; types above 6
    // leave them empty.
    LayerMaskCreateCommandData(MaskType type, const VLImage<KTRGBA32i, 128, 128>& image, bool maskType);
    // For adjustment and fill layers, which have no image to make a mask of:
    // empty pixels, the mask made of the mask type alone (true for
    // FromTransparency and FromSource). The size is not used.
    LayerMaskCreateCommandData(MaskType type, const QSize& size, bool maskType);
    ~LayerMaskCreateCommandData() override;

    void SetLayerId(unsigned int index);
    bool GetLayerId(unsigned int& index) const;
    void SetMaskOffset(const QPoint& offset);
    bool GetMaskOffset(QPoint& offset) const;
    void SetMaskType(bool maskType);
    bool GetMaskType(bool& maskType) const;
    bool GetImage(VLImage<KTRGBA32i, 128, 128>& image) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
