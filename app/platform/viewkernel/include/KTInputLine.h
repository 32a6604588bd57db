#pragma once

// The one line of the user's input that comes while the program is busy.
//
// Work that ends by itself (a stroke painted and then recorded, a filter
// applied behind its wait, a fill behind its progress window) holds the line
// from its start until its step is in. Every command the user gives
// meanwhile joins the line in the order it came: an undo, redo or History
// click of any document, a close or quit, a key that a shortcut of the
// program names, with or without Control, typed anywhere in the program
// (also into a window a progress window blocks), an entry clicked in a menu,
// on or off at the click, and a press of the mouse or the pen with the moves
// and the release that follow it. While commands wait, every key typed into
// a window of the program joins them too (a letter, a modifier, a repeat, a
// release), as the window system would have kept it. Once nothing holds the
// line, the commands are carried out one by one, on a turn of the event
// loop of their own, never inside the delivery of an input event, each as
// it would have been carried out had it come then:
// - a typed key goes to the widget that had the keyboard of its window when
//   it was typed (the one a press before it left the keyboard to) when that
//   widget takes the key itself (a text field's Ctrl+A or a letter), else to
//   the enabled action or shortcut object whose keys and context take it on
//   that window, else as it is to that widget; one whose owners are all off
//   then is refused with a tip at the pointer, and so is a menu entry still
//   off at its turn;
// - a kept press goes to the window it was pressed in, at its screen point,
//   so it reaches what is under its point then; one whose widget has gone
//   (its picture's window closed) is dropped with its gesture;
// - a command that starts new work of its own (Last filter, a fill, a
//   stroke) holds the line again, and the commands behind it wait for that
//   work too;
// - what a command posts (a document switch, the commands' states, a closed
//   window's deletion) is in before the next one is carried out;
// - a window that takes the keys (a question, a file chooser) that a
//   command brings up takes the commands waiting behind it at that moment
//   with it, as it would have taken them had they come while it showed;
//   what is given once it has gone (during the write that follows the
//   chooser) waits in the line as usual;
// - while a modal window is up (a message after the work) or a menu is
//   open, the line waits for it to end.
//
// A key or press kept in the line reaches no widget when it comes. What
// acts on the work itself or answers a window that takes the keys is
// handled at once: a progress window's Cancel (its Escape and Space too), a
// question's buttons and keys, a menu. While only work holds the line (no
// command waits), a key that the widget with the keyboard takes itself goes
// to that widget alone, and a key no shortcut names (Escape, a modifier) is
// handled at once.
//
// The line sees every event of the process before any filter or receiver
// does (through the toolkit's notify hook, and as the application's first
// filter for events handed straight to its notify); it is made with the application, so it sees the first key of the
// process. It lives on the GUI thread and has no lock.

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

class KTInputLine : public QObject
{
    Q_OBJECT

public:
    // The line of the process, made with the application (or on first use,
    // for one made before this library was loaded); it goes with the
    // application, and the commands still waiting with it.
    static KTInputLine* Instance();
    ~KTInputLine() override;

    // Work the commands wait for; counted, each Hold matched by one Release.
    static void Hold();
    static void Release();
    // Whether a command that comes now must join the line: work holds it,
    // or commands that came earlier still wait (the command being carried
    // out is the present one: what it asks for is done at once).
    static bool MustWait();
    // Held, or commands waiting or being carried out.
    static bool IsBusy();

    // Carries out the command at once unless it must wait; then it joins
    // the line. A command whose context has gone by its turn is dropped.
    static void Submit(QObject* context, std::function<void()> command);
    // A typed shortcut for a window: the sequences it may stand for, in
    // the order the toolkit asks them (SequencesOf).
    static void SubmitStroke(QWidget* window, const QList<QKeySequence>& sequences);
    // Whether a command of this context waits in the line.
    static bool IsWaiting(const QObject* context);
    // Drops every command still waiting (a test case leaves none for the
    // next).
    static void DropWaiting();
    // A window that takes the keys comes up (a question, a file chooser):
    // when a command of the line brought it up, the commands waiting behind
    // that command go to it.
    static void KeyTakingWindowCame();

    // What a typed stroke stands for: the toolkit's readings of the key for
    // the keyboard's layout, then the same without the keypad's flag, and
    // Shift+Tab for a back tab.
    static QList<QKeySequence> SequencesOf(QKeyEvent* event);
    // The one-stroke sequences that the program's actions and shortcut
    // objects have now, enabled or not, but those of `except`'s own
    // shortcut objects.
    static QList<QKeySequence> ProgramSequences(const QObject* except);
    // Carries out one stroke on the window as a typed one; false when no
    // enabled action or shortcut object takes any of its sequences.
    static bool CarryOut(QWidget* window, const QList<QKeySequence>& sequences);

    // The same look at events handed straight to the application's notify
    // (the tests' input does that), as its first filter.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // IsBusy() changed.
    void busyChanged(bool busy);
    // A command found nothing to carry it out at its turn (its owners off).
    void commandRefused();

private:
    explicit KTInputLine(QObject* parent);
    // Every event of the process, before any filter or receiver sees it.
    static bool SeeEvent(void** data);
    struct Private;
    Private* d;
};

// One hold of the line for a scope or a piece of work: let go by Reset()
// or the destructor, whichever comes first.
class KTInputLineHold
{
public:
    KTInputLineHold() = default;
    ~KTInputLineHold();
    KTInputLineHold(const KTInputLineHold&) = delete;
    KTInputLineHold& operator=(const KTInputLineHold&) = delete;

    void Take();
    void Reset();
    bool IsHolding() const { return m_held; }

private:
    bool m_held = false;
};
