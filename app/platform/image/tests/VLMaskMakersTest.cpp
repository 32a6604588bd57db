/*
 * Checks the mask makers and the per-pixel blend operators against 32-bit ARGB values worked out
 * by hand. The mask test passes one mask image to four makers in turn, each replacing what the
 * last one left, then inverts a selection twice to get back to its start. The blend operators
 * change their destination d in place, so d is set again before each call.
 */
#include "KTBlend.h"
#include "VLCompose.h"
#include "VLMaskMakers.h"

#include <gtest/gtest.h>

namespace {

TEST(VLMaskMakers, MasksFromAnImageAndTheirInversion)
{
    VLImageRGBA32 image(200, 3);
    image.SetPixel(0, 0, 0x80FFFFFFu);
    image.SetPixel(150, 2, 0xFF000000u);
    image.SetPixel(151, 2, 0xFFFFFFFFu);

    VLImageRGBA32 mask;
    CreateRevealAllMask(mask, image);
    EXPECT_EQ(mask.Size(), image.Size());
    EXPECT_EQ(mask.GetPixel(199, 2) >> 24, 255u);
    CreateHideAllMask(mask, image);
    EXPECT_EQ(mask.GetPixel(199, 2) >> 24, 0u);

    // The source's alpha goes into all four bytes, so 0x80FFFFFF gives 0x80808080. A pixel that
    // was never set has alpha 0 and gives 0.
    CreateFromTransparancyMask(mask, image);
    EXPECT_EQ(mask.GetPixel(0, 0), 0x80808080u);
    EXPECT_EQ(mask.GetPixel(1, 0), 0u);

    CreateFromSourceMask(mask, image);
    EXPECT_EQ(mask.GetPixel(150, 2) >> 24, 0u) << "black content hides";
    EXPECT_EQ(mask.GetPixel(151, 2) >> 24, 255u) << "white content shows";
    EXPECT_EQ(mask.GetPixel(0, 0) >> 24, 128u) << "half-transparent white shows half";

    // Inverting the levels of an inverted selection gives back the selection.
    VLImageRGBA32 selection(200, 3);
    selection.SetPixel(10, 1, 0xC0000000u);
    // A clone, because InvertImage works in place and the selection is needed unchanged for the
    // last comparison.
    VLImageRGBA32 inverted = selection.Clone();
    InvertImage(inverted, VLImageChannel_Alpha);
    // 255 - 0xC0 = 0x3F; the colour bytes stay 0 because only the alpha channel is named.
    EXPECT_EQ(inverted.GetPixel(10, 1), 0x3F000000u);
    EXPECT_EQ(inverted.GetPixel(11, 1), 0xFF000000u);
    EXPECT_EQ(selection.GetPixel(11, 1), 0u) << "the original is untouched";
    InvertImage(inverted, VLImageChannel_Alpha);
    EXPECT_EQ(inverted, selection);
}

TEST(KTBlend, PixelOperatorsMatchTheirRules)
{
    // Source over at full and half opacity.
    KTRGBA32i d = 0xFF0000FFu;
    KTBlend::KTSourceOver<>(256)(0xFFFF0000u, d);
    EXPECT_EQ(d, 0xFFFF0000u);
    d = 0xFF0000FFu;
    // Opacity runs to 256, so 128 is half: red rises to 0x80 and blue falls to 0x7F, which
    // together still make 255.
    KTBlend::KTSourceOver<1>(128)(0xFFFF0000u, d);
    EXPECT_EQ(d, 0xFF80007Fu);
    d = 0x00000000u;
    KTBlend::KTSourceOver<>(256)(0x80123456u, d);
    EXPECT_EQ(d, 0x80123456u);

    // Destination over: the source only shows through holes.
    d = 0xFF0000FFu;
    KTBlend::KTDestinationOver<>(256)(0xFFFF0000u, d);
    EXPECT_EQ(d, 0xFF0000FFu);
    d = 0x00000000u;
    KTBlend::KTDestinationOver<>(256)(0xFFFF0000u, d);
    EXPECT_EQ(d, 0xFFFF0000u);

    // Through a selection: full takes the source, empty keeps, half mixes.
    const KTBlend::KTSourceBySelection bySelection;
    d = 0xFF000000u;
    bySelection(0xFFFFFFFFu, d, 0xFF000000u);
    EXPECT_EQ(d, 0xFFFFFFFFu);
    d = 0xFF000000u;
    // Only the selection's alpha counts; its white colour bytes must not let the source through.
    bySelection(0xFFFFFFFFu, d, 0x00FFFFFFu);
    EXPECT_EQ(d, 0xFF000000u);
    d = 0xFF000000u;
    bySelection(0xFFFFFFFFu, d, 0x80000000u);
    EXPECT_EQ(d, 0xFF808080u);

    // Source minus destination plus the offset, clamped; the destination's alpha.
    d = 0x40808080u;
    KTBlend::KTSubtractRGBSrcByDst(128)(0xFF9080F0u, d);
    EXPECT_EQ(d, 0x409080F0u);
    d = 0xFF20FF00u;
    // Red 255 - 32 + 128 = 351 is held at 255, green 0 - 255 + 128 = -127 at 0, and blue is the
    // bare offset, 0x80.
    KTBlend::KTSubtractRGBSrcByDst(128)(0xFFFF0000u, d);
    EXPECT_EQ(d, 0xFFFF0080u);
}

} // namespace
