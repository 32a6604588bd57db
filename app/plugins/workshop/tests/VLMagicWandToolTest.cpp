// The magic wand in a real document window under the real tool-group
// manager: clicks through the viewport with the click timer driven by hand,
// its masks against OpenCV's flood fill and range test, the combine modes and
// their undo, the move gesture, the stored values and the clicks that must
// do nothing.
#include "VLWorkshopFixtures.h"
#include "VLSelectionTestSupport.h"

#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KestCommand.h"
#include "VLWorkshop.h"
#include "KestUndoStack.h"
#include "MainWindow.h"
#include "SolidColorFillLayerData.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLMagicWandTool.h"
#include "VLMagicWandToolbar.h"
#include "VLToolBoxGroups.h"

#include <QCursor>
#include <QItemSelectionModel>
#include <QTest>

#include <opencv2/imgproc.hpp>

#include <atomic>

namespace {

// Grey ground with a red disc at (90, 80), radius 50, and a blue bar with a
// one-pixel gap at x 150; crosses tile borders both ways.
VLImageRGBA32 WandPicture(const QSize& size)
{
    // The red channel carries a small pattern so that low tolerances have something to split: the
    // ground runs from 128 to 132 with (x + y) % 5, the disc from 220 to 226 with x % 7. The bar
    // crosses the whole width except x 150, so that one column of ground is the sole link between
    // the ground above it and below it.
    VLImageRGBA32 image(size.width(), size.height());
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            KTRGBA32i pixel(128 + (x + y) % 5, 128, 128, 255);
            // The strict comparison makes the disc span x 41 to 139 on its middle row. It ends at
            // y 129, well above the bar at 170 to 189, so the order of the two tests never decides
            // a pixel.
            if ((x - 90) * (x - 90) + (y - 80) * (y - 80) < 50 * 50)
                pixel = KTRGBA32i(220 + x % 7, 30, 30, 255);
            else if (y >= 170 && y < 190 && x != 150)
                pixel = KTRGBA32i(20, 20, 230, 255);
            image.SetPixel(x, y, pixel);
        }
    }
    return image;
}

// OpenCV's channel order is blue, green, red. Alpha is dropped, which loses nothing here because
// WandPicture is opaque throughout.
cv::Mat WandBgr(const VLImageRGBA32& image)
{
    cv::Mat bgr(image.Height(), image.Width(), CV_8UC3);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const KTRGBA32i p = image.GetPixel(x, y);
            bgr.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(p.b()), uchar(p.g()), uchar(p.r()));
        }
    return bgr;
}

// The expected contiguous selection: 255 where the wand must select, 0 elsewhere. The fixed range
// compares each pixel with the seed and not with its neighbour, so a slow colour drift can't carry
// the flood beyond t. Four neighbours are enough to pass the gap in the bar: a flood of the ground
// from (10, 10) at tolerance 32 goes down column 150 and fills the part below as well.
cv::Mat FloodReference(const VLImageRGBA32& image, cv::Point seed, int t)
{
    cv::Mat bgr = WandBgr(image);
    // floodFill wants a mask one pixel larger on every side, so picture pixel (x, y) lands at (x +
    // 1, y + 1).
    cv::Mat mask(bgr.rows + 2, bgr.cols + 2, CV_8U, cv::Scalar(0));
    // With the mask-only flag the picture stays as it is and the new colour is ignored; 255 << 8
    // is the value written into the mask.
    cv::floodFill(bgr, mask, seed, cv::Scalar(), nullptr, cv::Scalar::all(t), cv::Scalar::all(t),
                  4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
    // Cuts the one-pixel border off again, so the result lines up with the selection it is
    // compared with.
    return mask(cv::Rect(1, 1, bgr.cols, bgr.rows)).clone();
}

// The expected selection when Contiguous is off: every pixel whose three channels all lie within t
// of the seed's, both ends included, wherever it stands. A seed of 128 with t 3 takes 125 to 131,
// so the ground pixels of red 132, one in five, stay out.
cv::Mat RangeReference(const VLImageRGBA32& image, cv::Point seed, int t)
{
    cv::Mat bgr = WandBgr(image);
    const cv::Vec3b s = bgr.at<cv::Vec3b>(seed);
    cv::Mat inside;
    cv::inRange(bgr, cv::Scalar(std::max(0, s[0] - t), std::max(0, s[1] - t), std::max(0, s[2] - t)),
                cv::Scalar(std::min(255, s[0] + t), std::min(255, s[1] + t), std::min(255, s[2] + t)), inside);
    return inside;
}

// Puts the wand to work on a one-layer document at scale 1. Tests reach it by two roads: Click and
// then TimerFires go through the viewport and the click timer, while a direct SelectAt skips both
// and checks just the selecting.
class MagicWandTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        // Written before the tool is created, so that settings left by an earlier test can't
        // decide what it starts with.
        VLApplication::SetUserValue("MagicWandTool/Mode", 1);
        VLApplication::SetUserValue("MagicWandTool/Tolerance", 32);
        VLApplication::SetUserValue("MagicWandTool/SampleAll", true);
        VLApplication::SetUserValue("MagicWandTool/Contiguous", true);
        VLApplication::SetUserValue("MagicWandTool/SoftEdges", false);
        VLApplication::SetUserValue("MagicWandTool/Active", false);
        Load({{"VLMagicWandTool", []() -> VLGeneralTool* { return new VLMagicWandTool; }}});
        for (VLGeneralTool* tool : workshop->GetTools())
            if (auto* found = qobject_cast<VLMagicWandTool*>(tool))
                wand = found;
        ASSERT_TRUE(wand);
        bar = wand->GetWandBar();
        ASSERT_TRUE(bar);
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(canvas);
        picture = WandPicture(canvas);
        ASSERT_TRUE(document->InsertLayerWithImage("Picture", picture, QPoint(0, 0), 0, 1.0, 1));
        // The tests start with all layers sampled, so the composite has to hold the picture before
        // the first click.
        Compose();
        ASSERT_TRUE(main->AddDocument(document, QString(), QByteArray()));
        view = WindowOf(document)->GetView();
        view->resize(400, 320);
        // At this scale one scene unit is one viewport pixel, and the viewport is larger than the
        // canvas, so every canvas point can be clicked.
        view->SetFactor(1.0, QPointF(0, 0));
        ASSERT_TRUE(Activate(wand));
    }

    void Compose()
    {
        std::atomic<bool> cancelled{false};
        document->RebuildComposition(cancelled);
    }

    QWidget* Viewport() const { return view->viewport(); }
    QPoint At(const QPointF& scene) const { return view->mapFromScene(scene); }
    KestUndoStack* History() const { return view->GetHistory(); }
    int Steps() const { return History()->index(); }

    // Moves the real cursor. The wand takes its seed from where the pointer is when the timer
    // fires, so the position inside a sent mouse event isn't enough.
    void PointerTo(const QPointF& scene) { QCursor::setPos(Viewport()->mapToGlobal(At(scene))); }
    // A click as the user makes it; the timer's interval is then over.
    void Click(const QPointF& scene)
    {
        PointerTo(scene);
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, At(scene));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At(scene));
    }
    // Stands in for the wait. The check comes first so that a click which armed no timer fails
    // here instead of being helped along by the direct call.
    void TimerFires()
    {
        ASSERT_TRUE(wand->GetClickTimer()->isActive());
        wand->OnClickTimeout();
    }
    // Rows count from 0 while the layer numbers given on insertion count from 1, so row 1 is the
    // layer inserted as 2. An empty list leaves no layer selected.
    void SelectLayers(const QList<int>& rows)
    {
        QItemSelectionModel* selection = view->GetLayerSelection();
        selection->clearSelection();
        for (int row : rows)
            selection->select(view->GetModel()->index(row, 0), QItemSelectionModel::Select);
    }

    QSize canvas = QSize(300, 260);
    // Kept beside the document because the reference masks are computed from it.
    VLImageRGBA32 picture;
    VLMagicWandTool* wand = nullptr;
    VLMagicWandToolbar* bar = nullptr;
    KTDocumentInterface* document = nullptr;
    VLDocumentView* view = nullptr;
};

} // namespace

TEST_F(MagicWandTest, AClickSelectsTheRegionAfterTheIntervalAsOneUndoableRow)
{
    ASSERT_EQ(view->mapToScene(At(QPointF(90, 80))), QPointF(90, 80));
    EXPECT_EQ(VLToolBoxGroups::Position(VLToolBoxGroups::WandGroup), 3);
    // The fractions don't matter to the mask: at tolerance 32 any seed in the disc gives the same
    // region, since its reds differ by 6 at most and the ground is far outside the range.
    Click(QPointF(90.4, 80.6));
    EXPECT_FALSE(document->HasSelection()) << "nothing on the click itself";
    EXPECT_EQ(wand->GetClickFlags(), VLMagicWandTool::ClickPending | VLMagicWandTool::ClickWaiting);
    TimerFires();
    EXPECT_EQ(wand->GetClickFlags(), 0);
    const cv::Mat selected = SelectionAlpha(document);
    EXPECT_EQ(cv::countNonZero(selected != FloodReference(picture, {90, 80}, 32)), 0);
    ASSERT_EQ(Steps(), 1);
    EXPECT_EQ(History()->text(0), "Magic wand");
    EXPECT_EQ(History()->command(0)->GetIcon(), "VLMagicWandTool:wand");
    EXPECT_FALSE(document->GetLockState());
    History()->undo();
    EXPECT_FALSE(document->HasSelection());
    History()->redo();
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != selected), 0);
}

// Contiguous and not, at several tolerances and seeds, on the composite.
TEST_F(MagicWandTest, MasksEqualOpenCVsFloodFillAndRangeTest)
{
    struct Case
    {
        bool contiguous;
        int tolerance;
        cv::Point seed;
    };
    // Seeds chosen for their different regions. At tolerance 0, (10, 10) gives a single pixel,
    // because its four neighbours differ in red. The bar seed (100, 180) gives the 150 columns
    // left of the gap when contiguous, and both halves, 299 columns, when not. Tolerance 255 takes
    // the whole canvas.
    const Case cases[] = {{true, 0, {10, 10}},   {true, 32, {10, 10}},    {true, 255, {200, 40}},
                          {true, 0, {100, 180}}, {true, 32, {120, 60}},   {false, 0, {100, 180}},
                          {false, 32, {10, 250}}, {false, 255, {60, 60}}, {false, 3, {130, 20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.contiguous << " " << c.tolerance << " " << c.seed);
        // Each case starts without a selection, so its mask can't be mixed with the one before.
        document->ClearSelection();
        bar->SetContiguous(c.contiguous);
        bar->SetTolerance(c.tolerance);
        // The point is the middle of the seed pixel: (10.5, 10.5) must count as pixel (10, 10).
        // Rounding up would show in the tolerance 0 case, where the mask is that one pixel.
        wand->SelectAt(QPointF(c.seed.x + 0.5, c.seed.y + 0.5));
        const cv::Mat reference = c.contiguous ? FloodReference(picture, c.seed, c.tolerance)
                                               : RangeReference(picture, c.seed, c.tolerance);
        EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != reference), 0);
    }
}

TEST_F(MagicWandTest, SoftEdgesBlendTheBorderAndOffGivesOnlyTwoLevels)
{
    wand->SelectAt(QPointF(90, 80));
    cv::Mat hard = SelectionAlpha(document);
    EXPECT_EQ(cv::countNonZero((hard != 0) & (hard != 255)), 0);
    document->ClearSelection();
    bar->SetSoftEdges(true);
    wand->SelectAt(QPointF(90, 80));
    const cv::Mat soft = SelectionAlpha(document);
    // The disc's outline is about 314 pixels long, so a blended border gives well over 100 values
    // between the two levels, while the centre and a far corner must keep 255 and 0.
    EXPECT_GT(cv::countNonZero((soft != 0) & (soft != 255)), 100);
    EXPECT_EQ(soft.at<uchar>(80, 90), 255);
    EXPECT_EQ(soft.at<uchar>(5, 5), 0);
}

TEST_F(MagicWandTest, ModesCombineAndUndoRestoresTheEarlierSelectionExactly)
{
    wand->SelectAt(QPointF(10, 10));  // the grey ground, the disc a hole in it
    const cv::Mat ground = SelectionAlpha(document);
    bar->SetState(VLMagicWandToolbar::Unite);
    wand->SelectAt(QPointF(90, 80));
    const cv::Mat both = ground | FloodReference(picture, {90, 80}, 32);
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != both), 0);
    bar->SetState(VLMagicWandToolbar::Subtract);
    wand->SelectAt(QPointF(90, 80));
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != ground), 0);
    bar->SetState(VLMagicWandToolbar::Intersect);
    // The seed is on the blue bar, which the ground selection leaves out, so the intersection is
    // empty. It still makes a step: the first undo below takes it back, the second takes back the
    // subtract and the third the unite.
    wand->SelectAt(QPointF(100, 180));
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document)), 0);
    History()->undo();
    History()->undo();
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != both), 0) << "the undo of a subtract";
    History()->undo();
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != ground), 0);

    // Without a selection every mode replaces.
    document->ClearSelection();
    bar->SetState(VLMagicWandToolbar::Subtract);
    wand->SelectAt(QPointF(90, 80));
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != FloodReference(picture, {90, 80}, 32)), 0);
}

TEST_F(MagicWandTest, ADoubleClickSelectsNothingAndTheSeedIsWhereThePointerIsWhenTheTimerFires)
{
    // What the window system sends: press, release, double click, release.
    Click(QPointF(90, 80));
    QMouseEvent second(QEvent::MouseButtonDblClick, At(QPointF(90, 80)),
                       Viewport()->mapToGlobal(At(QPointF(90, 80))), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(Viewport(), &second);
    EXPECT_EQ(wand->GetClickFlags(), VLMagicWandTool::ClickDouble);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At(QPointF(90, 80)));
    EXPECT_EQ(wand->GetClickFlags(), 0);
    // A timeout arriving after the double click finds no flag set and must neither select nor
    // record anything.
    wand->OnClickTimeout();
    EXPECT_FALSE(document->HasSelection());
    EXPECT_EQ(Steps(), 0);

    Click(QPointF(90, 80));
    // The press was on the disc, but the pointer is on the ground by the time the timer fires, so
    // the ground is what must be selected.
    PointerTo(QPointF(10, 10));
    TimerFires();
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != FloodReference(picture, {10, 10}, 32)), 0);
}

TEST_F(MagicWandTest, EscapeDuringAMoveLeavesNoRowAndAMoveMakesOne)
{
    wand->SelectAt(QPointF(90, 80));
    const QRect geometry = document->GetSelectionGeometry();
    ASSERT_EQ(Steps(), 1);
    PointerTo(QPointF(90, 80));
    // A press inside the existing selection starts a move instead of a click; until it ends,
    // IsAllowChange answers false.
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, At(QPointF(90, 80)));
    EXPECT_EQ(wand->GetGestureState(), 2);
    EXPECT_FALSE(wand->IsAllowChange());
    QMouseEvent move(QEvent::MouseMove, At(QPointF(110, 90)), Viewport()->mapToGlobal(At(QPointF(110, 90))),
                     Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(Viewport(), &move);
    EXPECT_EQ(document->GetSelectionGeometry().topLeft(), geometry.topLeft() + QPoint(20, 10));
    // Escape has to put the selection back from its shifted place, (20, 10) away, and end the
    // gesture without a row.
    wand->OnKeyPressed(Qt::Key_Escape);
    EXPECT_EQ(document->GetSelectionGeometry(), geometry);
    EXPECT_EQ(wand->GetGestureState(), 0);
    EXPECT_EQ(Steps(), 1);

    QTest::mousePress(Viewport(), Qt::LeftButton, {}, At(QPointF(90, 80)));
    // No move event is sent this time, so the release alone must carry the offset from (90, 80) to
    // (95, 83).
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At(QPointF(95, 83)));
    EXPECT_EQ(document->GetSelectionGeometry().topLeft(), geometry.topLeft() + QPoint(5, 3));
    ASSERT_EQ(Steps(), 2);
    EXPECT_EQ(History()->text(1), "Move selection");
    EXPECT_FALSE(wand->GetClickTimer()->isActive()) << "a move arms no click";
}

TEST_F(MagicWandTest, StoredModesAreBoundedAndSavedAsShown)
{
    // A stored mode is held to 1 to 4: 0 becomes 1 and 7 becomes 4. The pair with 3 comes last
    // because the saved mode is checked against it at the end.
    for (const auto& [stored, loaded] : {std::pair<int, int>{0, 1}, {7, 4}, {3, 3}}) {
        VLApplication::SetUserValue("MagicWandTool/Mode", stored);
        wand->LoadSettings();
        EXPECT_EQ(bar->GetState(), loaded);
    }
    bar->SetTolerance(77);
    bar->SetContiguous(false);
    wand->SaveSettings();
    // The fallbacks differ from the expected values, so a key that was never written fails the
    // check.
    EXPECT_EQ(VLApplication::GetUserValue("MagicWandTool/Tolerance", 0).toInt(), 77);
    EXPECT_FALSE(VLApplication::GetUserValue("MagicWandTool/Contiguous", true).toBool());
    EXPECT_EQ(VLApplication::GetUserValue("MagicWandTool/Mode", 0).toInt(), 3);
}

TEST_F(MagicWandTest, TheCurrentLayerAtItsOffsetAndTheClicksThatDoNothing)
{
    // A second layer: a small white square, moved to (150, 100).
    VLImageRGBA32 square(40, 40);
    square.Fill(0xFFFFFFFFu);
    ASSERT_TRUE(document->InsertLayerWithImage("Square", square, QPoint(150, 100), 0, 1.0, 2));
    Compose();
    bar->SetSampleAllLayers(false);

    SelectLayers({});
    wand->SelectAt(QPointF(160, 110));
    EXPECT_FALSE(document->HasSelection()) << "no layer selected";
    SelectLayers({0, 1});
    wand->SelectAt(QPointF(160, 110));
    EXPECT_FALSE(document->HasSelection()) << "two layers selected";

    SelectLayers({1});
    wand->SelectAt(QPointF(10, 10));
    EXPECT_FALSE(document->HasSelection()) << "outside the layer's rectangle";
    wand->SelectAt(QPointF(160, 110));
    // Sampling happens in the layer's own coordinates, where the click is at (10, 10), and the
    // mask has to be moved back by (150, 100) to cover the square on the canvas.
    EXPECT_EQ(document->GetSelectionBoundingRect(), QRect(150, 100, 40, 40)) << "the layer's own pixels, placed";

    // A colour-fill layer has no pixels to sample.
    document->ClearSelection();
    ASSERT_TRUE(document->InsertFillLayer("Fill", 3, 0, new SolidColorFillLayerData(Qt::red)));
    SelectLayers({2});
    wand->SelectAt(QPointF(20, 20));
    EXPECT_FALSE(document->HasSelection());
    // The one step is the square's selection. The refused clicks add none, and neither do the
    // direct calls that clear the selection and insert layers.
    EXPECT_EQ(Steps(), 1);

    // A seed on a layer that reaches past the canvas, but off the canvas.
    VLImageRGBA32 wide(400, 40);
    wide.Fill(0xFF00FF00u);
    ASSERT_TRUE(document->InsertLayerWithImage("Wide", wide, QPoint(0, 0), 0, 1.0, 4));
    SelectLayers({3});
    // x 350 is inside the 400 wide layer but beyond the 300 wide canvas, so the layer's rectangle
    // alone can't decide whether a seed counts.
    wand->SelectAt(QPointF(350, 10));
    EXPECT_FALSE(document->HasSelection());
    EXPECT_EQ(Steps(), 1);
}
