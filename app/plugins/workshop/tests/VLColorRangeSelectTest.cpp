// Select > Color Range in a real document window: the colour test at the
// tolerance's edge, the combine modes and their undo, the samples taken from
// the canvas while a conversion runs, the locks and the tool set aside while
// the dialog is open, the keys from the canvas and the usage events.
#include "VLWorkshopFixtures.h"
#include "VLTestSupport.h"

#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTKernelTesting.h"
#include "KToolBoxWidget.h"
#include "KestAppKeyHook.h"
#include "KestUndoStack.h"
#include "MainWindow.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLColorRangeSelect.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLMagicWandTool.h"
#include "VLMenuManager.h"
#include "VLSelectColorRangeDialog.h"
#include "VLStatisticsService.h"
#include "VLToolGroupManager.h"

#include <QAction>
#include <QJsonObject>
#include <QSemaphore>
#include <QTest>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Records the names of the colour range events in order of arrival. Deliver may run on another
// thread than the test, so the list is guarded by a mutex and the test waits on a condition
// instead of polling.
class RangeEvents : public VLStatisticsService
{
public:
    bool IsReady() override { return true; }
    void Deliver(const QJsonObject& event) override
    {
        const QString name = event.value(QStringLiteral("event")).toString();
        // Other events, such as those of a tool change, would upset the counts and the order the
        // test compares.
        if (!name.startsWith(QLatin1String("select_color_range")))
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events << name;
        m_arrived.notify_all();
    }
    QStringList WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is checked under the lock before waiting, so events that arrived earlier
        // are not missed. After 20 seconds without enough events the list is returned as it is,
        // and the comparison fails showing what did arrive instead of hanging.
        m_arrived.wait_for(lock, std::chrono::seconds(20), [&] { return m_events.size() >= count; });
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    QStringList m_events;
};

// The reds differ only in the red channel: 232 is 32 away from 200 and 233 is 33 away, one on each
// side of the fixture's tolerance of 32. The grey is more than 70 away in every colour channel.
const KTRGBA32i kGround(128, 128, 128, 255);
const KTRGBA32i kRed(200, 50, 50, 255);
const KTRGBA32i kRedAtTolerance(232, 50, 50, 255);
const KTRGBA32i kRedBeyond(233, 50, 50, 255);

// Columns 0-9 red, 10-19 red + 32, 20-29 red + 33, the rest grey; the last
// four rows transparent.
VLImageRGBA32 RangePicture(const QSize& size)
{
    VLImageRGBA32 image(size.width(), size.height());
    // The last four rows are never written and keep the value a new image has. The tests with
    // transparent pixels depend on that.
    for (int y = 0; y < size.height() - 4; ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetPixel(x, y, x < 10 ? kRed : x < 20 ? kRedAtTolerance : x < 30 ? kRedBeyond : kGround);
    return image;
}

// Fixture for the colour range tests. SetUp loads the wand and the colour range tool, shows the
// striped picture in a real window and brings the dialog to known settings with the wand active.
// Most tests then go through Open or SelectColours and check the document with Selected,
// SelectedCount and the undo history.
class ColorRangeTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        VLApplication::SetUserValue("MagicWandTool/Active", true);
        Load({{"VLMagicWandTool", []() -> VLGeneralTool* { return new VLMagicWandTool; }},
              {"VLColorRangeSelect", []() -> VLGeneralTool* { return new VLColorRangeSelect; }}});
        for (VLGeneralTool* tool : workshop->GetTools()) {
            if (auto* found = qobject_cast<VLColorRangeSelect*>(tool))
                range = found;
            if (auto* found = qobject_cast<VLMagicWandTool*>(tool))
                wand = found;
        }
        // Both tools must be found before the dialog is fetched from range on the next line.
        ASSERT_TRUE(range && wand);
        dialog = range->GetDialog();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(canvas);
        ASSERT_TRUE(document->InsertLayerWithImage("Picture", RangePicture(canvas), QPoint(0, 0), 0, 1.0, 1));
        std::atomic<bool> cancelled{false};
        document->RebuildComposition(cancelled);
        ASSERT_TRUE(main->AddDocument(document, QString(), QByteArray()));
        view = WindowOf(document)->GetView();
        view->resize(300, 200);
        view->SetFactor(1.0, QPointF(0, 0));
        ASSERT_TRUE(Activate(wand));
        // Refreshes the menu entry now that a document is open. Open asserts that the entry is
        // enabled.
        range->UpdateState();
        ClearColours();
        // Tolerance, mode and colours outlast a closed dialog, so each test starts by setting them
        // again. Without this a test that ends with tolerance 40 and mode 1 would change the
        // results of the next.
        dialog->SetTolerance(32);
        dialog->SetMode(0);
        dialog->SetSoftEdges(false);
    }
    void TearDown() override
    {
        // Removed first, because a hook set by a test refers to that test's local variables, which
        // are gone by now. A conversion started later would call into them.
        VLColorRangeSelect::SetConversionHookForTesting(nullptr);
        // A test that stopped at a failed ASSERT can leave the dialog open, with the document and
        // the tool box locked. Rejecting it releases them before the base class tears down. The
        // dialog is null if SetUp failed early.
        if (dialog && dialog->isVisible())
            dialog->Reject();
        WorkshopTest::TearDown();
    }

    void ClearColours()
    {
        // The dialog keeps its colours for the program's run.
        while (!dialog->GetSourceColors().isEmpty()) {
            dialog->SelectColor(0);
            QMetaObject::invokeMethod(dialog, "OnRemove");
        }
    }
    void Open()
    {
        // Checked first because triggering a disabled action does nothing. A failed ASSERT leaves
        // only this helper, not the calling test.
        ASSERT_TRUE(range->GetMenuAction()->isEnabled());
        range->GetMenuAction()->trigger();
        ASSERT_TRUE(dialog->isVisible());
    }
    // Waiting for the tasks is not enough, since their results may still be queued for this
    // thread. Processing events delivers them.
    void Settle() { range->WaitForTasks(); QCoreApplication::processEvents(); }
    // Opens, lists the colours, accepts.
    void SelectColours(const QList<QColor>& colours, int mode = 0)
    {
        Open();
        for (const QColor& colour : colours)
            dialog->AddColor(colour, colour);
        dialog->SetMode(mode);
        // The tests read the selection as soon as this returns, so Accept has to finish the whole
        // selection before it comes back.
        dialog->Accept();
    }
    int Selected(int x, int y) const
    {
        if (!document->HasSelection())
            return 0;
        const QRect g = document->GetSelectionGeometry();
        // The mask covers only the selection's bounding rectangle, so the canvas point is shifted
        // by its left and top, and a point outside counts as 0. With a geometry starting at (10,
        // 4), canvas point (15, 5) is mask pixel (5, 1). The top byte holds the strength, from 0
        // to 255.
        return g.contains(x, y) ? int(document->GetSelectionMask().GetPixel(x - g.left(), y - g.top()).value >> 24)
                                : 0;
    }
    int SelectedCount() const
    {
        int count = 0;
        // Counts fully selected pixels only. A partly selected one, as a soft edge would give,
        // adds nothing.
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                count += Selected(x, y) == 255;
        return count;
    }
    KestUndoStack* History() const { return view->GetHistory(); }
    QPoint At(const QPointF& scene) const { return view->mapFromScene(scene); }

    // The expected counts are written out for this size: 36 painted rows and 4 transparent ones,
    // 60 pixels wide. Changing it means changing them too.
    QSize canvas = QSize(60, 40);
    VLColorRangeSelect* range = nullptr;
    VLMagicWandTool* wand = nullptr;
    VLSelectColorRangeDialog* dialog = nullptr;
    KTDocumentInterface* document = nullptr;
    VLDocumentView* view = nullptr;
};

} // namespace

TEST_F(ColorRangeTest, TheToleranceEdgeAndOneUndoableRowWithItsEvents)
{
    auto events = std::make_shared<RangeEvents>();
    VLStatisticsService::Install(events);
    SelectColours({QColor(kRed.value)});
    EXPECT_EQ(Selected(5, 5), 255);
    EXPECT_EQ(Selected(15, 5), 255) << "red off by exactly the tolerance";
    EXPECT_EQ(Selected(25, 5), 0) << "one more";
    EXPECT_EQ(Selected(45, 5), 0);
    // Columns 0 to 19 in the 36 painted rows, 720 pixels. The transparent rows are left out.
    EXPECT_EQ(SelectedCount(), 20 * 36);
    // Exactly one entry on the history, asserted because the next line reads entry 0.
    ASSERT_EQ(History()->index(), 1);
    EXPECT_EQ(History()->text(0), "Color range selection");
    History()->undo();
    EXPECT_FALSE(document->HasSelection());
    History()->redo();
    EXPECT_EQ(SelectedCount(), 20 * 36);

    Open();
    dialog->Reject();
    EXPECT_EQ(History()->index(), 1) << "cancel changes nothing";
    // Two rounds of the dialog, one accepted and one cancelled. Undo and redo in between add no
    // event of their own.
    EXPECT_EQ(events->WaitFor(4), QStringList({"select_color_range_open", "select_color_range_apply",
                                                "select_color_range_open", "select_color_range_cancel"}));
    VLStatisticsService::Install(nullptr);
}

TEST_F(ColorRangeTest, ToleranceAllAndTransparentPixels)
{
    // 255 is the largest difference a channel can have, so nothing can lie beyond it.
    dialog->SetTolerance(255);
    SelectColours({QColor(kRed.value)});
    EXPECT_EQ(SelectedCount(), 60 * 40) << "255 takes every pixel, transparent ones too";
    document->ClearSelection();
    // Needed because the red stays listed after Accept and would be selected again beside the
    // transparent colour.
    ClearColours();
    dialog->SetTolerance(10);
    SelectColours({QColor(0, 0, 0, 0)});
    EXPECT_EQ(SelectedCount(), 60 * 4) << "only the transparent rows";
    ClearColours();
    // Alpha counts like a channel: 20 is more than 10 away from 0, and further still from the
    // opaque 255, so no pixel matches. The empty result also replaces the transparent rows
    // selected just before.
    SelectColours({QColor(0, 0, 0, 20)});
    EXPECT_EQ(SelectedCount(), 0) << "alpha 20 is beyond 10 of 0";
}

TEST_F(ColorRangeTest, ModesAgainstAnEarlierSelectionAndTheEmptyResult)
{
    struct Case
    {
        int mode;
        int expectedRed;    // at (5, 5), inside both
        int expectedGrey;   // at (45, 5), in the earlier selection only
        int expectedRedOut; // at (5, 30), in the new one only
    };
    // The earlier selection: x 0 to 59, rows 0 to 9.
    VLImageRGBA32 earlier(60, 10);
    earlier.Fill(0xFF000000u);
    // Mode 0 replaces, 1 adds, 2 subtracts and 3 intersects. For mode 2, (5, 5) is in both
    // selections and is taken out, (45, 5) is only in the earlier one and stays, and (5, 30) was
    // never selected and stays out.
    const Case cases[] = {{0, 255, 0, 255}, {1, 255, 255, 255}, {2, 0, 255, 0}, {3, 255, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Set on the document directly, not through the history, so the undo at the end of the
        // pass takes back just the dialog's change and must arrive at this mask.
        document->SetSelectionMask(earlier, QPoint(0, 0));
        ClearColours();
        SelectColours({QColor(kRed.value)}, c.mode);
        EXPECT_EQ(Selected(5, 5), c.expectedRed);
        EXPECT_EQ(Selected(45, 5), c.expectedGrey);
        EXPECT_EQ(Selected(5, 30), c.expectedRedOut);
        History()->undo();
        EXPECT_EQ(document->GetSelectionGeometry(), QRect(0, 0, 60, 10)) << "undo restores the earlier one";
        EXPECT_EQ(Selected(45, 5), 255);
    }
    // Subtract without a selection replaces.
    document->ClearSelection();
    ClearColours();
    SelectColours({QColor(kRed.value)}, 2);
    EXPECT_EQ(SelectedCount(), 20 * 36);

    // An empty list over an earlier selection removes it, with the warning.
    KTKernelTesting::Reset();
    document->SetSelectionMask(earlier, QPoint(0, 0));
    ClearColours();
    SelectColours({}, 0);
    EXPECT_FALSE(document->HasSelection());
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().first().text, "Warning. No pixels selected.");
    // No earlier selection: no warning.
    SelectColours({}, 0);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
}

TEST_F(ColorRangeTest, WhileOpenTheDocumentAndToolBoxAreLockedAndTheToolStepsAside)
{
    VLActivateAction* wandAction = wand->GetActivateAction();
    // Pins down the tool in effect before opening, so that the check after Reject shows a real
    // return and not a tool that was never set aside.
    ASSERT_EQ(VLToolGroupManager::GetImplicitAction(), wandAction);
    Open();
    EXPECT_TRUE(document->GetLockState());
    range->UpdateState();
    EXPECT_FALSE(range->GetMenuAction()->isEnabled());
    EXPECT_EQ(VLToolGroupManager::GetImplicitAction(), range->GetActivateAction());
    // While the dialog is open its action must refuse to give way to another tool.
    EXPECT_FALSE(range->GetActivateAction()->IsAllowChange());
    // The tool box need not exist in a test run, so its lock is checked only where there is one.
    if (KToolBoxWidget::GetInstance()) {
        EXPECT_TRUE(KToolBoxWidget::GetInstance()->GetLockState());
    }
    dialog->Reject();
    if (KToolBoxWidget::GetInstance()) {
        EXPECT_FALSE(KToolBoxWidget::GetInstance()->GetLockState());
    }
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(VLToolGroupManager::GetImplicitAction(), wandAction) << "the wand is back";
    range->UpdateState();
    EXPECT_TRUE(range->GetMenuAction()->isEnabled());
}

TEST_F(ColorRangeTest, CanvasClicksSampleTheFirstAndTheLastOfAQuickRun)
{
    QSemaphore entered, release;
    // The hook holds each conversion until the test lets it go. It has to run off the test's
    // thread: run there, it would block in acquire and the release below would never be reached.
    VLColorRangeSelect::SetConversionHookForTesting([&] {
        entered.release();
        release.acquire();
    });
    Open();
    // Moves the dialog beyond the 300 by 200 view, away from the points clicked.
    dialog->move(view->mapToGlobal(QPoint(400, 400)));
    const QPointF points[] = {{5, 5}, {45, 5}, {15, 5}, {45, 30}, {25, 5}};
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(points[0]));
    // Waits until the first conversion is inside the hook. Clicking on before that could replace
    // the first sample instead of queueing behind it.
    ASSERT_TRUE(entered.tryAcquire(1, VLTest::Scaled(20000)));
    for (int i = 1; i < 5; ++i)
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(points[i]));
    // One conversion runs and one sample waits. There is a single waiting place, so each further
    // click replaces the one before and only the fifth point is left.
    EXPECT_EQ(range->GetTaskFlags() & (VLColorRangeSelect::ConversionRuns | VLColorRangeSelect::SampleWaits),
              VLColorRangeSelect::ConversionRuns | VLColorRangeSelect::SampleWaits);
    // One release for the first conversion and one for the waiting sample. A third conversion
    // would stay stuck in the hook.
    release.release(2);
    // The first result, then the waiting fifth sample's conversion.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->GetSourceColors().size(), 2, 20000);
    EXPECT_EQ(dialog->GetSourceColors()[0].rgba(), kRed.value);
    // The colour at (25, 5), the last point clicked. The grey and the 232 red from the three
    // clicks between must not appear in the list.
    EXPECT_EQ(dialog->GetSourceColors()[1].rgba(), kRedBeyond.value);
    // The hook refers to the two local semaphores, so all conversions have to end before the test
    // returns.
    Settle();
    dialog->Reject();
}

TEST_F(ColorRangeTest, ReturnAndEscapeFromTheCanvasAndTheSettingsKept)
{
    Open();
    dialog->AddColor(QColor(kRed.value), QColor(kRed.value));
    dialog->SetTolerance(40);
    dialog->SetMode(1);
    view->viewport()->setFocus();
    // The key is emitted from the application hook, so the test does not depend on the window
    // system giving the canvas the keyboard focus. The dialog has to react although the focus was
    // asked for the canvas.
    emit KestAppKeyHook::instance()->KeyPressed(Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(History()->index(), 0);

    Open();
    // Cancelling discards the selection but not the settings: colours, tolerance and mode are
    // those entered before Escape.
    EXPECT_EQ(dialog->GetSourceColors().size(), 1) << "the colours of last time";
    EXPECT_EQ(dialog->GetTolerance(), 40);
    EXPECT_EQ(dialog->GetMode(), 1);
    view->viewport()->setFocus();
    emit KestAppKeyHook::instance()->KeyPressed(Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(History()->index(), 1);
    // Return accepted with the kept tolerance: column 25 is 33 away, within 40 but beyond the
    // fixture's 32. Mode 1 had no earlier selection to add to.
    EXPECT_EQ(Selected(25, 5), 255) << "tolerance 40 takes red + 33";
}

// With no tool in effect (as at start) the entry still opens the dialog,
// and closing leaves no tool in effect.
TEST_F(ColorRangeTest, TheEntryOpensWithNoToolInEffect)
{
    // Unchecks the wand that SetUp activated, which leaves no tool in effect. Opening then has no
    // earlier tool to remember and must cope with null.
    wand->GetActivateAction()->SetImplicitChecked(false);
    ASSERT_EQ(VLToolGroupManager::GetImplicitAction(), nullptr);
    Open();
    EXPECT_TRUE(document->GetLockState());
    dialog->Reject();
    EXPECT_FALSE(document->GetLockState());
    // Asks only that the colour range action is no longer in effect once the dialog has closed.
    EXPECT_NE(VLToolGroupManager::GetImplicitAction(), range->GetActivateAction());
}
