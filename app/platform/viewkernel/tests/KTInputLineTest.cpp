#include "KTInputLine.h"
#include "KTKernelTestHelpers.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A window with a menu bar whose File menu has entries with shortcuts.
struct MenuWindow
{
    MenuWindow()
    {
        window.resize(300, 200);
        menu = bar->addMenu(QStringLiteral("File"));
        window.show();
        QApplication::setActiveWindow(&window);
    }
    QAction* Entry(const char* text, const char* keys)
    {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        action->setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(action, &QAction::triggered, [this, text] { fired << QString::fromLatin1(text); });
        return action;
    }
    // A click on the entry as the menu takes it: the press opens nothing
    // more, the release triggers.
    void Click(QAction* action)
    {
        menu->popup(QPoint(0, 0));
        const QPoint at = menu->actionGeometry(action).center();
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    }

    QWidget window;
    QMenuBar* bar = new QMenuBar(&window);
    QMenu* menu = nullptr;
    QStringList fired;
};

void Turn()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

// An entry clicked in the program's menus while the line is held waits in
// it with the typed shortcuts, in the order they came, and the menu closes
// as after any click. At its turn a command whose owners are all off is
// refused with a sign; a stroke that no shortcut names does nothing.
TEST(KTInputLineTest, MenuClicksAndStrokesWaitInOneOrderAndAreRefusedWhenOffAtTheirTurn)
{
    MenuWindow w;
    QAction* save = w.Entry("save", "Ctrl+S");
    QAction* zoom = w.Entry("zoom", "Ctrl+=");
    QAction* print = w.Entry("print", "Ctrl+P");
    QSignalSpy refused(KTInputLine::Instance(), &KTInputLine::commandRefused);
    {
        KTInputLineHold work;
        work.Take();
        EXPECT_TRUE(KTInputLine::MustWait());
        QTest::keyClick(&w.window, Qt::Key_Equal, Qt::ControlModifier);
        w.Click(save);
        EXPECT_FALSE(w.menu->isVisible()) << "closed as after a click";
        QTest::keyClick(&w.window, Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(&w.window, Qt::Key_K, Qt::ControlModifier);
        w.Click(zoom);
        Turn();
        EXPECT_TRUE(w.fired.isEmpty()) << "nothing while the work goes on";
        // Off by its turn, as a document closed meanwhile turns it off.
        print->setEnabled(false);
    }
    EXPECT_TRUE(w.fired.isEmpty()) << "never inside the holder's own code";
    Turn();
    EXPECT_EQ(w.fired, QStringList({"zoom", "save", "zoom"}));
    EXPECT_EQ(refused.size(), 1) << "Ctrl+P, its command off";
    EXPECT_FALSE(KTInputLine::IsBusy());

    // Idle, a click and a key are carried out at once.
    w.Click(save);
    QTest::keyClick(&w.window, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(w.fired, QStringList({"zoom", "save", "zoom", "save", "zoom"}));
}

// A command whose context goes while it waits leaves the line at once, so
// nothing is busy for it; a command that holds the line again (it starts
// work of its own) keeps the ones behind it waiting until that work is in.
TEST(KTInputLineTest, GoneContextsLeaveTheLineAndACommandThatStartsWorkHoldsTheRest)
{
    QStringList log;
    KTInputLineHold work;
    KTInputLineHold again;
    work.Take();
    auto context = std::make_unique<QObject>();
    KTInputLine::Submit(context.get(), [&] { log << QStringLiteral("never"); });
    context.reset();
    work.Reset();
    EXPECT_FALSE(KTInputLine::IsBusy());

    QObject owner;
    work.Take();
    KTInputLine::Submit(&owner, [&] {
        log << QStringLiteral("filter");
        again.Take();
    });
    KTInputLine::Submit(&owner, [&] { log << QStringLiteral("save"); });
    work.Reset();
    Turn();
    EXPECT_EQ(log, QStringList({"filter"}));
    EXPECT_TRUE(KTInputLine::MustWait());
    again.Reset();
    Turn();
    EXPECT_EQ(log, QStringList({"filter", "save"}));
    EXPECT_FALSE(KTInputLine::IsBusy());
}

// A stroke with Control that reaches a window of the program while none has
// the keyboard (the moment after a progress window went, on a desktop without
// a window manager, before the window it stood over has it back) is carried
// out as typed into that window, or waits in the line while it is held; a
// key that the focused field takes stays the field's.
TEST(KTInputLineTest, AStrokeThatComesWhileNoWindowHasTheKeyboardIsNotLost)
{
    MenuWindow w;
    w.Entry("save", "Ctrl+S");
    auto* field = new QLineEdit(QStringLiteral("100%"), &w.window);
    field->show();
    field->setFocus();
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QTest::keyClick(&w.window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(w.fired, QStringList({"save"}));
    {
        KTInputLineHold work;
        work.Take();
        QTest::keyClick(&w.window, Qt::Key_S, Qt::ControlModifier);
        Turn();
        EXPECT_EQ(w.fired, QStringList({"save"})) << "waits for the work";
    }
    Turn();
    EXPECT_EQ(w.fired, QStringList({"save", "save"}));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), QStringLiteral("100%"));
    EXPECT_EQ(w.fired, QStringList({"save", "save"}));
}
