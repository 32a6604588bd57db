#pragma once

// The one line of the user's commands that come while the program is busy.
//
// Work that ends by itself (a stroke being recorded, a filter applied behind
// its wait, a fill behind its progress window) holds the line from its start
// until its step is in. Every command the user gives meanwhile joins the
// line in the order it came: an undo, redo or History click of any document,
// a close or quit, a key that a shortcut of the program names, with or
// without Control, typed anywhere in the program (also into a window a
// progress window blocks), an entry clicked in a menu, on or off at the
// click. Once nothing holds the line, the commands are carried out one by
// one, each as it would have been carried out had it come then:
// - a typed key goes to the widget that had the keyboard of the window it
//   was typed for when that widget takes the key itself (a text field's
//   Ctrl+A or a letter), else to the enabled action or shortcut object whose
//   keys and context take it on that window; one whose owners are all off
//   then is refused with a tip at the pointer, and so is a menu entry still
//   off at its turn;
// - a command that starts new work of its own (Last filter, a fill) holds
//   the line again, and the commands behind it wait for that work too;
// - what a command posts (a document switch, the commands' states) is in
//   before the next one is carried out;
// - a window that takes the keys (a question, a file chooser) that a
//   command brings up takes the commands waiting behind it at that moment
//   with it, as it would have taken them had they come while it showed;
//   what is given once it has gone (during the write that follows the
//   chooser) waits in the line as usual;
// - while a modal window is up (a message after the work) the line waits
//   for it to end.
// Between the end of the last hold and the turn of the event loop that
// carries the commands out they are due: a key, button, tablet or touch
// press anywhere in the program first lets them move, so the press finds
// what they leave; one whose target they took away goes no further.
//
// A key kept in the line reaches no widget when it is typed. A key that the
// widget with the keyboard takes itself goes to that widget alone, busy or
// not; a key that no shortcut names (Escape, a modifier) and what acts on
// the work itself (a progress window's Cancel) are handled at once.
//
// The line is made with the application, so it sees the first key of the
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
    // For input that comes after the work before it has ended but before
    // the line's turn (a press on the canvas that first finished a stroke):
    // carries out what is due now. False when a command carried out brought
    // up a window that took the input after it (a close's question): the
    // input that asked goes no further.
    static bool CatchUp();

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

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // IsBusy() changed.
    void busyChanged(bool busy);
    // A command found nothing to carry it out at its turn (its owners off).
    void commandRefused();

private:
    explicit KTInputLine(QObject* parent);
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
