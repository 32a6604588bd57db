// The move tool's floating content (the lifts), its sixteen Ctrl-arrow
// shortcuts with the temporary activation while Ctrl is held, and its
// transformation frame.

#include "MoveTool.h"

#include "ControlNode.h"
#include "CopyPasteBase.h"
#include "CopyPasteThread.h"
#include "KTDocumentGuides.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTDocumentViewAdapter.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KTShortcut.h"
#include "KestAppKeyHook.h"
#include "KestUndoStack.h"
#include "TransformationThread.h"
#include "TransformationTool.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLEngineLog.h"
#include "VLMoveToolbar.h"
#include "VLToolGroupManager.h"

#include <QCoreApplication>
#include <QGraphicsPathItem>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QPen>

#include <cmath>
#include <set>
#include <stdexcept>

namespace {

const char* const kContentContext = "MoveToolPrivate";

// Looks the text up under one fixed context, so the strings in this code resolve to the same
// translation entries wherever they are shown.
QString ContentText(const char* text)
{
    return QCoreApplication::translate(kContentContext, text);
}

} // namespace

// ---- lifts ------------------------------------------------------------------------

void MoveTool::ShowCritical(const QString& text)
{
    KTMessageBox::Critical(KTMdiArea::MainWindow(), ContentText("Operation error"), text, KTMessageBox::Close,
                           KTMessageBox::Close);
}

// Lifts are keyed by view, so two views on one document can each have their own. The result is
// null when the current view has nothing floating; EndLift accepts that null, other callers test
// for it.
MoveTool::Lift* MoveTool::CurrentLift() const
{
    return m_lifts.value(GetDocumentView(), nullptr);
}

// Scans the map by worker thread, because the thread's signals carry the thread and not the view.
// Null means that the lift has already been taken out of m_lifts.
MoveTool::Lift* MoveTool::LiftOfThread(CopyPasteThread* thread) const
{
    for (Lift* lift : m_lifts)
        if (lift->thread == thread)
            return lift;
    return nullptr;
}

// The mask is addressed from the top left corner of the selection rectangle, not of the document.
// With the rectangle at (50, 30), the point (60, 35) reads mask pixel (10, 5). The rectangle test
// comes first so that GetPixel is not asked for a position outside it. A pixel of any value but
// zero counts as selected.
bool MoveTool::IsPointInSelection(const QPoint& q) const
{
    KTDocumentInterface* document = Document();
    if (!document)
        return false;
    const QRect area = document->GetSelectionGeometry();
    if (!area.contains(q))
        return false;
    const QPoint at = q - area.topLeft();
    return document->GetSelectionMask().GetPixel(at.x(), at.y()).value != 0;
}

bool MoveTool::BeginCutMove()
{
    return BeginContentMove(false);
}

bool MoveTool::BeginCopyMove()
{
    return BeginContentMove(true);
}

// Makes sure that the current view has a lift fitting the first selected row, and returns false if
// none can be had. A fitting lift is reused, so several drags in a row move the same floating
// content and land as one commit. Layer numbers are one above the row: row 0 is layer 1.
bool MoveTool::BeginContentMove(bool copy)
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentModel* model = Model();
    KTDocumentInterface* document = Document();
    const QList<int> rows = SelectedRows();
    if (!view || !model || !document || rows.isEmpty())
        return false;
    const uint layer = uint(rows.first() + 1);
    const bool mask = model->GetMaskSelected(rows.first());
    if (Lift* lift = m_lifts.value(view, nullptr)) {
        // Layer, kind of move and mask target must all agree for the content to be the same. If
        // one differs, say a copy is asked for while a cut floats, the old lift is committed below
        // before a new one starts.
        if (lift->layer == layer && lift->copy == copy && lift->mask == mask) {
            if (!copy) {
                if (KTDocumentGuides* guides = Guides()) {
                    // Earlier moves may have shifted the selection since the lift began, so a cut
                    // registers its present rectangle with the guides again.
                    guides->ClearLayersGeomerty();
                    guides->AddLayerGeomerty(document->GetSelectionGeometry());
                }
            }
            return true;
        }
        EndLift(lift);
    }
    return StartLift(view, layer, view->GetHistory(), copy);
}

bool MoveTool::StartCutLift(VLDocumentView* view, uint layer, KestUndoStack* history)
{
    return StartLift(view, layer, history, false);
}

bool MoveTool::StartCopyLift(VLDocumentView* view, uint layer, KestUndoStack* history)
{
    return StartLift(view, layer, history, true);
}

// Creates the worker, starts its thread and enters the lift in m_lifts. It refuses a view that
// already has a lift, so callers end the old one first. The lift is inserted only after Begin has
// succeeded, so a failure leaves neither an entry nor a raised document state behind.
bool MoveTool::StartLift(VLDocumentView* view, uint layer, KestUndoStack* history, bool copy)
{
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    KTDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!document || m_lifts.contains(view))
        return false;
    const bool mask = model->GetMaskSelected(int(layer) - 1);
    CopyPasteBase* worker = nullptr;
    if (mask)
        worker = copy ? static_cast<CopyPasteBase*>(new MaskCopyPasteObject) : new MaskCutPasteObject;
    else
        worker = copy ? static_cast<CopyPasteBase*>(new LayerCopyPasteObject) : new LayerCutPasteObject;
    auto* thread = new CopyPasteThread(worker, this);
    if (!thread->Begin(view, layer)) {
        delete thread;
        ShowCritical(ContentText("Cannot perform the operation. Insufficent system resources."));
        return false;
    }
    auto* lift = new Lift;
    lift->thread = thread;
    lift->history = history;
    lift->document = document;
    lift->layer = layer;
    lift->mask = mask;
    lift->copy = copy;
    // The document counts as changed while content floats.
    document->SetDocumentState(document->GetDocumentState() + 1);
    // From here on the lift has to leave through DiscardLift with lowerState set to take the state
    // increment back. EndLift, the closing of the view and the roll-back after an exception do so.
    m_lifts.insert(view, lift);
    if (!copy) {
        if (KTDocumentGuides* guides = Guides()) {
            guides->ClearLayersGeomerty();
            guides->AddLayerGeomerty(document->GetSelectionGeometry());
        }
    }
    ConnectLift(lift);
    // The unique connection matters because a view can have many lifts one after another, and this
    // connection is not removed when a lift ends. OnViewAboutToBeDestroyed returns at once if the
    // view has no lift by then.
    connect(view, &VLDocumentView::AboutToBeDestroyed, this, &MoveTool::OnViewAboutToBeDestroyed,
            Qt::UniqueConnection);
    return true;
}

// Can be called again for a lift that is already connected: the unique connections keep a slot
// from running twice for one signal. EndLift relies on this when it reconnects the lifts that
// remain.
void MoveTool::ConnectLift(Lift* lift)
{
    if (lift->document) {
        connect(lift->document, &KTDocumentInterface::AboutRequesAdditionalLayer, this,
                &MoveTool::OnAboutRequesAdditionalLayer, Qt::UniqueConnection);
        connect(lift->document, &KTDocumentInterface::AboutRequesAdditionalMask, this,
                &MoveTool::OnAboutRequesAdditionalMask, Qt::UniqueConnection);
        connect(lift->document, &KTDocumentInterface::AboutSelectionMove, this, &MoveTool::OnAboutSelectionMove,
                Qt::UniqueConnection);
    }
    if (lift->history) {
        connect(lift->history, &KestUndoStack::aboutIndexChanged, this, &MoveTool::OnAboutHistoryIndexChanged,
                Qt::UniqueConnection);
        // A commit and an index change share one slot, since in both cases the floating content
        // has to land before the history goes on.
        connect(lift->history, &KestUndoStack::aboutCommit, this, &MoveTool::OnAboutHistoryIndexChanged,
                Qt::UniqueConnection);
    }
    connect(lift->thread, &CopyPasteThread::UnexpectedException, this, &MoveTool::OnUnexpectedException,
            Qt::UniqueConnection);
    connect(lift->thread, &CopyPasteThread::UnexpectedError, this, &MoveTool::OnUnexpectedError,
            Qt::UniqueConnection);
}

// The connections belong to the pair of sender and tool, not to a single lift, so cutting them for
// one lift would deafen another on the same document or history. With selectionMove false, the
// selection signal stays connected even if the document is not shared.
void MoveTool::DisconnectLift(Lift* lift, bool selectionMove)
{
    // Another lift of the same document or history keeps its connections.
    bool documentShared = false;
    bool historyShared = false;
    for (Lift* other : m_lifts) {
        if (other == lift)
            continue;
        documentShared = documentShared || other->document == lift->document;
        historyShared = historyShared || other->history == lift->history;
    }
    if (lift->document && !documentShared) {
        disconnect(lift->document, &KTDocumentInterface::AboutRequesAdditionalLayer, this,
                   &MoveTool::OnAboutRequesAdditionalLayer);
        disconnect(lift->document, &KTDocumentInterface::AboutRequesAdditionalMask, this,
                   &MoveTool::OnAboutRequesAdditionalMask);
        if (selectionMove)
            disconnect(lift->document, &KTDocumentInterface::AboutSelectionMove, this,
                       &MoveTool::OnAboutSelectionMove);
    }
    if (lift->history && !historyShared) {
        disconnect(lift->history, &KestUndoStack::aboutIndexChanged, this, &MoveTool::OnAboutHistoryIndexChanged);
        disconnect(lift->history, &KestUndoStack::aboutCommit, this, &MoveTool::OnAboutHistoryIndexChanged);
    }
}

// Brackets a call of the worker's Move: true before it, false once WaitIdle has returned. Asking
// for the state the lift is already in does nothing, so a drag that has set it earlier can be
// closed by the same code.
void MoveTool::SetMoving(Lift* lift, bool moving)
{
    if (lift->moving == moving || !lift->document)
        return;
    lift->moving = moving;
    // The worker's own moves announce selection moves: not heard meanwhile.
    if (moving)
        disconnect(lift->document, &KTDocumentInterface::AboutSelectionMove, this, &MoveTool::OnAboutSelectionMove);
    else
        connect(lift->document, &KTDocumentInterface::AboutSelectionMove, this, &MoveTool::OnAboutSelectionMove,
                Qt::UniqueConnection);
}

// Takes the lift out of the map and frees it. The worker thread is left to the caller, which must
// have kept its own pointer or scheduled the deletion, because the lift is gone afterwards.
void MoveTool::DiscardLift(Lift* lift, bool lowerState)
{
    if (lowerState && lift->document)
        lift->document->SetDocumentState(lift->document->GetDocumentState() - 1);
    for (auto it = m_lifts.begin(); it != m_lifts.end(); ++it) {
        if (it.value() == lift) {
            // Erasing invalidates the iterator, so the loop must stop here.
            m_lifts.erase(it);
            break;
        }
    }
    delete lift;
}

// Lands the floating content in the lift's history and frees the lift with its thread. The order
// counts: let pending moves finish, cut the signals, commit, wait, discard, then connect the
// remaining lifts again. The pointer is dead when this returns, and m_lifts has changed, so a
// caller that iterates over the map must leave its loop.
void MoveTool::EndLift(Lift* lift)
{
    if (!lift)
        return;
    if (lift->moving) {
        lift->thread->WaitIdle();
        SetMoving(lift, false);
    }
    // The commit's own pushes must not come back here, nor its own
    // selection move.
    DisconnectLift(lift, true);
    // DisconnectLift keeps these connections when another lift shares the history, so they are cut
    // here regardless. Otherwise a push made by Commit would call OnAboutHistoryIndexChanged,
    // which could find this same lift still in the map and end it again.
    if (lift->history) {
        disconnect(lift->history, &KestUndoStack::aboutIndexChanged, this, &MoveTool::OnAboutHistoryIndexChanged);
        disconnect(lift->history, &KestUndoStack::aboutCommit, this, &MoveTool::OnAboutHistoryIndexChanged);
    }
    if (lift->document)
        disconnect(lift->document, &KTDocumentInterface::AboutSelectionMove, this, &MoveTool::OnAboutSelectionMove);
    const bool committed = lift->thread->Commit(lift->history);
    lift->thread->WaitIdle();
    CopyPasteThread* thread = lift->thread;
    // The lift gives up the thread before it is freed, and the thread is deleted last, after the
    // document state has been lowered.
    lift->thread = nullptr;
    DiscardLift(lift, true);
    delete thread;
    // Lifts of other views on the same document or history listen again.
    for (Lift* other : m_lifts)
        ConnectLift(other);
    if (!committed) {
        // The worker has put the pixels back: the user learns that the move
        // did not land.
        VL_LOG(QStringLiteral("The floating content could not be committed."));
        ShowCritical(ContentText("Unexpected error. Operation will be interrupted."));
    }
}

// Ends the first lift found on this history and returns at once, since EndLift has changed the map
// being walked.
void MoveTool::CommitLiftOfHistory(KestUndoStack* history)
{
    if (!history)
        return;
    for (Lift* lift : m_lifts) {
        if (lift->history == history) {
            EndLift(lift);
            return;
        }
    }
}

// Lands the content when Enter is pressed. It does nothing unless the last move was one of
// content, or while the adapter or the document is locked. Going back to MoveLayers makes a second
// Enter harmless.
void MoveTool::CommitCurrentLift()
{
    if (m_moveState != MoveCutContent && m_moveState != MoveCopiedContent)
        return;
    KTDocumentViewAdapter* adapter = GetCurrentAdapter();
    KTDocumentInterface* document = Document();
    if (!adapter || adapter->IsLocked() || !document || document->GetLockState())
        return;
    EndLift(CurrentLift());
    m_moveState = MoveLayers;
}

// Drops the lifts without committing or rolling back; the failure paths use it before they throw.
// The map is emptied first, so a slot that runs during the wait finds no lift to end.
void MoveTool::DeleteAllLifts()
{
    const QList<Lift*> lifts = m_lifts.values();
    m_lifts.clear();
    for (Lift* lift : lifts) {
        if (lift->thread) {
            lift->thread->WaitIdle();
            // This can run inside a signal sent by that very thread object, as in
            // OnUnexpectedError, so the deletion is put off until control is back in the event
            // loop.
            lift->thread->deleteLater();
        }
        delete lift;
    }
}

void MoveTool::OnAboutHistoryIndexChanged()
{
    CommitLiftOfHistory(qobject_cast<KestUndoStack*>(sender()));
}

// Before something else asks for the additional layer of this layer, the lift on it is committed.
// A lift on another layer of the same document stays afloat.
void MoveTool::OnAboutRequesAdditionalLayer(uint layerID)
{
    auto* document = qobject_cast<KTDocumentInterface*>(sender());
    for (Lift* lift : m_lifts) {
        if (lift->document == document && lift->layer == layerID) {
            EndLift(lift);
            return;
        }
    }
}

void MoveTool::OnAboutRequesAdditionalMask(uint layerID)
{
    // A direct call, so sender() still gives the document that sent the mask signal. The lookup
    // goes by document and layer alone, so a lift is ended whether it holds pixels or a mask.
    OnAboutRequesAdditionalLayer(layerID);
}

// A selection move that did not come from the worker would leave the content and its selection
// apart, so the lift lands first. A lift marked as moving is passed over, as the announcement may
// stem from its own Move.
void MoveTool::OnAboutSelectionMove()
{
    auto* document = qobject_cast<KTDocumentInterface*>(sender());
    for (Lift* lift : m_lifts) {
        if (lift->document == document && !lift->moving) {
            EndLift(lift);
            return;
        }
    }
}

void MoveTool::OnFlushData()
{
    // Everything floating lands before the data is read (a save, the end).
    while (!m_lifts.isEmpty())
        EndLift(m_lifts.first());
}

void MoveTool::OnViewAboutToBeDestroyed()
{
    // The window goes with its history: the content is dropped with its
    // technical layer, nothing is recorded.
    auto* view = static_cast<VLDocumentView*>(sender());
    // The pointer serves as a map key here; the view itself is not called while it is being torn
    // down.
    Lift* lift = m_lifts.value(view, nullptr);
    if (!lift)
        return;
    DisconnectLift(lift, true);
    CopyPasteThread* thread = lift->thread;
    thread->WaitIdle();
    if (!thread->RollBack())
        VL_LOG(QStringLiteral("Cannot roll back the floating content."));
    DiscardLift(lift, true);
    delete thread;
}

// Undoes a failed move: roll the content back, drop the lift, then release the locks and drag
// state that the interrupted move may have left. It is also called directly when Move returns
// false, and the lift no longer exists afterwards, so those callers return without touching it
// again.
void MoveTool::OnUnexpectedException(CopyPasteThread* thread)
{
    Lift* lift = LiftOfThread(thread);
    // A thread without a lift has nothing that could be rolled back here, so this takes the fatal
    // path, which throws.
    if (!lift) {
        OnUnexpectedError(thread);
        return;
    }
    try {
        // Nothing the roll-back does may end the lift a second time.
        DisconnectLift(lift, true);
        if (lift->document)
            disconnect(lift->document, &KTDocumentInterface::AboutSelectionMove, this,
                       &MoveTool::OnAboutSelectionMove);
        ShowCritical(ContentText("Unexpected error. Operation will be interrupted."));
        lift->thread->WaitIdle();
        if (!lift->thread->RollBack())
            ShowCritical(ContentText("Cannot roll back. Insufficent system resources."));
        // The thread may be the sender of the signal being handled, so it must outlive this call.
        lift->thread->deleteLater();
        lift->thread = nullptr;
        DiscardLift(lift, true);
        UnlockDocument();
        if (m_dragInProgress) {
            if (KTDocumentViewAdapter* adapter = GetCurrentAdapter())
                adapter->Unlock();
            m_dragInProgress = false;
            m_dragActive = false;
            // The value -10 marks that no timer runs; it is restored so that the timer is not
            // killed twice.
            if (m_timer != -10) {
                killTimer(m_timer);
                m_timer = -10;
            }
            m_keyDelta = QPointF();
            if (VLDocumentView* view = GetDocumentView())
                view->EnableAutoscroll(false);
        }
        m_moveState = MoveLayers;
        EndTemporaryActivation();
    } catch (...) {
        VLLogUnexpectedUnknown(__FILE__, __LINE__);
        DeleteAllLifts();
        ShowCritical(ContentText("Cannot roll back. Unexpected error.\nApplication will stop!"));
        throw;
    }
}

// Does not return normally: it drops the lifts, tells the user and throws. Code placed after a
// call to it will not run.
void MoveTool::OnUnexpectedError(CopyPasteThread*)
{
    VLLogUnexpectedUnknown(__FILE__, __LINE__);
    DeleteAllLifts();
    ShowCritical(ContentText("Unexpected error. Application will stop!"));
    throw std::runtime_error("the move tool's worker failed");
}

bool MoveTool::PlaceContent(const QPointF& delta)
{
    // The final place of a drag or nudge is set at once, so the content
    // lands where the pointer was released whatever the worker still had
    // queued.
    Lift* lift = CurrentLift();
    if (!lift)
        return false;
    lift->thread->WaitIdle();
    SetMoving(lift, true);
    // The target is absolute, counted from where the selection stood at the start, so repeated
    // calls do not add up rounding errors. The delta is scaled by m_ratio to document pixels:
    // origin (100, 40), delta (10, 5) and ratio 2 give (120, 50).
    const QPoint target = (QPointF(m_selectionOrigin) + delta * m_ratio).toPoint();
    if (!lift->thread->Move(target)) {
        OnUnexpectedException(lift->thread);
        return false;
    }
    lift->thread->WaitIdle();
    // The flag has to be down before RebuildFrame, which does nothing while the current lift is
    // moving.
    SetMoving(lift, false);
    RebuildFrame();
    return true;
}

// ---- the sixteen shortcuts -----------------------------------------------------------

void MoveTool::CreateShortcuts()
{
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
    QMainWindow* window = KTMdiArea::MainWindow();
    if (!window)
        return;
    const int arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    using Slot = void (MoveTool::*)();
    // The order is tied to the arithmetic in the loop below: plain and ten-step handlers
    // alternate, the directions follow the arrows array, and the copying half starts at index 8.
    const Slot handlers[] = {&MoveTool::OnSelectionMoveLeft,      &MoveTool::OnSelectionMove10Left,
                          &MoveTool::OnSelectionMoveRight,     &MoveTool::OnSelectionMove10Right,
                          &MoveTool::OnSelectionMoveTop,       &MoveTool::OnSelectionMove10Top,
                          &MoveTool::OnSelectionMoveBottom,    &MoveTool::OnSelectionMove10Bottom,
                          &MoveTool::OnSelectionCopyMoveLeft,  &MoveTool::OnSelectionCopyMove10Left,
                          &MoveTool::OnSelectionCopyMoveRight, &MoveTool::OnSelectionCopyMove10Right,
                          &MoveTool::OnSelectionCopyMoveTop,   &MoveTool::OnSelectionCopyMove10Top,
                          &MoveTool::OnSelectionCopyMoveBottom, &MoveTool::OnSelectionCopyMove10Bottom};
    for (int i = 0; i < 16; ++i) {
        const bool copy = i >= 8;
        const bool ten = i % 2 == 1;
        // For i = 11, copy and ten are both true and (11 % 8) / 2 = 1 picks the right arrow, which
        // gives Ctrl+Alt+Shift+Right for OnSelectionCopyMove10Right.
        int key = arrows[(i % 8) / 2] | Qt::ControlModifier;
        if (ten)
            key |= Qt::ShiftModifier;
        if (copy)
            key |= Qt::AltModifier;
        auto* shortcut = new KTShortcut(window, QKeySequence(key));
        connect(shortcut, &KTShortcut::Activated, this, handlers[i]);
        m_shortcuts.append(shortcut);
    }
    UpdateShortcuts();
}

// Runs on a change of document and on its Locked and Unlocked signals, so the key combinations are
// off without a document or while it is locked.
void MoveTool::UpdateShortcuts()
{
    KTDocumentInterface* document = Document();
    const bool enabled = document && !document->GetLockState();
    for (KTShortcut* shortcut : qAsConst(m_shortcuts))
        shortcut->SetEnabled(enabled);
}

void MoveTool::OnCurrentDocumentChanged(KTDocumentViewAdapter* previous)
{
    VLUserInteractionTool::OnCurrentDocumentChanged(previous);
    if (m_shortcuts.isEmpty())
        CreateShortcuts();
    if (m_shortcutDocument) {
        disconnect(m_shortcutDocument, &KTDocumentInterface::Locked, this, &MoveTool::UpdateShortcuts);
        disconnect(m_shortcutDocument, &KTDocumentInterface::Unlocked, this, &MoveTool::UpdateShortcuts);
    }
    // The document is remembered so that its two lock signals can be disconnected on the next
    // change, when Document() already gives another one.
    m_shortcutDocument = Document();
    if (m_shortcutDocument) {
        connect(m_shortcutDocument, &KTDocumentInterface::Locked, this, &MoveTool::UpdateShortcuts);
        connect(m_shortcutDocument, &KTDocumentInterface::Unlocked, this, &MoveTool::UpdateShortcuts);
    }
    UpdateShortcuts();
    // A temporary activation ends with the view.
    if (VLActivateAction* action = GetActivateAction())
        if (!action->IsChecked() && action->IsImplicitlyChecked() && !m_dragInProgress)
            action->SetImplicitChecked(false);
}

// Needs a selection and exactly one selected row. The direction is an index into the table below:
// 0 left, 1 right, 2 up, 3 down. With a step of 10, direction 3 gives the delta (0, 10).
void MoveTool::ShortcutNudge(int direction, bool ten, bool copy)
{
    KTDocumentInterface* document = Document();
    if (m_backupRunning || !document || !document->HasSelection() || SelectedRows().size() != 1 || document->GetLockState())
        return;
    // Set before the nudge, because CommitCurrentLift reads it to decide whether Enter has
    // floating content to land.
    m_moveState = copy ? MoveCopiedContent : MoveCutContent;
    const int step = int(ten ? GetStep10() : GetStep());
    static const QPoint directions[] = {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)};
    NudgeSelection(directions[direction] * step, copy);
}

// Moves the content in one synchronous step: check the layer, get a fitting lift, move, wait,
// rebuild the frame. The lift stays open afterwards, so further nudges shift the same floating
// pixels until something commits them.
void MoveTool::NudgeSelection(const QPoint& delta, bool copy)
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentModel* model = Model();
    KTDocumentInterface* document = Document();
    const QList<int> rows = SelectedRows();
    if (delta.isNull() || !view || !model || !document || rows.isEmpty())
        return;
    const int row = rows.first();
    const uint layer = uint(row + 1);
    const int kind = document->GetLayerType(layer);
    const bool mask = model->GetMaskSelected(row);
    // A selected mask can be nudged on a layer of any kind. The layer's own content can be moved
    // only if it is raster, so other kinds get the warning.
    if (!mask && kind != KTDocumentInterface::RasterLayer) {
        QString what;
        if (kind == KTDocumentInterface::TextLayer)
            what = ContentText("text");
        else if (kind == KTDocumentInterface::AdjustmentLayer)
            what = ContentText("adjustment");
        KTMessageBox::Warning(view, ContentText("Velmora"), ContentText("Unable to move selected %1 area.").arg(what),
                              KTMessageBox::Close, KTMessageBox::Close);
        return;
    }
    // The same lock checks as a drag's; refused, nothing happens and
    // nothing is shown.
    if (!mask && (document->GetLayerLocks(layer) &
                  (KTDocumentInterface::FlagLockImagePixels | KTDocumentInterface::FlagLockAll)))
        return;
    // The pixel lock does not hold back a mask; only the full lock does.
    if (mask && (document->GetLayerLocks(layer) & KTDocumentInterface::FlagLockAll))
        return;
    Lift* lift = m_lifts.value(view, nullptr);
    // A lift for another layer, mask state or kind of move lands first, so that its content is not
    // carried along by this nudge.
    if (lift && !(lift->layer == layer && lift->copy == copy && lift->mask == mask)) {
        EndLift(lift);
        lift = nullptr;
    }
    if (!lift) {
        if (!StartLift(view, layer, view->GetHistory(), copy))
            return;
        lift = m_lifts.value(view);
    }
    SetMoving(lift, true);
    // Move takes an absolute position, so the delta is added to where the selection mask is now:
    // offset (30, 12) and delta (-10, 0) give (20, 12). Unlike in PlaceContent, the delta is
    // already in document pixels and is not scaled.
    const QPoint target = document->GetSelectionMaskOffset() + delta;
    if (!lift->thread->Move(target)) {
        OnUnexpectedException(lift->thread);
        return;
    }
    lift->thread->WaitIdle();
    SetMoving(lift, false);
    RebuildFrame();
}

// These slots take no arguments so that they fit the handler table in CreateShortcuts; they differ
// just in the direction index, the step and the copy flag.
void MoveTool::OnSelectionMoveLeft() { ShortcutNudge(0, false, false); }
void MoveTool::OnSelectionMove10Left() { ShortcutNudge(0, true, false); }
void MoveTool::OnSelectionMoveRight() { ShortcutNudge(1, false, false); }
void MoveTool::OnSelectionMove10Right() { ShortcutNudge(1, true, false); }
void MoveTool::OnSelectionMoveTop() { ShortcutNudge(2, false, false); }
void MoveTool::OnSelectionMove10Top() { ShortcutNudge(2, true, false); }
void MoveTool::OnSelectionMoveBottom() { ShortcutNudge(3, false, false); }
void MoveTool::OnSelectionMove10Bottom() { ShortcutNudge(3, true, false); }
void MoveTool::OnSelectionCopyMoveLeft() { ShortcutNudge(0, false, true); }
void MoveTool::OnSelectionCopyMove10Left() { ShortcutNudge(0, true, true); }
void MoveTool::OnSelectionCopyMoveRight() { ShortcutNudge(1, false, true); }
void MoveTool::OnSelectionCopyMove10Right() { ShortcutNudge(1, true, true); }
void MoveTool::OnSelectionCopyMoveTop() { ShortcutNudge(2, false, true); }
void MoveTool::OnSelectionCopyMove10Top() { ShortcutNudge(2, true, true); }
void MoveTool::OnSelectionCopyMoveBottom() { ShortcutNudge(3, false, true); }
void MoveTool::OnSelectionCopyMove10Bottom() { ShortcutNudge(3, true, true); }

// ---- keys while another tool is active --------------------------------------------------

void MoveTool::StartTemporaryActivation()
{
    VLActivateAction* action = GetActivateAction();
    KTDocumentInterface* document = Document();
    VLDocumentView* view = GetDocumentView();
    if (!action || action->IsChecked() || action->IsImplicitlyChecked())
        return;
    if ((document && document->GetLockState()) || (view && view->IsPanningEnabled()))
        return;
    VLActivateAction* current = VLToolGroupManager::GetImplicitAction();
    if (!current)
        return;
    if (current->IsPathTool()) {
        VL_LOG(QStringLiteral("Unable to activate from path tool."));
        return;
    }
    if (!current->IsAllowChange()) {
        VL_LOG(QStringLiteral("Error to activate."));
        return;
    }
    // The old tool is released before this one is checked, so that the two are not implicitly
    // active together.
    current->SetImplicitChecked(false);
    action->SetImplicitChecked(true);
}

void MoveTool::OnAnyKeyPressed(int key)
{
    // Taking over would hide the bar of the field being typed in and take
    // its focus, and Ctrl+A, C, V, X or Z would reach the image instead.
    if (IsActive() || m_backupRunning || TextFieldHasKeyboard())
        return;
    // Enter is handled here as well, because content lifted by a shortcut can still float while
    // another tool is active.
    if (key == Qt::Key_Control)
        StartTemporaryActivation();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        CommitCurrentLift();
}

void MoveTool::OnAnyKeyReleased(int key)
{
    if (key != Qt::Key_Control)
        return;
    VLActivateAction* action = GetActivateAction();
    // If Ctrl is let go in the middle of a drag, the activation stays, so that the drag is not cut
    // off. A tool that was checked explicitly is not affected by the key.
    if (action && !action->IsChecked() && action->IsImplicitlyChecked() && !m_dragInProgress)
        action->SetImplicitChecked(false);
}

// ---- the transformation frame ---------------------------------------------------------

bool MoveTool::CanShowFrame() const
{
    KTDocumentInterface* document = Document();
    KTDocumentModel* model = Model();
    if (!document || !model)
        return false;
    for (int row : CollectSelectedLayers(document, model, SelectedRows())) {
        const int kind = document->GetLayerType(uint(row + 1));
        if (model->GetMaskSelected(row) || kind == KTDocumentInterface::RasterLayer ||
            kind == KTDocumentInterface::TextLayer)
            return true;
    }
    return false;
}

// Brings the bar's switch and the drawn frame into line. If no frame can be built, the switch is
// turned off again rather than left on with nothing to see.
void MoveTool::UpdateFrame()
{
    if (!m_bar)
        return;
    m_bar->EnableShowFrame(CanShowFrame());
    if (m_bar->IsShowFrame() && m_bar->IsShowFrameEnabled() && IsActive()) {
        RemoveFrame();
        if (!BuildFrame())
            m_bar->ShowFrame(false);
        else
            m_frameShown = true;
    } else {
        // While the tool is inactive nothing is drawn, but the wish is kept in m_frameShown.
        m_frameShown = m_bar->IsShowFrame() && m_bar->IsShowFrameEnabled();
        RemoveFrame();
    }
}

void MoveTool::OnShowTransformControls(bool on)
{
    m_frameShown = on;
    RemoveFrame();
    if (on && IsActive() && !BuildFrame())
        m_bar->ShowFrame(false);
}

void MoveTool::RebuildFrame()
{
    if (!m_frameShown || !IsActive())
        return;
    // While the worker moves the content the selection is its own; the
    // frame is rebuilt once the content has settled.
    if (Lift* lift = CurrentLift())
        if (lift->moving)
            return;
    RemoveFrame();
    if (!BuildFrame())
        m_bar->ShowFrame(false);
}

// Draws the outline and nine nodes around what is selected. It does not remove an earlier frame,
// so RemoveFrame must run first or the old items would stay in the scene. False means that there
// is nothing to frame and no item was created.
bool MoveTool::BuildFrame()
{
    KTDocumentInterface* document = Document();
    KTDocumentModel* model = Model();
    VLDocumentView* view = GetDocumentView();
    QGraphicsScene* scene = view ? view->scene() : nullptr;
    if (!document || !model || !scene)
        return false;
    const std::set<int> rows = CollectSelectedLayers(document, model, SelectedRows());
    QRect rect;
    if (rows.size() == 1) {
        const int row = *rows.begin();
        const uint index = uint(row + 1);
        const int kind = document->GetLayerType(index);
        rect = model->GetMaskSelected(row) ? document->GetMaskRect(index) : document->GetLayerRect(index);
        // With a single layer the selection takes precedence over the layer or mask rectangle,
        // except on a text layer, which is framed whole.
        if (document->HasSelection() && kind != KTDocumentInterface::TextLayer)
            rect = document->GetSelectionGeometry();
    } else {
        for (int row : rows) {
            const int kind = document->GetLayerType(uint(row + 1));
            // With several layers, just raster and text ones widen the frame. Rectangles (0, 0,
            // 10, 10) and (20, 0, 10, 10) unite to (0, 0, 30, 10).
            if (kind == KTDocumentInterface::RasterLayer || kind == KTDocumentInterface::TextLayer)
                rect = rect.united(document->GetLayerRect(uint(row + 1)));
        }
    }
    if (rect.isEmpty())
        return false;
    const double r = m_ratio;
    // Document pixels become scene units by dividing by m_ratio, the reverse of the scaling in
    // PlaceContent: 201 pixels at ratio 2 are 100.5 units. The nodes use the truncated size, here
    // 100, so their middle column lies at 50.
    const QRectF frame(rect.x() / r, rect.y() / r, rect.width() / r, rect.height() / r);
    const double W = std::trunc(frame.width());
    const double H = std::trunc(frame.height());
    const QColor edge(QStringLiteral("#7D85FF"));
    const QColor centre(QStringLiteral("#327BF5"));
    m_frameItem = new QGraphicsPathItem;
    QPainterPath path;
    path.addRect(frame);
    m_frameItem->setPath(path);
    // A pen of width 0 is cosmetic in Qt: the line stays one pixel wide at any zoom.
    m_frameItem->setPen(QPen(QBrush(edge, Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Clockwise from the top left corner, with the centre as the ninth entry; the loop colours
    // index 8 differently for that reason.
    const QPointF offsets[] = {{0, 0}, {W / 2, 0}, {W, 0},     {W, H / 2},    {W, H},
                               {W / 2, H}, {0, H}, {0, H / 2}, {W / 2, H / 2}};
    for (int i = 0; i < 9; ++i) {
        auto* node = new ControlNode;
        node->useShapeAsBoundRect(true);
        // The rectangle is centred on the node's own origin, so setPos puts the middle of the node
        // on the frame point.
        node->setRect(QRectF(-3.5, -3.5, 7, 7));
        node->setFlag(QGraphicsItem::ItemIsMovable, false);
        node->setFlag(QGraphicsItem::ItemIsSelectable, false);
        if (i < 8)
            node->setNodeColors(Qt::white, edge, edge);
        else
            node->setNodeColors(centre, centre, centre);
        node->setPos(frame.topLeft() + offsets[i]);
        m_frameNodes.append(node);
        // The nodes are scene items of their own, not children of the outline, so RemoveFrame has
        // to delete them separately.
        scene->addItem(node);
    }
    scene->addItem(m_frameItem);
    // RemoveFrame takes this as the sign that the items still exist, so it has to be set whenever
    // items were added.
    m_frameScene = scene;
    return true;
}

void MoveTool::RemoveFrame()
{
    // A scene that went took its items with it.
    if (m_frameScene) {
        qDeleteAll(m_frameNodes);
        delete m_frameItem;
    }
    // Clearing the list and the pointer makes a second call harmless, and it also drops the
    // dangling pointers when the scene has already deleted the items.
    m_frameNodes.clear();
    m_frameItem = nullptr;
}
