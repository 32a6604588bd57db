#include "KestUndoStack.h"

#include "KestCommand.h"
#include "KestCommandDataSerializer.h"
#include "KestExecutionJournal.h"
#include "KestTemporaryFolder.h"
#include "KestUndoStack_p.h"
#include "LogDebug.h"

#include <KTDocumentInterface.h>
#include <KTInputLine.h>
#include <VLApplication.h>

#include <QCoreApplication>
#include <QDir>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QToolTip>
#include <QImage>
#include <QScopeGuard>
#include <QUndoStack>

#include <QEvent>
#include <QPointer>

#include <limits>
#include <utility>

namespace {

// Milliseconds without a new step before the steps' payloads go to disk.
constexpr int kPayloadWriteDelay = 300;

// The steps a push or a macro's start drops (the undone ones, the oldest past
// the limit) are never run again: their payloads and files go on the
// serializer's worker, not in the caller's time.
class DeferredRemoval
{
public:
    explicit DeferredRemoval(KestCommandDataSerializer* serializer) : m_serializer(serializer)
    {
        m_serializer->BeginDeferredRemoval();
    }
    ~DeferredRemoval() { m_serializer->EndDeferredRemoval(); }

    DeferredRemoval(const DeferredRemoval&) = delete;
    DeferredRemoval& operator=(const DeferredRemoval&) = delete;

private:
    KestCommandDataSerializer* m_serializer;
};

constexpr int kUndoEventNumber = 74;
constexpr int kRedoEventNumber = 75;
// The state of a document whose saved point was dropped: each step moves the
// state by a few, so no run of steps brings it back to 0.
constexpr int kSavedPointGone = std::numeric_limits<int>::min() / 2;

} // namespace

// ---- private half -----------------------------------------------------------

KestUndoStackPrivate::KestUndoStackPrivate(KestUndoStack* owner)
    : q(owner)
{
}

void KestUndoStackPrivate::PushInternal(KestCommand* command)
{
    command->SetSerializer(serializer);
    emit q->aboutIndexChanged();
    const QVector<Row> before = rows;
    if (!macroOpen && inner->canRedo())
        DropUndoneSteps();
    try {
        if (!macroOpen)
            AddRow(command->text(), command->GetIcon());
        DeferredRemoval deferred(serializer);
        inner->push(command);
        DropOldestRows();
    } catch (const std::exception& error) {
        KEST_LOG_EXCEPTION(error);
        rows = before;
        TrimRows();
        throw;
    } catch (...) {
        KEST_LOG_UNKNOWN_EXCEPTION();
        rows = before;
        TrimRows();
        throw;
    }
}

void KestUndoStackPrivate::PushOwned(KestCommand* command, int stateBefore)
{
    KestExecutionJournal journal;
    try {
        PushInternal(command);
    } catch (...) {
        // Its first redo may have changed part of the document before it
        // failed: that part is taken back, as a failing redo's is. A command
        // whose redo never began (a listener or its transaction failed
        // first) has nothing to take back. Its data and temporary file go
        // with it.
        if (journal.Commands().contains(command)) {
            try {
                command->undo();
                PutStateBack(stateBefore);
            } catch (const std::exception& error) {
                KEST_LOG_EXCEPTION(error);
            } catch (...) {
                KEST_LOG_UNKNOWN_EXCEPTION();
            }
        }
        delete command;
        throw;
    }
}

void KestUndoStackPrivate::PushRecovering(KestCommand* command, int stateBefore)
{
    KestExecutionJournal journal;
    try {
        PushInternal(command);
    } catch (const std::exception& error) {
        KEST_LOG_EXCEPTION(error);
        try {
            if (journal.Commands().contains(command)) {
                command->undo();
                PutStateBack(stateBefore);
            }
        } catch (const std::exception& undoError) {
            KEST_LOG_EXCEPTION(undoError);
        } catch (...) {
            KEST_LOG_UNKNOWN_EXCEPTION();
            delete command;
            throw;
        }
        delete command;
    } catch (...) {
        KEST_LOG_UNKNOWN_EXCEPTION();
        delete command;
        throw;
    }
}

int KestUndoStackPrivate::State() const
{
    return document ? document->GetDocumentState() : 0;
}

void KestUndoStackPrivate::PutStateBack(int state)
{
    if (document)
        document->SetDocumentState(state);
}

KestCommand* KestUndoStackPrivate::TakeDelayed()
{
    KestCommand* command = delayed;
    delayed = nullptr;
    return command;
}

void KestUndoStackPrivate::AddRow(const QString& text, const QString& icon)
{
    Row row;
    row.insert(0, text);
    row.insert(1, icon);
    const int keep = inner->index() + 1;
    if (!rows.isEmpty() && keep < rows.size())
        rows.resize(keep);
    rows.append(row);
}

void KestUndoStackPrivate::DropUndoneSteps()
{
    if (document && document->GetDocumentState() < 0)
        document->SetDocumentState(kSavedPointGone);
}

void KestUndoStackPrivate::DropOldestRows()
{
    // The stack's limit drops the oldest steps: row 0 becomes the state
    // after the last one dropped.
    while (rows.size() > inner->count() + 1)
        rows.removeFirst();
}

void KestUndoStackPrivate::TrimRows()
{
    const int keep = inner->count() + 1;
    if (keep < rows.size())
        rows.resize(keep);
}

bool KestUndoStackPrivate::TakeBack(QVector<KestCommand*> commands, bool failedRedo)
{
    bool whole = true;
    for (int i = commands.size() - 1; i >= 0; --i) {
        try {
            if (failedRedo)
                commands[i]->undo();
            else
                commands[i]->redo();
        } catch (const std::exception& error) {
            KEST_LOG_EXCEPTION(error);
            whole = false;
        }
    }
    return whole;
}

bool KestUndoStackPrivate::Step(bool redo)
{
    const int before = inner->index();
    const int stateBefore = State();
    const QString failure = redo ? QStringLiteral("Error to redone command. Try to undone.")
                                 : QStringLiteral("Error to undone command.");
    KestExecutionJournal journal;
    try {
        if (redo)
            inner->redo();
        else
            inner->undo();
    } catch (const std::exception& error) {
        KEST_LOG_EXCEPTION(error);
        KEST_LOG_DEBUG(failure);
        // The inner index has not moved: only the commands of the failed
        // step are taken back (the inner stack's own undo would revert the
        // step before), so the document stays the one the index shows.
        if (TakeBack(journal.Commands(), redo))
            PutStateBack(stateBefore);
        return false;
    } catch (...) {
        KEST_LOG_UNKNOWN_EXCEPTION();
        if (!redo)
            KEST_LOG_DEBUG(failure);
        throw;
    }
    return inner->index() != before;
}

// ---- the stack ---------------------------------------------------------------

KestUndoStack::KestUndoStack(QObject* parent)
    : QObject(parent)
    , d(new KestUndoStackPrivate(this))
{
    d->serializer = new KestCommandDataSerializer(this);
    // A step's payload is written out once the history has been quiet for
    // a moment, not while the step's own work goes on.
    d->serializer->SetStartDelay(kPayloadWriteDelay);
    d->inner = new QUndoStack();
    connect(d->inner, &QUndoStack::canRedoChanged, this, &KestUndoStack::canRedoChanged);
    connect(d->inner, &QUndoStack::canUndoChanged, this, &KestUndoStack::canUndoChanged);
    connect(d->inner, &QUndoStack::cleanChanged, this, &KestUndoStack::cleanChanged);
    connect(d->inner, &QUndoStack::indexChanged, this, &KestUndoStack::indexChanged);
    connect(d->inner, &QUndoStack::redoTextChanged, this, &KestUndoStack::redoTextChanged);
    connect(d->inner, &QUndoStack::undoTextChanged, this, &KestUndoStack::undoTextChanged);
    d->steps = std::make_unique<QObject>();
    if (KTInputLine* line = KTInputLine::Instance())
        connect(line, &KTInputLine::busyChanged, this, [this] { d->FollowBusy(); });
}

KestUndoStack::~KestUndoStack()
{
    // The history no longer follows the line: its steps still waiting leave
    // the line while it goes, and what that tells must not reach it (nor
    // its listeners, which would ask the half-gone history about itself).
    if (KTInputLine* line = KTInputLine::Instance())
        disconnect(line, nullptr, this, nullptr);
    d->steps.reset();
    // Work that still holds the history ends with it; the line goes on.
    for (; d->holds > 0; --d->holds)
        KTInputLine::Release();
    delete d->TakeDelayed();
    // The commands go first: each removes its entry from the serializer.
    delete d->inner;
    d->inner = nullptr;
    delete d->serializer;
    d->serializer = nullptr;
}

int KestUndoStack::RemoveStaleTemporaryData(const QString& temporaryFolder)
{
    return KestTemporaryFolder::RemoveStaleFolders(temporaryFolder);
}

void KestUndoStack::push(KestCommand* command)
{
    if (!command)
        return;
    if (KestCommand* pending = d->TakeDelayed()) {
        try {
            d->PushOwned(pending, d->pendingState);
        } catch (...) {
            delete command;
            throw;
        }
    }
    d->PushOwned(command, d->State());
}

void KestUndoStack::pushDelayed(KestCommand* command)
{
    if (!command)
        return;
    // The stack owns the command from the call on: whatever fails on the
    // way deletes it, so a caller never knows two owners.
    try {
        if (KestCommand* pending = d->TakeDelayed())
            d->PushRecovering(pending, d->pendingState);
        if (d->inner->canRedo())
            d->DropUndoneSteps();
        d->pendingState = d->State();
        command->BeginTransaction();
    } catch (...) {
        delete command;
        throw;
    }
    d->delayed = command;
    emit undoTextChanged(command->text());
    d->AddRow(command->text(), command->GetIcon());
    emit indexChanged(d->inner->index() + 1);
    emit canRedoChanged(false);
    emit canUndoChanged(true);
}

void KestUndoStack::commit()
{
    if (d->committing)
        return;
    d->committing = true;
    const auto done = qScopeGuard([this] { d->committing = false; });
    emit aboutCommit();
    if (KestCommand* pending = d->TakeDelayed())
        d->PushRecovering(pending, d->pendingState);
}

void KestUndoStack::beginMacro(const QString& text, const QString& icon)
{
    if (KestCommand* pending = d->TakeDelayed())
        d->PushOwned(pending, d->pendingState);
    if (d->inner->canRedo())
        d->DropUndoneSteps();
    {
        DeferredRemoval deferred(d->serializer);
        d->inner->beginMacro(text);
    }
    d->macroOpen = true;
    d->AddRow(text, icon);
}

void KestUndoStack::endMacro()
{
    if (KestCommand* pending = d->TakeDelayed())
        d->PushOwned(pending, d->pendingState);
    if (!d->macroOpen)
        return;
    d->macroOpen = false;
    d->inner->endMacro();
    d->DropOldestRows();
}

void KestUndoStack::abortMacro()
{
    if (!d->macroOpen)
        return;
    d->macroOpen = false;
    d->inner->endMacro();
    const int last = d->inner->index() - 1;
    auto* macro = last >= 0 ? const_cast<QUndoCommand*>(d->inner->command(last)) : nullptr;
    if (macro) {
        // The commands pushed so far have run: they are reverted, newest
        // first, and the macro leaves the inner stack without a second undo.
        try {
            macro->undo();
        } catch (const std::exception& error) {
            KEST_LOG_EXCEPTION(error);
        } catch (...) {
            KEST_LOG_UNKNOWN_EXCEPTION();
        }
        macro->setObsolete(true);
        d->inner->undo();
    }
    d->TrimRows();
}

void KestUndoStack::endMacroWithoutSaving()
{
    if (d->macroOpen) {
        d->macroOpen = false;
        d->inner->endMacro();
        // A macro that holds no command would stay as a step that does
        // nothing; it leaves the inner stack with its row.
        const int last = d->inner->index() - 1;
        const QUndoCommand* macro = last >= 0 ? d->inner->command(last) : nullptr;
        if (macro && macro->childCount() == 0) {
            const_cast<QUndoCommand*>(macro)->setObsolete(true);
            d->inner->undo();
        } else if (macro) {
            // A macro that holds commands is a real step and keeps its row.
            return;
        }
    }
    if (!d->rows.isEmpty())
        d->rows.removeLast();
}

void KestUndoStack::clear()
{
    // Steps that wait in line were asked of the history that goes now.
    d->steps = std::make_unique<QObject>();
    delete d->TakeDelayed();
    emit aboutIndexChanged();
    d->DropUndoneSteps();
    d->macroOpen = false;
    d->inner->clear();
    d->rows.clear();
}

int KestUndoStack::index() const
{
    return d->inner->index() + (d->delayed ? 1 : 0);
}

int KestUndoStack::count() const
{
    return d->rows.size();
}

bool KestUndoStack::canUndo() const
{
    return d->delayed ? true : d->inner->canUndo();
}

bool KestUndoStack::canRedo() const
{
    return d->delayed ? false : d->inner->canRedo();
}

QString KestUndoStack::undoText() const
{
    return d->delayed ? d->delayed->text() : d->inner->undoText();
}

QString KestUndoStack::redoText() const
{
    return d->delayed ? d->delayed->text() : d->inner->redoText();
}

QString KestUndoStack::text(int index) const
{
    if (index < 0)
        return QString();
    if (index < d->inner->count())
        return d->inner->text(index);
    if (index < d->rows.size() && d->delayed)
        return d->delayed->text();
    return QString();
}

const KestCommand* KestUndoStack::command(int index) const
{
    if (index < 0)
        return nullptr;
    if (index < d->inner->count())
        return dynamic_cast<const KestCommand*>(d->inner->command(index));
    if (index < d->rows.size())
        return d->delayed;
    return nullptr;
}

KestCommand* KestUndoStack::delayedCommand() const
{
    return d->delayed;
}

bool KestUndoStack::hasDelayed() const
{
    return d->delayed != nullptr;
}

bool KestUndoStack::isMacroInProgress() const
{
    return d->macroOpen;
}

QVariant KestUndoStack::GetItemMeta(int row, int role) const
{
    if (row < 0 || row >= d->rows.size())
        return QVariant();
    switch (role) {
    case 0:
        return d->rows[row].value(0);
    case 1:
        return QVariant(KestCommand::GetIcon(d->rows[row].value(1).toString()));
    default:
        return QVariant();
    }
}

void KestUndoStack::SetInitialMeta(const QString& text, const QString& icon)
{
    if (d->rows.isEmpty()) {
        KestUndoStackPrivate::Row row;
        row.insert(0, text);
        row.insert(1, icon);
        d->rows.append(row);
        emit indexChanged(0);
        return;
    }
    d->rows[0].insert(0, text);
    d->rows[0].insert(1, icon);
}

void KestUndoStack::SetDocument(KTDocumentInterface* document)
{
    d->document = document;
}

void KestUndoStack::setTemporaryFolder(const QDir& folder)
{
    d->serializer->SetTemporaryFolder(folder);
}

int KestUndoStack::cleanIndex() const
{
    return d->inner->cleanIndex();
}

bool KestUndoStack::isClean() const
{
    return d->inner->isClean();
}

bool KestUndoStack::isActive() const
{
    return d->inner->isActive();
}

int KestUndoStack::undoLimit() const
{
    return d->inner->undoLimit();
}

void KestUndoStack::setUndoLimit(int limit)
{
    d->inner->setUndoLimit(limit);
}

QAction* KestUndoStack::createUndoAction(QObject* parent, const QString& prefix) const
{
    return d->inner->createUndoAction(parent, prefix);
}

QAction* KestUndoStack::createRedoAction(QObject* parent, const QString& prefix) const
{
    return d->inner->createRedoAction(parent, prefix);
}

void KestUndoStack::redo()
{
    if (d->Wait(KestUndoStackPrivate::StepKind::Redo))
        return;
    d->DoRedo();
}

void KestUndoStack::setActive(bool active)
{
    d->inner->setActive(active);
}

void KestUndoStack::setClean()
{
    d->inner->setClean();
}

void KestUndoStack::setIndex(int idx)
{
    if (d->Wait(KestUndoStackPrivate::StepKind::Index, idx))
        return;
    d->DoSetIndex(idx);
}

void KestUndoStack::undo()
{
    if (d->Wait(KestUndoStackPrivate::StepKind::Undo))
        return;
    d->DoUndo();
}

void KestUndoStack::Hold(HoldKind kind)
{
    if (kind == SessionHold) {
        ++d->sessions;
        return;
    }
    ++d->holds;
    KTInputLine::Hold();
    d->SetBusy(true);
}

void KestUndoStack::Release(HoldKind kind)
{
    if (kind == SessionHold) {
        if (d->sessions > 0)
            --d->sessions;
        return;
    }
    if (d->holds == 0)
        return;
    --d->holds;
    KTInputLine::Release();
    d->FollowBusy();
}

bool KestUndoStack::IsHeld() const
{
    return d->holds > 0 || d->sessions > 0;
}

bool KestUndoStack::IsBusy() const
{
    return d->holds > 0 || KTInputLine::MustWait();
}

bool KestUndoStack::HasWorkOfItsOwn() const
{
    // Steps behind the command being carried out came after it: they are
    // no reason for it to wait.
    return d->holds > 0 || (KTInputLine::MustWait() && KTInputLine::IsWaiting(d->steps.get()));
}

void KestUndoStack::ShowRefusal()
{
    d->Refuse();
}

// ---- steps in the line of the program's commands ---------------------------

bool KestUndoStackPrivate::Wait(StepKind kind, int index)
{
    if (!KTInputLine::MustWait()) {
        if (sessions == 0)
            return false;
        Refuse();
        return true;
    }
    KTInputLine::Submit(steps.get(), [this, kind, index] { RunStep(kind, index); });
    return true;
}

void KestUndoStackPrivate::RunStep(StepKind kind, int index)
{
    // Carried out at the end of a session, the step would take back what
    // the user had just accepted: refused, with the history's other steps
    // still in line, at once.
    if (sessions > 0) {
        steps = std::make_unique<QObject>();
        Refuse();
        return;
    }
    switch (kind) {
    case StepKind::Undo:
        DoUndo();
        break;
    case StepKind::Redo:
        // Taken while nothing was undone yet (Redo takes presses while the
        // program is busy), it may find nothing to redo when its turn
        // comes: then it does nothing at all.
        if (inner->canRedo())
            DoRedo();
        break;
    case StepKind::Index:
        DoSetIndex(index);
        break;
    }
}

void KestUndoStackPrivate::Refuse()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QToolTip::showText(QCursor::pos(), KestUndoStack::tr("Finish or cancel what is open, then undo or redo again."));
    emit q->stepRefused();
}

void KestUndoStackPrivate::FollowBusy()
{
    SetBusy(holds > 0 || KTInputLine::IsBusy());
}

void KestUndoStackPrivate::SetBusy(bool value)
{
    if (busy == value)
        return;
    busy = value;
    emit q->busyChanged(value);
}

void KestUndoStackPrivate::DoRedo()
{
    // A pending command is the newest step: the undone steps behind it are
    // as good as dropped (canRedo says so), and redoing one would run it
    // under the pending command's row.
    if (delayed)
        return;
    emit q->aboutIndexChanged();
    Step(true);
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_redo"), kRedoEventNumber);
}

void KestUndoStackPrivate::DoSetIndex(int idx)
{
    if (KestCommand* pending = TakeDelayed())
        PushOwned(pending, pendingState);
    emit q->aboutIndexChanged();
    emit q->indexActivated(idx);
    if (idx > inner->count())
        return;
    // Step by step: a step that fails stops the walk at the row whose
    // document is the one shown.
    while (inner->index() < idx && Step(true)) {
    }
    while (inner->index() > idx && Step(false)) {
    }
}

void KestUndoStackPrivate::DoUndo()
{
    if (KestCommand* pending = TakeDelayed())
        PushOwned(pending, pendingState);
    emit q->aboutIndexChanged();
    emit q->undoHistoryStack();
    Step(false);
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_undo"), kUndoEventNumber);
}

// ---- holds ------------------------------------------------------------------

KestHistoryHold::KestHistoryHold(KestUndoStack* stack, KestUndoStack::HoldKind kind)
{
    Reset(stack, kind);
}

KestHistoryHold::~KestHistoryHold()
{
    Reset();
}

KestHistoryHold::KestHistoryHold(KestHistoryHold&& other) noexcept : m_stack(other.m_stack), m_kind(other.m_kind)
{
    other.m_stack.clear();
}

KestHistoryHold& KestHistoryHold::operator=(KestHistoryHold&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_stack = other.m_stack;
        m_kind = other.m_kind;
        other.m_stack.clear();
    }
    return *this;
}

void KestHistoryHold::Reset(KestUndoStack* stack, KestUndoStack::HoldKind kind)
{
    if (stack)
        stack->Hold(kind);
    if (KestUndoStack* held = m_stack.data())
        held->Release(m_kind);
    m_stack = stack;
    m_kind = kind;
}

bool KestHistoryHold::IsHolding() const
{
    return !m_stack.isNull();
}
