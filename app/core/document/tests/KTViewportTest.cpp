#include "KTViewport.h"

#include "DocumentTestSupport.h"
#include "KTChannelModel.h"
#include "KTDocumentLayerLockerForWrite.h"
#include "KTDocumentScreen.h"
#include "KTMaskScreen.h"
#include "KTHookGate.h"
#include "KTModelTestHooks.h"
#include "KTScreenBuffers.h"
#include "KTScreenSampling.h"
#include "KTSelectionScreen.h"
#include "KTViewportRenderer.h"

#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QTimerEvent>

#include <VLCMSManager.h>
#include <VLCMSProfile.h>

#include <lcms2.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Runs every pass and merge to its end and delivers the results.
void Drain()
{
    for (int i = 0; i < 12; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

quint32 Byte(quint32 pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// An 8 x 8 source with every pixel different, alpha included.
VLImageRGBA32 Source8()
{
    VLImageRGBA32 image(8, 8, false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.SetPixel(x, y, KTRGBA32i(quint32(200 + x * 7) << 24 | quint32(x * 30) << 16 | quint32(y * 30) << 8 |
                                           quint32((x * y * 3) & 0xFF)));
    return image;
}

// The pixel the screen should show at scaled-canvas position (x, y), from the
// rules written out on doubles and plain loops; weighted sums and averages
// are truncated after a millionth of a level's slack (a whole level reached
// only within the double's precision stays whole).
quint32 Expected(const VLImageRGBA32& source, double scale, int x, int y)
{
    const int w = source.Width(), h = source.Height();
    const double inv = 1.0 / scale;
    if (scale >= 2.0) {
        const int sx = int(x * inv), sy = int(y * inv);
        return (sx < w && sy < h) ? quint32(source.GetPixel(sx, sy)) : 0u;
    }
    if (scale > 0.5) {
        const double fx = x * inv, fy = y * inv;
        const int ix = int(fx), iy = int(fy);
        if (ix > w - 1 || iy > h - 1)
            return 0;
        const double ax = fx - ix, ay = fy - iy;
        auto at = [&](int px, int py) {
            return quint32(source.GetPixel(std::min(px, w - 1), std::min(py, h - 1)));
        };
        const double w00 = (1 - ax) * (1 - ay), w10 = ax * (1 - ay), w01 = (1 - ax) * ay, w11 = ax * ay;
        quint32 out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const double v = Byte(at(ix, iy), shift) * w00 + Byte(at(ix + 1, iy), shift) * w10 +
                             Byte(at(ix, iy + 1), shift) * w01 + Byte(at(ix + 1, iy + 1), shift) * w11;
            out |= quint32(int(v + 1e-6)) << shift;
        }
        return out;
    }
    const int n = int(inv);
    const int x0 = int(x * inv), y0 = int(y * inv);
    if (x0 > w - 1 || y0 > h - 1)
        return 0;
    quint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        double sum = 0;
        int count = 0;
        for (int sy = y0; sy < std::min(y0 + n, h); ++sy)
            for (int sx = x0; sx < std::min(x0 + n, w); ++sx, ++count)
                sum += Byte(quint32(source.GetPixel(sx, sy)), shift);
        out |= quint32(int(sum * (1.0 / count) + 1e-6)) << shift;
    }
    return out;
}

TEST(KTScreenSamplingTest, AnEightByEightSourceAtEachSamplingRule)
{
    const VLImageRGBA32 source = Source8();
    for (double zoom : {3.0, 1.5, 1.0, 0.25, 0.3}) {
        const QSize S(int(8 * zoom + 0.5), int(8 * zoom + 0.5));
        // The region reaches past the scaled canvas on every side.
        const QRect v(-2, -1, S.width() + 4, S.height() + 3);
        for (bool tiled : {false, true}) {
            const VLImageRGBA32 image = tiled ? source.Clone(true) : source;
            const QImage out = KTScreenSampling::RenderRegion(image, S, v, zoom, nullptr);
            ASSERT_EQ(out.size(), v.size());
            for (int row = 0; row < v.height(); ++row)
                for (int column = 0; column < v.width(); ++column) {
                    const int x = v.left() + column, y = v.top() + row;
                    const bool inside = x >= 0 && y >= 0 && x < S.width() && y < S.height();
                    const quint32 expected = inside ? Expected(source, zoom, x, y) : 0u;
                    ASSERT_EQ(out.pixel(column, row), expected) << zoom << " at " << x << "," << y;
                }
        }
    }
    // Spot checks by hand: zoom 3 repeats each pixel 3 times; zoom 0.25
    // averages the 4 x 4 block.
    const QImage three = KTScreenSampling::RenderRegion(source, QSize(24, 24), QRect(0, 0, 24, 24), 3.0, nullptr);
    EXPECT_EQ(three.pixel(5, 8), quint32(source.GetPixel(1, 2)));
    const QImage quarter = KTScreenSampling::RenderRegion(source, QSize(2, 2), QRect(0, 0, 2, 2), 0.25, nullptr);
    EXPECT_EQ(Byte(quarter.pixel(1, 0), 16), quint32((4 + 5 + 6 + 7) * 30 / 4));
}

// A larger source of noise with every alpha, flat, tiled, and tiled with
// only its top-left tile present (the others absent, read as 0), at zooms
// of each rule (box sizes 2 to 17 included, the last past the two-lane
// sums), through both entries: a fresh image and a region written into a
// larger one, premultiplied, which leaves the pixels around the region
// alone.
TEST(KTScreenSamplingTest, NoisySourcesAtEveryRuleIntoImagesOfTheirOwnOrInPlace)
{
    const int w = 203, h = 141;
    VLImageRGBA32 noise(w, h, false);
    VLImageRGBA32 corner(w, h, false), sparse(w, h, true);
    corner.Fill(0u);
    quint32 seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.SetPixel(x, y, seed);
            if (x < 128 && y < 128) {
                corner.SetPixel(x, y, seed);
                sparse.SetPixel(x, y, seed);
            }
        }
    struct Source
    {
        const char* name;
        VLImageRGBA32 image;
        VLImageRGBA32 flat; // the same pixels, for the oracle
    };
    const Source sources[] = {{"flat", noise, noise}, {"tiled", noise.Clone(true), noise}, {"sparse", sparse, corner}};
    ASSERT_FALSE(sparse.HasTile(1, 0));
    for (double zoom : {3.0, 2.0, 1.0, 0.75, 0.5, 0.33, 0.25, 0.125, 1.0 / 17.0}) {
        const QSize S(int(w * zoom + 0.5), int(h * zoom + 0.5));
        const QRect v(-3, -2, S.width() + 5, S.height() + 4);
        for (const Source& source : sources) {
            const VLImageRGBA32& image = source.image;
            const VLImageRGBA32& flat = source.flat;
            const char* const kind = source.name;
            const QImage out = KTScreenSampling::RenderRegion(image, S, v, zoom, nullptr);
            ASSERT_EQ(out.size(), v.size());
            for (int row = 0; row < v.height(); ++row)
                for (int column = 0; column < v.width(); ++column) {
                    const int x = v.left() + column, y = v.top() + row;
                    const bool inside = x >= 0 && y >= 0 && x < S.width() && y < S.height();
                    ASSERT_EQ(out.pixel(column, row), inside ? Expected(flat, zoom, x, y) : 0u)
                        << zoom << " " << kind << " at " << x << "," << y;
                }

            QImage target(v.width() + 10, v.height() + 6, QImage::Format_ARGB32_Premultiplied);
            target.fill(0xFF123456u);
            ASSERT_TRUE(KTScreenSampling::RenderRegionInto(target, QPoint(4, 3), image, S, v, zoom, nullptr));
            const QImage premultiplied = out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (int row = 0; row < target.height(); ++row)
                for (int column = 0; column < target.width(); ++column) {
                    const bool in = QRect(QPoint(4, 3), v.size()).contains(column, row);
                    const quint32 expected = in ? premultiplied.pixel(column - 4, row - 3) : 0xFF123456u;
                    ASSERT_EQ(reinterpret_cast<const quint32*>(target.constScanLine(row))[column],
                              in ? reinterpret_cast<const quint32*>(premultiplied.constScanLine(row - 3))[column - 4]
                                 : expected)
                        << zoom << " into an image at " << column << "," << row;
                }
            EXPECT_FALSE(KTScreenSampling::RenderRegionInto(target, QPoint(20, 0), image, S, v, zoom, nullptr))
                << "a region that does not fit is refused";
        }
    }
}

TEST(KTRenderBatchTest, BatchesKeepTheLastOfEachKindAndUniteRegions)
{
    struct Case
    {
        const char* name;
        QList<KTRenderTask*> tasks;
        QPoint offset;
        QRect update; // on a 1000 x 1000 canvas
    };
    const QSize canvas(1000, 1000);
    const QList<Case> cases = {
        {"scale then scroll", {new KTScaleTask(2.0, QPoint(1, 1)), new KTScrollTask(QPoint(5, 6))}, QPoint(5, 6), QRect()},
        {"scroll then scale", {new KTScrollTask(QPoint(5, 6)), new KTScaleTask(2.0, QPoint(1, 1))}, QPoint(1, 1), QRect()},
        {"two regions",
         {new KTUpdateTask(QRect(0, 0, 10, 10)), new KTUpdateTask(QRect(100, 100, 10, 10))},
         QPoint(),
         QRect(0, 0, 110, 110)},
        {"an empty region", {new KTUpdateTask(QRect(3, 3, 4, 4)), new KTUpdateTask(QRect())}, QPoint(), QRect(0, 0, 1000, 1000)},
    };
    for (const Case& c : cases) {
        const KTRenderBatch b = KTRenderBatch::Reduce(c.tasks);
        EXPECT_EQ(b.Offset(), c.offset) << c.name;
        EXPECT_EQ(b.update.any ? b.update.On(canvas) : QRect(), c.update) << c.name;
        qDeleteAll(c.tasks);
    }
    QList<KTRenderTask*> scrolls;
    for (int i = 0; i < 10; ++i)
        scrolls << new KTScrollTask(QPoint(i, 2 * i));
    scrolls << new KTUpdateStyleTask(QRect(1, 1, 2, 2)) << new KTUpdateProfile(-1) << new KTUpdateProfile(-1);
    const KTRenderBatch b = KTRenderBatch::Reduce(scrolls, true);
    EXPECT_EQ(b.Offset(), QPoint(9, 18));
    EXPECT_FALSE(b.update.any);
    EXPECT_TRUE(b.styleUpdate.whole); // scaling active: every region is the whole canvas
    EXPECT_EQ(b.animationSteps, 2);
    EXPECT_EQ(b.profile, nullptr);
    qDeleteAll(scrolls);
}

// A viewport over a document whose composite the tests write directly.
class KTViewportTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // The tests step the ants themselves: the real timer waits a day.
        KTModelTestHooks::SetAntsInterval(24 * 60 * 60 * 1000);
        document = NewDocument(QSize(64, 48));
        // The plain composite is shown; no stylization runs in these tests.
        Concrete(document)->SetStyleEnabledFlag(false);
        viewport = new KTViewport;
        viewport->SetDocument(document);
    }
    void TearDown() override
    {
        KTModelTestHooks::SetBatchHook(nullptr);
        KTModelTestHooks::SetJobHook(nullptr);
        delete viewport;
        viewport = nullptr;
        KTModelTestHooks::SetAntsInterval(0);
        DocumentTest::TearDown();
    }

    KTViewport::KTRenderer* Renderer() const { return viewport->GetRenderer(); }

    // Writes the composite; with announce, tells the screens as a finished
    // composition would.
    void SetComposite(const VLImageRGBA32& image, bool announce, const QRect& rect = QRect())
    {
        {
            KTDocumentLayerLockerForWrite lock(document, 0);
            *document->GetLayerImage(0) = image;
        }
        if (announce)
            emit document->CompositionChanged(rect);
    }
    static VLImageRGBA32 Columns(int width, int height, quint32 base)
    {
        VLImageRGBA32 image(width, height, false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.SetPixel(x, y, KTRGBA32i(base + quint32(x)));
        return image;
    }
    QImage Shown() const { return viewport->Screen().toImage().convertToFormat(QImage::Format_ARGB32); }
    // Selects the document pixels of rect, nothing else.
    void Select(const QRect& rect)
    {
        const QSize size = document->GetDocumentSize();
        VLImageRGBA32 selection(size.width(), size.height(), false);
        selection.Fill(KTRGBA32i(0u));
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                selection.SetPixel(x, y, KTRGBA32i(0xFF000000u));
        document->SetSelectionMask(selection, QPoint(0, 0));
    }
    // Document pixel (10, 0) selected, the ants on, an 80 x 60 view at 400 %.
    void ShowOnePixelSelectionAtZoomFour()
    {
        Select(QRect(10, 0, 1, 1));
        viewport->EnableSelectionAnts(true);
        viewport->Resize(80, 60);
        viewport->Scale(4.0, QPoint(0, 0));
        Drain();
    }
    // The view pixels the selection screen draws on.
    QList<QPoint> Outlined() const
    {
        QList<QPoint> drawn;
        const QSharedPointer<QPixmap> ants = Renderer()->GetSelectionScreen()->GetScreen();
        if (!ants)
            return drawn;
        const QImage outline = ants->toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < outline.height(); ++y)
            for (int x = 0; x < outline.width(); ++x)
                if (qAlpha(outline.pixel(x, y)) > 0)
                    drawn << QPoint(x, y);
        return drawn;
    }

    // The pixels of `after` outside its change's region that are not the
    // earlier screen's pixel at the same canvas point.
    static int UnmarkedDifferences(const QImage& earlier, const KTViewport::ScreenChange& earlierChange,
                                   const QImage& after, const KTViewport::ScreenChange& change)
    {
        const QImage a = earlier.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage b = after.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QPoint shift = change.offset - earlierChange.offset;
        int wrong = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                if (change.region.contains(QPoint(x, y)))
                    continue;
                const QPoint there = QPoint(x, y) + shift;
                wrong += !a.rect().contains(there) || a.pixel(there) != b.pixel(x, y);
            }
        return wrong;
    }
    static int Area(const QRegion& region)
    {
        int area = 0;
        for (const QRect& rect : region)
            area += rect.width() * rect.height();
        return area;
    }

    KTDocumentInterface* document = nullptr;
    KTViewport* viewport = nullptr;
};

TEST_F(KTViewportTest, CheckerCellsCoverTheCanvasAndTheRestIsTransparent)
{
    EXPECT_TRUE(viewport->Screen().isNull());
    viewport->Resize(200, 120);
    viewport->Scale(2.0, QPoint(-20, 0)); // the canvas (128 x 96) lies 20 pixels in
    Drain();
    const QImage shown = Shown();
    ASSERT_EQ(shown.size(), QSize(200, 120));
    EXPECT_EQ(qAlpha(shown.pixel(19, 10)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(148, 10)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(30, 100)), 0);
    // Cells of 18 pixels anchored at the canvas corner: grey first.
    EXPECT_EQ(shown.pixel(20, 0), QColor(Qt::gray).rgba());
    EXPECT_EQ(shown.pixel(20 + 17, 17), QColor(Qt::gray).rgba());
    EXPECT_EQ(shown.pixel(20 + 18, 0), QColor(Qt::white).rgba());
    EXPECT_EQ(shown.pixel(20 + 18, 18), QColor(Qt::gray).rgba());

    // At zoom 1 cells are 8 pixels; an opaque composite hides them.
    viewport->Scale(1.0, QPoint(0, 0));
    Drain();
    EXPECT_EQ(Shown().pixel(8, 0), QColor(Qt::white).rgba());
    SetComposite(DocumentTest::Filled(64, 48, 0xFF102030u, false), true);
    Drain();
    EXPECT_EQ(Shown().pixel(8, 0), 0xFF102030u);
    EXPECT_EQ(qAlpha(Shown().pixel(64, 0)), 0);
}

// A whole redraw draws into a recycled buffer that still holds an earlier
// screen's pixels; with no composite to render, the canvas must show the
// checkerboard, not those pixels.
TEST_F(KTViewportTest, AWholeRedrawWithoutACompositeShowsTheCheckerboard)
{
    SetComposite(DocumentTest::Filled(64, 48, 0xFF102030u, false), true);
    viewport->Resize(64, 48);
    // Enough opaque screens that every free buffer held one.
    for (int i = 0; i < 8; ++i) {
        viewport->Scale(i % 2 ? 2.0 : 1.0, QPoint(0, 0));
        Drain();
    }
    ASSERT_EQ(Shown().pixel(5, 5), 0xFF102030u);
    SetComposite(VLImageRGBA32(), false);
    viewport->Scale(2.0, QPoint(0, 0));
    Drain();
    const QImage shown = Shown();
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            wrong += shown.pixel(x, y) != QColor(Qt::gray).rgba() && shown.pixel(x, y) != 0xFFFFFFFFu;
    EXPECT_EQ(wrong, 0);
}

TEST_F(KTViewportTest, AScrollOfTheViewWidthRendersAllAndOneLessOnlyTheStrip)
{
    document->SetDocumentSize(QSize(400, 40));
    SetComposite(Columns(400, 40, 0xFF000000u), false);
    viewport->Resize(100, 40);
    Drain();
    // New pixels that no composition announced: only what a pass renders
    // afresh shows them.
    SetComposite(Columns(400, 40, 0xFF010000u), false);
    viewport->ScrollContents(QPoint(99, 0));
    Drain();
    QImage shown = Shown();
    EXPECT_EQ(shown.pixel(0, 5), 0xFF000000u + 99); // moved, not rendered
    EXPECT_EQ(shown.pixel(1, 5), 0xFF010000u + 100); // the uncovered strip
    EXPECT_EQ(shown.pixel(99, 5), 0xFF010000u + 198);
    viewport->ScrollContents(QPoint(199, 0));
    Drain();
    shown = Shown();
    EXPECT_EQ(shown.pixel(0, 5), 0xFF010000u + 199);
    EXPECT_EQ(shown.pixel(99, 5), 0xFF010000u + 298);
}

// Rows taller than one band of the pool's work, scrolled both ways: every
// row moves as a whole (each pixel names its own column and row), and a
// steady run of frames draws into the same few buffers.
TEST_F(KTViewportTest, ScrollsBothWaysMoveEveryRowAndReuseTheScreenBuffers)
{
    constexpr int W = 400, H = 200;
    document->SetDocumentSize(QSize(W, H));
    VLImageRGBA32 image(W, H, false);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.SetPixel(x, y, KTRGBA32i(0xFF000000u | quint32(y) << 12 | quint32(x)));
    SetComposite(image, false);
    viewport->Resize(100, H);
    Drain();
    QSet<const uchar*> buffers;
    int left = 0;
    for (int step : {30, 45, 20, 75, 5, 60, 10, 90, 40, 0}) {
        viewport->ScrollContents(QPoint(step, 0));
        Drain();
        left = step;
        const QPixmap screen = viewport->Screen();
        buffers << screen.toImage().constBits();
        const QImage shown = Shown();
        ASSERT_EQ(shown.size(), QSize(100, H));
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < 100; ++x)
                wrong += shown.pixel(x, y) != (0xFF000000u | quint32(y) << 12 | quint32(left + x));
        EXPECT_EQ(wrong, 0) << "after a scroll to " << step;
    }
    EXPECT_LE(buffers.size(), 4);
    EXPECT_GE(KTScreenBuffers::FreeCount(), 1u); // the frames' buffers came back
}

// Each screen says what it changed against the screen before: outside its
// region every pixel is the earlier screen's pixel at the same canvas
// point. Published screens never change afterwards (an opaque screen is
// published over the pass's own pixels, which the next pass must leave
// alone), and each equals what a fresh viewport renders at its place. The
// composite is opaque but for a half-transparent block, so the steps pass
// between opaque screens and screens over the checkerboard.
TEST_F(KTViewportTest, ScreensNameWhatTheyChangedAndNeverChangeOnceShown)
{
    constexpr int W = 400, H = 200;
    document->SetDocumentSize(QSize(W, H));
    // Tinted inside `tinted` only.
    auto composite = [](const QRect& tinted) {
        VLImageRGBA32 image(W, H, false);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool block = x >= 300 && x < 340 && y >= 120 && y < 150;
                const quint32 tint = tinted.contains(x, y) ? 0x00100000u : 0u;
                image.SetPixel(x, y, KTRGBA32i((block ? 0x80000000u : 0xFF000000u) | tint | quint32(y) << 9 | quint32(x)));
            }
        return image;
    };
    SetComposite(composite(QRect()), false);
    viewport->Resize(100, 60);
    Drain();

    struct Step
    {
        const char* name;
        std::function<void()> call;
        bool whole;
    };
    QPoint offset;
    double zoom = 1.0;
    auto scrollTo = [&](QPoint to) {
        return [&, to] {
            offset = to;
            viewport->ScrollContents(to);
        };
    };
    const QList<Step> steps = {
        {"right", scrollTo(QPoint(30, 0)), false},
        {"down", scrollTo(QPoint(30, 25)), false},
        {"both ways back", scrollTo(QPoint(12, 4)), false},
        {"onto the block", scrollTo(QPoint(270, 110)), true}, // farther than the view
        {"off the block", scrollTo(QPoint(235, 100)), false},
        {"a changed rectangle",
         [&] {
             SetComposite(composite(QRect(220, 105, 20, 10)), true, QRect(220, 105, 20, 10));
         },
         false},
        {"a zoom", [&] {
             zoom = 2.0;
             viewport->Scale(zoom, offset);
         }, true},
        {"left at 200 %", scrollTo(QPoint(190, 100)), false},
    };

    QPixmap before = viewport->Screen();
    QImage beforeCopy = before.toImage().copy();
    KTViewport::ScreenChange beforeChange = viewport->Change();
    for (const Step& step : steps) {
        step.call();
        Drain();
        const QImage after = viewport->Screen().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const KTViewport::ScreenChange& change = viewport->Change();
        EXPECT_EQ(before.toImage(), beforeCopy) << step.name << ": an earlier screen changed";
        EXPECT_EQ(change.whole, step.whole) << step.name;
        EXPECT_EQ(change.offset, offset) << step.name;
        EXPECT_EQ(change.zoom, zoom) << step.name;

        KTViewport fresh;
        fresh.SetDocument(document);
        fresh.Resize(100, 60);
        fresh.Scale(zoom, offset);
        Drain();
        EXPECT_EQ(after, fresh.Screen().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied)) << step.name;

        if (!change.whole) {
            EXPECT_EQ(UnmarkedDifferences(beforeCopy, beforeChange, after, change), 0) << step.name;
            EXPECT_LE(Area(change.region), after.width() * after.height() / 2)
                << step.name << ": a step this small changes less than half the screen";
        }
        before = viewport->Screen();
        beforeCopy = before.toImage().copy();
        beforeChange = change;
    }
}

// The outline changes the screen only where it is drawn: each step of the
// ants, a scroll under it, another selection, none, and the outline
// switched off or on name those pixels (the outline's before and after),
// and every other pixel is the screen before's at the same canvas point.
// The shield, which covers the canvas, changes everything.
TEST_F(KTViewportTest, TheOutlineChangesOnlyThePixelsItCovers)
{
    constexpr int W = 480, H = 360;
    document->SetDocumentSize(QSize(W, H));
    SetComposite(Columns(W, H, 0xFF203000u), false);
    KTSelectionScreen* ants = Renderer()->GetSelectionScreen();
    viewport->Resize(320, 240);
    viewport->EnableSelectionAnts(true);
    Select(QRect(100, 80, 40, 30));
    Drain();

    // Every published screen against the one published before it (a step
    // can publish more than one: the outline's and the document's passes
    // end apart).
    QPixmap before = viewport->Screen();
    QImage beforeCopy = before.toImage().copy();
    KTViewport::ScreenChange beforeChange = viewport->Change();
    bool anyWhole = false;
    int largest = 0;
    QString step;
    QObject::connect(viewport, &KTViewport::ScreenChanged, [&] {
        const QImage after = viewport->Screen().toImage();
        const KTViewport::ScreenChange& change = viewport->Change();
        EXPECT_EQ(before.toImage(), beforeCopy) << qPrintable(step) << ": an earlier screen changed";
        anyWhole = anyWhole || change.whole;
        if (!change.whole) {
            EXPECT_EQ(UnmarkedDifferences(beforeCopy, beforeChange, after, change), 0) << qPrintable(step);
            largest = std::max(largest, Area(change.region));
        }
        before = viewport->Screen();
        beforeCopy = before.toImage().copy();
        beforeChange = change;
    });

    QPoint offset;
    auto scrollTo = [&](QPoint to) {
        return [&, to] {
            offset = to;
            viewport->ScrollContents(to);
        };
    };
    auto tick = [&] {
        QTimerEvent event(ants->GetAntsTimerId());
        QCoreApplication::sendEvent(ants, &event);
    };
    struct Step
    {
        const char* name;
        std::function<void()> call;
        bool whole;
        bool small; // changes at most a quarter of the screen
    };
    const QList<Step> steps = {
        {"a step of the ants", tick, false, true},
        {"another step", tick, false, true},
        {"a scroll under the outline", scrollTo(QPoint(20, 0)), false, false},
        {"a step after it", tick, false, true},
        {"a scroll both ways", scrollTo(QPoint(36, 30)), false, false},
        {"another selection", [&] { Select(QRect(250, 200, 30, 20)); }, false, true},
        {"no selection", [&] { document->ClearSelection(); }, false, true},
        {"a selection again", [&] { Select(QRect(60, 60, 20, 20)); }, false, true},
        {"the outline off", [&] { viewport->EnableSelectionAnts(false); }, false, true},
        {"the outline on", [&] { viewport->EnableSelectionAnts(true); }, false, true},
        {"the shield", [&] { viewport->SetSelectionMode(KTViewport::Shield); }, true, false},
        {"the ants after the shield", [&] { viewport->SetSelectionMode(KTViewport::MarchingAnts); }, true, false},
        {"a step after that", tick, false, true},
    };
    for (const Step& s : steps) {
        step = QString::fromLatin1(s.name);
        anyWhole = false;
        largest = 0;
        s.call();
        Drain();
        EXPECT_EQ(viewport->Change().offset, offset) << s.name;
        EXPECT_EQ(anyWhole, s.whole) << s.name;
        if (s.small) {
            EXPECT_LE(largest, 320 * 240 / 4) << s.name << ": a small outline changes a small part of the screen";
        }
    }
}

// The merge draws the overlay where its screen says it covers pixels,
// counted in device pixels also when a logical pixel is two of them; every
// other pixel is the base's.
TEST(KTViewportMergeTest, TheOverlayIsDrawnOverTheDevicePixelsItCoversAtEitherRatio)
{
    for (int ratio : {1, 2}) {
        QImage base(64, 48, QImage::Format_ARGB32_Premultiplied);
        base.fill(0xFF336699u);
        QImage overlay(64, 48, QImage::Format_ARGB32_Premultiplied);
        overlay.fill(Qt::transparent);
        // Odd device positions, one reaching the corner.
        const QRegion covered = QRegion(QRect(3, 5, 7, 9)) + QRect(33, 21, 31, 27);
        for (const QRect& rect : covered)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    overlay.setPixel(x, y, (x + y) % 2 ? 0xFF000000u : 0xFFFFFFFFu);
        base.setDevicePixelRatio(ratio);
        overlay.setDevicePixelRatio(ratio);
        const QSharedPointer<QPixmap> merged = KTViewport::KTRenderer::MergeScreens(
            QSharedPointer<QPixmap>::create(QPixmap::fromImage(base)),
            QSharedPointer<QPixmap>::create(QPixmap::fromImage(overlay)), true, covered, true);
        ASSERT_TRUE(merged);
        const QImage shown = merged->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(shown.size(), base.size());
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                wrong += shown.pixel(x, y) != (covered.contains(QPoint(x, y)) ? overlay : base).pixel(x, y);
        EXPECT_EQ(wrong, 0) << "ratio " << ratio;
    }
}

TEST(KTScreenBuffersTest, BuffersComeBackWithTheirLastImageAndAFewAreKept)
{
    const uchar* first = nullptr;
    const uchar* other = nullptr;
    {
        QImage image = KTScreenBuffers::Take(300, 200, QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.bytesPerLine(), 1200);
        EXPECT_EQ(reinterpret_cast<quintptr>(image.constBits()) % 64, 0u);
        first = image.constBits();
        // A pixmap made in place holds the buffer after the image goes.
        const QPixmap pixmap = QPixmap::fromImage(std::move(image));
        EXPECT_EQ(pixmap.toImage().constBits(), first);
        QImage again = KTScreenBuffers::Take(300, 200, QImage::Format_RGB32);
        other = again.constBits();
        EXPECT_NE(other, first);
    }
    // The same size again, in another 32-bit format, gets one of them back.
    const QImage reused = KTScreenBuffers::Take(300, 200, QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(reused.constBits() == first || reused.constBits() == other);
    {
        std::vector<QImage> many;
        for (int i = 0; i < 6; ++i)
            many.push_back(KTScreenBuffers::Take(16, 16, QImage::Format_RGB32));
    }
    EXPECT_EQ(KTScreenBuffers::FreeCount(), 4u);
    // A size that is no whole number of cache lines, written to its end.
    QImage odd = KTScreenBuffers::Take(7, 3, QImage::Format_RGB32);
    ASSERT_FALSE(odd.isNull());
    odd.fill(0xFF123456u);
    EXPECT_EQ(odd.pixel(6, 2), 0xFF123456u);
    for (const QSize& size : {QSize(0, 10), QSize(10, -1), QSize(1 << 30, 4), QSize(1 << 15, 1 << 15)})
        EXPECT_TRUE(KTScreenBuffers::Take(size.width(), size.height(), QImage::Format_RGB32).isNull()) << size.width();
    EXPECT_TRUE(KTScreenBuffers::Take(10, 10, QImage::Format_Grayscale8).isNull());
}

TEST_F(KTViewportTest, DynamicResolutionScalingRendersWholeAndSamplesReducedComposites)
{
    SetComposite(Filled(64, 48, 0xFF000010u, false), false);
    viewport->Resize(64, 48);
    Drain();
    // While scaling is active a small update repaints the whole canvas.
    document->SetDynamicResolutionScalingActive(true);
    SetComposite(Filled(64, 48, 0xFF000020u, false), true, QRect(0, 0, 2, 2));
    Drain();
    EXPECT_EQ(Shown().pixel(60, 40), 0xFF000020u);
    document->SetDynamicResolutionScalingActive(false);
    SetComposite(Filled(64, 48, 0xFF000030u, false), true, QRect(0, 0, 2, 2));
    Drain();
    EXPECT_EQ(Shown().pixel(0, 0), 0xFF000030u);
    EXPECT_EQ(Shown().pixel(60, 40), 0xFF000020u);

    // A composite reduced to half the canvas fills the same view area.
    viewport->SetDynamicResolutionScalingEnabled(true);
    viewport->SetDynamicResolutionScalingValue(0.5f);
    SetComposite(Columns(32, 24, 0xFF000000u), true);
    Drain();
    EXPECT_EQ(Shown().pixel(10, 4), 0xFF000000u + 5);
    EXPECT_EQ(Shown().pixel(63, 47), 0xFF000000u + 31);
}

TEST_F(KTViewportTest, TenScrollsDuringAPassAreAppliedAsOne)
{
    document->SetDocumentSize(QSize(400, 40));
    SetComposite(Columns(400, 40, 0xFF000000u), false);
    viewport->Resize(100, 40);
    Drain();
    KTHookGate gate(QStringLiteral("KTDocumentScreen"));
    viewport->ScrollContents(QPoint(1, 0));
    gate.WaitEntered();
    for (int i = 1; i <= 10; ++i)
        viewport->ScrollContents(QPoint(10 * i, 0));
    gate.Open();
    Drain();
    EXPECT_EQ(gate.batches, QList<int>({1, 10}));
    EXPECT_EQ(Shown().pixel(0, 0), 0xFF000000u + 100);
}

TEST_F(KTViewportTest, ScreensDestroyedWithAPassRunningAndTasksPendingLeaveNothingBehind)
{
    viewport->Resize(64, 48);
    Drain();
    KTHookGate gate(QStringLiteral("KTDocumentScreen"));
    viewport->Scale(2.0, QPoint(0, 0));
    gate.WaitEntered();
    for (int i = 0; i < 5; ++i)
        viewport->ScrollContents(QPoint(i, i));
    gate.Open();
    delete viewport;
    viewport = nullptr;
    Drain();
}

TEST_F(KTViewportTest, MergesAreCoalescedAndTheOutlineSwitchSharesTheBase)
{
    viewport->Resize(64, 48);
    Drain();
    KTViewport::KTRenderer* renderer = Renderer();
    const int before = renderer->MergesStarted();
    // A merge held at the pool: five completions wait for one more merge.
    QSemaphore hold;
    QThreadPool::globalInstance()->start([&hold]() { hold.acquire(); });
    emit renderer->GetDocumentScreen()->ScreenComplete();
    for (int i = 0; i < 5; ++i)
        emit renderer->GetSelectionScreen()->ScreenComplete();
    hold.release();
    Drain();
    EXPECT_EQ(renderer->MergesStarted() - before, 2);

    viewport->EnableSelectionAnts(false);
    Drain();
    EXPECT_EQ(viewport->Screen().cacheKey(), renderer->GetDocumentScreen()->GetScreen()->cacheKey());
}

// A scroll or zoom reaches both the document and the selection screen; with
// no selection to show, only the document screen's new pixmap is announced,
// once per step.
TEST_F(KTViewportTest, AStepWithoutSelectionIsAnnouncedOnce)
{
    SetComposite(Columns(400, 40, 0xFF000000u), false);
    document->SetDocumentSize(QSize(400, 40));
    viewport->EnableSelectionAnts(true);
    viewport->Resize(100, 40);
    Drain();
    QSignalSpy changed(viewport, &KTViewport::ScreenChanged);
    viewport->ScrollContents(QPoint(30, 0));
    Drain();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Shown().pixel(0, 0), 0xFF000000u + 30);
    viewport->Scale(2.0, QPoint(0, 0));
    Drain();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(Shown().pixel(3, 0), 0xFF000000u + 1);
}

TEST_F(KTViewportTest, WhileAttachedToAMaskDocumentPassesDoNotChangeTheScreen)
{
    ASSERT_TRUE(document->InsertLayerWithImage("L", Filled(64, 48, 0xFF00FF00u), QPoint(0, 0), 0, 1.0, 1));
    VLImageRGBA32 mask(32, 48, true);
    mask.Fill(KTRGBA32i(0x80000000u));
    ASSERT_TRUE(document->CreateLayerMask(1, mask, true));
    viewport->Resize(64, 48);
    Drain();
    viewport->AttachToMask(1);
    Drain();
    EXPECT_EQ(viewport->GetAttachedMaskLayer(), document->GetLayerUID(1));
    QImage shown = Shown();
    EXPECT_EQ(shown.pixel(5, 5), qRgba(128, 128, 128, 255));
    EXPECT_EQ(shown.pixel(40, 5), QColor(Qt::white).rgba()); // outside the mask, type white

    const qint64 key = viewport->Screen().cacheKey();
    emit document->CompositionChanged(QRect(0, 0, 1, 1));
    QCoreApplication::processEvents();
    // The mask screen re-renders too; only its pass reaches the screen.
    SetComposite(Filled(64, 48, 0xFFFF0000u, false), false);
    Drain();
    EXPECT_NE(Shown().pixel(5, 5), 0xFFFF0000u);
    Q_UNUSED(key);

    // Zoom and size changed while attached reach the document screen on
    // detaching.
    viewport->Resize(32, 24);
    viewport->Scale(0.5, QPoint(0, 0));
    viewport->DetachFromMask();
    Drain();
    EXPECT_TRUE(viewport->GetAttachedMaskLayer().isEmpty());
    shown = Shown();
    EXPECT_EQ(shown.size(), QSize(32, 24));
    EXPECT_EQ(shown.pixel(3, 3), 0xFFFF0000u);
}

TEST_F(KTViewportTest, MaskScreenShowsLevelsAndTheOutsideOfEitherType)
{
    ASSERT_TRUE(document->InsertLayer("L", 1));
    VLImageRGBA32 mask(16, 8, true);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 8; ++y)
            mask.SetPixel(x, y, KTRGBA32i(quint32(x * 16) << 24));
    ASSERT_TRUE(document->CreateLayerMask(1, mask, false));
    document->SetMaskPosition(1, QPoint(8, 8));
    viewport->Resize(64, 48);
    viewport->AttachToMask(1);
    Drain();
    QImage shown = Shown();
    EXPECT_EQ(shown.pixel(8 + 3, 9), qRgba(48, 48, 48, 255));
    EXPECT_EQ(shown.pixel(2, 2), qRgba(0, 0, 0, 255)); // type black outside
    ASSERT_TRUE(document->SetMaskType(1, true));
    emit document->CompositionChanged(QRect());
    Drain();
    EXPECT_EQ(Shown().pixel(2, 2), qRgba(255, 255, 255, 255));

    // At zoom 0.5 each view pixel takes the document pixel at twice its
    // position; reordering keeps the same mask, deleting the layer shows
    // black.
    viewport->Scale(0.5, QPoint(0, 0));
    Drain();
    EXPECT_EQ(Shown().pixel(4 + 3, 5), qRgba(96, 96, 96, 255));
    ASSERT_TRUE(document->InsertLayer("Top", 1));
    emit document->CompositionChanged(QRect());
    Drain();
    EXPECT_EQ(Shown().pixel(4 + 3, 5), qRgba(96, 96, 96, 255));
    ASSERT_TRUE(document->DeleteLayer(2));
    emit document->CompositionChanged(QRect());
    Drain();
    EXPECT_EQ(Shown().pixel(4 + 3, 5), qRgba(0, 0, 0, 255));
    EXPECT_EQ(Shown().pixel(20, 5), qRgba(0, 0, 0, 255));
    EXPECT_EQ(qAlpha(Shown().pixel(40, 5)), 0); // off the half-size canvas
}

// ---- the selection screen ---------------------------------------------------------------

TEST_F(KTViewportTest, OnePixelSelectionAtZoomFourIsAFourPixelSquareOutline)
{
    ShowOnePixelSelectionAtZoomFour();
    const QList<QPoint> drawn = Outlined();
    // The square is view pixels 40..43 x 0..3; its boundary edges lie on
    // its own border pixels and the ones just outside it.
    ASSERT_FALSE(drawn.isEmpty());
    for (const QPoint& p : drawn) {
        EXPECT_GE(p.x(), 40) << p.x() << "," << p.y();
        EXPECT_LE(p.x(), 44) << p.x() << "," << p.y();
        EXPECT_LE(p.y(), 4) << p.x() << "," << p.y();
    }
    for (int y = 0; y < 4; ++y) {
        EXPECT_TRUE(drawn.contains(QPoint(40, y))) << y; // left edge, also on the top row
        EXPECT_TRUE(drawn.contains(QPoint(44, y))) << y; // right edge
    }
}

// Steps taken while no selection shows (a zoom, long scrolls) leave the
// selection screen's mask alone; the next selection is drawn whole, with
// nothing of the one before.
TEST_F(KTViewportTest, ASelectionAfterStepsWithoutOneShowsOnlyItsOwnOutline)
{
    ShowOnePixelSelectionAtZoomFour();
    ASSERT_TRUE(Outlined().contains(QPoint(40, 0)));

    document->ClearSelection();
    Drain();
    viewport->Scale(2.0, QPoint(0, 0));
    Drain();
    viewport->Scale(4.0, QPoint(0, 0));
    Drain();
    viewport->ScrollContents(QPoint(150, 100));
    Drain();
    viewport->ScrollContents(QPoint(0, 0));
    Drain();

    Select(QRect(2, 5, 1, 1));
    Drain();
    const QList<QPoint> drawn = Outlined();
    ASSERT_FALSE(drawn.isEmpty());
    // The square is view pixels 8..11 x 20..23; its outline lies on its
    // border and the pixels just outside it.
    for (const QPoint& p : drawn)
        EXPECT_TRUE(QRect(8, 20, 5, 5).contains(p)) << p.x() << "," << p.y();
}

TEST_F(KTViewportTest, AntsMoveOneRowPerStepAndTheTimerStopsWithTheSelection)
{
    KTSelectionScreen* screen = Renderer()->GetSelectionScreen();
    viewport->Resize(64, 48);
    viewport->EnableSelectionAnts(true);
    EXPECT_FALSE(screen->IsAntsTimerRunning()); // no selection yet
    Select(QRect(10, 10, 10, 10));
    ASSERT_TRUE(screen->IsAntsTimerRunning());
    Drain();
    const QImage start = screen->GetAntsPattern();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(start.pixel(x, y) == QColor(Qt::black).rgba(), ((x - y + 16) % 8) <= 4) << x << "," << y;
    for (int i = 0; i < 5; ++i) {
        QTimerEvent tick(screen->GetAntsTimerId());
        QCoreApplication::sendEvent(screen, &tick);
    }
    Drain();
    const QImage moved = screen->GetAntsPattern();
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(moved.pixel(0, (y + 5) % 8), start.pixel(0, y)) << y;

    viewport->SetSelectionMode(KTViewport::Shield);
    EXPECT_FALSE(screen->IsAntsTimerRunning());
    viewport->SetSelectionMode(KTViewport::MarchingAnts);
    EXPECT_TRUE(screen->IsAntsTimerRunning());
    document->ClearSelection();
    EXPECT_FALSE(screen->IsAntsTimerRunning());
}

// Every step of the ants makes a new outline and a new merged screen, in
// recycled buffers that held other frames: each merge shows the composite
// of its own moment under the ants.
TEST_F(KTViewportTest, EachStepOfTheAntsShowsTheCompositeUnderThem)
{
    KTSelectionScreen* screen = Renderer()->GetSelectionScreen();
    viewport->Resize(64, 48);
    viewport->EnableSelectionAnts(true);
    Select(QRect(10, 10, 10, 10));
    Drain();
    for (int i = 0; i < 12; ++i) {
        const quint32 colour = 0xFF000000u | quint32(20 * i + 5) << 16 | 0x4060u;
        SetComposite(Filled(64, 48, colour, false), true);
        QTimerEvent tick(screen->GetAntsTimerId());
        QCoreApplication::sendEvent(screen, &tick);
        Drain();
        const QImage shown = Shown();
        EXPECT_EQ(shown.pixel(40, 40), colour) << i;
        const QRgb edge = shown.pixel(10, 14);
        EXPECT_TRUE(edge == QColor(Qt::black).rgba() || edge == QColor(Qt::white).rgba()) << i;
    }
}

TEST_F(KTViewportTest, TheShieldCoversTheUnselectedCanvasInProportion)
{
    VLImageRGBA32 selection(64, 48, false);
    selection.SetPixel(5, 5, KTRGBA32i(0xFF000000u));
    selection.SetPixel(6, 5, KTRGBA32i(quint32(100) << 24));
    document->SetSelectionMask(selection, QPoint(0, 0));
    viewport->Resize(80, 60);
    viewport->SetSelectionShieldColor(QColor(255, 0, 0));
    viewport->SetSelectionMode(KTViewport::Shield);
    viewport->EnableSelectionAnts(true);
    Drain();
    const QImage shield = Renderer()->GetSelectionScreen()->GetScreen()->toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(shield.pixel(5, 5)), 0);
    EXPECT_NEAR(qAlpha(shield.pixel(6, 5)), 155, 2);
    EXPECT_EQ(shield.pixel(30, 30), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(shield.pixel(70, 30)), 0); // off the canvas
    // Merged over the document.
    const QImage shown = Shown();
    EXPECT_EQ(shown.pixel(30, 30), qRgba(255, 0, 0, 255));

    // An unchanged colour or mode queues nothing.
    KTSelectionScreen* screen = Renderer()->GetSelectionScreen();
    const int pending = screen->PendingCount();
    screen->SetShieldColor(QColor(255, 0, 0));
    screen->SetSelectionMode(KTViewport::Shield);
    EXPECT_EQ(screen->PendingCount(), pending);
}

// ---- preview and colour ------------------------------------------------------------------------

TEST_F(KTViewportTest, ThePreviewShowsTheFrozenCompositeRightOfTheSplitter)
{
    SetComposite(Filled(64, 48, 0xFF0000FFu, false), false);
    viewport->Resize(64, 48);
    Drain();
    viewport->MovePreviewSplitter(-0.3); // clamped to 0: all frozen
    Drain();
    SetComposite(Filled(64, 48, 0xFFFF0000u, false), true);
    Drain();
    EXPECT_EQ(Shown().pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(Shown().pixel(62, 1), 0xFF0000FFu);
    viewport->MovePreviewSplitter(0.5);
    Drain();
    EXPECT_EQ(Shown().pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(Shown().pixel(62, 1), 0xFF0000FFu);
    viewport->MovePreviewSplitter(1.7); // clamped to 1: all live
    Drain();
    EXPECT_EQ(Shown().pixel(62, 1), 0xFFFF0000u);
    viewport->MovePreviewSplitter(0.25);
    viewport->RemovePreview();
    Drain();
    const QImage shown = Shown();
    EXPECT_EQ(shown.width(), 64);
    EXPECT_EQ(shown.pixel(62, 1), 0xFFFF0000u);
}

TEST_F(KTViewportTest, ChannelVisibilityFiltersTheCanvas)
{
    SetComposite(Filled(64, 48, 0xFF204080u, false), false);
    viewport->Resize(64, 48);
    Drain();
    KTChannelModel* channels = document->GetChannelModel();
    ASSERT_TRUE(channels->SetVisible(channels->index(1, 0), false)); // red off
    Drain();
    EXPECT_EQ(Shown().pixel(3, 3), 0xFF004080u);
    ASSERT_TRUE(channels->SetVisible(channels->index(2, 0), false)); // blue alone, as grey
    Drain();
    EXPECT_EQ(Shown().pixel(3, 3), 0xFF808080u);
}

TEST_F(KTViewportTest, AWideGamutDocumentRendersAsTheColourEngineConvertsIt)
{
    // A wide-gamut profile (wider primaries, gamma 2.2) made by the engine,
    // and sRGB as the working profile.
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE wide = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    cmsUInt32Number bytes = 0;
    cmsSaveProfileToMem(wide, nullptr, &bytes);
    QByteArray data(int(bytes), 0);
    cmsSaveProfileToMem(wide, data.data(), &bytes);
    cmsCloseProfile(wide);
    VLCMSProfile wideProfile;
    ASSERT_TRUE(wideProfile.Load(data));

    QTemporaryDir folder;
    ASSERT_TRUE(VLCMSProfile::CreateSRGB().Save(folder.filePath("sRGB.icc")));
    VLCMSManager::InitInstance(folder.path());
    VLCMSManager::GetInstance()->SetWorkingRGBIndex(0);
    document->SetICCProfile(wideProfile);

    const quint32 pixels[] = {0xFF204080u, 0xFFE01030u, 0x80FF8000u, 0xFF7F7F7Fu};
    VLImageRGBA32 composite(4, 1, false);
    for (int x = 0; x < 4; ++x)
        composite.SetPixel(x, 0, KTRGBA32i(pixels[x]));
    document->SetDocumentSize(QSize(4, 1));
    SetComposite(composite, false);
    {
        KTViewport managed;
        managed.SetDocument(document);
        managed.Resize(4, 1);
        Drain();
        const QImage shown = managed.Screen().toImage().convertToFormat(QImage::Format_ARGB32);

        cmsHPROFILE in = cmsOpenProfileFromMem(data.constData(), cmsUInt32Number(data.size()));
        const QByteArray srgbBytes = VLCMSProfile::CreateSRGB().ToByteArray();
        cmsHPROFILE out = cmsOpenProfileFromMem(srgbBytes.constData(), cmsUInt32Number(srgbBytes.size()));
        cmsHTRANSFORM direct = cmsCreateTransform(in, TYPE_BGRA_8, out, TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                                  cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE);
        ASSERT_NE(direct, nullptr);
        quint32 expected[4];
        cmsDoTransform(direct, pixels, expected, 4);
        cmsDeleteTransform(direct);
        cmsCloseProfile(in);
        cmsCloseProfile(out);
        // Opaque pixels show exactly the converted colour; the translucent
        // one lies over the checkerboard.
        for (int x : {0, 1, 3}) {
            EXPECT_EQ(shown.pixel(x, 0), expected[x]) << x;
            EXPECT_NE(expected[x], pixels[x]) << x;
        }
    }
    VLCMSManager::ReleaseInstance();
}

} // namespace
