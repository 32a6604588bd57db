/*
 * Tests the static image scans and the layer operations of KTSelectionMaskHelper, mostly against
 * answers worked out pixel by pixel. The scan tests paint tiled and flat images and compare the
 * boxes found with a brute-force reference. The layer tests share a fixture that sets up one
 * document and keeps its own layer and selection images, so expected values can still be computed
 * after a cut has changed the document. Points are mostly walked in canvas coordinates and shifted
 * to the layer, mask or result origin for each lookup. The last test uses a document subclass that
 * records rectangle queries made while a layer lock is held.
 */
#include "DocumentTestSupport.h"
#include "KTSelectionMaskHelper.h"

#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentRGBA32i.h"
#include "VLLogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// ---- images ------------------------------------------------------------------

// A layout-independent reference: the box of the pixels `counts` accepts,
// read pixel by pixel.
QRect ReferenceBox(const VLImageRGBA32& image, const QRect& area, const std::function<bool(quint32)>& counts)
{
    // The limits start inverted, so the first accepted pixel sets all four, and right stays below
    // left when no pixel is accepted.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    // Clipping keeps GetPixel inside the image; an empty intersection has bottom below top, so the
    // loops do not run.
    const QRect a = area.intersected(image.GetImageRect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (counts(image.GetPixel(x, y).value)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The two-point QRect constructor takes inclusive corners: a single hit at (5, 6) gives
    // QRect(5, 6, 1, 1), with no + 1 needed.
    return right >= left ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
}

// Paints the rectangle with a colour that tells where each pixel came from.
void Paint(VLImageRGBA32& image, const QRect& rect, int alpha = 255)
{
    // Clipping lets a caller pass a rectangle that overhangs the image without writing outside it.
    const QRect r = rect.intersected(image.GetImageRect());
    // The colour depends on x and y, so a result read from the wrong offset shows up as a wrong
    // value. Pixel (150, 100) gets red 150, green 100 and blue (1050 + 100) & 0xFF = 126.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            image.SetPixel(x, y, KTRGBA32i(x & 0xFF, y & 0xFF, (x * 7 + y) & 0xFF, alpha));
}

VLImageRGBA32 Image(int w, int h, bool tiled, const QList<QRect>& painted, int alpha = 255)
{
    // Pixels outside the painted rectangles stay as the constructor leaves them; where rectangles
    // overlap, the later one wins.
    VLImageRGBA32 image(w, h, tiled);
    for (const QRect& r : painted)
        Paint(image, r, alpha);
    return image;
}

} // namespace

// ---- scans -------------------------------------------------------------------

TEST(KTSelectionMaskHelperScan, BoxesMatchThePixelsOnTiledAndFlatImages)
{
    // Painted runs that cross the 128-pixel tile seams in both directions,
    // a lone pixel in a far tile, and nothing at all.
    const QList<QList<QRect>> patterns{
        {QRect(120, 100, 20, 40)},
        {QRect(3, 250, 1, 1), QRect(200, 5, 90, 2)},
        {QRect(127, 127, 2, 2)},
        {},
    };
    // Both storage layouts must give the same boxes, so the expectations do not depend on tiled.
    for (bool tiled : {true, false}) {
        for (const QList<QRect>& pattern : patterns) {
            // Alpha 200 rather than 255 lets the two transparency checks below sit exactly on
            // either side of the painted value.
            const VLImageRGBA32 image = Image(300, 270, tiled, pattern, 200);
            const QRect all = image.GetImageRect();
            const auto alpha = [](quint32 w) { return (w >> 24) != 0; };
            EXPECT_EQ(KTSelectionMaskHelper::GetSelectionBoundRect(image), ReferenceBox(image, all, alpha));
            // The threshold is strict: alpha 200 counts over 199 but not over 200, where the
            // result must equal a default QRect.
            EXPECT_EQ(KTSelectionMaskHelper::MakeImageTransparencyBorder(image, 199), ReferenceBox(image, all, alpha));
            EXPECT_EQ(KTSelectionMaskHelper::MakeImageTransparencyBorder(image, 200), QRect());

            const KTRGBA32i colour(0, 0, 0, 255);  // lightness 0, as absent tiles
            // Lightness is the mean of the largest and smallest channel, in integer division. The
            // reference can drop painted pixels: (256, 5) has channels 0, 5, 5, so its lightness
            // is 2 and it fails the test against 20. The box may therefore differ from the alpha
            // box.
            const auto brighter = [](quint32 w) {
                const int r = (w >> 16) & 0xFF, g = (w >> 8) & 0xFF, b = w & 0xFF;
                return (std::max({r, g, b}) + std::min({r, g, b})) / 2 > 20;
            };
            EXPECT_EQ(KTSelectionMaskHelper::MakeImageBrightnessBorder(image, 20, colour),
                      ReferenceBox(image, all, brighter));

            // The window spans x 110 to 169 and y 90 to 149. It holds the painted pixels of the
            // first and third patterns and none of the others, so both outcomes of CrossSelection
            // are reached.
            const QRect window(110, 90, 60, 60);
            const QRect cross = KTSelectionMaskHelper::CrossSelection(image, window);
            const QRect expected = ReferenceBox(image, window, alpha);
            EXPECT_EQ(cross, expected.isEmpty() ? window : expected);

            // TransformToAlphaMask works in place and also returns the box, so it gets a copy and
            // the const image stays available for comparison.
            VLImageRGBA32 alphaOnly = image;
            const QRect box = KTSelectionMaskHelper::TransformToAlphaMask(alphaOnly);
            EXPECT_EQ(box, ReferenceBox(image, all, alpha));
            // 0xC8 is alpha 200: the alpha byte survives and the three colour bytes become zero.
            for (const QRect& r : pattern)
                EXPECT_EQ(alphaOnly.GetPixel(r.left(), r.top()).value, 0xC8000000u);
            // first() needs a non-empty list, and the last pattern has no rectangles.
            if (!pattern.isEmpty()) {
                // The copy's tiles were its own to change: the original keeps its colour.
                EXPECT_NE(image.GetPixel(pattern.first().left(), pattern.first().top()).value, 0xC8000000u);
            }
        }
    }
}

TEST(KTSelectionMaskHelperScan, ThresholdsAndEdgeCases)
{
    VLImageRGBA32 image(40, 30, false);
    // The faintest visible pixel, alpha 1, counts above threshold 0, while no alpha can exceed
    // 255.
    image.SetPixel(5, 6, KTRGBA32i(10, 10, 10, 1));
    EXPECT_EQ(KTSelectionMaskHelper::MakeImageTransparencyBorder(image, 0), QRect(5, 6, 1, 1));
    EXPECT_EQ(KTSelectionMaskHelper::MakeImageTransparencyBorder(image, 255), QRect());

    // (200, 100, 50) has lightness 125; so has (130, 120, 120).
    VLImageRGBA32 same(10, 10, true);
    same.Fill(KTRGBA32i(130, 120, 120));
    // Lightness is compared, not colour: the two colours differ in every channel, yet their
    // lightness difference is 0, which is not above the threshold 0.
    EXPECT_EQ(KTSelectionMaskHelper::MakeImageBrightnessBorder(same, 0, KTRGBA32i(200, 100, 50)), QRect());
    same.SetPixel(9, 9, KTRGBA32i(140, 122, 120));  // lightness 130
    // The changed pixel differs by |130 - 125| = 5, so it alone makes up the box.
    EXPECT_EQ(KTSelectionMaskHelper::MakeImageBrightnessBorder(same, 0, KTRGBA32i(200, 100, 50)), QRect(9, 9, 1, 1));

    VLImageRGBA32 clear(300, 300, true);
    clear.Fill(0);
    EXPECT_EQ(KTSelectionMaskHelper::TransformToAlphaMask(clear), QRect());
    EXPECT_EQ(KTSelectionMaskHelper::GetSelectionBoundRect(clear), QRect());
    // With 128-pixel tiles, (299, 299) lies in the partly used third column and row of tiles, at
    // the far corner of the image.
    EXPECT_EQ(clear.GetPixel(299, 299).value, 0u);

    // Nothing painted inside: the rectangle itself, cut to the image.
    EXPECT_EQ(KTSelectionMaskHelper::CrossSelection(clear, QRect(295, 10, 10, 10)), QRect(295, 10, 5, 10));
    // This rectangle starts beyond the right edge at 299, so cutting it to the image leaves
    // nothing, and no fallback rectangle remains to return.
    EXPECT_EQ(KTSelectionMaskHelper::CrossSelection(clear, QRect(400, 10, 10, 10)), QRect());
    EXPECT_EQ(KTSelectionMaskHelper::GetSelectionBoundRect(VLImageRGBA32()), QRect());
}

// ---- layer operations ------------------------------------------------------------

namespace {

// On the canvas the painted block covers (110, 110) to (209, 189) and the selected block (80, 100)
// to (229, 229). Changing one of these numbers can remove the overlap that the tests depend on.
class KTSelectionMaskHelperTest : public ::testing::Test
{
protected:
    // Canvas 400 x 320. Layer 1: a tiled 300 x 260 image at (10, 20) painted
    // over a block that crosses its tile seams. Selection: a tiled 200 x 200
    // mask at (50, 60), fully selected over a block crossing its seams.
    static constexpr int kLayerX = 10, kLayerY = 20, kSelX = 50, kSelY = 60;

    void SetUp() override
    {
        KTDocumentFactory::InitInstance();
        m_document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        ASSERT_NE(m_document, nullptr);
        ASSERT_TRUE(StopBlendingThenResize(m_document, QSize(400, 320)));
        // This image stays the reference for the original pixels, so a test must not paint on it
        // after the layer is inserted.
        m_layer = Image(300, 260, true, {QRect(100, 90, 100, 80)});
        ASSERT_TRUE(m_document->InsertLayerWithImage("Layer", m_layer, QPoint(kLayerX, kLayerY), 0, 1.0, 1));
        m_selection = VLImageRGBA32(200, 200, true);
        // Only 0 and 255 occur as selection strength, so a pixel is either fully selected or not
        // at all. The unselected margin tells the selected block apart from the mask's whole
        // rectangle.
        for (int y = 40; y < 170; ++y)
            for (int x = 30; x < 180; ++x)
                m_selection.SetPixel(x, y, KTRGBA32i(0, 0, 0, 255));
        m_document->SetSelectionMask(m_selection, QPoint(kSelX, kSelY));
        ASSERT_TRUE(m_document->HasSelection());
    }
    void TearDown() override
    {
        // The document goes back to the factory while the factory instance still exists.
        KTDocumentFactory::Instance()->Release(m_document);
        KTDocumentFactory::ReleaseInstance();
    }

    // Canvas points outside the mask count as unselected instead of being read. Canvas (80, 100)
    // maps to mask (30, 40), the first selected pixel; (79, 100) maps to (29, 40) and is not
    // selected.
    bool Selected(int canvasX, int canvasY) const
    {
        const QPoint p(canvasX - kSelX, canvasY - kSelY);
        return m_selection.GetImageRect().contains(p) && m_selection.GetPixel(p.x(), p.y()).a() == 255;
    }
    // There is no bounds check here, so callers must pass canvas points that lie on the layer.
    // Canvas (110, 110) maps to layer (100, 90), the first painted pixel.
    quint32 LayerPixel(int canvasX, int canvasY) const
    {
        return m_layer.GetPixel(canvasX - kLayerX, canvasY - kLayerY).value;
    }
    // The selection mask lies wholly inside the layer, so this gives (50, 60, 200, 200), the
    // mask's full rectangle and not just its selected block.
    QRect SelectionOnLayer() const { return QRect(kSelX, kSelY, 200, 200).intersected(QRect(kLayerX, kLayerY, 300, 260)); }

    KTDocumentInterface* m_document = nullptr;
    VLImageRGBA32 m_layer;
    VLImageRGBA32 m_selection;
};

} // namespace

TEST_F(KTSelectionMaskHelperTest, WithoutADocumentEveryLayerOperationIsNull)
{
    // A default-constructed helper has no document, and each operation, cuts included, must answer
    // with a null image.
    const KTSelectionMaskHelper helper;
    QRect rect;
    EXPECT_TRUE(helper.GetSelectionRGBA32iImage(1).IsNull());
    EXPECT_TRUE(helper.CutSelectionRGBA32iImage(1).IsNull());
    EXPECT_TRUE(helper.GetSelectionBoundRGBA32iImage(1).IsNull());
    EXPECT_TRUE(helper.GetSelectionMaskGrayScale(1).IsNull());
    EXPECT_TRUE(helper.GetSelectionBoundMaskGrayScale(1).IsNull());
    EXPECT_TRUE(helper.CutSelectionMaskGrayScale(1, 0).IsNull());
    EXPECT_TRUE(helper.ProjectSelectionOnLayer(1).IsNull());
    EXPECT_TRUE(helper.ProjectSelectionOnRect(1).IsNull());
    EXPECT_TRUE(helper.MakeSelectionMaskFromAlpha(1, rect).IsNull());
    EXPECT_TRUE(helper.MakeSelectionFromMaskData(1, rect).IsNull());
}

TEST_F(KTSelectionMaskHelperTest, SelectedPixelsOfATiledLayerAcrossSeams)
{
    const KTSelectionMaskHelper helper(m_document);
    const QRect r = SelectionOnLayer();

    // The first call weights the layer's pixels by the selection, the second copies the whole
    // bounding rectangle regardless of it. Both results have their origin at r.topLeft() and are
    // flat although the sources are tiled.
    const VLImageRGBA32 weighted = helper.GetSelectionRGBA32iImage(1);
    const VLImageRGBA32 bound = helper.GetSelectionBoundRGBA32iImage(1);
    ASSERT_EQ(weighted.Size(), r.size());
    ASSERT_EQ(bound.Size(), r.size());
    EXPECT_FALSE(weighted.IsTiled());
    EXPECT_FALSE(bound.IsTiled());
    int selectedPainted = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const quint32 layer = LayerPixel(x, y);
            ASSERT_EQ(bound.GetPixel(x - r.left(), y - r.top()).value, layer) << x << "," << y;
            ASSERT_EQ(weighted.GetPixel(x - r.left(), y - r.top()).value, Selected(x, y) ? layer : 0u)
                << x << "," << y;
            selectedPainted += Selected(x, y) && layer != 0;
        }
    // Guards against comparing nothing but zeros: the painted block lies entirely in the selected
    // one, which gives 100 * 80 = 8000 pixels here.
    EXPECT_GT(selectedPainted, 1000);
}

TEST_F(KTSelectionMaskHelperTest, SelectionOutsideTheLayerGivesAnEmptyImage)
{
    // At (2000, 2000) the mask shares no point with the layer, which ends at (309, 279).
    m_document->SetSelectionMask(m_selection, QPoint(2000, 2000));
    const KTSelectionMaskHelper helper(m_document);
    const VLImageRGBA32 image = helper.GetSelectionRGBA32iImage(1);
    EXPECT_EQ(image.Size(), QSize(0, 0));
}

TEST_F(KTSelectionMaskHelperTest, ProjectionsLayTheSelectionOntoTheLayer)
{
    const KTSelectionMaskHelper helper(m_document);
    // The result has the layer's size and origin, so the layer offset is added to get back to the
    // canvas point that Selected expects.
    const VLImageRGBA32 onLayer = helper.ProjectSelectionOnLayer(1);
    ASSERT_EQ(onLayer.Size(), QSize(300, 260));
    for (int y = 0; y < 260; y += 3)
        for (int x = 0; x < 300; x += 3)
            ASSERT_EQ(onLayer.GetPixel(x, y).a() == 255, Selected(x + kLayerX, y + kLayerY)) << x << "," << y;

    // (canvas ∩ selection) ∪ layer rectangle = (10, 20) to (309, 279).
    const VLImageRGBA32 onRect = helper.ProjectSelectionOnRect(1);
    // The selection already lies within the layer, so the union adds nothing and the result has
    // the same origin as the layer projection.
    ASSERT_EQ(onRect.Size(), QSize(300, 260));
    for (int y = 0; y < 260; y += 5)
        for (int x = 0; x < 300; x += 5)
            ASSERT_EQ(onRect.GetPixel(x, y).a() == 255, Selected(x + kLayerX, y + kLayerY)) << x << "," << y;
}

TEST_F(KTSelectionMaskHelperTest, SelectionFromATiledLayersAlphaIsNotEmpty)
{
    const KTSelectionMaskHelper helper(m_document);
    QRect rect;
    // The mask is cropped to the visible pixels, and rect receives that box in canvas coordinates,
    // not layer coordinates.
    const VLImageRGBA32 mask = helper.MakeSelectionMaskFromAlpha(1, rect);
    // The painted block (100, 90, 100, 80) of the layer, on the canvas.
    EXPECT_EQ(rect, QRect(100 + kLayerX, 90 + kLayerY, 100, 80));
    ASSERT_EQ(mask.Size(), QSize(100, 80));
    EXPECT_FALSE(mask.IsTiled());
    // Opaque layer pixels become fully selected ones: alpha 255 with the colour cleared.
    for (int y = 0; y < 80; y += 7)
        for (int x = 0; x < 100; x += 7)
            ASSERT_EQ(mask.GetPixel(x, y).value, 0xFF000000u);
    // The layer itself is left as it was.
    EXPECT_EQ(m_document->GetLayerImageForRead(1)->GetPixel(150, 100).value, m_layer.GetPixel(150, 100).value);
}

TEST_F(KTSelectionMaskHelperTest, MaskPixelsThroughTheSelection)
{
    VLImageRGBA32 mask(300, 260, true);
    // A mask keeps its level in the alpha byte. Here it changes from pixel to pixel, so a shift
    // along x or y is noticed.
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x)
            mask.SetPixel(x, y, KTRGBA32i(0, 0, 0, (x + y) & 0xFF));
    ASSERT_TRUE(m_document->CreateLayerMask(1, mask, true));
    const QRect maskRect = m_document->GetMaskRect(1);
    ASSERT_EQ(maskRect, QRect(kLayerX, kLayerY, 300, 260));

    const KTSelectionMaskHelper helper(m_document);
    const QRect r = SelectionOnLayer();
    const VLImageRGBA32 weighted = helper.GetSelectionMaskGrayScale(1);
    const VLImageRGBA32 bound = helper.GetSelectionBoundMaskGrayScale(1);
    ASSERT_EQ(weighted.Size(), r.size());
    ASSERT_EQ(bound.Size(), r.size());
    for (int y = r.top(); y <= r.bottom(); y += 3)
        for (int x = r.left(); x <= r.right(); x += 3) {
            const int level = mask.GetPixel(x - kLayerX, y - kLayerY).a();
            // The helper returns the level as opaque grey. At canvas (110, 120) the mask pixel is
            // (100, 100), level 200, so both images must hold 0xFFC8C8C8, as the point is
            // selected.
            const quint32 grey = 0xFF000000u | quint32(level) << 16 | quint32(level) << 8 | quint32(level);
            ASSERT_EQ(bound.GetPixel(x - r.left(), y - r.top()).value, grey) << x << "," << y;
            ASSERT_EQ(weighted.GetPixel(x - r.left(), y - r.top()).value, Selected(x, y) ? grey : 0u)
                << x << "," << y;
        }

    QRect rect;
    const VLImageRGBA32 fromMask = helper.MakeSelectionFromMaskData(1, rect);
    // Every pixel but those whose level is 0 ((x + y) % 256 == 0) counts.
    EXPECT_EQ(rect, QRect(kLayerX, kLayerY, 300, 260));
    ASSERT_EQ(fromMask.Size(), QSize(300, 260));
    // Unlike the grey results above, the level comes back as alpha over a zero colour: 200 + 3 =
    // 203 gives 0xCB000000.
    EXPECT_EQ(fromMask.GetPixel(200, 3).value, quint32((203) & 0xFF) << 24);
}

TEST_F(KTSelectionMaskHelperTest, CutsRemoveTheSelectedPixels)
{
    ASSERT_NE(m_document->GetLayerImage(1), nullptr);
    const KTSelectionMaskHelper helper(m_document);
    const QRect r = SelectionOnLayer();
    const VLImageRGBA32 cut = helper.CutSelectionRGBA32iImage(1);
    ASSERT_EQ(cut.Size(), r.size());
    // Fetched after the cut, so the checks read what the cut left behind, while LayerPixel still
    // gives the original values.
    const VLImageRGBA32* layer = m_document->GetLayerImageForRead(1);
    for (int y = r.top(); y <= r.bottom(); y += 3)
        for (int x = r.left(); x <= r.right(); x += 3) {
            const quint32 original = LayerPixel(x, y);
            ASSERT_EQ(cut.GetPixel(x - r.left(), y - r.top()).value, Selected(x, y) ? original : 0u);
            // A layer pixel must be transparent exactly when it was selected or had never been
            // painted.
            ASSERT_EQ(layer->GetPixel(x - kLayerX, y - kLayerY).a() == 0, Selected(x, y) || original == 0);
        }
}

TEST_F(KTSelectionMaskHelperTest, WrongLayerKindIsLogged)
{
    ASSERT_TRUE(m_document->CreateGroupFromLayers("Group", 0, QColor(), 1.0, {1}, 1));
    // Zero stands for "not found", which is why the search starts at index 1 and the assertion
    // follows it.
    uint group = 0;
    for (uint i = 1; i < m_document->GetLayerCount(); ++i)
        if (m_document->GetLayerType(i) == KTDocumentInterface::GroupLayer)
            group = i;
    ASSERT_NE(group, 0u);
    // The capture has to exist before the call whose message it is to hold.
    VLTest::LogCapture log;
    const KTSelectionMaskHelper helper(m_document);
    EXPECT_TRUE(helper.GetSelectionRGBA32iImage(group).IsNull());
    EXPECT_TRUE(log.Has("Wrong input layer type."));
}

// The selection starts above and left of the mask: only the selected part
// inside the mask takes the fill's level, and the cut hands back the mask's
// grey levels there.
TEST_F(KTSelectionMaskHelperTest, MaskCutsFillTheSelectedPartInsideTheMask)
{
    const quint32 level = 0x40;
    const quint32 before = level << 24;
    ASSERT_TRUE(m_document->CreateLayerMask(1, Image(150, 150, true, {}), true));
    // This points at the document's own mask. Filling it changes the document directly, and the
    // same pointer shows the result after the cut.
    VLImageRGBA32* mask = m_document->GetLayerMask(1);
    ASSERT_NE(mask, nullptr);
    mask->Fill(KTRGBA32i(before));
    m_document->SetMaskPosition(1, QPoint(120, 130));
    const QRect maskRect(120, 130, 150, 150);
    ASSERT_EQ(m_document->GetMaskRect(1), maskRect);

    const KTSelectionMaskHelper helper(m_document);
    // The overlap runs from (120, 130) to (249, 259), while the selected part of it ends at (229,
    // 229), so cut also has pixels that must stay 0.
    const QRect r = QRect(kSelX, kSelY, 200, 200).intersected(maskRect);
    // An opaque mid grey: the mask level it paints is its grey level.
    const quint32 fill = 0xFF808080u;
    // The grey level 0x80 of the fill ends up in the mask's alpha byte, with the colour bytes
    // zero.
    const quint32 painted = 0x80000000u;
    const VLImageRGBA32 cut = helper.CutSelectionMaskGrayScale(1, KTRGBA32i(fill));
    ASSERT_EQ(cut.Size(), r.size());
    const quint32 grey = 0xFF000000u | level << 16 | level << 8 | level;
    for (int y = maskRect.top(); y <= maskRect.bottom(); y += 3)
        for (int x = maskRect.left(); x <= maskRect.right(); x += 3) {
            const bool selected = Selected(x, y);
            // The cut image covers only the overlap, so mask pixels beyond it are checked in the
            // mask alone, where they must keep their old level.
            if (r.contains(x, y)) {
                ASSERT_EQ(cut.GetPixel(x - r.left(), y - r.top()).value, selected ? grey : 0u) << x << "," << y;
            }
            ASSERT_EQ(mask->GetPixel(x - maskRect.left(), y - maskRect.top()).value, selected ? painted : before)
                << x << "," << y;
        }
}

namespace {

// A document that notes whether a layer's rectangle is asked for while the
// layer's lock is held. The lock is not recursive: a second read lock on it
// waits behind any writer that arrived in between, who waits for the first.
class RectProbingDocument : public KTDocumentRGBA32i
{
public:
    QRect GetLayerRect(uint index) const override
    {
        Probe(index);
        return KTDocumentRGBA32i::GetLayerRect(index);
    }
    QRect GetMaskRect(uint index) const override
    {
        Probe(index);
        return KTDocumentRGBA32i::GetMaskRect(index);
    }
    // Mutable because the const rectangle getters append to it. An index is added once per
    // offending query, so the size counts queries, not layers.
    mutable QList<uint> askedUnderLock;

private:
    void Probe(uint index) const
    {
        // Index 0 and indices past the end have no entry to probe here, and the list access below
        // needs a valid position.
        if (index == 0 || int(index) >= GetContainer().layers.size())
            return;
        QReadWriteLock* lock = GetContainer().layers[int(index)].layer->GetLock();
        // A write lock is granted only when no reader or writer holds the lock, the calling thread
        // included. Trying never waits, so the probe cannot hang, and a successful try is undone
        // at once so that the helper can lock next.
        if (lock->tryLockForWrite())
            lock->unlock();
        else
            askedUnderLock.append(index);
    }
};

} // namespace

TEST(KTSelectionMaskHelperLocks, RectanglesAreReadBeforeTheLayerIsLocked)
{
    // Created directly instead of through the factory, because the test needs its own subclass;
    // the test therefore deletes it itself.
    auto* document = new RectProbingDocument;
    // The probe reads the layer locks: no composition may hold one meanwhile.
    document->StopBlending();
    ASSERT_TRUE(document->SetDocumentSize(QSize(200, 160)));
    ASSERT_TRUE(document->InsertLayerWithImage("Layer", Image(100, 80, true, {QRect(10, 10, 50, 40)}), QPoint(5, 6),
                                               0, 1.0, 1));
    // Gives layer 1 a mask for the mask operations below to work on.
    ASSERT_TRUE(document->CreateLayerMask(1, Image(100, 80, true, {QRect(0, 0, 30, 30)}), true));
    VLImageRGBA32 selection(120, 100, false);
    selection.Fill(KTRGBA32i(0, 0, 0, 255));
    document->SetSelectionMask(selection, QPoint(20, 20));

    const KTSelectionMaskHelper helper(document);
    QRect rect;
    // The returned images are ignored, since only the queries recorded on the way matter. The two
    // cuts come last because they change the layer and its mask.
    helper.GetSelectionRGBA32iImage(1);
    helper.GetSelectionBoundRGBA32iImage(1);
    helper.GetSelectionMaskGrayScale(1);
    helper.GetSelectionBoundMaskGrayScale(1);
    helper.ProjectSelectionOnLayer(1);
    helper.ProjectSelectionOnRect(1);
    helper.MakeSelectionMaskFromAlpha(1, rect);
    helper.MakeSelectionFromMaskData(1, rect);
    helper.CutSelectionRGBA32iImage(1);
    helper.CutSelectionMaskGrayScale(1, KTRGBA32i(0xFF808080u));
    // EXPECT rather than ASSERT lets the test go on to delete the document when the check fails.
    EXPECT_TRUE(document->askedUnderLock.isEmpty()) << document->askedUnderLock.size() << " reads under the lock";
    delete document;
}
