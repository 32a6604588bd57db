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
#include <QDir>
#include <QFile>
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

bool Near(QRgb p, QRgb q)
{
    return std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) <= 48;
}

// A pixel of a drawing's body, not of its soft edge.
bool Solid(QRgb ground, QRgb p)
{
    return std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) +
               std::abs(qBlue(p) - qBlue(ground)) >
           96;
}

// The small triangle the style draws in a group button's bottom-right
// corner must stay clear of the tool's icon in every theme: an icon that
// reaches into that corner hides the triangle in its strokes. The triangle
// is what a button with the group's menu shows beyond one without; the
// icon is what a button shows beyond an empty one.
TEST(ToolBoxGroupMarkTest, GroupMembersIconsLeaveTheGroupTriangleClear)
{
    const char* const icons[] = {"tool-bar-wand.png",   "quick_selection.png",     "tool-bar-bucket.png",
                                 "linear_gradient.png", "circ_gradient.png",       "angle_gradient.png",
                                 "rect_gradient.png",   "healing-brush_white.png", "red-eyes-icon.png",
                                 "picker.png",          "sampler.png",             "tool-bar-dodge.png",
                                 "tool-bar-burn.png"};
    const QStringList searchPaths = QDir::searchPaths(QStringLiteral("theme"));
    const QString styleSheet = qApp->styleSheet();
    QMenu group;
    group.addAction(QStringLiteral("First"));
    group.addAction(QStringLiteral("Second"));
    // A button on the panel's ground, as in the tool box.
    const auto shot = [&group](const QIcon& icon, bool grouped) {
        QWidget ground;
        ground.setAutoFillBackground(true);
        auto* button = new KToolBoxButton(&ground);
        button->setIcon(icon);
        if (grouped)
            button->setMenu(&group);
        ground.ensurePolished();
        button->ensurePolished();
        button->resize(button->sizeHint());
        ground.resize(button->size());
        return ground.grab(button->geometry()).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto differs = [](const QImage& a, const QImage& b, int x, int y) {
        return !Near(a.pixel(x, y), b.pixel(x, y));
    };
    for (const char* theme : {"Dark", "Light", "Medium"}) {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/") + QLatin1String(theme)});
        QFile sheet(QStringLiteral(":/%1/velmora.qss").arg(QLatin1String(theme)));
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly)) << theme;
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        const QImage empty = shot(QIcon(), false);
        const QImage triangle = shot(QIcon(), true);
        ASSERT_EQ(empty.size(), triangle.size()) << theme;
        int marks = 0;
        for (int y = 0; y < empty.height(); ++y)
            for (int x = 0; x < empty.width(); ++x)
                marks += differs(empty, triangle, x, y) ? 1 : 0;
        ASSERT_GT(marks, 4) << theme;
        for (const char* name : icons) {
            const QIcon icon(QStringLiteral("theme:") + QLatin1String(name));
            ASSERT_FALSE(icon.pixmap(24).isNull()) << theme << " " << name;
            const QImage drawn = shot(icon, false);
            ASSERT_EQ(drawn.size(), empty.size()) << theme << " " << name;
            // The triangle merges into the icon where a stroke of the icon
            // in a tone close to the triangle's touches its body (on or
            // beside one of its pixels): it then reads as a part of the
            // drawing.
            int touching = 0;
            for (int y = 0; y < empty.height(); ++y)
                for (int x = 0; x < empty.width(); ++x) {
                    if (!Solid(empty.pixel(x, y), triangle.pixel(x, y)))
                        continue;
                    bool touched = false;
                    for (int dy = -1; dy <= 1 && !touched; ++dy)
                        for (int dx = -1; dx <= 1 && !touched; ++dx) {
                            const int nx = x + dx, ny = y + dy;
                            if (!empty.rect().contains(nx, ny) || differs(empty, triangle, nx, ny))
                                continue;
                            touched = differs(empty, drawn, nx, ny) && Near(triangle.pixel(x, y), drawn.pixel(nx, ny));
                        }
                    touching += touched ? 1 : 0;
                }
            EXPECT_EQ(touching, 0) << theme << " " << name << ": the icon touches " << touching << " of the triangle's "
                                   << marks << " pixels in its tone";
        }
    }
    qApp->setStyleSheet(styleSheet);
    QDir::setSearchPaths(QStringLiteral("theme"), searchPaths);
}

} // namespace
