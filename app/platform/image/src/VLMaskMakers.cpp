/*
 * Builds masks the size of an image and inverts chosen channels of an image. MapRows does the
 * per-pixel work, and GreyLevel packs a computed level into a mask pixel. The makers finish a
 * separate image before assigning it to the output, so mask and source may be the same object.
 */
#include "VLMaskMakers.h"

#include "VLParallel_p.h"

#include <vector>

namespace {

quint32 GreyLevel(quint32 level)
{
    // Level must be 0 to 255, or its bits spill into the neighbouring bytes; 0x80 gives
    // 0x80808080.
    return (level << 24) | (level * 0x010101u);
}

VLImageRGBA32 MaskLike(const VLImageRGBA32& image)
{
    VLImageRGBA32 mask(image.Width(), image.Height(), image.IsTiled() || image.IsEmpty());
    mask.TakeAttributes(image);
    return mask;
}

// Runs f(pixel) -> pixel over every row of `from`, writing into `to` (the
// same size; may be the same image), rows spread over the pool.
template <class F>
void MapRows(const VLImageRGBA32& from, VLImageRGBA32& to, F f)
{
    const int w = from.Width();
    VLParallelFor(from.Height(), [&](int y) {
        // A buffer per row keeps the workers apart, and reading the row whole before writing it is
        // what lets both images be the same.
        std::vector<KTRGBA32i> row(static_cast<std::size_t>(w));
        from.ReadLine(y, 0, row.data(), w * 4);
        for (KTRGBA32i& p : row)
            p = f(p);
        to.WriteLine(y, 0, row.data(), w * 4);
    });
}

} // namespace

void CreateRevealAllMask(VLImageRGBA32& mask, const VLImageRGBA32& image)
{
    VLImageRGBA32 result = MaskLike(image);
    result.Fill(0xFFFFFFFFu);
    mask = result;
}

void CreateHideAllMask(VLImageRGBA32& mask, const VLImageRGBA32& image)
{
    mask = MaskLike(image);
}

void CreateFromTransparancyMask(VLImageRGBA32& mask, const VLImageRGBA32& image)
{
    VLImageRGBA32 result = MaskLike(image);
    MapRows(image, result, [](KTRGBA32i p) { return KTRGBA32i(GreyLevel(quint32(p.a()))); });
    mask = result;
}

void CreateFromSourceMask(VLImageRGBA32& mask, const VLImageRGBA32& image)
{
    VLImageRGBA32 result = MaskLike(image);
    MapRows(image, result, [](KTRGBA32i p) {
        // The weights add up to 1000 and the 500 rounds: opaque pure red gives 76745 / 1000 = 76,
        // which at alpha 128 becomes 9855 / 255 = 38.
        const int luma = (299 * p.r() + 587 * p.g() + 114 * p.b() + 500) / 1000;
        return KTRGBA32i(GreyLevel(quint32((luma * p.a() + 127) / 255)));
    });
    mask = result;
}

void InvertImage(VLImageRGBA32& image, int channels)
{
    quint32 bits = 0;
    if (channels & VLImageChannel_Blue)
        bits |= 0x000000FFu;
    if (channels & VLImageChannel_Green)
        bits |= 0x0000FF00u;
    if (channels & VLImageChannel_Red)
        bits |= 0x00FF0000u;
    if (channels & VLImageChannel_Alpha)
        bits |= 0xFF000000u;
    if (!bits || image.IsEmpty())
        return;
    // Flipping all eight bits of a channel turns v into 255 - v, so a second call restores the
    // image.
    MapRows(image, image, [bits](KTRGBA32i p) { return KTRGBA32i(p.value ^ bits); });
}
