// The tool box with real tool activation actions in the real tool group
// manager: presses, long presses, the group menu, keys, cycling, the lock,
// refused changes, and tools and buttons that die before the panel.

#include "KToolBoxButton.h"
#include "KToolBoxWidget.h"
#include "VLActivateAction.h"
#include "VLButtonsContainer.h"
#include "VLGuiTestHelpers.h"
#include "VLToolGroupManager.h"

#include <QAction>
#include <QGridLayout>
#include <QHelpEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTimerEvent>
#include <QToolTip>

#include <memory>
#include <vector>

using namespace VLGuiTest;

namespace {

class ToolBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VLToolGroupManager::InitInstance();
        KToolBoxWidget::InitInstance(nullptr);
        panel = KToolBoxWidget::GetInstance();
        // Group 0: brush, pencil, eraser (keys B, Shift+B); group 1: move (M).
        brushes = MakeGroup({"Brush", "Pencil", "Eraser"}, 0, Qt::Key_B);
        moves = MakeGroup({"Move"}, 1, Qt::Key_M);
        panel->resize(80, 400);
        ASSERT_TRUE(ShowActive(panel));
    }
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->hide();
        KToolBoxWidget::ReleaseInstance();
        tools.clear();
        VLToolGroupManager::ReleaseInstance();
    }

    VLButtonsContainer* MakeGroup(std::initializer_list<const char*> names, int position, int key)
    {
        auto* button = new VLButtonsContainer;
        for (const char* name : names) {
            tools.emplace_back(new VLActivateAction);
            VLToolGroupManager::Add(tools.back().get(), QString::fromLatin1(name));
            button->BindAction(tools.back().get(), QString::fromLatin1(name), QIcon());
        }
        button->SetShortcut(QKeySequence(key));
        button->SetCycleShortcut(QKeySequence(Qt::SHIFT + key));
        button->RegisterButton(position);
        return button;
    }

    VLActivateAction* Tool(const char* name) { return VLToolGroupManager::GetActionByUID(QString::fromLatin1(name)); }
    QString ShownTool(VLButtonsContainer* button) { return button->defaultAction() ? button->defaultAction()->text() : QString(); }
    QPointF Middle(QWidget* w) { return QPointF(w->width() / 2.0, w->height() / 2.0); }

    // Lets the long-press timer fire now.
    void FirePopupTimer(KToolBoxButton* button)
    {
        ASSERT_NE(button->PopupTimerId(), -1);
        QTimerEvent event(button->PopupTimerId());
        QApplication::sendEvent(button, &event);
    }

    KToolBoxWidget* panel = nullptr;
    std::vector<std::unique_ptr<VLActivateAction>> tools;
    VLButtonsContainer* brushes = nullptr;
    VLButtonsContainer* moves = nullptr;
};

TEST_F(ToolBoxTest, GridPlacesButtonsInTwoColumns)
{
    auto* button = new KToolBoxButton;
    panel->AddToolButton(button, 5);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    auto* grid = qobject_cast<QGridLayout*>(panel->layout());
    grid->getItemPosition(grid->indexOf(button), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
    grid->getItemPosition(grid->indexOf(moves), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(QPoint(column, row), QPoint(1, 0));
    EXPECT_EQ(panel->GetButtons(), (QList<KToolBoxButton*>{brushes, moves, button}));
}

TEST_F(ToolBoxTest, ToolTipNamesThePrimaryKeyOnly)
{
    brushes->setToolTip(QStringLiteral("Brush tools"));
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), brushes->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(brushes, &tip);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Brush tools (B)"));
    QToolTip::hideText();
}

TEST_F(ToolBoxTest, LongPressOpensTheGroupMenuAtTheBottomLeftCorner)
{
    Press(brushes, Middle(brushes));
    EXPECT_TRUE(Tool("Brush")->IsChecked());
    EXPECT_TRUE(brushes->isChecked());
    EXPECT_EQ(panel->GetCurrentToolBoxButton(), brushes);
    // Released in time: no menu.
    Release(brushes, Middle(brushes));
    EXPECT_EQ(brushes->PopupTimerId(), -1);
    EXPECT_FALSE(brushes->menu()->isVisible());

    Press(brushes, Middle(brushes));
    FirePopupTimer(brushes);
    EXPECT_EQ(brushes->PopupTimerId(), -1);
    ASSERT_TRUE(brushes->menu()->isVisible());
    EXPECT_EQ(brushes->menu()->pos(), brushes->mapToGlobal(QPoint(0, brushes->height())));
    brushes->menu()->hide();
    Release(brushes, Middle(brushes));

    // A group of one tool has no menu to open, by time or by the right button.
    Press(moves, Middle(moves));
    FirePopupTimer(moves);
    Press(moves, Middle(moves), Qt::RightButton);
    EXPECT_FALSE(moves->menu()->isVisible());
    EXPECT_TRUE(Tool("Move")->IsChecked());
    EXPECT_FALSE(brushes->isChecked());
}

TEST_F(ToolBoxTest, RightPressSelectsTheGroupAndOpensItsMenu)
{
    EXPECT_FALSE(brushes->isChecked());
    Press(brushes, Middle(brushes), Qt::RightButton);
    EXPECT_TRUE(Tool("Brush")->IsChecked());
    EXPECT_TRUE(brushes->menu()->isVisible());
    brushes->menu()->hide();
}

TEST_F(ToolBoxTest, RefusedChangeLeavesTheActiveToolShown)
{
    Press(moves, Middle(moves));
    Release(moves, Middle(moves));
    Tool("Move")->AllowChange(false);

    Press(brushes, Middle(brushes));
    EXPECT_FALSE(brushes->isChecked());
    EXPECT_EQ(brushes->PopupTimerId(), -1);
    EXPECT_TRUE(moves->isChecked());

    // A refused choice in the menu: the button goes back to its own tool.
    brushes->menu()->actions().at(2)->trigger();
    EXPECT_EQ(ShownTool(brushes), QStringLiteral("Brush"));
    EXPECT_FALSE(brushes->isChecked());
    EXPECT_FALSE(brushes->menu()->actions().at(2)->isChecked());
    EXPECT_FALSE(Tool("Eraser")->IsChecked());
    Tool("Move")->AllowChange(true);
}

TEST_F(ToolBoxTest, MenuChoiceAndOutsideToggleFollowTheTool)
{
    brushes->menu()->actions().at(1)->trigger();
    EXPECT_TRUE(Tool("Pencil")->IsChecked());
    EXPECT_EQ(ShownTool(brushes), QStringLiteral("Pencil"));
    EXPECT_TRUE(brushes->isChecked());
    // Another component activates the eraser.
    ASSERT_TRUE(VLToolGroupManager::Activate(Tool("Eraser")));
    EXPECT_EQ(ShownTool(brushes), QStringLiteral("Eraser"));
    EXPECT_EQ(brushes->GetCurrentTool(), Tool("Eraser"));
    ASSERT_TRUE(VLToolGroupManager::Activate(Tool("Move")));
    EXPECT_FALSE(brushes->isChecked());
    EXPECT_EQ(ShownTool(brushes), QStringLiteral("Eraser"));
}

TEST_F(ToolBoxTest, CycleKeySelectsThenStepsOverDisabledToolsAndWraps)
{
    const QList<QAction*> entries = brushes->menu()->actions();
    entries.at(1)->setEnabled(false); // Pencil
    QTest::keyClick(panel, Qt::Key_B, Qt::ShiftModifier);
    EXPECT_TRUE(Tool("Brush")->IsChecked());
    QTest::keyClick(panel, Qt::Key_B, Qt::ShiftModifier);
    EXPECT_TRUE(Tool("Eraser")->IsChecked());
    QTest::keyClick(panel, Qt::Key_B, Qt::ShiftModifier);
    EXPECT_TRUE(Tool("Brush")->IsChecked());

    // Every other tool disabled: the current one stays.
    entries.at(2)->setEnabled(false);
    QTest::keyClick(panel, Qt::Key_B, Qt::ShiftModifier);
    EXPECT_TRUE(Tool("Brush")->IsChecked());
    // All disabled: the next one in menu order all the same. (The button
    // takes its shown entry's disabled state, so its keys rest; the step is
    // asked for directly.)
    entries.at(0)->setEnabled(false);
    emit brushes->NextCycle();
    EXPECT_TRUE(Tool("Pencil")->IsChecked());
}

TEST_F(ToolBoxTest, LockedPanelIgnoresTheMouseNotTheKeys)
{
    panel->SetLockState(true);
    Press(brushes, Middle(brushes));
    Press(brushes, Middle(brushes), Qt::RightButton);
    EXPECT_FALSE(brushes->isChecked());
    EXPECT_EQ(panel->GetCurrentToolBoxButton(), nullptr);
    EXPECT_FALSE(brushes->menu()->isVisible());

    QTest::keyClick(panel, Qt::Key_B);
    EXPECT_TRUE(Tool("Brush")->IsChecked());
    EXPECT_EQ(brushes->PopupTimerId(), -1);
    QTest::keyClick(panel, Qt::Key_B, Qt::ShiftModifier);
    EXPECT_TRUE(Tool("Pencil")->IsChecked());
    panel->SetLockState(false);
    Press(moves, Middle(moves));
    EXPECT_TRUE(Tool("Move")->IsChecked());
}

TEST_F(ToolBoxTest, AlternateKeyPressesAndAnnouncesItself)
{
    moves->SetAlternateShortcut(QKeySequence(Qt::Key_V));
    QSignalSpy alternative(moves, &KToolBoxButton::AltenativeTrigger);
    QSignalSpy pressed(moves, &KToolBoxButton::LMousePressed);
    // Replacing the key leaves one shortcut: V no longer fires.
    moves->SetAlternateShortcut(QKeySequence(Qt::Key_N));
    QTest::keyClick(panel, Qt::Key_V);
    EXPECT_EQ(pressed.count(), 0);
    QTest::keyClick(panel, Qt::Key_N);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(alternative.count(), 1);
    EXPECT_TRUE(Tool("Move")->IsChecked());
}

TEST_F(ToolBoxTest, VisibilityActionFollowsTheShownStateSilently)
{
    QAction* action = panel->GetVisibilityAction();
    EXPECT_EQ(action->text(), QStringLiteral("Tool box"));
    EXPECT_TRUE(action->isChecked());
    QSignalSpy toggled(action, &QAction::toggled);
    QSignalSpy triggered(action, &QAction::triggered);
    panel->hide();
    EXPECT_FALSE(action->isChecked());
    panel->show();
    EXPECT_TRUE(action->isChecked());
    EXPECT_EQ(toggled.count() + triggered.count(), 0);
}

TEST_F(ToolBoxTest, DeletedButtonsAndToolsAreForgotten)
{
    Press(moves, Middle(moves));
    Release(moves, Middle(moves));
    ASSERT_EQ(panel->GetCurrentToolBoxButton(), moves);
    delete moves;
    EXPECT_EQ(panel->GetCurrentToolBoxButton(), nullptr);
    EXPECT_EQ(panel->GetButtons(), QList<KToolBoxButton*>{brushes});

    // The shown tool goes: the next one takes the button.
    QTest::keyClick(panel, Qt::Key_B);
    ASSERT_TRUE(Tool("Brush")->IsChecked());
    tools[0].reset();
    EXPECT_EQ(brushes->menu()->actions().size(), 2);
    EXPECT_EQ(ShownTool(brushes), QStringLiteral("Pencil"));

    panel->SetLockState(true);
    QTest::keyClick(panel, Qt::Key_B);
    EXPECT_TRUE(Tool("Pencil")->IsChecked());
    QTest::keyClick(panel, Qt::Key_B, Qt::ShiftModifier);
    EXPECT_TRUE(Tool("Eraser")->IsChecked());
    QTest::keyClick(panel, Qt::Key_M);
    EXPECT_TRUE(Tool("Eraser")->IsChecked());
}

// The panel tells of a button that goes while the button is still its
// child, and the main window then shows the panel (a hidden one that still
// holds buttons): the half-destroyed button must not be shown and polished
// with it, or a style sheet keeps it in its caches after it is gone and the
// next change of the sheet reaches into freed memory.
TEST_F(ToolBoxTest, AButtonOnItsWayOutIsNeitherShownNorPolished)
{
    panel->hide();
    auto* button = new KToolBoxButton;
    panel->AddToolButton(button, 6);
    struct Recorder : QObject
    {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
                seen.append(event->type());
            return false;
        }
        QList<QEvent::Type> seen;
    } recorder;
    button->installEventFilter(&recorder);
    QObject::connect(panel, &KToolBoxWidget::ButtonsChanged, panel, [this] { panel->show(); });
    delete button;
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(recorder.seen.isEmpty()) << recorder.seen.size();
    EXPECT_EQ(panel->GetButtons(), (QList<KToolBoxButton*>{brushes, moves}));
}

} // namespace
