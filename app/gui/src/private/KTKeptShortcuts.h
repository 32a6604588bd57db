#pragma once

// The shortcuts progress windows kept while they stood in front, carried out
// in the order typed once each window has gone and the event loop turns
// again (the caller's work after the run, its push among it, is in by then).
// Each stroke is carried out as the toolkit carries out a typed one: the
// enabled action or shortcut object whose keys and context take it gets the
// shortcut event (so the program's own shortcuts fire through the key hook,
// and two owners make it ambiguous, as typed), with the window the progress
// window stood over taken as the one in front and its own focus widget as
// the keyboard's. So neither a text field that has the keyboard meanwhile (a
// tool bar's would take Ctrl+Z for itself) nor a desktop without a window
// manager, which may not have given the window the keyboard back yet, turns
// the stroke into something else. All waiting strokes go in one turn of the
// event loop, and what one posts (a document switch, the commands' states)
// is delivered before the next is carried out. While a modal window is up
// (a message after the run, a desktop's own file chooser) the strokes wait for it to end; a stroke that
// brings up a window taking the keys (a close's question, a file chooser)
// takes the strokes typed after it with it, as that window would have taken
// them had they been typed while it showed. One queue for the process: strokes
// kept by a progress window that a carried-out stroke brought up come after
// those still waiting.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

class KTKeptShortcuts : public QObject
{
public:
    // What a typed stroke stands for, in the order the shortcuts are asked:
    // the toolkit's readings of the key for the keyboard's layout, then the
    // same without the keypad's flag, and Shift+Tab for a back tab.
    static QList<QKeySequence> SequencesOf(QKeyEvent* event);
    // The one-stroke sequences with Control that the program's actions and
    // shortcut objects have now, enabled or not, but those of `except`'s own
    // shortcut objects.
    static QList<QKeySequence> ProgramSequences(const QObject* except);
    // Queues strokes typed for the window behind those still waiting; each
    // stroke lists the sequences it may stand for, the first one taken wins.
    static void Hand(QWidget* window, const QList<QList<QKeySequence>>& strokes);
    // Carries out one stroke on the window as a typed one; false when no
    // enabled action or shortcut object takes any of its sequences.
    static bool CarryOut(QWidget* window, const QList<QKeySequence>& sequences);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Stroke
    {
        QPointer<QWidget> window;
        QList<QKeySequence> sequences;
    };

    explicit KTKeptShortcuts(QObject* parent);
    static KTKeptShortcuts* Instance();
    void Schedule();
    void CarryOutNext();

    QList<Stroke> m_strokes;
    bool m_scheduled = false;
    bool m_carrying = false;
    bool m_waiting = false;
    // While a stroke is carried out: whether it brought up a modal window.
    bool m_watchingBlocks = false;
    bool m_blockedMeanwhile = false;
};

// Keeps the shortcuts with Control typed anywhere in the program while a
// wait goes on whose progress window has not come up yet (it comes after a
// moment, so a short wait shows nothing), for the program's window: typed in
// that moment they would find the document held and be lost. Pause() stops
// keeping while the progress window keeps them itself; Hand() (also the
// destructor) gives what was kept to the queue, before the progress window
// gives its own.
class KTShortcutKeeper : public QObject
{
public:
    explicit KTShortcutKeeper(QWidget* window, QObject* parent = nullptr);
    ~KTShortcutKeeper() override;

    void Pause();
    void Hand();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // A typed stroke that is kept: a shortcut override with Control, neither
    // a repeat nor a modifier alone.
    static bool IsKeptStroke(const QKeyEvent* event);

private:
    QPointer<QWidget> m_window;
    QList<QList<QKeySequence>> m_strokes;
    bool m_keeping = false;
};
