// The marquee and the lasso in a real document window under the real tool
// group manager: the masks they build against OpenCV's fills and blurs, the
// combine modes, the history rows, the modifier keys, moving a selection,
// the polygon's closing, the single column, the progress dialog's cancel,
// the memory check, the context menu and the user values.
#include "VLWorkshopFixtures.h"
#include "VLHistoryWaits.h"
#include "VLSelectionTestSupport.h"

#include "FeatheredMaskBuilder.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentManager.h"
#include "KTDialog.h"
#include "KTKernelTesting.h"
#include "KToolBoxButton.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "LayersWidget.h"
#include "MainWindow.h"
#include "RoundedPolygonPath.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLLassoAndPolygonTools.h"
#include "VLMemInfo.h"
#include "VLPixelRatioRound.h"
#include "VLSelectionContextMenu.h"
#include "VLSelectionTool.h"
#include "VLSelectionToolbar.h"
#include "VLWorkshop.h"

#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QPainter>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cmath>

namespace {

// Drives the two selection tools with real mouse and key events, or by calling their handlers,
// then compares the document's selection alpha, bounds and history rows with references built
// here. The fixture loads both tools, opens one document at scale 1 and keeps pointers to them for
// the test bodies. A gesture ends in a build behind a modal progress dialog, so an answer for that
// dialog has to be installed before the event that starts the build. Memory figures, the pixel
// ratio and the build step hook are set through static calls and put back after each test.
constexpr double kPi = 3.14159265358979323846;

// The progress dialog runs until the build's last step accepts it.
void LetTheBuildFinish()
{
    // Only installs the answer; it runs later, when the build opens its dialog. So the call
    // belongs before the release, double click or timer that starts the build, not after it. The
    // nested loop keeps events flowing until the dialog reports that it has finished.
    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        QEventLoop loop;
        QObject::connect(dialog, &KTDialog::Finished, &loop, &QEventLoop::quit);
        // A dialog that has already finished sends no further signal, so entering the loop then
        // would wait for ever.
        if (dialog->IsRunning())
            loop.exec();
        return dialog->Result();
    });
}

cv::Mat AlphaOf(const VLImageRGBA32& image)
{
    // Keeps only the top byte of each 32-bit pixel, which holds the alpha, so masks can be
    // compared with single-channel OpenCV images of the same size.
    cv::Mat alpha(image.Height(), image.Width(), CV_8U);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            alpha.at<uchar>(y, x) = uchar(image.GetPixel(x, y).value >> 24);
    return alpha;
}

// Pixels more than a pixel inside or outside the reference must agree
// exactly; the edge may differ by anti-aliasing.
void ExpectSameAwayFromTheEdge(const cv::Mat& ours, const cv::Mat& reference)
{
    cv::Mat inside, outside;
    // A 5 x 5 kernel reaches two pixels each way. A pixel counts as inside only if its whole 5 x 5
    // neighbourhood is 255 in the reference, and as outside only if that neighbourhood is all 0;
    // the band between is not compared. OpenCV's default border for these two calls does not count
    // the surroundings of the image against a shape that touches the edge.
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5));
    cv::erode(reference == 255, inside, kernel);
    cv::dilate(reference > 0, outside, kernel);
    int wrong = 0;
    for (int y = 0; y < ours.rows; ++y) {
        for (int x = 0; x < ours.cols; ++x) {
            if (inside.at<uchar>(y, x) && ours.at<uchar>(y, x) != 255)
                ++wrong;
            if (!outside.at<uchar>(y, x) && ours.at<uchar>(y, x) != 0)
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    // Guards the comparison itself: a reference too thin to survive the erosion would leave no
    // inside pixels, and a missing selection could then pass.
    EXPECT_GT(cv::countNonZero(inside), 0);
}

VLImageRGBA32 RectangleMask(const QRect& rect, const QSize& size)
{
    // The rectangle is in the mask's own coordinates and has to lie within the size, as nothing
    // clips it here. QRect's bottom() and right() name the last pixel, hence the inclusive loops.
    VLImageRGBA32 mask(size.width(), size.height(), false);
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            mask.SetPixel(x, y, 0xFF000000u);
    return mask;
}

VLMemInfo NoMemory()
{
    // One mebibyte in all and none of it available, so any mask is too large. A plain function, so
    // that it can be handed over as the memory info provider.
    VLMemInfo info;
    info.valid = true;
    info.totalPhysical = quint64(1) << 20;
    info.availablePhysical = 0;
    info.memoryLoad = 100;
    return info;
}

// Room for 25 % of 100,000 bytes: a 100 x 50 rectangle in scene units
// (20,000 bytes) would pass, its 200 x 100 pixels at ratio 2 do not.
VLMemInfo RoomForAQuarter()
{
    // The three figures agree with each other: 40,000 of 100,000 bytes available means 60 % in
    // use. At four bytes a pixel the 200 x 100 mask takes 80,000 bytes, more than is available at
    // all.
    VLMemInfo info;
    info.valid = true;
    info.totalPhysical = 100000;
    info.availablePhysical = 40000;
    info.memoryLoad = 60;
    return info;
}

// With the view at factor 1 and its origin at 0, a scene point, a viewport pixel and a document
// pixel have the same numbers as long as the ratio is 1. The tests lean on this when they write
// expected rectangles straight from their drag points.
class SelectionToolsTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        // The order matters: the saved values and the pixel ratio are in place before the tools
        // are made, and the document is in the main window before its view is looked up. A failed
        // ASSERT in here makes GoogleTest skip the test body, while TearDown still runs.
        WorkshopTest::SetUp();
        // Every test starts from the tools' defaults, whatever an earlier one saved.
        for (const char* tool : {"SelectionTool", "LassoandPolygonTools"}) {
            // Mode and Type are numbered from 1, so they start at 1, and the other keys start at
            // 0, which means no feather, no radius and no autoscroll.
            for (const char* key : {"Mode", "Feather", "Type", "CornerRadius", "Autoscroll", "Active"})
                VLApplication::SetUserValue(QString("%1/%2").arg(tool, key),
                                            QString(key) == "Mode" || QString(key) == "Type" ? 1 : 0);
        }
        // The ratio comes from a member that a derived fixture sets in its constructor, which
        // GoogleTest runs before SetUp.
        VLPixelRatioRound::SetPixelRatio(ratio);
        Load({{"VLSelectionTool", []() -> VLGeneralTool* { return new VLSelectionTool; }},
              {"VLLassoAndPolygonTools", []() -> VLGeneralTool* { return new VLLassoAndPolygonTools; }}});
        // The tools are found by their type, so their order in the workshop's list does not
        // matter.
        for (VLGeneralTool* tool : workshop->GetTools()) {
            if (auto* found = qobject_cast<VLSelectionTool*>(tool))
                marquee = found;
            if (auto* found = qobject_cast<VLLassoAndPolygonTools*>(tool))
                lasso = found;
        }
        ASSERT_TRUE(marquee && lasso);
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(canvas);
        document->InsertLayer("Layer", 1);
        document->SetDocumentName("Selected");
        ASSERT_TRUE(main->AddDocument(document, QString(), QByteArray()));
        view = WindowOf(document)->GetView();
        view->resize(400, 300);
        view->SetFactor(1.0, QPointF(0, 0));
    }

    void TearDown() override
    {
        // These settings are static and would outlive the test. The hook in particular may capture
        // a test's local variables by reference, which are gone by now, so it has to be removed
        // before another build can call it.
        VLUserInteractionSelectionTool::SetBuildStepHookForTesting(nullptr);
        KTDocumentManager::SetMemoryInfoProvider(nullptr);
        VLPixelRatioRound::SetPixelRatio(1.0);
        WorkshopTest::TearDown();
    }

    QWidget* Viewport() const { return view->viewport(); }
    // The result is a whole viewport pixel, so a fraction in the scene point is lost on this way.
    // Tests that need one, such as a press at x = 30.6, call the tool's handlers directly.
    QPoint At(const QPointF& scene) const { return view->mapFromScene(scene); }
    // The index counts the steps in force and falls with an undo, unlike count(), which also
    // includes the opening row and undone steps. Step n has its text at n - 1.
    KestUndoStack* History() const { return view->GetHistory(); }
    // The history's rows are the initial state and one a step.
    int Steps() const { return History()->index(); }
    // Needs at least one step in force; with none it would ask for row -1.
    QString LastText() const { return History()->text(Steps() - 1); }

    void Press(const QPointF& scene) { QTest::mousePress(Viewport(), Qt::LeftButton, {}, At(scene)); }
    void Move(const QPointF& scene, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // Built by hand so that the caller chooses the held buttons: left for a drag, Qt::NoButton
        // for the pointer travelling between a polygon's clicks. sendEvent delivers it before
        // returning, so the tool's state can be checked on the next line.
        QMouseEvent move(QEvent::MouseMove, At(scene), Viewport()->mapToGlobal(At(scene)), Qt::NoButton, buttons,
                         {});
        QCoreApplication::sendEvent(Viewport(), &move);
    }
    void Release(const QPointF& scene) { QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At(scene)); }
    void Drag(const QPointF& from, const QPointF& to)
    {
        // The dialog's answer is installed after the last move and before the release, because the
        // release starts the build and returns only when the dialog has closed.
        Press(from);
        Move((from + to) / 2);
        Move(to);
        LetTheBuildFinish();
        Release(to);
    }

    void UseMarquee(int type)
    {
        // A failed ASSERT in a helper leaves only the helper, and the test goes on. Type 1 is the
        // rectangle, 2 the ellipse and 3 the vertical line; the action is triggered as if chosen
        // from the tool's menu.
        ASSERT_TRUE(Activate(marquee));
        marquee->GetShapeAction(type)->activate(QAction::Trigger);
    }
    void UseLasso(bool polygon)
    {
        ASSERT_TRUE(Activate(lasso));
        (polygon ? lasso->GetPolygonAction() : lasso->GetLassoAction())->activate(QAction::Trigger);
    }
    void Select(const QRect& rect)
    {
        // Goes straight to the document and adds no history row, so Steps() afterwards counts only
        // what the tools did. The mask is just as large as the rectangle, and its place on the
        // canvas is given by the offset.
        document->SetSelectionMask(RectangleMask(QRect(QPoint(0, 0), rect.size()), rect.size()), rect.topLeft());
    }
    // Sends a key through the application, as the key hook sees it.
    void Key(int key, bool press)
    {
        // Neither this event nor the mouse events carry modifiers, even for Shift or Alt. A held
        // key is therefore known only from its press and release, and a test that presses one has
        // to release it again.
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    }

    // Ratio and canvas are read once, in SetUp, so a derived fixture has to change them in its
    // constructor. The canvas is in pixels, not in scene units.
    double ratio = 1.0;
    QSize canvas = QSize(200, 150);
    VLSelectionTool* marquee = nullptr;
    VLLassoAndPolygonTools* lasso = nullptr;
    KTDocumentInterface* document = nullptr;
    VLDocumentView* view = nullptr;
};

} // namespace

TEST_F(SelectionToolsTest, AMarqueeDragSelectsItsPixelsInOneRowThatUndoesAndRedoes)
{
    UseMarquee(1);
    // The precondition for the exact comparison below: if the view scrolled or scaled, the drag
    // would hit other pixels.
    ASSERT_EQ(view->mapToScene(At(QPointF(10, 10))), QPointF(10, 10));
    Drag(QPointF(10, 10), QPointF(110, 60));
    cv::Mat expected(150, 200, CV_8U, cv::Scalar(0));
    // The drag's end point is exclusive: 10 to 110 selects columns 10 to 109 and 10 to 60 rows 10
    // to 59, 100 x 50 pixels without soft edges.
    expected(cv::Rect(10, 10, 100, 50)).setTo(255);
    const cv::Mat selected = SelectionAlpha(document);
    EXPECT_EQ(cv::countNonZero(selected != expected), 0);
    ASSERT_EQ(Steps(), 1);
    EXPECT_EQ(History()->text(0), "Rectangle selection");
    EXPECT_EQ(History()->command(0)->GetIcon(), "VLSelectionTool:rect");
    // Checks that the name stored with the step leads to a real icon, as the name alone would
    // match even if no icon were registered under it.
    EXPECT_FALSE(KestCommand::GetIcon("VLSelectionTool:rect").isNull());
    // State 0 is the idle state. The drag locks the document, and the lock has to be gone once the
    // step is in the history.
    EXPECT_EQ(marquee->GetGestureState(), 0);
    EXPECT_FALSE(document->GetLockState());
    History()->undo();
    EXPECT_FALSE(document->HasSelection());
    History()->redo();
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != selected), 0);
}

// A selection is built behind its progress window, whose loop carries out
// what is queued: an undo that waited while other work held the history,
// let go just as the drag ended, waits for the selection's step and then
// takes it back; the selection before it keeps its row.
TEST_F(SelectionToolsTest, AnUndoThatComesWhileASelectionIsBuiltWaitsForItsStep)
{
    UseMarquee(1);
    Drag(QPointF(10, 10), QPointF(110, 60));
    ASSERT_EQ(Steps(), 1);
    const cv::Mat first = SelectionAlpha(document);
    marquee->GetSelectionBar()->SetState(VLSelectionToolbar::Unite);
    Press(QPointF(120, 80));
    Move(QPointF(150, 110));
    Move(QPointF(180, 140));
    LetTheBuildFinish();
    {
        // While the hold lives, the undo can only be queued. It is let go at the end of the block,
        // but nothing has run the queue yet, so the history still counts as busy when the release
        // starts the build.
        const KestHistoryHold earlier(History());
        History()->undo();
    }
    ASSERT_TRUE(History()->IsBusy());
    Release(QPointF(180, 140));
    ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(History()));
    ASSERT_EQ(History()->count(), 3) << "Open and both selections";
    // Both steps are in the history, and the waiting undo has taken back the second one only. Had
    // it run before the new step was pushed, it would have removed the first selection instead.
    EXPECT_EQ(History()->index(), 1);
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != first), 0) << "the first selection stays";
    History()->undo();
    EXPECT_FALSE(document->HasSelection());
    // Puts the undone step in force again. The squares do not touch, so the union has 5,000 +
    // 3,600 = 8,600 pixels against the first one's 5,000.
    History()->setIndex(2);
    EXPECT_GT(cv::countNonZero(SelectionAlpha(document)), cv::countNonZero(first));
}

class SelectionToolsAtRatioTwoTest : public SelectionToolsTest
{
protected:
    SelectionToolsAtRatioTwoTest()
    {
        // 400 x 300 pixels at ratio 2 cover the same 200 x 150 scene units as the base fixture's
        // canvas, so the same drag points fit.
        ratio = 2.0;
        canvas = QSize(400, 300);
    }
};

TEST_F(SelectionToolsAtRatioTwoTest, AScenRectangleSelectsTwiceItsSizeInPixels)
{
    UseMarquee(1);
    // The handlers take scene units and are called directly, past the view's mapping. The corners
    // (10, 10) and (110, 60) are doubled to (20, 20) and (220, 120), hence the 200 x 100 pixels
    // expected at (20, 20).
    marquee->OnMousePress(QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, {});
    marquee->OnMouseMove(QPointF(110, 60), QPointF(10, 10), Qt::LeftButton, {});
    LetTheBuildFinish();
    marquee->OnMouseRelease(QPointF(110, 60), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(document->GetSelectionBoundingRect(), QRect(20, 20, 200, 100));
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document)), 200 * 100);
}

TEST_F(SelectionToolsAtRatioTwoTest, TheMemoryCheckAsksForThePixelsTheBuildAllocates)
{
    UseMarquee(1);
    // Installed only for this gesture. The refusal comes before a progress dialog opens, so no
    // dialog answer is prepared here.
    KTDocumentManager::SetMemoryInfoProvider(RoomForAQuarter);
    marquee->OnMousePress(QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, {});
    marquee->OnMouseMove(QPointF(110, 60), QPointF(10, 10), Qt::LeftButton, {});
    marquee->OnMouseRelease(QPointF(110, 60), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().first().text, "Not enough memory to continue. Please close some files.");
    EXPECT_FALSE(document->HasSelection());
    EXPECT_EQ(Steps(), 0);
}

TEST_F(SelectionToolsTest, EllipseLassoAndPolygonMatchOpenCVsAntiAliasedFills)
{
    // Ellipse from a drag.
    UseMarquee(2);
    Drag(QPointF(20, 30), QPointF(140, 110));
    cv::Mat ellipse(150, 200, CV_8U, cv::Scalar(0));
    // The drag's bounds run from 20 to 140 and from 30 to 110, which gives the centre (80, 70) and
    // the half axes 60 and 40. OpenCV's points name pixel centres while the drag's run along pixel
    // corners; that half pixel falls into the band the comparison leaves out.
    cv::ellipse(ellipse, cv::Point(80, 70), cv::Size(60, 40), 0, 0, 360, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    ExpectSameAwayFromTheEdge(SelectionAlpha(document), ellipse);

    // A lasso through five points.
    const std::vector<cv::Point> star = {{30, 20}, {170, 40}, {120, 90}, {160, 140}, {20, 120}};
    // Clears without adding a row, so the count at the end is three, one for each shape. It also
    // keeps the next press from landing on a selected pixel, which in the replace mode would move
    // the selection instead of starting an outline.
    document->ClearSelection();
    UseLasso(false);
    Press(QPointF(star[0].x, star[0].y));
    for (std::size_t i = 1; i < star.size(); ++i)
        Move(QPointF(star[i].x, star[i].y));
    LetTheBuildFinish();
    Release(QPointF(star.back().x, star.back().y));
    cv::Mat fill(150, 200, CV_8U, cv::Scalar(0));
    cv::fillPoly(fill, std::vector<std::vector<cv::Point>>{star}, cv::Scalar(255), cv::LINE_AA);
    ExpectSameAwayFromTheEdge(SelectionAlpha(document), fill);
    EXPECT_EQ(LastText(), "Lasso selection");

    // The same corners as a polygon, closed on its first corner.
    document->ClearSelection();
    UseLasso(true);
    Press(QPointF(star[0].x, star[0].y));
    Release(QPointF(star[0].x, star[0].y));
    // Between corners the pointer moves with no button held, and each corner takes a full press
    // and release, unlike the lasso, which gathers its points while the button is down.
    for (std::size_t i = 1; i < star.size(); ++i) {
        Move(QPointF(star[i].x, star[i].y), Qt::NoButton);
        Press(QPointF(star[i].x, star[i].y));
        Release(QPointF(star[i].x, star[i].y));
    }
    Move(QPointF(star[0].x + 2, star[0].y + 1), Qt::NoButton);
    // The pointer is about 2.2 view pixels from the first corner, close enough to close the
    // polygon, and the cursor state tells so before the click.
    EXPECT_EQ(lasso->GetCursorState(), 6);
    Press(QPointF(star[0].x + 2, star[0].y + 1));
    LetTheBuildFinish();
    Release(QPointF(star[0].x + 2, star[0].y + 1));
    EXPECT_EQ(lasso->GetGestureState(), 0);
    ExpectSameAwayFromTheEdge(SelectionAlpha(document), fill);
    EXPECT_EQ(LastText(), "Polygon selection");
    EXPECT_EQ(Steps(), 3);
}

TEST_F(SelectionToolsTest, TheFeatherIsThreeBoxBlursOfTheFillWidenedByThreeFPlusOneInsideTheCanvas)
{
    const int f = 4;
    // The builder against the fill and three rounds of cv::blur.
    // Wide enough for the column blocks to meet inside the shape.
    VLImageRGBA32 built(150, 50, false);
    QPainterPath path;
    path.addRect(QRectF(12.5, 10, 120, 24));
    path.addEllipse(QRectF(60, 2, 30, 40));
    FeatheredMaskBuilder builder(&built, path, f);
    // Three passes over 50 rows and three over 150 columns, plus one step for the fill: 150 + 450
    // + 1 = 601.
    ASSERT_EQ(builder.GetStepCount(), 3 * 50 + 3 * 150 + 1);
    // The first step only paints the path. Taking the fill from the builder itself keeps
    // differences in edge rendering out of the check, so that only the blur is compared.
    builder.Step();
    const cv::Mat fill = AlphaOf(built);
    for (int i = 1; i < builder.GetStepCount(); ++i)
        builder.Step();
    cv::Mat reference = fill.clone();
    // A feather of 4 gives a box of 9 x 9 pixels. The constant border counts the surroundings of
    // the image as empty, so the mask fades there instead of repeating its edge pixels.
    for (int round = 0; round < 3; ++round)
        cv::blur(reference, reference, cv::Size(2 * f + 1, 2 * f + 1), cv::Point(-1, -1), cv::BORDER_CONSTANT);
    cv::Mat difference;
    cv::absdiff(AlphaOf(built), reference, difference);
    double worst = 0;
    cv::minMaxLoc(difference, nullptr, &worst);
    // One grey level is allowed for rounding, which may differ between the two ways of averaging.
    EXPECT_LE(worst, 1.0);

    // Through the tool: the mask's rectangle near the canvas corner.
    UseMarquee(1);
    marquee->GetSelectionBar()->SetFeather(f);
    Drag(QPointF(5, 30), QPointF(60, 80));
    // Three boxes of radius 4 spread the fill by 12 pixels, and one more makes 13. The top is 30 -
    // 13 = 17 and the last row 80 + 13 - 1 = 92; the last column is 60 + 13 - 1 = 72. The left
    // would be 5 - 13 = -8 and is cut at the canvas edge, 0.
    const int reach = 3 * f + 1;
    EXPECT_EQ(document->GetSelectionGeometry(), QRect(QPoint(0, 30 - reach), QPoint(60 + reach - 1, 80 + reach - 1)));
}

TEST_F(SelectionToolsTest, CornerRadiiLargerThanHalfTheSideMakeHalfCirclesAndADegenerateOutlineNone)
{
    // A bar of 100 x 10 with a radius of 20 asked for. Only 5, half the short side, fits, so each
    // end becomes a half circle.
    const QPolygonF corners(QVector<QPointF>{{10, 20}, {10, 10}, {110, 10}, {110, 20}});
    const QPainterPath rounded = RoundedPolygonPath(corners, 20);
    VLImageRGBA32 mask(130, 40, false);
    FeatheredMaskBuilder builder(&mask, rounded, 0);
    builder.Step();
    double area = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 130; ++x)
            area += (mask.GetPixel(x, y).value >> 24) / 255.0;
    // A 90 x 10 band between two half circles of radius 5.
    const double expected = 90 * 10 + kPi * 25;
    // Summing alpha as coverage measures the area with the soft edges included: 900 + 78.5, about
    // 978.5, within 1 %. The bounds show that rounding did not shrink the outline.
    EXPECT_NEAR(area, expected, expected * 0.01);
    EXPECT_NEAR(rounded.boundingRect().left(), 10, 1e-6);
    EXPECT_NEAR(rounded.boundingRect().height(), 10, 1e-6);

    // A rectangle without width, whose corners coincide in pairs, and then three points on one
    // line. Neither encloses an area, and both have to give an empty path.
    const QPolygonF flat(QVector<QPointF>{{10, 40}, {10, 10}, {10, 10}, {10, 40}});
    EXPECT_TRUE(RoundedPolygonPath(flat, 5).isEmpty());
    const QPolygonF line(QVector<QPointF>{{0, 0}, {10, 10}, {20, 20}});
    EXPECT_TRUE(RoundedPolygonPath(line, 5).isEmpty());

    // Through the tool: a zero-width rectangle with a radius over a
    // selection clears it in one row.
    Select(QRect(50, 50, 20, 20));
    UseMarquee(1);
    marquee->GetSelectionBar()->SetRadius(5);
    marquee->GetSelectionBar()->SetState(VLSelectionToolbar::Unite);
    Drag(QPointF(100, 30), QPointF(100, 90));
    EXPECT_EQ(Steps(), 1);
    // In the unite mode an empty shape adds nothing, so the 400 pixels selected before remain, and
    // the drag still counts as one step.
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document)), 20 * 20);
}

TEST_F(SelectionToolsTest, TheCombineModesFollowTheSelectionRulesAndWithoutASelectionReplace)
{
    struct Case
    {
        VLSelectionToolbar::State mode;
        // Kept apart from the mode so that the expected result does not depend on the enum's
        // numeric values.
        int rule;  // 0 unite, 1 subtract, 2 intersect, 3 replace
    };
    const Case cases[] = {{VLSelectionToolbar::Unite, 0},
                          {VLSelectionToolbar::Subtract, 1},
                          {VLSelectionToolbar::Intersect, 2},
                          {VLSelectionToolbar::Replace, 3}};
    UseMarquee(1);
    cv::Mat fixture(150, 200, CV_8U, cv::Scalar(0));
    // The two rectangles share columns 60 to 99 and rows 40 to 79, 1,600 pixels. Of 4,800 and
    // 8,000 pixels, unite gives 11,200, subtract 3,200, intersect 1,600 and replace 8,000, so no
    // two modes can be mistaken for each other.
    fixture(cv::Rect(20, 20, 80, 60)).setTo(255);
    cv::Mat shape(150, 200, CV_8U, cv::Scalar(0));
    shape(cv::Rect(60, 40, 100, 80)).setTo(255);
    for (const Case& c : cases) {
        // Set afresh for each mode, as the drag before has changed the selection.
        Select(QRect(20, 20, 80, 60));
        marquee->GetSelectionBar()->SetState(c.mode);
        // Pressed outside the selection, so replace starts a shape too.
        Drag(QPointF(160, 120), QPointF(60, 40));
        cv::Mat expected;
        if (c.rule == 0)
            cv::bitwise_or(fixture, shape, expected);
        else if (c.rule == 1)
            cv::bitwise_and(fixture, ~shape, expected);
        else if (c.rule == 2)
            cv::bitwise_and(fixture, shape, expected);
        else
            expected = shape;
        EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != expected), 0) << int(c.mode);
    }
    // Without a selection every mode replaces.
    for (const Case& c : cases) {
        document->ClearSelection();
        marquee->GetSelectionBar()->SetState(c.mode);
        // Starting at (60, 40) works here because nothing is selected; in the loop above that
        // pixel belongs to the selection.
        Drag(QPointF(60, 40), QPointF(160, 120));
        EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != shape), 0) << int(c.mode);
    }
}

TEST_F(SelectionToolsTest, UndoAfterALassoSubtractGivesThePreviousSelectionBackByteForByte)
{
    Select(QRect(10, 10, 150, 120));
    const VLImageRGBA32 before = document->GetSelectionMask();
    const QRect geometry = document->GetSelectionGeometry();
    UseLasso(false);
    lasso->GetSelectionBar()->SetState(VLSelectionToolbar::Subtract);
    // The press lands on a selected pixel, yet it starts a lasso, because dragging the selection
    // is left to the replace mode.
    Press(QPointF(40, 40));
    Move(QPointF(120, 50));
    Move(QPointF(90, 110));
    LetTheBuildFinish();
    Release(QPointF(90, 110));
    ASSERT_EQ(Steps(), 1);
    EXPECT_LT(cv::countNonZero(SelectionAlpha(document)), 150 * 120);
    History()->undo();
    EXPECT_EQ(document->GetSelectionGeometry(), geometry);
    EXPECT_TRUE(document->GetSelectionMask() == before);
}

TEST_F(SelectionToolsTest, ClicksEmptyShapesWeakFeathersAndMemoryRefusals)
{
    UseMarquee(1);
    // A click without a drag and no selection: nothing.
    Press(QPointF(30, 30));
    Release(QPointF(30, 30));
    EXPECT_EQ(Steps(), 0);
    EXPECT_FALSE(document->GetLockState());
    // A click with nothing to clear must not even open the progress dialog.
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 0);

    // A click beside a selection clears it with a row.
    Select(QRect(50, 50, 20, 20));
    // Clearing by a click goes through the same build as a drag, so it needs the dialog's answer
    // as well.
    LetTheBuildFinish();
    Press(QPointF(10, 10));
    Release(QPointF(10, 10));
    EXPECT_EQ(Steps(), 1);
    EXPECT_FALSE(document->HasSelection());

    // A feather that leaves no pixel above half still pushes the row, then warns.
    marquee->GetSelectionBar()->SetFeather(30);
    Drag(QPointF(100, 100), QPointF(110, 110));
    EXPECT_EQ(Steps(), 2);
    EXPECT_TRUE(document->HasSelection());
    ASSERT_FALSE(KTKernelTesting::MessageBoxCalls().isEmpty());
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().last().text,
              "Warning. No pixels are more than 50% selected.\nThe selection edges will not be visible.");
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().last().title, "Velmora");

    // No memory: the message, and nothing changes.
    marquee->GetSelectionBar()->SetFeather(0);
    KTDocumentManager::SetMemoryInfoProvider(NoMemory);
    // The record of message boxes already holds the warning from above, so the refusal is counted
    // from here.
    const int boxes = KTKernelTesting::MessageBoxCalls().size();
    const cv::Mat selected = SelectionAlpha(document);
    Press(QPointF(10, 10));
    Move(QPointF(90, 90));
    Release(QPointF(90, 90));
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), boxes + 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().last().text, "Not enough memory to continue. Please close some files.");
    EXPECT_EQ(Steps(), 2);
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != selected), 0);
    // The refused drag had already locked the document and left the idle state; both have to be
    // undone on this way out too.
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(marquee->GetGestureState(), 0);
}

TEST_F(SelectionToolsTest, ShiftAndAltShapeTheDragWithoutASelectionAndChangeTheModeWithOne)
{
    UseMarquee(1);
    VLSelectionToolbar* bar = marquee->GetSelectionBar();
    struct Case
    {
        QList<int> keys;
        QPointF from, to;
        QRectF expected;
    };
    const Case cases[] = {
        {{Qt::Key_Shift}, {20, 20}, {80, 50}, {20, 20, 30, 30}},
        {{Qt::Key_Alt}, {100, 70}, {130, 90}, {70, 50, 60, 40}},
        // Near the edge the centred rectangle shrinks, its centre kept.
        {{Qt::Key_Alt}, {10, 70}, {50, 80}, {0, 60, 20, 20}},
        {{Qt::Key_Shift, Qt::Key_Alt}, {100, 70}, {130, 80}, {90, 60, 20, 20}},
        {{Qt::Key_Control}, {20, 20}, {80, 50}, {20, 20, 60, 30}},
    };
    for (const Case& c : cases) {
        for (int key : c.keys)
            Key(key, true);
        EXPECT_EQ(marquee->ConstrainedDragRect(c.from, c.to), c.expected) << c.keys.first();
        // Without a selection the keys shape the rectangle only, and the bar's mode stays as it
        // was.
        EXPECT_EQ(bar->GetState(), VLSelectionToolbar::Replace);
        for (int key : c.keys)
            Key(key, false);
    }
    // With a selection the keys change the bar's mode and nothing else.
    Select(QRect(50, 50, 20, 20));
    Key(Qt::Key_Shift, true);
    EXPECT_EQ(bar->GetState(), VLSelectionToolbar::Unite);
    // Shift is still down, yet the rectangle keeps its 60 x 30: with a selection the key chooses
    // the mode and no longer forces a square.
    EXPECT_EQ(marquee->ConstrainedDragRect(QPointF(20, 20), QPointF(80, 50)), QRectF(20, 20, 60, 30));
    Key(Qt::Key_Alt, true);
    EXPECT_EQ(bar->GetState(), VLSelectionToolbar::Intersect);
    Key(Qt::Key_Shift, false);
    // The mode follows the keys still held, not the order in which they went down: both give
    // intersect, Alt alone subtract, Shift alone unite, and none brings replace back.
    EXPECT_EQ(bar->GetState(), VLSelectionToolbar::Subtract);
    Key(Qt::Key_Alt, false);
    EXPECT_EQ(bar->GetState(), VLSelectionToolbar::Replace);
    Key(Qt::Key_Control, true);
    EXPECT_EQ(bar->GetState(), VLSelectionToolbar::Replace);
    Key(Qt::Key_Control, false);
    EXPECT_EQ(bar->GetClearState(), VLSelectionToolbar::Replace);
}

TEST_F(SelectionToolsTest, ADragOnASelectedPixelMovesTheSelectionByWholePixelsInOneRow)
{
    VLImageRGBA32 mask(30, 20, false);
    mask.Fill(0x80000000u);
    document->SetSelectionMask(mask, QPoint(40, 50));
    UseMarquee(1);
    marquee->OnMousePress(QPointF(45, 55), Qt::LeftButton, Qt::LeftButton, {});
    // State 6 is the marquee's move; the lasso's own number for it is 8. Moving a selection leaves
    // the document unlocked, unlike drawing a shape.
    EXPECT_EQ(marquee->GetGestureState(), 6);
    EXPECT_FALSE(document->GetLockState());
    marquee->OnMouseMove(QPointF(50, 52), QPointF(45, 55), Qt::LeftButton, {});
    EXPECT_EQ(document->GetSelectionGeometry().topLeft(), QPoint(45, 47));
    // The shift is measured from the press, not from the last move, and rounded to whole pixels:
    // (12.4, -3.6) becomes (12, -4), which takes (40, 50) to (52, 46). Adding up rounded steps
    // could drift away from the pointer.
    marquee->OnMouseRelease(QPointF(57.4, 51.4), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(document->GetSelectionGeometry().topLeft(), QPoint(52, 46));
    ASSERT_EQ(Steps(), 1);
    EXPECT_EQ(History()->text(0), "Move selection");
    History()->undo();
    EXPECT_EQ(document->GetSelectionGeometry().topLeft(), QPoint(40, 50));
    History()->redo();
    EXPECT_EQ(document->GetSelectionGeometry().topLeft(), QPoint(52, 46));

    // Back where it began, or Escape: no row, the origin.
    marquee->OnMousePress(QPointF(55, 50), Qt::LeftButton, Qt::LeftButton, {});
    marquee->OnMouseMove(QPointF(70, 60), QPointF(55, 50), Qt::LeftButton, {});
    // The shift of (0.3, 0.2) rounds to nothing, so the selection is back at its origin although
    // the pointer had been further away, and no step is pushed.
    marquee->OnMouseRelease(QPointF(55.3, 50.2), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(Activate(lasso));
    lasso->OnMousePress(QPointF(55, 50), Qt::LeftButton, Qt::LeftButton, {});
    EXPECT_EQ(lasso->GetGestureState(), 8);
    lasso->OnMouseMove(QPointF(80, 70), QPointF(55, 50), Qt::LeftButton, {});
    // During the drag the document already shows the new place, (52 + 25, 46 + 20), so Escape has
    // to put the old one back and not merely stop.
    EXPECT_EQ(document->GetSelectionGeometry().topLeft(), QPoint(77, 66));
    Key(Qt::Key_Escape, true);
    Key(Qt::Key_Escape, false);
    EXPECT_EQ(lasso->GetGestureState(), 0);
    EXPECT_EQ(document->GetSelectionGeometry().topLeft(), QPoint(52, 46));
    EXPECT_EQ(Steps(), 1);

    // In another mode the same press starts a shape.
    lasso->GetSelectionBar()->SetState(VLSelectionToolbar::Unite);
    lasso->OnMousePress(QPointF(55, 50), Qt::LeftButton, Qt::LeftButton, {});
    EXPECT_EQ(lasso->GetGestureState(), 4);
    // Ends the outline that was only begun, so that the test does not finish in the middle of a
    // gesture.
    lasso->Cancel();
}

TEST_F(SelectionToolsTest, MovingTheSelectionWhileTheScreensReadItIsSafe)
{
    VLImageRGBA32 mask(30, 20, false);
    mask.Fill(0xFF000000u);
    document->SetSelectionMask(mask, QPoint(40, 50));
    UseMarquee(1);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    // The reader captures the document and both counters by reference. From here to
    // waitForFinished() nothing may leave the test early, or the thread would go on using
    // variables that are gone; hence no ASSERT in between.
    QFuture<void> reader = QtConcurrent::run(QThreadPool::globalInstance(), [&]() {
        while (!stop.load()) {
            document->LockSelectionMaskForRead();
            const QPoint offset = document->GetSelectionMaskOffset();
            document->UnlockSelectionMask();
            if (offset.x() >= 0)
                reads.fetch_add(1);
        }
    });
    marquee->OnMousePress(QPointF(45, 55), Qt::LeftButton, Qt::LeftButton, {});
    // Goes on past 200 moves until the reader has got through at least once, since the pool may
    // start it late and the moves would otherwise meet no reader at all.
    for (int i = 1; i <= 200 || reads.load() == 0; ++i)
        marquee->OnMouseMove(QPointF(45 + i % 50, 55), QPointF(45, 55), Qt::LeftButton, {});
    marquee->OnMouseRelease(QPointF(55, 55), Qt::LeftButton, Qt::NoButton);
    stop = true;
    reader.waitForFinished();
    // Only the release decides the final place: 55 - 45 = 10 to the right of 40, wherever the
    // loop's last move had put it.
    EXPECT_EQ(document->GetSelectionGeometry().topLeft(), QPoint(50, 50));
}

TEST_F(SelectionToolsTest, ThePolygonClosesNearItsFirstCornerOrByADoubleClickAndSpacePansBetweenClicks)
{
    UseLasso(true);
    Press(QPointF(20, 20));
    Move(QPointF(22, 21));
    Release(QPointF(22, 21));
    // The first release closer than 5 view pixels adds no corner.
    EXPECT_EQ(lasso->GetOutlinePoints().size(), 2);
    Move(QPointF(100, 20), Qt::NoButton);
    Press(QPointF(100, 20));
    Release(QPointF(100, 20));
    EXPECT_EQ(lasso->GetOutlinePoints().size(), 3);
    // Space pans between clicks; its release gives autoscroll back.
    lasso->GetSelectionBar()->SetAutoscroll(true);
    Key(Qt::Key_Space, true);
    EXPECT_TRUE(view->IsPanningEnabled());
    // Autoscroll is suspended while Space pans, so the two do not scroll the view against each
    // other, and it returns with the key's release.
    EXPECT_FALSE(view->IsAutoscrollEnabled());
    Key(Qt::Key_Space, false);
    EXPECT_FALSE(view->IsPanningEnabled());
    EXPECT_TRUE(view->IsAutoscrollEnabled());
    // Panning has not ended the polygon; it is still waiting for its next corner.
    EXPECT_EQ(lasso->GetGestureState(), 5);
    Move(QPointF(100, 100), Qt::NoButton);
    Press(QPointF(100, 100));
    Release(QPointF(100, 100));
    // Within 5 view pixels of the first corner the polygon closes.
    Move(QPointF(23, 23), Qt::NoButton);
    // (23, 23) is about 4.2 view pixels from (20, 20), inside the limit of 5.
    Press(QPointF(23, 23));
    LetTheBuildFinish();
    Release(QPointF(23, 23));
    EXPECT_EQ(lasso->GetGestureState(), 0);
    EXPECT_FALSE(view->IsAutoscrollEnabled());
    EXPECT_FALSE(document->GetLockState());
    ASSERT_EQ(Steps(), 1);
    // A right triangle of legs 80: about 3200 pixels.
    EXPECT_NEAR(cv::sum(SelectionAlpha(document))[0] / 255.0, 3200, 100);

    // A double click closes at once; right after the first corner it encloses nothing.
    lasso->OnMousePress(QPointF(30, 90), Qt::LeftButton, Qt::LeftButton, {});
    LetTheBuildFinish();
    lasso->OnDoubleClick(QPointF(30, 90), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(lasso->GetGestureState(), 0);
    // A polygon of one corner is empty, and replacing with an empty shape clears the selection,
    // which is a step of its own.
    EXPECT_EQ(Steps(), 2);
    EXPECT_FALSE(document->HasSelection());
}

TEST_F(SelectionToolsTest, AVerticalClickSelectsAColumnAfterTheClickTimerAndADragABand)
{
    UseMarquee(3);
    marquee->OnMousePress(QPointF(30.6, 40), Qt::LeftButton, Qt::LeftButton, {});
    marquee->OnMouseRelease(QPointF(30.6, 40), Qt::LeftButton, Qt::NoButton);
    // A single click might still become a double click, so nothing is built until the timer runs
    // out, and the document stays locked for that time.
    EXPECT_TRUE(marquee->IsClickTimerActive());
    EXPECT_EQ(Steps(), 0);
    EXPECT_TRUE(document->GetLockState());
    LetTheBuildFinish();
    // Takes the place of waiting for the real timer, which keeps the test independent of its
    // interval. The dialog's answer has to be there first, because the build runs inside this
    // call.
    marquee->FireClickTimerForTesting();
    ASSERT_EQ(Steps(), 1);
    EXPECT_EQ(History()->text(0), "Vertical line selection");
    cv::Mat column(150, 200, CV_8U, cv::Scalar(0));
    // The column starts at the unrounded x: 30.6 covers 40 % of pixel 30 and 60 % of pixel 31.
    const cv::Mat selected = SelectionAlpha(document);
    // The column reaches from 30.6 to 31.6: 0.4 x 255 = 102 in pixel 30 and 0.6 x 255 = 153 in
    // pixel 31.
    EXPECT_NEAR(selected.at<uchar>(75, 30), 102, 2);
    EXPECT_NEAR(selected.at<uchar>(75, 31), 153, 2);
    EXPECT_EQ(cv::countNonZero(selected.col(29)), 0);
    EXPECT_EQ(cv::countNonZero(selected.col(31)), 150);
    EXPECT_FALSE(document->GetLockState());

    // A double click at once.
    document->ClearSelection();
    marquee->OnMousePress(QPointF(60, 40), Qt::LeftButton, Qt::LeftButton, {});
    marquee->OnMouseRelease(QPointF(60, 40), Qt::LeftButton, Qt::NoButton);
    LetTheBuildFinish();
    // The double click builds at once, without the timer being fired.
    marquee->OnDoubleClick(QPointF(60, 40), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Steps(), 2);
    EXPECT_EQ(document->GetSelectionBoundingRect(), QRect(60, 0, 1, 150));

    // A sideways drag widens it into a band.
    marquee->OnMousePress(QPointF(100, 40), Qt::LeftButton, Qt::LeftButton, {});
    marquee->OnMouseMove(QPointF(110, 40), QPointF(100, 40), Qt::LeftButton, {});
    marquee->OnMouseMove(QPointF(125, 45), QPointF(110, 40), Qt::LeftButton, {});
    marquee->OnMouseRelease(QPointF(125, 45), Qt::LeftButton, Qt::NoButton);
    LetTheBuildFinish();
    marquee->FireClickTimerForTesting();
    // The band is the 25 pixels dragged plus the one column of a plain click, 26 in all. The
    // pointer's way down from 40 to 45 plays no part, as the band takes the full height.
    EXPECT_EQ(document->GetSelectionBoundingRect(), QRect(100, 0, 26, 150));
}

TEST_F(SelectionToolsTest, CancellingTheProgressDialogLeavesSelectionAndHistoryAlone)
{
    Select(QRect(30, 30, 40, 40));
    const cv::Mat before = SelectionAlpha(document);
    UseMarquee(1);
    marquee->GetSelectionBar()->SetFeather(20);
    QSemaphore reached;
    QSemaphore go;
    // The two semaphores fix the moment of the cancel. The build stops at step 10 and reports it,
    // the dialog is rejected, and only then may the build go on, so it cannot finish first. This
    // works because the hook runs on another thread than the dialog's answer; on one thread they
    // would wait for each other.
    VLUserInteractionSelectionTool::SetBuildStepHookForTesting([&](int step) {
        if (step == 10) {
            reached.release();
            go.acquire();
        }
    });
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        reached.acquire();
        dialog->Reject();
        go.release();
        return 0;
    });
    marquee->GetSelectionBar()->SetState(VLSelectionToolbar::Unite);
    Press(QPointF(100, 50));
    Move(QPointF(180, 130));
    Release(QPointF(180, 130));
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != before), 0);
    EXPECT_EQ(marquee->GetGestureState(), 0);
    // A cancelled build has to leave the same state as a finished one: idle and unlocked, only
    // without a step.
    EXPECT_FALSE(document->GetLockState());
}

TEST_F(SelectionToolsTest, TheContextMenuLeadsWithLayerViaCopyAndOpensOnARightClickOverASelection)
{
    QMenu* menu = VLSelectionContextMenu::Instance()->GetMenu();
    ASSERT_TRUE(LayersWidget::GetInstance());
    // Added last, to show that entries from elsewhere come after the fixed ones at the top.
    QAction* fixture = menu->addAction("Fixture entry");
    const QList<QAction*> entries = menu->actions();
    // An ASSERT, because the lines below index into the list.
    ASSERT_GE(entries.size(), 4);
    EXPECT_TRUE(entries.at(0)->isSeparator());
    EXPECT_EQ(entries.at(1), LayersWidget::GetInstance()->GetLayerViaCopyAction());
    EXPECT_TRUE(entries.at(2)->isSeparator());
    EXPECT_EQ(entries.last(), fixture);

    UseMarquee(1);
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, At(QPointF(60, 60)));
    EXPECT_FALSE(menu->isVisible());
    Select(QRect(50, 50, 20, 20));
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, At(QPointF(60, 60)));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    UseLasso(false);
    // This point is outside the selected square: for the lasso's menu it is enough that the
    // document has a selection.
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, At(QPointF(10, 10)));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    // The menu is a shared instance that outlives the test, so the extra entry is taken out and
    // deleted here.
    menu->removeAction(fixture);
    delete fixture;
}

TEST_F(SelectionToolsTest, TheToolsKeepTheirOwnUserValuesAndTheirButtons)
{
    marquee->GetSelectionBar()->SetFeather(7);
    marquee->GetShapeAction(2)->activate(QAction::Trigger);
    lasso->GetSelectionBar()->SetFeather(3);
    lasso->GetPolygonAction()->activate(QAction::Trigger);
    marquee->SaveSettings();
    lasso->SaveSettings();
    EXPECT_EQ(VLApplication::GetUserValue("SelectionTool/Feather").toInt(), 7);
    EXPECT_EQ(VLApplication::GetUserValue("SelectionTool/Type").toInt(), 2);
    EXPECT_EQ(VLApplication::GetUserValue("LassoandPolygonTools/Feather").toInt(), 3);
    // The type numbers belong to each tool: 2 is the marquee's ellipse, 4 the lasso tool's
    // polygon.
    EXPECT_EQ(VLApplication::GetUserValue("LassoandPolygonTools/Type").toInt(), 4);
    // Only the marquee's value changes behind the tools' backs. After both have loaded again, 11
    // against 3 shows that neither reads the other's key.
    VLApplication::SetUserValue("SelectionTool/Feather", 11);
    marquee->LoadSettings();
    lasso->LoadSettings();
    EXPECT_EQ(marquee->GetSelectionBar()->GetFeather(), 11);
    EXPECT_EQ(lasso->GetSelectionBar()->GetFeather(), 3);
    EXPECT_EQ(lasso->GetModeName(), "Polygon");
    EXPECT_EQ(marquee->GetModeName(), "Ellipse");

    EXPECT_EQ(marquee->GetToolBoxButton()->menu()->actions().size(), 4);
    EXPECT_EQ(lasso->GetToolBoxButton()->menu()->actions().size(), 2);
    // M presses the marquee's button; Shift+M cycles its shapes.
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_M));
    EXPECT_TRUE(marquee->GetActivateAction()->IsChecked());
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_L));
    EXPECT_TRUE(lasso->GetActivateAction()->IsChecked());
    // The two buttons exclude each other, so choosing the lasso has to release the marquee's.
    EXPECT_FALSE(marquee->GetActivateAction()->IsChecked());
}

TEST_F(SelectionToolsTest, SpaceDuringADragMovesTheShapeAndEscapeDropsIt)
{
    UseMarquee(1);
    Press(QPointF(20, 20));
    Move(QPointF(60, 50));
    EXPECT_TRUE(document->GetLockState());
    // With the button down, Space carries the unfinished rectangle along with the pointer, whereas
    // between a polygon's clicks it pans the view.
    Key(Qt::Key_Space, true);
    Move(QPointF(80, 60));
    Key(Qt::Key_Space, false);
    // No release follows the Escape. The gesture is over at once, and the next press starts a new
    // one.
    Key(Qt::Key_Escape, true);
    Key(Qt::Key_Escape, false);
    EXPECT_EQ(marquee->GetGestureState(), 0);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(Steps(), 0);
    // The same drag applied: the rectangle moved by (20, 10), its size kept.
    Press(QPointF(20, 20));
    Move(QPointF(60, 50));
    Key(Qt::Key_Space, true);
    Move(QPointF(80, 60));
    Key(Qt::Key_Space, false);
    LetTheBuildFinish();
    Release(QPointF(80, 60));
    // The pointer went from (60, 50) to (80, 60) while Space was held. The release comes at that
    // same point, which is now the rectangle's far corner, so letting go of Space does not change
    // its size.
    EXPECT_EQ(document->GetSelectionBoundingRect(), QRect(40, 30, 40, 30));
}
