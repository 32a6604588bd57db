// Quick selection in a real document window under the real tool-group
// manager: strokes through the viewport, the row they push, undo rebuilding
// the labels while the tool's own push does not, the double click, a stroke
// that removes everything, and the strokes that end without their commit.
#include "VLWorkshopFixtures.h"
#include "VLSelectionTestSupport.h"

#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "VLWorkshop.h"
#include "KestUndoStack.h"
#include "MainWindow.h"
#include "VLApplication.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLQuickSelectionTool.h"
#include "VLQuickSelectionToolBar.h"

#include <QBitmap>
#include <QItemSelectionModel>
#include <QTest>

#include <opencv2/imgproc.hpp>

#include <stdexcept>

namespace {

// A red disc at (100, 80), radius 40, on grey.
VLImageRGBA32 DiscPicture(const QSize& size)
{
    VLImageRGBA32 image(size.width(), size.height());
    // The comparison is strict, so the disc ends one pixel short of its radius: at y 80, x 139 is
    // red (39 * 39 = 1521 < 1600) and x 140 is already grey.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetPixel(x, y, (x - 100) * (x - 100) + (y - 80) * (y - 80) < 40 * 40 ? KTRGBA32i(220, 30, 30, 255)
                                                                                     : KTRGBA32i(128, 128, 128, 255));
    return image;
}

// Gives each test a fresh one-layer document in a window, with the tool active and that layer as
// the only selected one. Strokes go through real viewport events, so a test can read the tool's
// state, the document's lock and the history right after each step.
class QuickSelectionTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        // Stored before Load creates the tool, so values left from another run don't decide the
        // results. The two-level check on the selection depends on soft edges being off.
        VLApplication::SetUserValue("QuickSelectionTool/Mode", 0);
        VLApplication::SetUserValue("QuickSelectionTool/Size", 9);
        VLApplication::SetUserValue("QuickSelectionTool/Tolerance", 15);
        VLApplication::SetUserValue("QuickSelectionTool/SoftEdges", false);
        Load({{"VLQuickSelectionTool", []() -> VLGeneralTool* { return new VLQuickSelectionTool; }}});
        // The factory handed to Load returns no pointer to the test, so the instance is looked up
        // in the workshop's list.
        for (VLGeneralTool* t : workshop->GetTools())
            if (auto* found = qobject_cast<VLQuickSelectionTool*>(t))
                tool = found;
        // A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so no
        // test runs with a null tool.
        ASSERT_TRUE(tool);
        bar = tool->GetQuickBar();
        ASSERT_TRUE(bar);
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(canvas);
        ASSERT_TRUE(document->InsertLayerWithImage("Disc", DiscPicture(canvas), QPoint(0, 0), 0, 1.0, 1));
        ASSERT_TRUE(main->AddDocument(document, QString(), QByteArray()));
        view = WindowOf(document)->GetView();
        // Larger than the 220 x 160 canvas, and at factor 1.0, so the scene points used by the
        // strokes fall inside the viewport.
        view->resize(400, 300);
        view->SetFactor(1.0, QPointF(0, 0));
        ASSERT_TRUE(Activate(tool));
        QItemSelectionModel* selection = view->GetLayerSelection();
        selection->clearSelection();
        selection->select(view->GetModel()->index(0, 0), QItemSelectionModel::Select);
    }
    void TearDown() override
    {
        // The hook is static and outlives the tool. A test that stops at a failed ASSERT before
        // resetting it would otherwise leave a throwing hook to the next test.
        VLQuickSelectionTool::SetDabHookForTesting(nullptr);
        WorkshopTest::TearDown();
    }

    QWidget* Viewport() const { return view->viewport(); }
    QPoint At(const QPointF& scene) const { return view->mapFromScene(scene); }
    void Press(const QPointF& p) { QTest::mousePress(Viewport(), Qt::LeftButton, {}, At(p)); }
    void Move(const QPointF& p)
    {
        // Built by hand to look like a drag: no button caused the event, but the left one is held.
        // sendEvent delivers it before returning, so checks can follow directly.
        QMouseEvent move(QEvent::MouseMove, At(p), Viewport()->mapToGlobal(At(p)), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(Viewport(), &move);
    }
    void Release(const QPointF& p) { QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At(p)); }
    void Stroke(const QList<QPointF>& points)
    {
        // The list must not be empty. A single point gives a press and a release with no move
        // between them.
        Press(points.first());
        for (int i = 1; i < points.size(); ++i)
            Move(points[i]);
        Release(points.last());
    }
    KestUndoStack* History() const { return view->GetHistory(); }
    int Foreground() const
    {
        const cv::Mat& labels = tool->Engine().Labels();
        // Each comparison yields a 0 or 255 mask, so a pixel labelled 1 or 3 counts once. An empty
        // matrix also gives 0, the same as labels without foreground.
        return labels.empty() ? 0 : cv::countNonZero((labels == 1) | (labels == 3));
    }

    QSize canvas = QSize(220, 160);
    VLQuickSelectionTool* tool = nullptr;
    VLQuickSelectionToolBar* bar = nullptr;
    KTDocumentInterface* document = nullptr;
    VLDocumentView* view = nullptr;
};

} // namespace

TEST_F(QuickSelectionTest, AStrokeSelectsTheDiscInOneRowAndUndoRebuildsTheLabels)
{
    // Checks that viewport and scene coordinates agree before any stroke relies on them.
    ASSERT_EQ(view->mapToScene(At(QPointF(100, 80))), QPointF(100, 80));
    Press(QPointF(95, 80));
    EXPECT_EQ(tool->GetGestureState(), 2);
    EXPECT_TRUE(document->GetLockState());
    EXPECT_FALSE(tool->GetOutlinePath().isEmpty()) << "the outline crawls while the button is held";
    Move(QPointF(105, 80));
    // A plain cv::Mat copy shares its pixels, so without the clone the later comparison could set
    // the labels against themselves.
    const cv::Mat before = tool->Engine().Labels().clone();
    Release(QPointF(105, 80));
    EXPECT_EQ(tool->GetGestureState(), 0);
    EXPECT_FALSE(document->GetLockState());
    ASSERT_EQ(History()->index(), 1);
    EXPECT_EQ(History()->text(0), "Quick selection");
    const cv::Mat selected = SelectionAlpha(document);
    EXPECT_EQ(selected.at<uchar>(80, 100), 255);
    // cv::Mat takes row, then column: this is x 130, y 80, 25 pixels past the stroke's last point
    // and still inside the disc.
    EXPECT_EQ(selected.at<uchar>(80, 130), 255) << "grown to the disc's edge";
    EXPECT_EQ(selected.at<uchar>(10, 10), 0) << "the grey stays out";
    EXPECT_EQ(cv::countNonZero((selected != 0) & (selected != 255)), 0) << "soft edges off: two levels";
    EXPECT_EQ(cv::countNonZero(tool->Engine().Labels() != before), 0) << "the tool's own push keeps its labels";

    History()->undo();
    EXPECT_FALSE(document->HasSelection());
    EXPECT_EQ(Foreground(), 0) << "undo rebuilds the labels from the selection";
}

TEST_F(QuickSelectionTest, ThePressAfterADoubleClickStartsNothing)
{
    tool->OnDoubleClick(QPointF(100, 80), Qt::LeftButton, Qt::LeftButton);
    Press(QPointF(100, 80));
    EXPECT_EQ(tool->GetGestureState(), 0);
    Release(QPointF(100, 80));
    EXPECT_EQ(History()->index(), 0);
    // The double click swallows one press only; the next stroke records its row.
    Stroke({QPointF(100, 80)});
    EXPECT_EQ(History()->index(), 1);
}

TEST_F(QuickSelectionTest, RemovingEverythingStillPushesAnEmptySelection)
{
    Stroke({QPointF(100, 80)});
    ASSERT_TRUE(document->HasSelection());
    bar->SetState(VLQuickSelectionToolBar::SubtractMode);
    ASSERT_EQ(bar->GetState(), VLQuickSelectionToolBar::SubtractMode);
    const int selectedBefore = Foreground();
    // Dabs over the whole disc take every foreground label.
    QList<QPointF> sweep;
    // 23 x 23 points, reaching 44 pixels from the centre each way, so the sweep passes the disc's
    // edge on all sides.
    for (int y = 36; y <= 124; y += 4)
        for (int x = 56; x <= 144; x += 4)
            sweep << QPointF(x, y);
    // Calls the handlers directly, bypassing the viewport. The first point, (56, 36), lies on the
    // grey, and the stroke must start there too.
    tool->OnMousePress(sweep.first(), Qt::LeftButton, Qt::LeftButton, {});
    ASSERT_EQ(tool->GetGestureState(), 2);
    for (const QPointF& p : sweep)
        tool->OnMouseMove(p, p, Qt::LeftButton, {});
    tool->OnMouseRelease(sweep.last(), Qt::LeftButton, Qt::NoButton);
    EXPECT_LT(Foreground(), selectedBefore);
    ASSERT_EQ(History()->index(), 2);
    EXPECT_EQ(History()->text(1), "Quick selection");
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document)), 0);
    History()->undo();
    EXPECT_TRUE(document->HasSelection());
}

TEST_F(QuickSelectionTest, AStrokeEndingWithoutItsCommitGivesTheSelectionBack)
{
    VLImageRGBA32 earlier(30, 20);
    earlier.Fill(0xFF000000u);
    // Covers x 150 to 179 and y 10 to 29, clear of the disc, so anything a broken-off stroke left
    // behind would show in the comparison.
    document->SetSelectionMask(earlier, QPoint(150, 10));
    const cv::Mat selected = SelectionAlpha(document);

    // An exception in a dab.
    VLQuickSelectionTool::SetDabHookForTesting([] { throw std::runtime_error("dab failed"); });
    Press(QPointF(100, 80));
    // No release is sent: the press itself must absorb the exception and end the gesture.
    EXPECT_EQ(tool->GetGestureState(), 0);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != selected), 0);
    // Must go before the next press, which would otherwise fail in the same way and never reach
    // state 2.
    VLQuickSelectionTool::SetDabHookForTesting(nullptr);

    // The view detached mid-stroke.
    Press(QPointF(100, 80));
    ASSERT_EQ(tool->GetGestureState(), 2);
    EXPECT_FALSE(document->HasSelection()) << "cleared while the stroke lasts";
    tool->OnViewDetached(view);
    EXPECT_EQ(tool->GetGestureState(), 0);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(cv::countNonZero(SelectionAlpha(document) != selected), 0);
    // Neither ending may leave a history row; setting the mask directly added none either.
    EXPECT_EQ(History()->index(), 0);
}

TEST_F(QuickSelectionTest, SignedCursorsFollowTheBrushCursor)
{
    // Without a brush outline (no preset yet) the brush cursor stands as it is.
    const QCursor brush = tool->GetBrushCursor();
    const QCursor plus = tool->MakeSignedCursor(true);
    // A cursor can carry its picture as a pixmap or as a bitmap; the signed one has a pixmap
    // exactly when the brush cursor has either.
    EXPECT_EQ(plus.pixmap().isNull(), brush.pixmap().isNull() && brush.bitmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(plus.hotSpot(), brush.hotSpot());
    if (!plus.pixmap().isNull()) {
        // Compared as images, since QPixmap has no pixel comparison of its own.
        const QImage a = plus.pixmap().toImage(), b = tool->MakeSignedCursor(false).pixmap().toImage();
        EXPECT_NE(a, b) << "the plus has its upright bar";
    }
}
