// The paint bucket in a real document window under the real tool-group
// manager: clicks through the viewport, the history row and its undo, the
// targets it refuses, masks, all layers, a click off the layer, and the
// pixel work against OpenCV's flood fill and filter on a photograph.
#include "VLWorkshopFixtures.h"

#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "MainWindow.h"
#include "SolidColorFillLayerData.h"
#include "VLApplication.h"
#include "VLCompositionMode.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLFillCanPixels.h"
#include "VLFillCanTool.h"
#include "VLFillCanToolbar.h"
#include "VLToolBoxGroups.h"
#include "VLWorkshop.h"

#include <QItemSelectionModel>
#include <QTest>

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cstdlib>

namespace {

// Pixels are compared as whole 0xAARRGGBB words, so a fill with the right colour but a wrong alpha
// still fails. Green is also the foreground that SetUp installs, so counting green pixels counts
// what the bucket wrote.
const quint32 kBucketRed = 0xFFFF0000u;
const quint32 kBucketBlue = 0xFF0000FFu;
const quint32 kBucketGreen = 0xFF00FF00u;

// Red left half, blue right half; a red island of 10 x 10 at (70, 40).
VLImageRGBA32 Halves(bool island)
{
    VLImageRGBA32 image(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // Twenty blue columns (x 50 to 69) part the island from the left half, so a contiguous
            // fill started on the left cannot reach it. Its 100 pixels are what tells the two
            // modes apart.
            const bool red = x < 50 || (island && x >= 70 && x < 80 && y >= 40 && y < 50);
            image.SetPixel(x, y, KTRGBA32i(red ? kBucketRed : kBucketBlue));
        }
    return image;
}

// Every pixel of a layer over the canvas (0 off the layer).
std::vector<quint32> CanvasPixels(const KTDocumentInterface* document, uint index, bool mask = false)
{
    const QSize size = document->GetDocumentSize();
    // Row-major over the canvas: pixel (x, y) sits at y * width + x. Reading over the canvas
    // instead of the layer keeps two readings comparable when the layer's rectangle changed in
    // between.
    std::vector<quint32> pixels(std::size_t(size.width() * size.height()), 0u);
    const VLImageRGBA32* image = mask ? const_cast<KTDocumentInterface*>(document)->GetLayerMask(index)
                                      : document->GetLayerImageForRead(index);
    const QRect rect = mask ? document->GetMaskRect(index) : document->GetLayerRect(index);
    // A layer or mask without an image reads as all zeros, the same as a fully transparent one.
    if (!image)
        return pixels;
    // The image is addressed relative to its rectangle: with a layer at (50, 50), canvas pixel
    // (60, 60) reads image pixel (10, 10). Parts of a layer beyond the canvas are never visited.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (rect.contains(x, y))
                pixels[std::size_t(y * size.width() + x)] = image->GetPixel(x - rect.x(), y - rect.y()).value;
    return pixels;
}

int CountOf(const std::vector<quint32>& pixels, quint32 value)
{
    return int(std::count(pixels.begin(), pixels.end(), value));
}

// One document of 100 x 100 whose layer 1 holds the two halves and the island, shown at factor 1
// with its row selected and the bucket active. Rows count from 0 and these layers from 1, so row 0
// is layer 1.
class FillCanTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        // Stored settings outlive a test, so each key is blanked before Load creates the tool;
        // otherwise a tolerance saved by one test could change the region filled in the next.
        const char* keys[] = {"Active", "AllLayers", "Antialiasing", "Contiguous", "BlendMode", "FillMode",
                              "IgnoreTransparency", "Opacity", "Tolerance", "Texture"};
        for (const char* key : keys)
            VLApplication::SetUserValue(QStringLiteral("FillCanTool/") + QLatin1String(key), QVariant());
        // Without antialiasing the edge of a fill is hard, which lets the tests expect exact
        // colours and exact pixel counts.
        VLApplication::SetUserValue("FillCanTool/Antialiasing", false);
        VLApplication::SetUserValue("FillCanTool/Contiguous", true);
        // The colours belong to the application, not to the document. They are saved ahead of the
        // assertions below because googletest runs TearDown even after a fatal failure in SetUp,
        // and TearDown writes them back.
        previousForeground = VLApplication::GetForeground();
        previousMaskForeground = VLApplication::GetMaskForeground();
        VLApplication::SetForeground(QColor(0, 255, 0));
        Load({{"VLFillCanTool", []() -> VLGeneralTool* { return new VLFillCanTool; }}});
        // The factory does not keep the tool it makes, so the instance is looked up by type among
        // the workshop's tools.
        for (VLGeneralTool* tool : workshop->GetTools())
            if (auto* found = qobject_cast<VLFillCanTool*>(tool))
                bucket = found;
        ASSERT_TRUE(bucket);
        bar = bucket->GetBar();
        ASSERT_TRUE(bar);
        document = AddDocument(QStringLiteral("Bucket"));
        document->SetDocumentSize(QSize(100, 100));
        document->SetLayerImage(1, Halves(true));
        document->SetLayerPosition(1, QPoint(0, 0));
        Compose();
        view = WindowOf(document)->GetView();
        // The view is larger than the canvas on purpose: a press at (150.5, 20.5) still lands in
        // the viewport while being off the canvas.
        view->resize(300, 300);
        view->SetFactor(1.0, QPointF(0, 0));
        SelectRows({0});
        ASSERT_TRUE(Activate(bucket));
    }
    void TearDown() override
    {
        VLApplication::SetForeground(previousForeground);
        VLApplication::SetMaskForeground(previousMaskForeground);
        WorkshopTest::TearDown();
    }

    void Compose()
    {
        // The rebuild takes a cancel flag; nothing sets this one, so no cancellation is asked for.
        // The composite is what the all-layers mode samples, so a test that changes layers
        // rebuilds it before such a click.
        std::atomic<bool> cancelled{false};
        document->RebuildComposition(cancelled);
    }
    void SelectRows(const QList<int>& rows)
    {
        QItemSelectionModel* selection = view->GetLayerSelection();
        // Clearing first makes the given rows the whole selection; an empty list leaves no layer
        // selected, which one of the refusal cases needs.
        selection->clearSelection();
        for (int row : rows)
            selection->select(view->GetModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void Click(const QPointF& scene, Qt::MouseButton button = Qt::LeftButton)
    {
        // The events go to the viewport, so the view's own mouse handling takes part. mapFromScene
        // gives whole viewport pixels, so the tests click well inside a region, where a shift of
        // one pixel changes nothing.
        const QPoint at = view->mapFromScene(scene);
        QTest::mousePress(view->viewport(), button, {}, at);
        QTest::mouseRelease(view->viewport(), button, {}, at);
    }
    KestUndoStack* History() const { return view->GetHistory(); }

    VLFillCanTool* bucket = nullptr;
    VLFillCanToolbar* bar = nullptr;
    KTDocumentInterface* document = nullptr;
    VLDocumentView* view = nullptr;
    QColor previousForeground;
    QColor previousMaskForeground;
};

} // namespace

TEST_F(FillCanTest, AClickFillsTheRegionAsOneRowAndUndoRestoresEveryByte)
{
    EXPECT_EQ(VLToolBoxGroups::Position(VLToolBoxGroups::FillGroup), 4);
    EXPECT_EQ(VLToolBoxGroups::Key(VLToolBoxGroups::FillGroup), "F");
    EXPECT_EQ(bar->GetTolerance(), 32);
    const std::vector<quint32> before = CanvasPixels(document, 1);
    Click(QPointF(10.5, 10.5));
    const std::vector<quint32> after = CanvasPixels(document, 1);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // Red and blue differ by 255 in two channels, far over the tolerance of 32, so the
            // fill stops at x = 50. The island matches the clicked colour but is not connected, so
            // it must keep its old pixels.
            const quint32 expected = x < 50 ? kBucketGreen : before[std::size_t(y * 100 + x)];
            ASSERT_EQ(after[std::size_t(y * 100 + x)], expected) << x << "," << y;
        }
    // The index counts the applied rows: 1 means that press and release together made a single
    // row, found at position 0.
    ASSERT_EQ(History()->index(), 1);
    EXPECT_EQ(History()->text(0), "Fill can tool");
    EXPECT_EQ(History()->command(0)->GetIcon(), "VLFillCanTool:icon");
    EXPECT_TRUE(bucket->IsAllowChange());
    History()->undo();
    EXPECT_EQ(CanvasPixels(document, 1), before);
    History()->redo();
    EXPECT_EQ(CanvasPixels(document, 1), after);
}

// The clicks and targets that fill nothing, or differently.
TEST_F(FillCanTest, TargetsAndClicksThatRefuseOrChangeTheFill)
{
    const std::vector<quint32> before = CanvasPixels(document, 1);
    Click(QPointF(10.5, 10.5), Qt::RightButton);
    Click(QPointF(150.5, 20.5));
    EXPECT_EQ(History()->index(), 0) << "the right button and a press off the canvas do nothing";

    // Reset drops earlier recorded calls, so the count of one below belongs to this click alone.
    KTKernelTesting::Reset();
    document->SetLayerLocks(1, 2);
    // The answer is registered before the click because the box is opened while the click is being
    // handled.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    Click(QPointF(10.5, 10.5));
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].title, "Velmora");
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, "Cannot fill. Layer is locked.");
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].buttons, QList<int>{KTMessageBox::Close});
    EXPECT_EQ(History()->index(), 0);

    document->SetLayerLocks(1, 1);
    bar->SetContiguous(false);
    Click(QPointF(10.5, 10.5));
    ASSERT_EQ(History()->index(), 1) << "the transparency lock does not stop the bucket";
    const std::vector<quint32> all = CanvasPixels(document, 1);
    // The left half gives 5000 pixels and the island 100, so 5100 are green; a contiguous fill
    // would stop at 5000.
    EXPECT_EQ(CountOf(all, kBucketGreen), 50 * 100 + 10 * 10) << "contiguous off fills the island too";
    // Each case undoes its row, so the next one starts from the original pixels and from index 0.
    History()->undo();
    EXPECT_EQ(CanvasPixels(document, 1), before);
    document->SetLayerLocks(1, 0);

    bar->SetOpacity(0);
    Click(QPointF(10.5, 10.5));
    // The row is pushed although no pixel differs, so it has to be undone like the others before
    // the last case expects index 0.
    EXPECT_EQ(History()->index(), 1) << "opacity 0 still pushes a row";
    EXPECT_EQ(CanvasPixels(document, 1), before);
    History()->undo();
    bar->SetOpacity(100);

    SelectRows({});
    Click(QPointF(10.5, 10.5));
    EXPECT_EQ(History()->index(), 0) << "no single selected layer";
}

TEST_F(FillCanTest, ALayerWithoutPixelsWarnsAndItsMaskIsFilled)
{
    // The colour fill goes in at index 1, as the type check below confirms, so the reads, locks
    // and mask calls that follow address it and no longer the picture.
    ASSERT_TRUE(document->InsertFillLayer("Color Fill 1", 1, 0, new SolidColorFillLayerData(QColor(9, 9, 9))));
    SelectRows({0});
    ASSERT_EQ(document->GetLayerType(1), KTDocumentInterface::ColorFillLayer);
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    Click(QPointF(10.5, 10.5));
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, "Cannot rasterize. Pixel data are not editable.");
    EXPECT_EQ(History()->index(), 0);

    // Its mask, revealing, half hidden: the bucket fills the hidden half
    // with the mask foreground, white (revealing).
    VLImageRGBA32 mask(100, 100);
    // The mask's alpha carries the visibility: 0xFF000000 reveals and 0 hides. Columns 50 to 99
    // are the hidden half.
    mask.Fill(KTRGBA32i(0xFF000000u));
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x)
            mask.SetPixel(x, y, 0u);
    ASSERT_TRUE(document->CreateLayerMask(1, mask, true));
    // With the mask selected the click goes to the mask; without this line it would meet the same
    // refusal as the click above.
    view->GetModel()->SetMaskSelected(0, true);
    VLApplication::SetMaskForeground(QColor(255, 255, 255));
    // At tolerance 0 only mask pixels equal to the clicked one join, here the 5000 hidden ones.
    bar->SetTolerance(0);
    const std::vector<quint32> before = CanvasPixels(document, 1, true);
    Click(QPointF(80.5, 10.5));
    ASSERT_EQ(History()->index(), 1);
    EXPECT_EQ(History()->text(0), "Fill can tool");
    EXPECT_EQ(History()->command(0)->GetIcon(), "VLFillCanTool:icon");
    const std::vector<quint32> after = CanvasPixels(document, 1, true);
    // White arrives in the mask as 0xFF000000, so the 5000 filled pixels equal the 5000 that were
    // revealed already, 10000 in all.
    EXPECT_EQ(CountOf(after, 0xFF000000u), 100 * 100) << "the hidden half is revealed now";
    History()->undo();
    EXPECT_EQ(CanvasPixels(document, 1, true), before);
    document->SetLayerLocks(1, 8);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    Click(QPointF(80.5, 10.5));
    // The list still holds the rasterize warning from the first click, hence the last entry and
    // not the first.
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().last().text, "Cannot fill. Layer is locked.");
}

// A click on the transparent canvas beside a small layer fills the matching
// canvas and the layer grows to the fill; with all layers on similarity is
// judged on the composite.
TEST_F(FillCanTest, AClickOffTheLayerGrowsItAndAllLayersSampleTheComposite)
{
    VLImageRGBA32 small(40, 40);
    small.Fill(KTRGBA32i(kBucketRed));
    document->SetLayerImage(1, small);
    document->SetLayerPosition(1, QPoint(0, 0));
    Compose();
    Click(QPointF(80.5, 80.5));
    ASSERT_EQ(History()->index(), 1);
    // The new rectangle spans the old layer and the filled area together.
    EXPECT_EQ(document->GetLayerRect(1), QRect(0, 0, 100, 100));
    const std::vector<quint32> grown = CanvasPixels(document, 1);
    EXPECT_EQ(CountOf(grown, kBucketRed), 40 * 40);
    // The canvas has 10000 pixels and the red square 1600, which leaves 8400 for the fill.
    EXPECT_EQ(CountOf(grown, kBucketGreen), 100 * 100 - 40 * 40);
    // Undo has to give back the layer's rectangle as well as its pixels.
    History()->undo();
    EXPECT_EQ(document->GetLayerRect(1), QRect(0, 0, 40, 40));

    // An empty layer above: on its own pixels the click fills the canvas,
    // on the composite only the red square.
    ASSERT_TRUE(document->InsertLayer("Empty", 1));
    // The all-layers click samples the composite, so it is rebuilt with the new layer in place.
    Compose();
    SelectRows({0});
    ASSERT_EQ(document->GetLayerName(1), "Empty");
    const std::vector<quint32> below = CanvasPixels(document, 2);
    bar->SetAllLayers(true);
    Click(QPointF(10.5, 10.5));
    ASSERT_EQ(History()->index(), 1);
    const std::vector<quint32> top = CanvasPixels(document, 1);
    // Similarity comes from the composite but the paint goes to the selected layer: 1600 green
    // pixels shaped like the square below, and 8400 left transparent.
    EXPECT_EQ(CountOf(top, kBucketGreen), 40 * 40);
    EXPECT_EQ(CountOf(top, 0u), 100 * 100 - 40 * 40);
    EXPECT_EQ(CanvasPixels(document, 2), below) << "the layer below is untouched";
}

TEST_F(FillCanTest, StoredValuesThatAreTextsOrOutOfRangeLoadWithinTheBarsBounds)
{
    // A text that is no number falls back to the default 32, while numbers out of range go to the
    // nearest bound: 400 becomes 100, -3 becomes 0 and 9 becomes 1.
    VLApplication::SetUserValue("FillCanTool/Tolerance", "many");
    VLApplication::SetUserValue("FillCanTool/Opacity", 400);
    VLApplication::SetUserValue("FillCanTool/BlendMode", -3);
    VLApplication::SetUserValue("FillCanTool/FillMode", 9);
    // The settings are loaded again by hand because the values above were stored after SetUp had
    // loaded the tool.
    bucket->LoadSettings();
    EXPECT_EQ(bar->GetTolerance(), 32);
    EXPECT_EQ(bar->GetOpacity(), 100);
    EXPECT_EQ(bar->GetBlendMode(), 0);
    EXPECT_EQ(bar->GetFillMode(), 1);
    bar->SetTolerance(77);
    bucket->SaveSettings();
    EXPECT_EQ(VLApplication::GetUserValue("FillCanTool/Tolerance", 0).toInt(), 77);
}

// ---- the pixel work on a photograph -------------------------------------------------

namespace {

// A smooth picture with edges: a sky of slow gradients, a dark hill and
// noise-like texture, so the region has ragged borders.
VLImageRGBA32 Photograph(int w, int h)
{
    VLImageRGBA32 image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The horizon waves up to 20 rows about the middle: for a height of 220 it stays
            // between rows 90 and 130. Grain runs from 0 to 8 and depends on the position alone,
            // so every run gets the same picture.
            const int hill = h / 2 + int(20 * std::sin(x * 0.05));
            const int grain = ((x * 7 + y * 13) ^ (x * y)) % 9;
            KTRGBA32i pixel = y < hill ? KTRGBA32i(90 + y / 8 + grain, 140 + grain, 220 - x / 10, 255)
                                       : KTRGBA32i(40 + grain * 3, 70 + (x % 11) * 4, 30, 255);
            image.SetPixel(x, y, pixel);
        }
    return image;
}

cv::Mat Bgr(const VLImageRGBA32& image)
{
    // OpenCV's flood fill takes one or three channels, so alpha is dropped; the photograph is
    // opaque, so nothing is lost.
    cv::Mat bgr(image.Height(), image.Width(), CV_8UC3);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const KTRGBA32i p = image.GetPixel(x, y);
            bgr.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(p.b()), uchar(p.g()), uchar(p.r()));
        }
    return bgr;
}

cv::Mat AlphaOf(const VLImageRGBA32& image, const QRect& placed, const QSize& canvas)
{
    // The result covers only its own rectangle, so its alpha is laid on an empty canvas to line up
    // with the reference. The rectangle must lie inside the canvas, as at() checks its range in
    // debug builds only.
    cv::Mat alpha(canvas.height(), canvas.width(), CV_8U, cv::Scalar(0));
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            alpha.at<uchar>(y + placed.y(), x + placed.x()) = uchar(image.GetPixel(x, y).value >> 24);
    return alpha;
}

} // namespace

TEST(FillCanPixels, TheRegionIsOpenCVsFloodFillAndAntialiasingItsFilterByTheKernel)
{
    const QSize canvas(300, 220);
    const VLImageRGBA32 photo = Photograph(canvas.width(), canvas.height());
    VLFillCanRequest request;
    request.canvas = canvas;
    // The seed pixel is (93, 141, 217). The sky stays within 24 of it up to column 279, where blue
    // is 193; at column 280 blue is 192, a difference of 25, so the region ends there. Hill pixels
    // are too far off in blue throughout.
    request.seed = QPoint(30, 20);
    request.tolerance = VLFillCanTolerance(24, false, false);
    request.contiguous = true;
    request.antialiasing = false;
    request.sampled = photo;
    request.sampledRect = QRect(QPoint(0, 0), canvas);
    request.brush = QBrush(QColor(255, 255, 255));
    // A white opaque brush in source mode on an empty target makes the result's alpha the coverage
    // itself, 255 inside and 0 outside, which can be held against OpenCV's mask.
    request.operation = VLCompositionMode_Source;
    request.targetRect = QRect(QPoint(0, 0), canvas);
    request.target = VLImageRGBA32(canvas.width(), canvas.height());

    cv::Mat bgr = Bgr(photo);
    // OpenCV wants a mask one pixel larger on each side: canvas pixel (x, y) is at (x + 1, y + 1),
    // which is why the region is cut out from (1, 1).
    cv::Mat flood(canvas.height() + 2, canvas.width() + 2, CV_8U, cv::Scalar(0));
    // FIXED_RANGE compares with the seed instead of the neighbour, or the slow gradients would let
    // the fill creep on. MASK_ONLY leaves the picture alone, 4 joins pixels by their sides, and
    // 255 << 8 is the value written into the mask.
    cv::floodFill(bgr, flood, cv::Point(30, 20), cv::Scalar(), nullptr, cv::Scalar::all(24), cv::Scalar::all(24),
                  4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
    const cv::Mat region = flood(cv::Rect(1, 1, canvas.width(), canvas.height())).clone();
    const cv::Rect box = cv::boundingRect(region);
    ASSERT_GT(box.area(), 1000) << "the fill reaches far";

    VLFillCanResult hard = VLFillCanRun(request);
    EXPECT_EQ(hard.redoGeometry, QRect(box.x, box.y, box.width, box.height));
    EXPECT_EQ(cv::countNonZero(AlphaOf(hard.redoImage, hard.redoGeometry, canvas) != region), 0);

    request.antialiasing = true;
    VLFillCanResult soft = VLFillCanRun(request);
    // Sixteen ones, eight fours and a twelve add up to 60, so after the division a pixel deep
    // inside the region keeps 255.
    const cv::Mat kernel = (cv::Mat_<float>(5, 5) << 1, 1, 1, 1, 1, 1, 4, 4, 4, 1, 1, 4, 12, 4, 1, 1, 4, 4, 4, 1, 1, 1,
                            1, 1, 1) / 60.0f;
    cv::Mat inBox = region(box).clone(), expected;
    // Beyond the box everything counts as 0. A pixel on a straight left edge, with the rest of its
    // neighbourhood filled, loses 19 of the 60 parts and gets 255 * 41 / 60, about 174.
    cv::filter2D(inBox, expected, CV_8U, kernel, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
    cv::Mat got = AlphaOf(soft.redoImage, soft.redoGeometry, canvas)(box);
    cv::Mat diff;
    cv::absdiff(got, expected, diff);
    double worst = 0;
    cv::minMaxLoc(diff, nullptr, &worst);
    // One level of difference is allowed for rounding.
    EXPECT_LE(worst, 1.0);

    // A selection of half strength over the left half scales the alpha there
    // and keeps the rest out.
    VLImageRGBA32 selection(150, 220);
    selection.Fill(KTRGBA32i(0x80FFFFFFu));
    request.selection = selection;
    request.selectionGeometry = QRect(0, 0, 150, 220);
    VLFillCanResult part = VLFillCanRun(request);
    const cv::Mat partAlpha = AlphaOf(part.redoImage, part.redoGeometry, canvas);
    EXPECT_EQ(cv::countNonZero(partAlpha(cv::Rect(150, 0, 150, 220))), 0);
    const cv::Mat whole = AlphaOf(soft.redoImage, soft.redoGeometry, canvas);
    // Half strength is 0x80, or 128 of 255, and adding 127 rounds to the nearest: 255 becomes 128
    // and 100 becomes 50.
    for (int y = 0; y < 220; y += 7)
        for (int x = 0; x < 150; x += 5)
            ASSERT_LE(std::abs(int(partAlpha.at<uchar>(y, x)) - (whole.at<uchar>(y, x) * 128 + 127) / 255), 1)
                << x << "," << y;
}

TEST(FillCanPixels, TheToleranceWordAndTheBlendTable)
{
    // The word holds one limit for each channel, laid out like a pixel: 32 is 0x20 in all four.
    // The second argument opens alpha to 0xFF and the third opens the three colour channels; 0xFF
    // accepts any difference.
    EXPECT_EQ(VLFillCanTolerance(32, false, false).value, 0x20202020u);
    EXPECT_EQ(VLFillCanTolerance(32, true, false).value, 0xFF202020u);
    EXPECT_EQ(VLFillCanTolerance(32, false, true).value, 0x20FFFFFFu);
    // A limit over 255 is clamped before it is packed, otherwise its bits would spill into the
    // next channel.
    EXPECT_EQ(VLFillCanTolerance(999, false, false).value, 0xFFFFFFFFu);
    // Position is the bar's blend mode and value the operation number. The numbers do not follow
    // the bar's order, so reordering the bar's list means changing the mapping too. Mode 13 is
    // past the end and gives 0, as mode 0 does.
    const int table[] = {0, 13, 14, 15, 22, 23, 17, 16, 21, 20, 18, 19, 12};
    for (int mode = 0; mode < 13; ++mode)
        EXPECT_EQ(VLFillCanOperation(mode), table[mode]) << mode;
    EXPECT_EQ(VLFillCanOperation(13), 0);
}
