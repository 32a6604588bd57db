#pragma once

// The state of KestUndoStack: the inner QUndoStack, the serializer, the
// pending command and the history rows.
//
// Rows: once the owner has set row 0, there is one row more than the inner
// stack holds commands (undone ones included, an open macro counting as one);
// a pending command adds its own row behind the current index. Every change
// of the rows goes through AddRow and TrimRows, which never erase or read
// outside the vector.

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class KestCommand;
class KestCommandDataSerializer;
class KestUndoStack;
class KTDocumentInterface;
class QUndoStack;

class KestUndoStackPrivate
{
public:
    using Row = QMap<int, QVariant>;

    explicit KestUndoStackPrivate(KestUndoStack* owner);

    // Records and runs a command; on an exception the rows are as before and
    // the exception passes on, the command still belonging to the caller.
    void PushInternal(KestCommand* command);
    // PushInternal, reverting what the command did and deleting it when it
    // throws; a command taken back whole leaves the document's state at
    // stateBefore (its failure may have come before it counted its change).
    void PushOwned(KestCommand* command, int stateBefore);
    // Pushes a former pending command; a standard exception is logged and
    // the command reverted (the state put back as above) and deleted,
    // anything else passes on after the command is deleted.
    void PushRecovering(KestCommand* command, int stateBefore);
    // Takes the pending command out of its slot (null when none).
    KestCommand* TakeDelayed();

    // The row bookkeeping of push, pushDelayed and beginMacro: the rows of
    // undone steps go, the new row is appended.
    void AddRow(const QString& text, const QString& icon);
    // Drops rows past one per command plus row 0.
    void TrimRows();
    // After a push or a macro's end, when the undo limit dropped the oldest
    // steps: drops as many rows from the front.
    void DropOldestRows();
    // Before a new step drops the undone ones (or clear() drops all): a
    // document saved at one of them (its state below 0) cannot get back
    // there, so its state leaves the reach of the steps.
    void DropUndoneSteps();
    // The bound document's state (0 without one), and putting it back.
    int State() const;
    void PutStateBack(int state);

    // Takes back, newest first, what the commands that began in a failed
    // step did: undoes them after a failed redo, redoes them after a failed
    // undo; a standard exception of one of them is logged. True when none
    // of them failed.
    static bool TakeBack(QVector<KestCommand*> commands, bool failedRedo);
    // One redo (or undo) of the inner stack; a step that throws a standard
    // exception is taken back and logged and leaves the index, and, taken
    // back whole, the document's state as before it. True when the index
    // moved.
    bool Step(bool redo);

    // A history step asked for while the program was busy: it joins the
    // line of the program's commands and is carried out at its turn.
    enum class StepKind
    {
        Undo,
        Redo,
        Index,
    };
    // True when the step must wait (it is then in line) or was refused
    // under a session hold.
    bool Wait(StepKind kind, int index = 0);
    void RunStep(StepKind kind, int index);
    // A step refused under a session hold: the tip and the signal.
    void Refuse();
    void SetBusy(bool busy);
    // Busy while its own work holds it or the program's line is busy.
    void FollowBusy();

    void DoUndo();
    void DoRedo();
    void DoSetIndex(int idx);

    KestUndoStack* q;
    QUndoStack* inner = nullptr;
    KestCommandDataSerializer* serializer = nullptr;
    KestCommand* delayed = nullptr;
    bool committing = false;
    QVector<Row> rows;
    bool macroOpen = false;
    QPointer<KTDocumentInterface> document;
    // The document's state before the pending command's transaction began.
    int pendingState = 0;
    int holds = 0;
    int sessions = 0;
    bool busy = false;
    // The context of this history's steps in the line: a clear() drops
    // those still waiting by making a new one.
    std::unique_ptr<QObject> steps;
};
