#pragma once

// The one line of the user's commands that come while the program is busy.
//
// Work that ends by itself (a stroke being recorded, a filter applied behind
// its wait, a fill behind its progress window) holds the line from its start
// until its step is in. Every command the user gives meanwhile joins the
// line in the order it came: an undo, redo or History click of any document,
// a close or quit, a shortcut typed anywhere in the program (also into a
// window a progress window blocks), an entry clicked in a menu. Once nothing
// holds the line, the commands are carried out one by one, each as it would
// have been carried out had it come then:
// - a typed shortcut goes to the enabled action or shortcut object whose
//   keys and context take it on the window it was typed for; one whose
//   owners are all off then is refused with a tip at the pointer;
// - a command that starts new work of its own (Last filter, a fill) holds
//   the line again, and the commands behind it wait for that work too;
// - what a command posts (a document switch, the commands' states) is in
//   before the next one is carried out;
// - a command that brings up a window that takes the keys (a question, a
//   file chooser) takes the commands that came after it with it, as that
//   window would have taken them had they come while it showed;
// - while a modal window is up (a message after the work) the line waits
//   for it to end.
// Between the end of the last hold and the turn of the event loop that
// carries the commands out they are due: a key, button, tablet or touch
// press anywhere in the program first lets them move, so the press finds
// what they leave.
//
// A key that the widget with the keyboard takes itself (Ctrl+A or Ctrl+Z in
// a text field) goes to that widget alone, busy or not.
//
// The line lives on the GUI thread and has no lock.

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
    // The line of the process, made on first use; it goes with the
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
    // Drops every command still waiting (the keys typed after a close went
    // to its question).
    static void DropWaiting();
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
    // The one-stroke sequences with Control that the program's actions and
    // shortcut objects have now, enabled or not, but those of `except`'s
    // own shortcut objects.
    static QList<QKeySequence> ProgramSequences(const QObject* except);
    // Carries out one stroke on the window as a typed one; false when no
    // enabled action or shortcut object takes any of its sequences.
    static bool CarryOut(QWidget* window, const QList<QKeySequence>& sequences);
    // A stroke the line keeps while busy: a shortcut override with Control,
    // neither a repeat nor a modifier alone.
    static bool IsKeptStroke(const QKeyEvent* event);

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
