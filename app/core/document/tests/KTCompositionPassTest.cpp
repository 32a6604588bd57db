/*
 * Composes small layer stacks through KTCompositionPass and compares the pixels with a picture
 * built by another route: direct Compose calls, a simpler stack, a pixel loop or a second pass.
 * Layers are listed top to bottom and Stack puts a cache record at index 0, so the first listed
 * layer is record 1; the parent and clipBase numbers in the tests count that way. A pass is built
 * from layers, a region and the canvas size, its options are set next, and Run then fills an image
 * of the region's size. InvertAdjustment objects are shared with the tests, which read back what
 * the pass attached and how often it called them.
 */
#include "KTCompositionPass.h"
#include "KTCompositionRules.h"
#include "KTCompositionTestSupport.h"

#include <VLCompose.h>
#include <VLCompositionMode.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace KTCompositionTest;

namespace {

// The region is in canvas coordinates while the result starts at its own (0, 0): for QRect(100,
// 90, 60, 60) the output is 60 x 60 and its pixel (0, 0) is canvas pixel (100, 90). Callers
// therefore compare it with CopyRegion of the full picture.
VLImageRGBA32 ComposeRegion(const QVector<KTCompositionLayer>& layers, const QRect& region)
{
    VLImageRGBA32 out(region.width(), region.height(), true);
    KTCompositionPass pass(layers, region, Canvas);
    // A fatal ASSERT_TRUE does not compile in a function that returns a value, so a failed Run is
    // recorded here and the test goes on to compare whatever was left in the image.
    EXPECT_TRUE(pass.Run(out));
    return out;
}

VLImageRGBA32 ComposeAll(const QVector<KTCompositionLayer>& layers)
{
    return ComposeRegion(layers, CanvasRect);
}

// What the library gives for the layers composed one by one onto a
// background, each at its own blend operation and opacity.
VLImageRGBA32 Background()
{
    // Passing false for varyAlpha makes alpha 255 everywhere. The pixels depend only on the
    // arguments, so repeated calls give equal pictures, and a test may use one call in the stack
    // and another for the expected result.
    return Pattern(Canvas.width(), Canvas.height(), 3, false);
}

} // namespace

TEST(KTCompositionRules, BlendModeTableAndUnknownModes)
{
    // Each row is a layer blend mode and the compose mode expected for it. A second value of -1
    // marks a mode without a mapping, which includes gaps inside the range such as 13 and 31 as
    // well as negative input.
    const int table[][2] = {{0, 0},   {1, 13},  {2, 14},  {3, 15},  {4, 22},  {5, 23},   {6, 17},  {7, 16},
                            {8, 21},  {9, 20},  {10, 18}, {11, 19}, {12, 12}, {32, 8},   {90, 41}, {100, -1},
                            {13, -1}, {-5, -1}, {31, -1}, {91, -1}};
    for (const auto& row : table) {
        EXPECT_EQ(KTCompositionRules::ToComposeMode(row[0]), row[1]) << "blend mode " << row[0];
        // The two functions differ only for unmapped modes: for 100, ToComposeMode gives -1 while
        // ComposeOperation falls back to 0, the operation blend mode 0 also has. For mapped modes
        // they agree, as with 1, where both give 13.
        EXPECT_EQ(KTCompositionRules::ComposeOperation(row[0]), row[1] < 0 ? 0 : row[1]) << "blend mode " << row[0];
    }
}

// Every blend mode of the layer table, through the pass, against the library
// called with the mapped operation; the layer crosses the tile seams.
TEST(KTCompositionPass, EveryBlendModeComposesWithItsOperation)
{
    const VLImageRGBA32 top = Pattern(170, 150, 9);
    // Mode 77 has no row in the table test. Like the others it is compared with what
    // ComposeOperation returns for it, so this loop checks that the pass uses the mapping, not
    // that the mapping itself is right.
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 32, 90, 77}) {
        const auto layers = Stack({Pixels(top, QPoint(60, 50), mode, 0.8), Pixels(Background(), QPoint(0, 0))});
        VLImageRGBA32 expected = Background();
        // Works on the library directly, with no pass involved: the background is already in the
        // target, and the top layer is laid at the same position and opacity as in the stack.
        Compose(top, top.GetImageRect(), KTCompositionRules::ComposeOperation(mode), expected,
                QRect(QPoint(60, 50), top.Size()), 0.8, false);
        EXPECT_TRUE(ComposeAll(layers) == expected) << "blend mode " << mode;
    }
}

// Stack({}) still holds record 0, so the pass gets one record and not an empty vector. That record
// must add nothing to the picture and Run must still succeed.
TEST(KTCompositionPass, OnlyTheCacheLayerGivesATransparentCanvas)
{
    const VLImageRGBA32 out = ComposeAll(Stack({}));
    EXPECT_TRUE(out == VLImageRGBA32(Canvas.width(), Canvas.height(), false));
}

TEST(KTCompositionPass, HalfOpaqueGreyOverWhiteIsMidGrey)
{
    // Black at 0.5 over opaque white gives 0.5 * 0 + 0.5 * 255 = 127.5 in each channel. The
    // tolerance of 1 around 128 admits 127 to 129, so rounding either way passes, while alpha must
    // be exactly 255.
    const auto layers = Stack({Pixels(Solid(300, 260, 0xFF000000), QPoint(0, 0), 0, 0.5),
                               Pixels(Solid(300, 260, 0xFFFFFFFF), QPoint(0, 0))});
    const VLImageRGBA32 out = ComposeAll(layers);
    // The first and last pixel of the canvas are among the samples, so a layer that stops short of
    // the right or bottom edge is noticed.
    for (QPoint p : {QPoint(0, 0), QPoint(128, 128), QPoint(299, 259)}) {
        const KTRGBA32i px = out.GetPixel(p.x(), p.y());
        EXPECT_EQ(px.a(), 255);
        EXPECT_NEAR(px.r(), 128, 1);
        EXPECT_NEAR(px.g(), 128, 1);
        EXPECT_NEAR(px.b(), 128, 1);
    }
}

// Pass-through groups hand their opacity to their members; a normal group
// composes its members into a buffer laid at the group's opacity.
TEST(KTCompositionPass, GroupOpacities)
{
    const VLImageRGBA32 top = Pattern(170, 150, 5);
    auto member = Pixels(top, QPoint(40, 30), 0, 0.5);
    member.flags |= KTCompositionRules::FlagInGroup;
    // Record 1 is the group, the first entry of both stacks below. The same member record is used
    // in both, so only the kind of group changes the result.
    member.parent = 1;

    auto passThrough = Stack({Group(true, 0, 0.5), member, Pixels(Background(), QPoint(0, 0))});
    // The group's 0.5 times the member's 0.5 is 0.25, so a single ungrouped layer at 0.25 must
    // give the same pixels.
    auto flat = Stack({Pixels(top, QPoint(40, 30), 0, 0.25), Pixels(Background(), QPoint(0, 0))});
    EXPECT_TRUE(ComposeAll(passThrough) == ComposeAll(flat));

    auto normal = Stack({Group(false, 1, 0.5), member, Pixels(Background(), QPoint(0, 0))});
    // For the normal group the two opacities act at different stages: the member goes into an
    // empty buffer at its own 0.5 with operation 0, and the whole buffer is then multiplied onto
    // the background at the group's 0.5.
    VLImageRGBA32 buffer(300, 260, true);
    Compose(top, top.GetImageRect(), 0, buffer, QRect(QPoint(40, 30), top.Size()), 0.5, false);
    VLImageRGBA32 expected = Background();
    Compose(buffer, buffer.GetImageRect(), VLCompositionMode_Multiply, expected, expected.GetImageRect(), 0.5,
            false);
    EXPECT_TRUE(ComposeAll(normal) == expected);
}

// The opacity of a pass-through group reaches every kind of member: a normal
// group inside it is laid down at the product once (its overlapping members
// are not each faded), and an adjustment inside it is applied at the product.
TEST(KTCompositionPass, PassThroughOpacityReachesNestedGroupsAndAdjustments)
{
    const VLImageRGBA32 background = Background();
    const VLImageRGBA32 a = Solid(170, 150, 0xFFFF0000), b = Solid(160, 140, 0xFF0000FF);
    auto normal = Group(false, 0, 0.8);
    // Records are 1 pass-through group, 2 normal group, 3 lb, 4 la and 5 background, so the normal
    // group sits in record 1 and both pixel layers in record 2. Here only parent is set, without
    // FlagInGroup, and the layers must still count as members.
    normal.parent = 1;
    auto la = Pixels(a, QPoint(20, 30));
    la.parent = 2;
    auto lb = Pixels(b, QPoint(110, 100));
    lb.parent = 2;
    const auto nested = Stack({Group(true, 0, 0.5), normal, lb, la, Pixels(background, QPoint())});

    // The members overlap at x 110 to 189 and y 100 to 179. Composed at full opacity into the
    // buffer, blue hides red there, and the buffer is laid down once at 0.5 * 0.8 = 0.4. Fading
    // each member separately would let red show through the blue.
    VLImageRGBA32 buffer(300, 260, true);
    Compose(a, a.GetImageRect(), 0, buffer, QRect(QPoint(20, 30), a.Size()), 1.0, false);
    Compose(b, b.GetImageRect(), 0, buffer, QRect(QPoint(110, 100), b.Size()), 1.0, false);
    VLImageRGBA32 expected = background;
    Compose(buffer, buffer.GetImageRect(), 0, expected, expected.GetImageRect(), 0.4, false);
    const VLImageRGBA32 full = ComposeAll(nested);
    EXPECT_TRUE(full == expected);
    // The first rectangle contains the corner where the overlap begins, at (110, 100). The second
    // is a strip three pixels wide over the full height.
    for (QRect r : {QRect(100, 90, 60, 60), QRect(127, 0, 3, 260)})
        EXPECT_TRUE(ComposeRegion(nested, r) == full.CopyRegion(r)) << r.x() << "," << r.y();

    // Both ways of applying the adjustment must give one picture: with false, BeginTransformation
    // returns null and the inversion has to come from Process; with true, the returned
    // transformation does the work.
    for (bool asTransformation : {false, true}) {
        auto adjustment = KTCompositionLayer();
        adjustment.kind = KTCompositionLayer::Adjustment;
        adjustment.adjustment = std::make_shared<InvertAdjustment>(asTransformation);
        adjustment.opacity = 0.8;
        adjustment.parent = 1;
        VLImageRGBA32 inverted = background;
        InvertAdjustment().Process(inverted, inverted.GetImageRect(), Canvas);
        VLImageRGBA32 adjusted = background;
        // The expected picture blends a fully inverted copy over the original at 0.5 * 0.8 = 0.4,
        // so the group's opacity has to reach the adjustment although it has no pixels of its own.
        Compose(inverted, inverted.GetImageRect(), 0, adjusted, adjusted.GetImageRect(), 0.4, true);
        EXPECT_TRUE(ComposeAll(Stack({Group(true, 0, 0.5), adjustment, Pixels(background, QPoint())})) == adjusted)
            << "transformation " << asTransformation;
    }
}

// Visibility is inherited through nested groups. Layer la sits in inner, which sits in outer, so
// hiding outer has to remove la two levels down as well as its direct member lb.
TEST(KTCompositionPass, HiddenGroupHidesEveryMemberHiddenMemberAlone)
{
    const VLImageRGBA32 a = Pattern(120, 100, 1), b = Pattern(130, 90, 2);
    auto inner = Group(false);
    inner.parent = 1;
    inner.flags |= KTCompositionRules::FlagInGroup;
    auto la = Pixels(a, QPoint(10, 10));
    la.parent = 2;
    auto lb = Pixels(b, QPoint(150, 140));
    lb.parent = 1;
    auto outer = Group(true);

    auto hiddenOuter = outer;
    hiddenOuter.flags &= ~KTCompositionRules::FlagVisible;
    const VLImageRGBA32 background = Background();
    EXPECT_TRUE(ComposeAll(Stack({hiddenOuter, inner, la, lb, Pixels(background, QPoint())})) == background);

    // Hiding one member must not affect its neighbours: lb remains, and since both groups keep
    // their default opacity the result equals a flat stack holding only b and the background.
    auto hiddenA = la;
    hiddenA.flags &= ~KTCompositionRules::FlagVisible;
    const auto onlyB = Stack({Pixels(b, QPoint(150, 140)), Pixels(background, QPoint())});
    EXPECT_TRUE(ComposeAll(Stack({outer, inner, hiddenA, lb, Pixels(background, QPoint())})) == ComposeAll(onlyB));
}

TEST(KTCompositionPass, MaskAppliesOnlyWhenPresentAndEnabled)
{
    const VLImageRGBA32 top = Pattern(200, 180, 4);
    auto layer = Pixels(top, QPoint(50, 40));
    // The mask has the layer's size and position, so they line up pixel for pixel. Its alpha is x
    // * 255 / 199 in whole numbers: 0 at canvas column 50, 128 at column 150 and 255 at column
    // 249.
    layer.mask = RampMask(200, 180);
    layer.maskPosition = QPoint(50, 40);
    const auto plain = ComposeAll(Stack({Pixels(top, QPoint(50, 40)), Pixels(Background(), QPoint())}));

    // The words are assigned whole, replacing the default flags. 0x10 has neither mask bit, 0x30
    // adds only 0x20 and 0x90 adds only 0x80; in each case the mask image is there but must be
    // ignored. 0xB0 below carries both bits, and only then does the mask count.
    for (uint flags : {0x10u, 0x30u, 0x90u}) {
        auto l = layer;
        l.flags = flags;
        EXPECT_TRUE(ComposeAll(Stack({l, Pixels(Background(), QPoint())})) == plain) << std::hex << flags;
    }
    auto masked = layer;
    masked.flags = 0xB0;
    VLImageRGBA32 expected = Background();
    ComposeMaskOn(top, top.GetImageRect(), 0, expected, QRect(QPoint(50, 40), top.Size()), 1.0, layer.mask,
                  layer.mask.GetImageRect(), true, false);
    const VLImageRGBA32 out = ComposeAll(Stack({masked, Pixels(Background(), QPoint())}));
    EXPECT_TRUE(out == expected);
    // The left edge of the ramp shows the background.
    EXPECT_EQ(out.GetPixel(50, 100), Background().GetPixel(50, 100));
}

// A clipping layer names its base by record index in clipBase and shows only where that base has
// pixels. There is no background in these stacks, so places where nothing is drawn must read as 0.
TEST(KTCompositionPass, ClippingMaskShowsOnlyOverAVisibleBase)
{
    const VLImageRGBA32 clipper = Solid(300, 260, 0xFFFF0000);
    // The base covers a block in the middle.
    auto base = Pixels(Solid(100, 80, 0xFF00FF00), QPoint(120, 100));
    auto clip = Pixels(clipper, QPoint(0, 0));
    clip.flags |= KTCompositionRules::FlagClippingMask;
    // Record 2 is the layer listed straight after clip. The base covers x 120 to 219 and y 100 to
    // 179, so (219, 179) is its last pixel and (220, 179) lies just outside.
    clip.clipBase = 2;

    const VLImageRGBA32 out = ComposeAll(Stack({clip, base}));
    EXPECT_EQ(quint32(out.GetPixel(150, 120)), 0xFFFF0000u);
    EXPECT_EQ(quint32(out.GetPixel(10, 10)), 0u);
    EXPECT_EQ(quint32(out.GetPixel(219, 179)), 0xFFFF0000u);
    EXPECT_EQ(quint32(out.GetPixel(220, 179)), 0u);

    // A hidden base does not set its clipping layer free: the run disappears with it and the
    // canvas stays empty.
    auto hiddenBase = base;
    hiddenBase.flags &= ~KTCompositionRules::FlagVisible;
    EXPECT_TRUE(ComposeAll(Stack({clip, hiddenBase})) == VLImageRGBA32(300, 260, true));

    // An adjustment has no pixels to clip to, so a layer that rests on one shows nothing.
    KTCompositionLayer adjustmentBase;
    adjustmentBase.kind = KTCompositionLayer::Adjustment;
    EXPECT_TRUE(ComposeAll(Stack({clip, adjustmentBase})) == VLImageRGBA32(300, 260, true));

    // A clipping run over a group that is a clip base: the run shows where
    // the group's members are.
    auto group = Group(true);
    // Both clipping layers point at record 3, the group, whose member is record 4. The group is
    // pass-through, yet with clipBaseGroup set its members' shape has to be available for the run
    // above it.
    group.clipBaseGroup = true;
    auto member = Pixels(Solid(60, 60, 0xFF0000FF), QPoint(130, 130));
    member.parent = 3;
    auto clip2 = clip;
    clip2.clipBase = 3;
    auto clip1 = clip;
    clip1.clipBase = 3;
    // White at alpha 0x80 lies over opaque red, which lies over the blue member. At (131, 131) red
    // stays 255 and blue becomes about 255 * 128 / 255 = 128. Without clip2 blue would be 255, so
    // the value shows that both layers of the run were composed.
    clip1.image = Solid(300, 260, 0x80FFFFFF);
    const VLImageRGBA32 grouped = ComposeAll(Stack({clip1, clip2, group, member}));
    EXPECT_EQ(grouped.GetPixel(131, 131).a(), 255);
    EXPECT_EQ(grouped.GetPixel(131, 131).r(), 255);
    EXPECT_NEAR(grouped.GetPixel(131, 131).b(), 128, 1);
    // The member starts at (130, 130), so this pixel is one step outside it on the diagonal, and
    // neither clipping layer may show there.
    EXPECT_EQ(quint32(grouped.GetPixel(129, 129)), 0u);
}

// A pass-through group with a mask: outside the mask the layers below show
// unchanged; inside it the group looks as without the mask, its opacity
// applied once.
TEST(KTCompositionPass, MaskedPassThroughGroup)
{
    const VLImageRGBA32 top = Pattern(200, 200, 8);
    // Inside the mask the member counts at 0.8 * 0.5 = 0.4. Applying the group's opacity again
    // when the masked result is laid down would make it 0.2 and differ from the unmasked picture.
    auto member = Pixels(top, QPoint(50, 30), 1, 0.8);
    member.parent = 1;
    auto group = Group(true, 0, 0.5);
    const auto unmasked = ComposeAll(Stack({group, member, Pixels(Background(), QPoint())}));

    auto masked = group;
    // 0xA0 is 0x80 and 0x20 together, the two bits that MaskAppliesOnlyWhenPresentAndEnabled shows
    // to be needed for a mask to count.
    masked.flags |= 0xA0;
    masked.mask = VLImageRGBA32(300, 260, true);
    // Revealed on the left half only.
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 150; ++x)
            masked.mask.SetPixel(x, y, KTRGBA32i(0xFFFFFFFFu));
    masked.maskType = false;
    const auto out = ComposeAll(Stack({masked, member, Pixels(Background(), QPoint())}));
    const VLImageRGBA32 background = Background();
    // The mask's edge lies between x 149 and x 150, and both columns are sampled. The member
    // covers x 50 to 249 and y 30 to 229, so the samples outside the mask still lie on the member
    // and would change if the mask were ignored.
    for (QPoint p : {QPoint(60, 40), QPoint(149, 200), QPoint(140, 129)})
        EXPECT_EQ(out.GetPixel(p.x(), p.y()), unmasked.GetPixel(p.x(), p.y())) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(150, 40), QPoint(249, 229), QPoint(200, 128)})
        EXPECT_EQ(out.GetPixel(p.x(), p.y()), background.GetPixel(p.x(), p.y())) << p.x() << "," << p.y();
}

// The test adjustment inverts colours: through Process on a copy and as a
// transformation in place alike; inside a normal group only the members
// below it change; without an adjustment object nothing changes.
TEST(KTCompositionPass, AdjustmentLayers)
{
    const VLImageRGBA32 background = Background();
    auto inverted = background.Clone();
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x) {
            KTRGBA32i p = inverted.GetPixel(x, y);
            // The exclusive or flips red, green and blue and leaves the alpha byte alone:
            // 0xFF102030 becomes 0xFFEFDFCF, the value the group and clipping checks further down
            // expect.
            p.value ^= 0x00FFFFFF;
            inverted.SetPixel(x, y, p);
        }
    for (bool asTransformation : {false, true}) {
        KTCompositionLayer adjustment;
        adjustment.kind = KTCompositionLayer::Adjustment;
        // Keeping a pointer of the derived type lets the test read the counters and the attached
        // image after the pass has used the same object through the layer.
        auto invert = std::make_shared<InvertAdjustment>(asTransformation);
        adjustment.adjustment = invert;
        KTCompositionPass pass(Stack({adjustment, Pixels(background, QPoint())}), CanvasRect, Canvas);
        // Has to come before Run, since the checks on attached, changes and lastChanged below rely
        // on the pass handing the adjustment the picture beneath it. Exactly one notice, covering
        // the whole canvas, is expected per run.
        pass.SetAttachAdjustmentTargets(true);
        VLImageRGBA32 out(300, 260, true);
        ASSERT_TRUE(pass.Run(out));
        EXPECT_TRUE(out == inverted) << asTransformation;
        // The adjustment saw the pixels beneath it, unadjusted.
        EXPECT_TRUE(invert->attached == background);
        EXPECT_EQ(invert->changes.load(), 1);
        EXPECT_EQ(invert->lastChanged, CanvasRect);
    }

    // With a mask revealing the right half only.
    KTCompositionLayer maskedAdjustment;
    maskedAdjustment.kind = KTCompositionLayer::Adjustment;
    maskedAdjustment.adjustment = std::make_shared<InvertAdjustment>(true);
    maskedAdjustment.flags |= 0xA0;
    // The mask image is only 150 wide and placed at x 150. Column 10 lies outside the image
    // altogether and must count as hidden, not as revealed.
    maskedAdjustment.mask = VLImageRGBA32(150, 260, true);
    maskedAdjustment.mask.Fill(KTRGBA32i(0xFFFFFFFFu));
    maskedAdjustment.maskPosition = QPoint(150, 0);
    maskedAdjustment.maskType = false;
    const VLImageRGBA32 half = ComposeAll(Stack({maskedAdjustment, Pixels(background, QPoint())}));
    EXPECT_EQ(half.GetPixel(10, 10), background.GetPixel(10, 10));
    EXPECT_EQ(half.GetPixel(200, 10), inverted.GetPixel(200, 10));

    // Inside a normal group: the layer outside the group keeps its colours.
    auto group = Group(false);
    KTCompositionLayer inGroup;
    inGroup.kind = KTCompositionLayer::Adjustment;
    inGroup.adjustment = std::make_shared<InvertAdjustment>(false);
    inGroup.parent = 1;
    auto member = Pixels(Solid(100, 100, 0xFF102030), QPoint(0, 0));
    member.parent = 1;
    // The group's buffer is transparent outside the 100 x 100 member, and inversion keeps alpha,
    // so nothing is added at (200, 200). An adjustment that reached past its group would have
    // inverted the background there.
    const VLImageRGBA32 grouped = ComposeAll(Stack({group, inGroup, member, Pixels(background, QPoint())}));
    EXPECT_EQ(quint32(grouped.GetPixel(50, 50)), 0xFFEFDFCFu);
    EXPECT_EQ(grouped.GetPixel(200, 200), background.GetPixel(200, 200));

    // A missing adjustment in multiply mode leaves the picture alone.
    KTCompositionLayer missing;
    missing.kind = KTCompositionLayer::Adjustment;
    // Multiply makes an error visible: if the picture were blended with itself, a channel of 128
    // would drop to about 128 * 128 / 255 = 64. With mode 0 the same mistake on this opaque
    // picture would go unnoticed.
    missing.blendMode = 1;
    EXPECT_TRUE(ComposeAll(Stack({missing, Pixels(background, QPoint())})) == background);

    // A clipping adjustment changes only the pixels of its base.
    KTCompositionLayer clipped;
    clipped.kind = KTCompositionLayer::Adjustment;
    clipped.adjustment = std::make_shared<InvertAdjustment>(false);
    clipped.flags |= KTCompositionRules::FlagClippingMask;
    clipped.clipBase = 2;
    const VLImageRGBA32 clippedOut =
        ComposeAll(Stack({clipped, Pixels(Solid(100, 100, 0xFF102030), QPoint(0, 0)), Pixels(background, QPoint())}));
    EXPECT_EQ(quint32(clippedOut.GetPixel(50, 50)), 0xFFEFDFCFu);
    EXPECT_EQ(clippedOut.GetPixel(200, 200), background.GetPixel(200, 200));
}

// An adjustment whose transformation ignores the pixels is applied tile by
// tile among the layers beneath it: every picture, every attached image and
// every notice is what the pass applying it to the whole target gives.
TEST(KTCompositionPass, StackedAdjustmentsGiveTheWholeTargetPixels)
{
    const VLImageRGBA32 background = Background();
    using Adjustments = std::vector<std::shared_ptr<InvertAdjustment>>;
    // Each case builds its stack with adjustments made by `make`.
    using Build = std::function<QVector<KTCompositionLayer>(const std::function<KTCompositionLayer()>& make)>;
    auto adjustmentLayer = [](const std::function<KTCompositionLayer()>& make, int mode, double opacity) {
        KTCompositionLayer layer = make();
        layer.blendMode = mode;
        layer.opacity = opacity;
        return layer;
    };
    // One stack that is composed twice. The builder is stored instead of the layers because each
    // run needs fresh adjustment objects, whose counters start at 0.
    struct Case
    {
        const char* name;
        Build build;
        QRect region;
        bool flattenGroups = false;
    };
    const std::vector<Case> cases = {
        {"on top, screen at 60 %",
         [&](const auto& make) {
             return Stack({adjustmentLayer(make, 3, 0.6), Pixels(Pattern(260, 200, 21), QPoint(20, 30), 1, 0.9),
                           Pixels(background, QPoint())});
         },
         CanvasRect},
        {"masked, with layers above it in the same stack",
         [&](const auto& make) {
             KTCompositionLayer masked = adjustmentLayer(make, 9, 0.8);
             masked.flags |= 0xA0;
             masked.mask = RampMask(220, 200);
             masked.maskPosition = QPoint(40, 20);
             masked.maskType = false;
             return Stack({Pixels(Pattern(120, 90, 22), QPoint(150, 150), 2, 0.7), masked,
                           Pixels(Pattern(200, 240, 23), QPoint(60, 0), 11, 1.0), Pixels(background, QPoint())});
         },
         CanvasRect},
        {"two in a row over a layer that leaves tiles absent",
         [&](const auto& make) {
             // The only pixels lie in x 10 to 109 and y 10 to 99, so the adjustments also meet
             // tiles with nothing in them. The HasTile checks below require that these are absent
             // or present alike in both runs.
             return Stack({adjustmentLayer(make, 0, 0.5), adjustmentLayer(make, 1, 1.0),
                           Pixels(Pattern(100, 90, 24), QPoint(10, 10), 0, 1.0)});
         },
         CanvasRect},
        {"inside a masked normal group, a member above it",
         [&](const auto& make) {
             auto group = Group(false, 12, 0.9);
             group.flags |= 0xA0;
             group.mask = RampMask(300, 260);
             auto above = Pixels(Pattern(140, 150, 25), QPoint(90, 90), 3, 0.8);
             above.parent = 1;
             KTCompositionLayer inGroup = adjustmentLayer(make, 0, 0.7);
             inGroup.parent = 1;
             auto below = Pixels(Pattern(200, 160, 26), QPoint(50, 60), 0, 1.0);
             below.parent = 1;
             return Stack({group, above, inGroup, below, Pixels(background, QPoint())});
         },
         CanvasRect},
        {"inside a pass-through group at 70 %",
         [&](const auto& make) {
             // The adjustment has full opacity itself and is applied at 0.7 through the group; the
             // layer below it counts at 0.9 * 0.7 = 0.63.
             auto group = Group(true, 0, 0.7);
             KTCompositionLayer inGroup = adjustmentLayer(make, 6, 1.0);
             inGroup.parent = 1;
             auto below = Pixels(Pattern(200, 160, 27), QPoint(50, 60), 1, 0.9);
             below.parent = 1;
             return Stack({group, inGroup, below, Pixels(background, QPoint())});
         },
         CanvasRect},
        {"a rectangle across the tile seams",
         [&](const auto& make) {
             return Stack({adjustmentLayer(make, 8, 0.9), Pixels(Pattern(260, 200, 28), QPoint(20, 30), 9, 0.9),
                           Pixels(background, QPoint())});
         },
         QRect(77, 101, 150, 140)},
        {"clipped to the layer beneath (applied to the whole target)",
         [&](const auto& make) {
             KTCompositionLayer clipped = adjustmentLayer(make, 0, 1.0);
             clipped.flags |= KTCompositionRules::FlagClippingMask;
             clipped.clipBase = 2;
             return Stack({clipped, Pixels(Pattern(100, 100, 29), QPoint(30, 40)), Pixels(background, QPoint())});
         },
         CanvasRect},
        {"in a flattened group that a clipping mask rests on (the group composed again alone)",
         [&](const auto& make) {
             auto clipper = Pixels(Pattern(200, 200, 30), QPoint(40, 30), 1, 0.9);
             clipper.flags |= KTCompositionRules::FlagClippingMask;
             // Record 2 is the group, which is both the clip base of the layer above and the
             // parent of the adjustment and the pixel layer. Composing it a second time for its
             // shape must not send the adjustment further notices, which the comparison of changes
             // would reveal.
             clipper.clipBase = 2;
             auto group = Group(false, 0, 1.0);
             KTCompositionLayer inGroup = adjustmentLayer(make, 0, 0.8);
             inGroup.parent = 2;
             auto member = Pixels(Pattern(160, 150, 31), QPoint(60, 50));
             member.parent = 2;
             return Stack({clipper, group, inGroup, member, Pixels(background, QPoint())});
         },
         CanvasRect, true},
    };
    for (const Case& c : cases) {
        struct Result
        {
            VLImageRGBA32 out;
            Adjustments adjustments;
        };
        // Both runs use a transformation; only the answer of TransformsPixelsAlone differs. With
        // false the adjustment is applied to the whole target and serves as the reference, with
        // true the pass may stack it among the layers beneath.
        auto run = [&](bool pixelsAlone) {
            Result result;
            const auto layers = c.build([&] {
                KTCompositionLayer layer;
                layer.kind = KTCompositionLayer::Adjustment;
                // Adjustments are stored in the order make is called. A braced list is evaluated
                // left to right, so in the case with two of them index 0 is the upper one in both
                // runs, and comparing them by index pairs the right objects.
                result.adjustments.push_back(std::make_shared<InvertAdjustment>(true, pixelsAlone));
                layer.adjustment = result.adjustments.back();
                return layer;
            });
            KTCompositionPass pass(layers, c.region, Canvas);
            pass.SetAttachAdjustmentTargets(true);
            pass.SetFlattenGroups(c.flattenGroups);
            result.out = VLImageRGBA32(c.region.width(), c.region.height(), true);
            EXPECT_TRUE(pass.Run(result.out)) << c.name;
            return result;
        };
        const Result whole = run(false);
        const Result stacked = run(true);
        EXPECT_TRUE(stacked.out == whole.out) << c.name;
        // Has to be fatal, because the loop below indexes the second vector with the size of the
        // first. The tile counts are asserted for the same reason before HasTile is called.
        ASSERT_EQ(stacked.adjustments.size(), whole.adjustments.size()) << c.name;
        for (std::size_t i = 0; i < whole.adjustments.size(); ++i) {
            const InvertAdjustment& w = *whole.adjustments[i];
            const InvertAdjustment& s = *stacked.adjustments[i];
            EXPECT_TRUE(s.attached == w.attached) << c.name << " adjustment " << i;
            ASSERT_EQ(s.attached.TilesAcross(), w.attached.TilesAcross()) << c.name;
            ASSERT_EQ(s.attached.TilesDown(), w.attached.TilesDown()) << c.name;
            for (int ty = 0; ty < w.attached.TilesDown(); ++ty)
                for (int tx = 0; tx < w.attached.TilesAcross(); ++tx)
                    EXPECT_EQ(s.attached.HasTile(tx, ty), w.attached.HasTile(tx, ty))
                        << c.name << " adjustment " << i << " tile " << tx << "," << ty;
            EXPECT_EQ(s.changes.load(), w.changes.load()) << c.name;
            EXPECT_EQ(s.lastChanged, w.lastChanged) << c.name;
            // The number of begins is not compared between the runs, only that the stacked run
            // used the transformation at least once.
            EXPECT_GE(s.begun, 1) << c.name;
            EXPECT_EQ(s.begun, s.ended) << c.name;
            // Equal counts alone would also accept begin, begin, end, end. In that order the
            // second begin finds begun 1 and ended 0 and raises overlapping, so this check
            // enforces strict begin and end pairs.
            EXPECT_EQ(s.overlapping, 0) << c.name;
        }
    }
}

// A stack with every rule in it composes, rectangle by rectangle, to the
// pixels of the full pass, including rectangles that cross tile seams and
// run past the canvas.
TEST(KTCompositionPass, RectanglePassEqualsFullPass)
{
    const VLImageRGBA32 background = Background();
    auto clipper = Pixels(Pattern(260, 200, 12), QPoint(20, 30), 3, 0.9);
    clipper.flags |= KTCompositionRules::FlagClippingMask;
    clipper.clipBase = 2;
    clipper.mask = RampMask(260, 200);
    clipper.maskPosition = QPoint(20, 30);
    clipper.flags |= 0xA0;
    auto base = Pixels(Pattern(180, 160, 13), QPoint(100, 70), 2, 0.7);
    auto normalGroup = Group(false, 9, 0.6);
    normalGroup.flags |= 0xA0;
    normalGroup.mask = RampMask(300, 260);
    auto adjustment = KTCompositionLayer();
    adjustment.kind = KTCompositionLayer::Adjustment;
    adjustment.adjustment = std::make_shared<InvertAdjustment>(true);
    adjustment.opacity = 0.5;
    // Records are 1 clipper, 2 base, 3 normal group, 4 adjustment, 5 m1, 6 pass-through group, 7
    // m2, 8 fill and 9 background. The parent and clipBase values depend on this order, so
    // inserting a layer means renumbering them.
    adjustment.parent = 3;
    auto m1 = Pixels(Pattern(140, 150, 14), QPoint(90, 90), 11, 0.8);
    m1.parent = 3;
    auto passThrough = Group(true, 0, 0.7);
    passThrough.parent = 3;
    auto m2 = Pixels(Pattern(150, 120, 15), QPoint(120, 120), 1, 1.0);
    m2.parent = 6;
    auto fill = Pixels(Solid(300, 260, 0x80336699), QPoint(0, 0), 8, 1.0, KTCompositionLayer::ColorFill);
    const auto layers = Stack({clipper, base, normalGroup, adjustment, m1, passThrough, m2, fill,
                               Pixels(background, QPoint())});

    const VLImageRGBA32 full = ComposeAll(layers);
    for (QRect r : {QRect(100, 100, 60, 60), QRect(120, 120, 20, 20), QRect(0, 0, 300, 128), QRect(127, 0, 3, 260),
                    QRect(250, 200, 200, 200), QRect(1, 1, 298, 258)}) {
        // The rectangle is cut to the canvas before the pass sees it, and the same cut rectangle
        // is used for the copy: QRect(250, 200, 200, 200) becomes 50 x 60 at (250, 200), which
        // keeps both images the same size.
        const QRect inside = r.intersected(CanvasRect);
        const VLImageRGBA32 part = ComposeRegion(layers, inside);
        EXPECT_TRUE(part == full.CopyRegion(inside)) << r.x() << "," << r.y() << " " << r.width() << "x"
                                                     << r.height();
    }
}

// A merge of two neighbouring layers of a normal group that is not itself
// listed composes them into the output.
TEST(KTCompositionPass, MergeOfGroupMembersIsNotBlank)
{
    auto a = Pixels(Solid(50, 50, 0xFFFF0000), QPoint(10, 10));
    a.parent = 1;
    auto b = Pixels(Solid(50, 50, 0xFF00FF00), QPoint(40, 40));
    b.parent = 1;
    auto group = Group(false, 0, 1.0);
    // Only the group's own listing is switched off; a and b still name it as parent. Their pixels
    // must reach the output even so.
    group.listed = false;
    auto layers = Stack({group, a, b});
    const VLImageRGBA32 out = ComposeAll(layers);
    // The squares share x and y 40 to 59. The samples lie outside that overlap, one on each layer
    // alone, so both have to arrive and their order is not tested.
    EXPECT_EQ(quint32(out.GetPixel(20, 20)), 0xFFFF0000u);
    EXPECT_EQ(quint32(out.GetPixel(80, 80)), 0xFF00FF00u);
}

TEST(KTCompositionPass, CancelFlagStopsBeforeTheNextLayer)
{
    const std::atomic<bool> cancel{true};
    KTCompositionPass pass(Stack({Pixels(Background(), QPoint())}), CanvasRect, Canvas);
    // The pass is given a pointer, so the flag has to outlive it; declared first, it is destroyed
    // last. It is already true when Run starts, so Run returns false and the output stays as empty
    // as it was created.
    pass.SetCancelFlag(&cancel);
    VLImageRGBA32 out(300, 260, true);
    EXPECT_FALSE(pass.Run(out));
    EXPECT_TRUE(out == VLImageRGBA32(300, 260, true));
}
