/*
 * Drives the fill toolbar with key strokes, mouse clicks, setters and a hand-made deactivation
 * event, and checks its values, its signals and the state of its child widgets. The fixture shows
 * and activates a new bar for each test, since the key strokes need an active window to reach the
 * shortcuts. The keys act between CreateShortcuts and ReleaseShortcuts, so a key test has to
 * create them first. The combo box and the pattern button are looked up by object name, which ties
 * these tests to the names set in the bar.
 */
#include "VLFillCanToolbar.h"

#include <KTShortcut.h>
#include <KestAppKeyHook.h>
#include <PatternSelectWidget.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class FillCanToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hook is a shared instance whose state outlives a test, so the shortcuts are enabled
        // again here for an equal start.
        KestAppKeyHook::instance()->EnableAllRegisteredShortcuts();
        bar.resize(1000, 42);
        bar.show();
        bar.activateWindow();
        // Qt matches window shortcuts against the active window, so a key sent earlier could be
        // lost. A fatal failure here makes gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    }
    // A key stroke through the shortcut map and the key hook.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&bar, key, modifiers);
    }
    // The picker losing the activation, as a click elsewhere makes it lose
    // it (the offscreen platform does not move the activation on a click).
    static void Deactivate(QWidget* window)
    {
        // sendEvent delivers at once and takes no ownership, so an event on the stack is right;
        // postEvent would need one on the heap.
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(window, &deactivate);
    }
    QComboBox* BlendList() { return bar.findChild<QComboBox*>(QStringLiteral("m_pBlendMode")); }
    QToolButton* PatternButton() { return bar.findChild<QToolButton*>(QStringLiteral("m_pSelectPattern")); }

    VLFillCanToolbar bar;
};

TEST_F(FillCanToolbarTest, DigitsSetTheOpacity)
{
    bar.CreateShortcuts();
    QSignalSpy opacity(&bar, &VLFillCanToolbar::OpacityChanged);
    // Starts away from the default of 100, as the key 0 stands for 100 and would otherwise change
    // nothing. The other digits give ten times their value, 7 for 70.
    bar.SetOpacity(40);
    Press(Qt::Key_0);
    EXPECT_EQ(bar.GetOpacity(), 100);
    Press(Qt::Key_7);
    EXPECT_EQ(bar.GetOpacity(), 70);
    Press(Qt::Key_1);
    EXPECT_EQ(bar.GetOpacity(), 10);
    bar.SetOpacity(50);
    // SetOpacity(50) has emitted itself, so its record is dropped before the key 5 sets the same
    // 50 and has to stay silent.
    opacity.clear();
    Press(Qt::Key_5);
    EXPECT_EQ(bar.GetOpacity(), 50);
    EXPECT_TRUE(opacity.isEmpty());
}

TEST_F(FillCanToolbarTest, BlendKeysStepWhileEnabledAndChooseAlways)
{
    bar.CreateShortcuts();
    QSignalSpy blend(&bar, &VLFillCanToolbar::BlendModeChanged);
    // 12 is the last mode, so the step forward has to wrap to 0 and the step back from 0 to 12.
    bar.SetBlendMode(12);
    ASSERT_EQ(BlendList()->currentText(), QStringLiteral("Addition"));
    blend.clear();
    Press(Qt::Key_Plus, Qt::ShiftModifier);
    EXPECT_EQ(bar.GetBlendMode(), 0);
    EXPECT_EQ(blend.count(), 1);
    Press(Qt::Key_Minus, Qt::ShiftModifier);
    EXPECT_EQ(bar.GetBlendMode(), 12);
    EXPECT_EQ(blend.count(), 2);

    BlendList()->setEnabled(false);
    Press(Qt::Key_Plus, Qt::ShiftModifier);
    Press(Qt::Key_Minus, Qt::ShiftModifier);
    EXPECT_EQ(bar.GetBlendMode(), 12);
    Press(Qt::Key_M, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(BlendList()->currentText(), QStringLiteral("Multiply"));
    // Neighbouring entries have different modes, so a key that does nothing leaves the value of
    // the letter before it and fails.
    const std::pair<Qt::Key, int> letters[] = {{Qt::Key_N, 0}, {Qt::Key_G, 6}, {Qt::Key_B, 11}, {Qt::Key_E, 4}};
    for (const auto& [letter, mode] : letters) {
        Press(letter, Qt::ShiftModifier | Qt::AltModifier);
        EXPECT_EQ(bar.GetBlendMode(), mode);
    }
}

// No key acts before the keys are made or after they are released, and
// making them twice leaves one set (one step per stroke).
TEST_F(FillCanToolbarTest, ShortcutSetsComeAndGoWhole)
{
    QSignalSpy blend(&bar, &VLFillCanToolbar::BlendModeChanged);
    QSignalSpy opacity(&bar, &VLFillCanToolbar::OpacityChanged);
    auto pressAll = [this] {
        Press(Qt::Key_3);
        Press(Qt::Key_Plus, Qt::ShiftModifier);
        Press(Qt::Key_S, Qt::ShiftModifier | Qt::AltModifier);
    };
    pressAll();
    bar.CreateShortcuts();
    bar.ReleaseShortcuts();
    pressAll();
    bar.ReleaseShortcuts();
    pressAll();
    EXPECT_TRUE(blend.isEmpty());
    EXPECT_TRUE(opacity.isEmpty());
    EXPECT_EQ(bar.GetOpacity(), 100);

    bar.CreateShortcuts();
    bar.CreateShortcuts();
    Press(Qt::Key_Plus, Qt::ShiftModifier);
    EXPECT_EQ(bar.GetBlendMode(), 1);
    EXPECT_EQ(blend.count(), 1);
    Press(Qt::Key_4);
    EXPECT_EQ(opacity.count(), 1);
    // Counts the objects too, so a set left over from the first call shows even when its keys no
    // longer act. The number has to follow when the bar gains or loses a shortcut.
    EXPECT_EQ(bar.findChildren<KTShortcut*>().size(), 24);
}

TEST_F(FillCanToolbarTest, SettersKeepTheRangesAndRelayRealChangesOnly)
{
    QSignalSpy contiguous(&bar, &VLFillCanToolbar::ContiguousChanged);
    QSignalSpy tolerance(&bar, &VLFillCanToolbar::ToleranceChanged);
    EXPECT_EQ(bar.GetTolerance(), 32);
    EXPECT_EQ(bar.GetOpacity(), 100);
    EXPECT_EQ(bar.GetFillMode(), 0);
    // Tolerance and opacity are clamped, 300 to 255 and -5 to 0, whereas a blend mode past the
    // last index 12 leaves no entry chosen, which reads as -1.
    bar.SetTolerance(300);
    EXPECT_EQ(bar.GetTolerance(), 255);
    bar.SetOpacity(-5);
    EXPECT_EQ(bar.GetOpacity(), 0);
    bar.SetBlendMode(13);
    EXPECT_EQ(bar.GetBlendMode(), -1);
    bar.SetContiguous(true);
    bar.SetContiguous(true);
    EXPECT_EQ(contiguous.count(), 1);
    // The clamped 300 has already set 255 and emitted once, so this call changes nothing and the
    // count stays at 1.
    bar.SetTolerance(255);
    EXPECT_EQ(tolerance.count(), 1);
    const std::pair<void (VLFillCanToolbar::*)(bool), bool (VLFillCanToolbar::*)() const> switches[] = {
        {&VLFillCanToolbar::SetAllLayers, &VLFillCanToolbar::IsAllLayers},
        {&VLFillCanToolbar::SetAntialiasing, &VLFillCanToolbar::IsAntialiasing},
        {&VLFillCanToolbar::SetIgnoreTransparency, &VLFillCanToolbar::IsIgnoreTransparency}};
    for (const auto& [set, get] : switches) {
        EXPECT_FALSE((bar.*get)());
        (bar.*set)(true);
        EXPECT_TRUE((bar.*get)());
    }
}

TEST_F(FillCanToolbarTest, PickerOpensUnderTheButtonAndClosesOnce)
{
    PatternSelectWidget* picker = bar.GetPatterns();
    QToolButton* button = PatternButton();
    ASSERT_TRUE(picker && button);
    EXPECT_FALSE(picker->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(picker->isVisible());
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    // The picker hangs one pixel below the button: a button at global (200, 5) and 32 high puts it
    // at (200, 38).
    EXPECT_EQ(picker->pos(), QPoint(corner.x(), corner.y() + button->height() + 1));

    // Losing the activation with the pointer on the checked button keeps the
    // picker; the click on the button then closes it.
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    // If this closed the picker and unchecked the button, the click that follows would open the
    // picker again instead of closing it.
    Deactivate(picker);
    EXPECT_TRUE(picker->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(button->isChecked());

    // Anywhere else closes it and unchecks the button.
    QTest::mouseClick(button, Qt::LeftButton);
    QCursor::setPos(bar.mapToGlobal(QPoint(bar.width() - 5, 5)));
    Deactivate(picker);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(button->isChecked());
}

TEST_F(FillCanToolbarTest, ChoosingAPatternRenewsTheIconOnly)
{
    PatternSelectWidget* picker = bar.GetPatterns();
    QImage stripes(16, 16, QImage::Format_ARGB32);
    stripes.fill(Qt::red);
    picker->AddItem(stripes, QStringLiteral("Stripes"));
    const int stripesIndex = int(picker->ItemsCount()) - 1;
    QList<QSignalSpy*> spies;
    const QMetaObject& meta = VLFillCanToolbar::staticMetaObject;
    // Starting at methodOffset leaves out the signals inherited from QWidget and QObject, which
    // may fire for other reasons. Going through the meta-object covers a signal added to the bar
    // later without a change here.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            spies << new QSignalSpy(&bar, meta.method(i));
    }
    picker->SelectItem(stripesIndex);
    const QImage shown = PatternButton()->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(shown.pixel(8, 8), QColor(Qt::red).rgba());
    // An item the picker yields no image for (the picker keeps only
    // readable patterns, so its notification stands in for one).
    emit picker->ItemSelected(int(picker->ItemsCount()) + 5);
    EXPECT_EQ(PatternButton()->icon().pixmap(16, 16).toImage().pixel(8, 8), shown.pixel(8, 8));
    for (QSignalSpy* spy : spies)
        EXPECT_TRUE(spy->isEmpty()) << spy->signal().constData();
    // The spies have no parent, so they are deleted by hand, while the bar they listen to still
    // exists.
    qDeleteAll(spies);
}

} // namespace
