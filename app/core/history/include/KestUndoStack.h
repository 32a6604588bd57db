#pragma once

// The undo history of one document view: a QUndoStack with what the program
// needs around it.
// - The serializer that owns the data of every pushed command and keeps it in
//   temporary files between executions.
// - A history row per step with its text (role 0) and icon name (role 1, the
//   icon itself through GetItemMeta); row 0 is the document's initial state
//   ("Open" or "New", SetInitialMeta), row i the state after step i. index()
//   and count() are in rows, so the history panel uses row numbers as
//   indexes. Rows of undone steps stay until a new step replaces them.
// - One pending command (pushDelayed) for a change still being edited: the
//   caller has made it on the document; it is shown as the last row and
//   pushed, so executed for the first time, by the next push, commit, undo,
//   setIndex or macro; redo does nothing while one is pending. clear() and
//   the destructor drop it unexecuted.
// - Macros, one level deep: the commands pushed into a macro share its row.
// - Exceptions that escape a command are logged. push() rethrows them after
//   reverting and deleting the command; commit() and pushDelayed() revert
//   and delete the pending command that failed, and pushDelayed() deletes
//   its new command when it passes an exception on (push and pushDelayed
//   own the command from the call on, whatever happens); a failing redo()
//   or undo() takes back the commands of that step that had started (a
//   payload that cannot be read back fails its command before it starts)
//   and leaves the index alone, and setIndex() stops at such a step;
//   abortMacro() takes back a macro half pushed.
// - The usage events "edit_undo" and "edit_redo".
// - Holds (Hold, Release, KestHistoryHold): long work that ends in a push
//   of its own (a filter applied behind its progress, a stroke still being
//   committed, an operation run on the pool) holds the history, and with it
//   the program's line of commands (KTInputLine), from its start until its
//   step is pushed or the work is given up. An undo, redo or setIndex that
//   comes while the program is busy joins that line, with the busy cursor
//   shown, and is carried out at its turn, after the work and the commands
//   that came before it (never inside the holder's own code). A step moved
//   under running work would be recorded over by that work's push, which
//   drops the undone step from the history. Pushes, commits and macros
//   never wait: they are what the holder does.
//
// The stack lives on the GUI thread and has no lock; listeners of its
// signals run inside its operations. The history has no length limit unless
// setUndoLimit sets one; the oldest steps then leave with their rows.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class KestCommand;
class KestUndoStackPrivate;
class KTDocumentInterface;
class QAction;
class QDir;

class KestUndoStack : public QObject
{
    Q_OBJECT

public:
    explicit KestUndoStack(QObject* parent = nullptr);
    ~KestUndoStack() override;

    // At start: removes the undo data that sessions which ended without
    // their shutdown (a crash) left under the temporary folder; the number
    // of folders removed.
    static int RemoveStaleTemporaryData(const QString& temporaryFolder);

    // Records and executes a command; the stack owns it from now on.
    void push(KestCommand* command);
    // Makes the command the pending one without executing it; owned.
    void pushDelayed(KestCommand* command);
    // Pushes the pending command, if any.
    void commit();

    void beginMacro(const QString& text, const QString& icon);
    void endMacro();
    // Ends the macro, dropping it when it holds no command, and removes the
    // last row (also when no macro was open).
    void endMacroWithoutSaving();
    // Ends the open macro and takes it back: the commands pushed into it are
    // undone, newest first, and leave the history with the macro's row. For
    // a composite operation that failed half-way. Nothing without a macro.
    void abortMacro();

    // Drops every command, the pending one and all rows (row 0 included).
    void clear();

    int index() const;
    int count() const;
    bool canUndo() const;
    bool canRedo() const;
    QString undoText() const;
    QString redoText() const;
    QString text(int index) const;
    const KestCommand* command(int index) const;
    KestCommand* delayedCommand() const;
    bool hasDelayed() const;
    bool isMacroInProgress() const;

    // Role 0: the row's text; role 1: its icon (QImage, null when the name
    // was never registered); an invalid QVariant otherwise or for a row that
    // does not exist.
    QVariant GetItemMeta(int row, int role) const;
    // Row 0, made when there are no rows (emitting indexChanged(0)), else
    // replaced silently.
    void SetInitialMeta(const QString& text, const QString& icon);

    // The document whose state (its count of unsaved changes, 0 when saved)
    // the steps move; held weakly. A step that drops undone steps while the
    // state is below 0 drops the saved point with them: the state moves
    // where no run of steps brings it back to 0. clear() likewise.
    void SetDocument(KTDocumentInterface* document);

    // A work hold makes the steps asked for meanwhile wait (work that ends
    // by itself). A session hold is taken while the user works in an open
    // dialog or edit whose end only the user decides (a filter's dialog, an
    // open gradient): a step asked for then is refused at once, with a tip
    // at the pointer and stepRefused(), since carried out at the session's
    // end it would take back what the user had just accepted. Waiting steps
    // that come due while a session hold stands are refused likewise.
    enum HoldKind
    {
        WorkHold,
        SessionHold,
    };
    // Counted per kind: each Hold is matched by one Release of its kind. A
    // Release without a Hold does nothing.
    void Hold(HoldKind kind = WorkHold);
    void Release(HoldKind kind = WorkHold);
    // Any hold.
    bool IsHeld() const;
    // A work hold, or a step asked for now would wait: the program's line
    // of commands is held or has commands waiting.
    bool IsBusy() const;
    // Busy with work of this history's own: a work hold of it, or a step of
    // it that a command asked for now would wait behind in the program's
    // line (work in another document is not).
    bool HasWorkOfItsOwn() const;

    // The sign of a refused step, the tip at the pointer and stepRefused(),
    // for a step asked for elsewhere (a history row clicked while the
    // document is locked).
    void ShowRefusal();

    // The folder of the temporary files; taken only while no command holds
    // data in the history.
    void setTemporaryFolder(const QDir& folder);

    int cleanIndex() const;
    bool isClean() const;
    bool isActive() const;
    int undoLimit() const;
    void setUndoLimit(int limit);
    QAction* createUndoAction(QObject* parent, const QString& prefix = QString()) const;
    QAction* createRedoAction(QObject* parent, const QString& prefix = QString()) const;

signals:
    void canRedoChanged(bool canRedo);
    void canUndoChanged(bool canUndo);
    void cleanChanged(bool clean);
    void indexChanged(int idx);
    void redoTextChanged(const QString& redoText);
    void undoTextChanged(const QString& undoText);
    void aboutIndexChanged();
    void indexActivated(int idx);
    void aboutCommit();
    void undoHistoryStack();
    // IsBusy() changed.
    void busyChanged(bool busy);
    // An undo, redo or setIndex refused under a session hold.
    void stepRefused();

public slots:
    void redo();
    void setActive(bool active = true);
    void setClean();
    void setIndex(int idx);
    void undo();

private:
    std::unique_ptr<KestUndoStackPrivate> d;
};

// One hold of a stack for a scope or the life of a piece of work: let go by
// Reset() or the destructor, whichever comes first; a stack gone before it
// is let go quietly.
class KestHistoryHold
{
public:
    KestHistoryHold() = default;
    explicit KestHistoryHold(KestUndoStack* stack, KestUndoStack::HoldKind kind = KestUndoStack::WorkHold);
    ~KestHistoryHold();
    KestHistoryHold(KestHistoryHold&& other) noexcept;
    KestHistoryHold& operator=(KestHistoryHold&& other) noexcept;
    KestHistoryHold(const KestHistoryHold&) = delete;
    KestHistoryHold& operator=(const KestHistoryHold&) = delete;

    // Holds this stack instead (null: none), with this kind, letting go of
    // the hold it had; the new hold is taken first, so a change of kind
    // leaves no moment without one.
    void Reset(KestUndoStack* stack = nullptr, KestUndoStack::HoldKind kind = KestUndoStack::WorkHold);
    bool IsHolding() const;

private:
    QPointer<KestUndoStack> m_stack;
    KestUndoStack::HoldKind m_kind = KestUndoStack::WorkHold;
};
