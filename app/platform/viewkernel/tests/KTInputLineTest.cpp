#include "KTDialog.h"
#include "KTInputLine.h"
#include "KTKernelTestHelpers.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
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
    QAction* Entry(const char* text, const char* keys, Qt::ShortcutContext context = Qt::ApplicationShortcut)
    {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        action->setShortcutContext(context);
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

// A window that keeps what is typed into it for the window it stands over,
// as a progress window does.
class KeepingDialog : public KTDialog
{
public:
    explicit KeepingDialog(QWidget* over) : KTDialog(over) { SetKeepsShortcutsForItsWindow(true); }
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

// Every key that a shortcut of the program names joins the line while it is
// held, with Control or without (a tool's letter, Alt+Backspace), and
// reaches no widget meanwhile: an item view with the keyboard does not
// select all on Ctrl+A at once. At its turn each is carried out once, as
// typed then. A key no shortcut names waits behind them as well.
TEST(KTInputLineTest, EveryKeyAShortcutNamesWaitsAndReachesNoWidgetMeanwhile)
{
    MenuWindow w;
    w.Entry("brush", "B", Qt::WindowShortcut);
    w.Entry("fill", "Alt+Backspace");
    w.Entry("select all", "Ctrl+A");
    auto* list = new QListWidget(&w.window);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    list->show();
    list->setFocus();
    {
        KTInputLineHold work;
        work.Take();
        QTest::keyClick(list, Qt::Key_B);
        QTest::keyClick(list, Qt::Key_Backspace, Qt::AltModifier);
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_Down);
        Turn();
        EXPECT_TRUE(w.fired.isEmpty()) << "nothing while the work goes on";
        EXPECT_TRUE(list->selectedItems().isEmpty()) << "Ctrl+A reached no widget, the arrow waits behind it";
    }
    Turn();
    EXPECT_EQ(w.fired, QStringList({"brush", "fill", "select all"}));
    EXPECT_EQ(list->selectedItems().size(), 1) << "the shortcut took Ctrl+A, as when idle, then the arrow moved";
    EXPECT_FALSE(KTInputLine::IsBusy());
}

// A key typed into a window that keeps its keys for the window behind it (a
// progress window) is carried out at its turn as typed into the widget that
// has that window's keyboard: a text field there takes its own keys, and the
// window's shortcuts of the same keys do nothing.
TEST(KTInputLineTest, AKeptKeyGoesToTheFieldThatHasTheKeyboardOfItsWindow)
{
    MenuWindow w;
    w.Entry("select all", "Ctrl+A", Qt::WindowShortcut);
    w.Entry("undo", "Ctrl+Z", Qt::WindowShortcut);
    w.Entry("brush", "B", Qt::WindowShortcut);
    auto* field = new QLineEdit(QStringLiteral("100%"), &w.window);
    field->show();
    field->setFocus();
    ASSERT_EQ(w.window.focusWidget(), field);
    {
        KTInputLineHold work;
        work.Take();
        KeepingDialog progress(&w.window);
        progress.show();
        QApplication::setActiveWindow(&progress);
        QTest::keyClick(&progress, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&progress, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&progress, Qt::Key_A, Qt::ControlModifier);
        Turn();
        EXPECT_TRUE(w.fired.isEmpty());
        EXPECT_TRUE(field->selectedText().isEmpty()) << "nothing before its turn";
    }
    QApplication::setActiveWindow(&w.window);
    Turn();
    EXPECT_EQ(w.fired, QStringList());
    EXPECT_EQ(field->selectedText(), QStringLiteral("100%"));
    EXPECT_EQ(field->text(), QStringLiteral("100%"));
}

// An entry that the work greys, clicked while the line is held, joins it as
// its key would: the menus close, and at its turn it is carried out when it
// is on again, or refused with a sign when it is still off.
TEST(KTInputLineTest, AMenuEntryTheWorkGreysJoinsTheLineAndIsRefusedOnlyWhenStillOff)
{
    MenuWindow w;
    QAction* select = w.Entry("select all", "Ctrl+A");
    QAction* deselect = w.Entry("deselect", "Ctrl+D");
    QSignalSpy refused(KTInputLine::Instance(), &KTInputLine::commandRefused);
    {
        KTInputLineHold work;
        work.Take();
        select->setEnabled(false);
        deselect->setEnabled(false);
        w.Click(select);
        EXPECT_FALSE(w.menu->isVisible()) << "closed as after a click";
        w.Click(deselect);
        EXPECT_FALSE(w.menu->isVisible());
        select->setEnabled(true);
    }
    Turn();
    EXPECT_EQ(w.fired, QStringList({"select all"}));
    EXPECT_EQ(refused.size(), 1) << "deselect, still off";
    EXPECT_FALSE(KTInputLine::IsBusy());
}

// A window that takes the keys, brought up by a command of the line, takes
// the commands that waited behind that command then; what is given once it
// has gone (during the write behind a progress window that follows a file
// chooser) waits and is carried out.
TEST(KTInputLineTest, OnlyTheCommandsWaitingWhileAWindowThatTakesTheKeysCameAreDropped)
{
    QStringList log;
    QObject owner;
    {
        KTInputLineHold fill;
        fill.Take();
        KTInputLine::Submit(&owner, [&] {
            log << QStringLiteral("save as");
            // Its file chooser, answered.
            KTDialog::NoteKeyTakingRun();
            // The write behind its progress window: a close given meanwhile.
            KTInputLineHold writing;
            writing.Take();
            QEventLoop write;
            QTimer::singleShot(0, &write, [&] {
                KTInputLine::Submit(&owner, [&] { log << QStringLiteral("close"); });
                writing.Reset();
                write.quit();
            });
            write.exec();
        });
        KTInputLine::Submit(&owner, [&] { log << QStringLiteral("typed after save as"); });
    }
    Turn();
    Turn();
    EXPECT_EQ(log, QStringList({"save as", "close"}));
    EXPECT_FALSE(KTInputLine::IsBusy());
}

namespace {

// A widget that writes down the pointer events it gets.
class PressLog : public QWidget
{
public:
    PressLog(const char* name, QStringList* log) : m_name(QString::fromLatin1(name)), m_log(log) {}

protected:
    void mousePressEvent(QMouseEvent* event) override { Note("press", event); }
    void mouseMoveEvent(QMouseEvent* event) override { Note("move", event); }
    void mouseReleaseEvent(QMouseEvent* event) override { Note("release", event); }
    void contextMenuEvent(QContextMenuEvent*) override { *m_log << m_name + QStringLiteral(" menu"); }

private:
    void Note(const char* what, QMouseEvent* event)
    {
        *m_log << QStringLiteral("%1 %2 %3,%4")
                      .arg(m_name, QString::fromLatin1(what))
                      .arg(event->pos().x())
                      .arg(event->pos().y());
    }
    QString m_name;
    QStringList* m_log;
};

} // namespace

// A press that comes while commands wait joins the line with its moves and
// release, and nothing of the line is carried out inside it. At its turn it
// goes to what is under its point then: the page a command before it
// brought to the front. One whose widget a command before it deleted is
// dropped with its gesture; the context menu of a kept right press comes
// after it.
TEST(KTInputLineTest, APressWaitsBehindTheCommandsAndGoesToWhatIsUnderItsPointAtItsTurn)
{
    QStringList log;
    QWidget window;
    window.resize(200, 100);
    auto* pages = new QStackedWidget(&window);
    pages->setGeometry(0, 0, 200, 100);
    auto* first = new PressLog("first", &log);
    auto* second = new PressLog("second", &log);
    pages->addWidget(first);
    pages->addWidget(second);
    window.show();
    QApplication::setActiveWindow(&window);
    const QPoint at(50, 40);
    const auto drag = [&](QWidget* on, Qt::MouseButton button) {
        QTest::mousePress(on, button, {}, at);
        QMouseEvent move(QEvent::MouseMove, at + QPoint(10, 0), on->mapToGlobal(at + QPoint(10, 0)), Qt::NoButton,
                         button, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &move);
        QTest::mouseRelease(on, button, {}, at + QPoint(10, 0));
    };
    {
        KTInputLineHold work;
        work.Take();
        KTInputLine::Submit(&window, [&] {
            log << QStringLiteral("switch");
            pages->setCurrentWidget(second);
        });
        drag(first, Qt::LeftButton);
        EXPECT_TRUE(log.isEmpty()) << "nothing inside the press, and it reached no widget";
    }
    EXPECT_TRUE(log.isEmpty()) << "never inside the holder's own code";
    Turn();
    EXPECT_EQ(log, QStringList({"switch", "second press 50,40", "second move 60,40", "second release 60,40"}));
    EXPECT_FALSE(KTInputLine::IsBusy());

    // The widget pressed goes before the press's turn.
    log.clear();
    {
        KTInputLineHold work;
        work.Take();
        KTInputLine::Submit(&window, [&] {
            log << QStringLiteral("close");
            delete second;
            second = nullptr;
        });
        drag(second, Qt::LeftButton);
    }
    Turn();
    EXPECT_EQ(log, QStringList({"close"})) << "dropped with its gesture";

    // A right press's context menu, as the toolkit makes it, comes after it.
    log.clear();
    pages->setCurrentWidget(first);
    {
        KTInputLineHold work;
        work.Take();
        QTest::mousePress(first, Qt::RightButton, {}, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, first->mapToGlobal(at));
        QCoreApplication::sendEvent(first, &menu);
        QTest::mouseRelease(first, Qt::RightButton, {}, at);
        EXPECT_TRUE(log.isEmpty());
    }
    Turn();
    EXPECT_EQ(log, QStringList({"first press 50,40", "first menu", "first release 50,40"}));
    EXPECT_FALSE(KTInputLine::IsBusy());
}


// A letter typed while commands wait, whose shortcut is off when its turn
// comes (a tool's key while a text is being edited on the canvas), goes to
// the widget with the keyboard as a letter typed then would: it is not
// refused and lost. One that nothing takes is refused with a sign.
TEST(KTInputLineTest, AKeptLetterWhoseShortcutIsOffGoesToTheWidgetWithTheKeyboard)
{
    struct Canvas : QWidget
    {
        QString typed;
        bool takes = true;
        void keyPressEvent(QKeyEvent* event) override
        {
            if (!takes) {
                event->ignore();
                return;
            }
            typed += event->text();
            event->accept();
        }
    };
    MenuWindow w;
    QAction* tool = w.Entry("crop", "C", Qt::WindowShortcut);
    auto* canvas = new Canvas;
    canvas->setParent(&w.window);
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->show();
    canvas->setFocus();
    QSignalSpy refused(KTInputLine::Instance(), &KTInputLine::commandRefused);
    for (bool takes : {true, false}) {
        SCOPED_TRACE(takes);
        canvas->typed.clear();
        canvas->takes = takes;
        QObject context;
        {
            KTInputLineHold work;
            work.Take();
            // The text edit begins before the letter's turn: the tool's key is off.
            KTInputLine::Submit(&context, [tool] { tool->setEnabled(false); });
            QTest::keyClick(canvas, Qt::Key_C, Qt::NoModifier);
            EXPECT_TRUE(canvas->typed.isEmpty());
        }
        Turn();
        EXPECT_TRUE(w.fired.isEmpty());
        EXPECT_EQ(canvas->typed, takes ? QStringLiteral("c") : QString());
        EXPECT_EQ(refused.size(), takes ? 0 : 1);
        tool->setEnabled(true);
    }
}

// A click on a menu of the menu bar and then on one of its entries, both
// while work holds the line: at their turn the first opens the menu, and the
// second, though it was given to the window under the menu, is the open
// menu's, so the entry is carried out and nothing waits for the menu.
TEST(KTInputLineTest, AKeptClickOnAMenuEntryGoesToTheMenuAKeptClickBeforeItOpened)
{
    MenuWindow w;
    QAction* save = w.Entry("save", "Ctrl+S");
    auto* below = new QWidget(&w.window);
    below->setGeometry(0, w.bar->sizeHint().height(), 300, 200 - w.bar->sizeHint().height());
    below->show();
    const QPoint title = w.bar->actionGeometry(w.menu->menuAction()).center();
    const QPoint menuAt = w.bar->mapToGlobal(w.bar->actionGeometry(w.menu->menuAction()).bottomLeft());
    const QPoint entry = menuAt + w.menu->actionGeometry(save).center();
    {
        KTInputLineHold work;
        work.Take();
        QTest::mouseClick(w.bar, Qt::LeftButton, {}, title);
        QTest::mouseClick(below, Qt::LeftButton, {}, below->mapFromGlobal(entry));
        EXPECT_FALSE(w.menu->isVisible()) << "nothing while the work goes on";
    }
    Turn();
    Turn();
    EXPECT_EQ(w.fired, QStringList({"save"}));
    EXPECT_FALSE(w.menu->isVisible()) << "closed as after any click";
    EXPECT_FALSE(KTInputLine::IsBusy());
}

// A kept press whose turn comes while its button is still held (the work
// before it ended meanwhile) goes to what is under its point then, and the
// rest of the gesture follows it there, though the toolkit still sends it
// to the widget first pressed (the canvas of the picture a Ctrl+Tab before
// it took from the front).
TEST(KTInputLineTest, TheRestOfAGestureWhoseTurnCameWhileItsButtonIsHeldFollowsItsPress)
{
    QStringList log;
    QWidget window;
    window.resize(200, 100);
    auto* pages = new QStackedWidget(&window);
    pages->setGeometry(0, 0, 200, 100);
    auto* first = new PressLog("first", &log);
    auto* second = new PressLog("second", &log);
    pages->addWidget(first);
    pages->addWidget(second);
    window.show();
    QApplication::setActiveWindow(&window);
    const QPoint at(50, 40);
    const auto move = [&](const QPoint& to, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, to, first->mapToGlobal(to), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(first, &event);
    };
    {
        KTInputLineHold work;
        work.Take();
        KTInputLine::Submit(&window, [&] {
            log << QStringLiteral("switch");
            pages->setCurrentWidget(second);
        });
        QTest::mousePress(first, Qt::LeftButton, {}, at);
        move(at + QPoint(10, 0), Qt::LeftButton);
    }
    Turn();
    EXPECT_EQ(log, QStringList({"switch", "second press 50,40", "second move 60,40"}));
    move(at + QPoint(20, 0), Qt::LeftButton);
    QTest::mouseRelease(first, Qt::LeftButton, {}, at + QPoint(20, 0));
    EXPECT_EQ(log, QStringList({"switch", "second press 50,40", "second move 60,40", "second move 70,40",
                                "second release 70,40"}))
        << "the rest after the press, not to the page gone";
    EXPECT_FALSE(KTInputLine::IsBusy());
}
