#include "VLHistoryItem.h"
#include "VLHistoryPanel.h"
#include "WorkshopTestSupport.h"
#include "VLHistoryWaits.h"

#include <KestUndoStack.h>

#include <VLApplication.h>

#include <QApplication>
#include <QGridLayout>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <functional>
#include <memory>

using namespace VLWorkshopTest;

namespace {

class HistoryPanelTest : public DocumentFixture
{
public:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        panel = std::make_unique<VLHistoryPanel>();
        panel->resize(220, 400);
        panel->show();
    }
    void TearDown() override
    {
        panel.reset();
        DocumentFixture::TearDown();
    }

    // A view with seven steps after "Open", followed and unlocked.
    VLDocumentView* FollowedView()
    {
        VLDocumentView* view = NewView();
        Push(view, 7);
        panel->DocumentActivated(view);
        panel->UpdateUIState(DocumentOf(view));
        SettleEvents();
        return view;
    }
    VLHistoryItem* Row(int row) const
    {
        auto* grid = static_cast<QGridLayout*>(panel->RowContainer()->layout());
        QLayoutItem* cell = grid->itemAtPosition(row, 0);
        return cell ? qobject_cast<VLHistoryItem*>(cell->widget()) : nullptr;
    }
    QPoint RowPoint(int row) const
    {
        VLHistoryItem* item = Row(row);
        return item->mapTo(panel.get(), item->rect().center());
    }
    // Press on one row and release on another (the same by default).
    void Click(int pressRow, int releaseRow = -1, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(panel.get(), button, Qt::NoModifier, RowPoint(pressRow));
        QTest::mouseRelease(panel.get(), button, Qt::NoModifier, RowPoint(releaseRow < 0 ? pressRow : releaseRow));
        SettleEvents();
    }
    // Enabled and selected flags of every row: "e" enabled, "S" selected,
    // "-" disabled.
    QString Flags() const
    {
        QString flags;
        for (int row = 0; row < panel->Count(); ++row) {
            VLHistoryItem* item = Row(row);
            flags += item->IsSelected() ? QLatin1Char('S') : item->IsRowEnabled() ? QLatin1Char('e') : QLatin1Char('-');
        }
        return flags;
    }

    std::unique_ptr<VLHistoryPanel> panel;
};

// Clicks jump through the stack and report the direction and the number of
// steps; the current row jumps to itself and reports nothing.
TEST_F(HistoryPanelTest, ClicksJumpAndReportTheirSteps)
{
    auto events = std::make_shared<UsageEvents>(QStringLiteral("history_"));
    VLStatisticsService::Install(events);
    VLDocumentView* view = FollowedView();
    KestUndoStack* stack = view->GetHistory();
    ASSERT_EQ(panel->Count(), 8);
    ASSERT_EQ(stack->index(), 7);
    struct Step
    {
        int row;
        QString flags;
    };
    const Step steps[] = {
        {7, "eeeeeeeS"},
        {2, "eeS-----"},
        {7, "eeeeeeeS"},
        {0, "S-------"},
    };
    for (const Step& step : steps) {
        Click(step.row);
        EXPECT_EQ(stack->index(), step.row);
        EXPECT_EQ(Flags(), step.flags) << step.row;
        EXPECT_EQ(panel->GetSelectedIndex(), step.row);
    }
    ASSERT_TRUE(events->WaitFor(3));
    VLApplication::SendStatisticsEvent(QStringLiteral("history_marker"));
    ASSERT_TRUE(events->WaitFor(4));
    EXPECT_EQ(events->Events(),
              QStringList({"history_undo:5", "history_redo:5", "history_undo:7", "history_marker"}));
    VLStatisticsService::Install(nullptr);
}

// Gestures that are no click on one row, and clicks while the panel may not
// act, leave the stack where it is.
TEST_F(HistoryPanelTest, ClicksThatAreNoJumpChangeNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(HistoryPanelTest*, VLDocumentView*)> gesture;
    };
    const Case cases[] = {
        {"press on one row, release on another", [](HistoryPanelTest* t, VLDocumentView*) { t->Click(3, 4); }},
        {"the right button", [](HistoryPanelTest* t, VLDocumentView*) { t->Click(3, 3, Qt::RightButton); }},
        {"release outside the rows",
         [](HistoryPanelTest* t, VLDocumentView*) {
             QTest::mousePress(t->panel.get(), Qt::LeftButton, Qt::NoModifier, t->RowPoint(3));
             QTest::mouseRelease(t->panel.get(), Qt::LeftButton, Qt::NoModifier, QPoint(-5, -5));
             SettleEvents();
         }},
        {"a locked document",
         [](HistoryPanelTest* t, VLDocumentView* view) {
             KTDocumentInterface* document = t->DocumentOf(view);
             ASSERT_TRUE(document->Lock());
             t->panel->UpdateUIState(document);
             t->Click(3);
             document->Unlock();
         }},
        {"no state told yet",
         [](HistoryPanelTest* t, VLDocumentView* view) {
             t->panel = std::make_unique<VLHistoryPanel>();
             t->panel->resize(220, 400);
             t->panel->show();
             t->panel->DocumentActivated(view);
             SettleEvents();
             t->Click(3);
         }},
    };
    for (const Case& c : cases) {
        VLDocumentView* view = FollowedView();
        c.gesture(this, view);
        EXPECT_EQ(view->GetHistory()->index(), 7) << c.what;
        EXPECT_EQ(Flags(), QStringLiteral("eeeeeeeS")) << c.what;
    }
}

// A click while work under way holds the history (a stroke still being
// recorded keeps the document locked until its step) is taken and waits for
// that step, as an undo does; one while a tool's session keeps the document
// locked with nothing under way is refused, and the rows say so with the
// forbidden cursor.
TEST_F(HistoryPanelTest, ALockedDocumentTakesClicksOnlyWhileWorkHoldsItsHistory)
{
    VLDocumentView* view = FollowedView();
    KTDocumentInterface* document = DocumentOf(view);
    KestUndoStack* history = view->GetHistory();
    QWidget* rows = panel->ScrollArea()->viewport();
    EXPECT_EQ(rows->cursor().shape(), Qt::ArrowCursor);
    ASSERT_TRUE(document->Lock());
    panel->UpdateUIState(document);
    EXPECT_EQ(rows->cursor().shape(), Qt::ForbiddenCursor);
    // Refused with the sign of a refused Ctrl+Z, clicked on the row itself
    // as the pointer clicks it: the tip stays once the click is over.
    // The panel stands in a dock in the program, so an event it leaves goes
    // on to the window around it.
    QSignalSpy refused(history, &KestUndoStack::stepRefused);
    QWidget dock;
    panel->setParent(&dock);
    const auto undock = qScopeGuard([this] { panel->setParent(nullptr); });
    dock.show();
    QApplication::setActiveWindow(&dock);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dock));
    SettleEvents();
    QTest::mouseClick(Row(3), Qt::LeftButton, Qt::NoModifier, Row(3)->rect().center());
    SettleEvents();
    EXPECT_EQ(history->index(), 7) << "refused";
    EXPECT_EQ(refused.size(), 1);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Finish or cancel what is open, then undo or redo again."));
    QToolTip::hideText();
    {
        KestHistoryHold work(history);
        EXPECT_EQ(rows->cursor().shape(), Qt::ArrowCursor);
        Click(3);
        EXPECT_EQ(history->index(), 7) << "waits for the work";
        EXPECT_EQ(refused.size(), 1);
    }
    document->Unlock();
    panel->UpdateUIState(document);
    ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(history));
    EXPECT_EQ(history->index(), 3);
    EXPECT_EQ(rows->cursor().shape(), Qt::ArrowCursor);
}

// Undo greys the tail; a new step drops it and appends one row; a cleared
// history with its initial row again leaves that row alone, selected.
TEST_F(HistoryPanelTest, RowsFollowTheStack)
{
    VLDocumentView* view = FollowedView();
    KestUndoStack* stack = view->GetHistory();
    stack->undo();
    stack->undo();
    SettleEvents();
    EXPECT_EQ(Flags(), QStringLiteral("eeeeeS--"));
    stack->push(new NoteCommand(QStringLiteral("Brush")));
    SettleEvents();
    EXPECT_EQ(Flags(), QStringLiteral("eeeeeeS"));
    EXPECT_EQ(Row(6)->Text(), QStringLiteral("Brush"));
    EXPECT_EQ(Row(0)->Text(), QStringLiteral("Open"));

    stack->clear();
    stack->SetInitialMeta(QStringLiteral("Open"), QStringLiteral("default"));
    SettleEvents();
    EXPECT_EQ(Flags(), QStringLiteral("S"));
    EXPECT_EQ(Row(0)->Text(), QStringLiteral("Open"));
    // The container is sized by the fixed row height.
    EXPECT_EQ(panel->RowContainer()->height(), Row(0)->minimumSizeHint().height() + 10);
}

// The current row is scrolled into a viewport shorter than the rows.
TEST_F(HistoryPanelTest, EnsureVisibleScrollsTheRowIntoAShortViewport)
{
    VLDocumentView* view = NewView();
    Push(view, 30);
    panel->resize(220, 100);
    panel->DocumentActivated(view);
    SettleEvents();
    QScrollBar* bar = panel->ScrollArea()->verticalScrollBar();
    const int rowHeight = panel->RowContainer()->height() / panel->Count();
    const int h = panel->ScrollArea()->viewport()->height();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), qMin(bar->maximum(), 31 * rowHeight - h));
    panel->EnsureVisible(0);
    EXPECT_EQ(bar->value(), 0);
    panel->EnsureVisible(4);
    EXPECT_EQ(bar->value(), 5 * rowHeight - h);
    panel->EnsureVisible(3);
    EXPECT_EQ(bar->value(), 5 * rowHeight - h) << "a row already in view keeps the place";
    panel->EnsureVisible(31);
    panel->EnsureVisible(-1);
    EXPECT_EQ(bar->value(), 5 * rowHeight - h) << "rows that do not exist are ignored";
}

// Switching views rebuilds the rows; a view told gone, or deleted while
// followed, leaves the panel empty and unbound.
TEST_F(HistoryPanelTest, FollowsTheActiveViewAndForgetsAGoneOne)
{
    VLDocumentView* first = FollowedView();
    VLDocumentView* second = NewView();
    Push(second, 2);
    panel->DocumentActivated(second);
    SettleEvents();
    EXPECT_EQ(Flags(), QStringLiteral("eeS"));
    first->GetHistory()->undo();
    SettleEvents();
    EXPECT_EQ(Flags(), QStringLiteral("eeS")) << "the other stack is no longer followed";

    panel->DocumentDeactivated(second);
    SettleEvents();
    EXPECT_EQ(panel->Count(), 0);
    second->GetHistory()->undo();
    SettleEvents();
    EXPECT_EQ(panel->Count(), 0);

    panel->DocumentActivated(first);
    views.erase(views.begin());
    SettleEvents();
    panel->OnIndexActivated(2);
    panel->DocumentActivated(nullptr);
    EXPECT_EQ(panel->Count(), 0);
}

} // namespace
