/*
 * Drags or nudges whole layers, masks, selected content or guides. A press or an arrow key locks
 * the view adapter and the document, BeginMove records what moves and from where, and ApplyMove
 * places it anew for each delta. The end of the gesture unlocks and either records the layers with
 * CommitMove or leaves lifted content floating through PlaceContent. Deltas run from the start of
 * the gesture in view units; for layers and content they are multiplied by m_ratio to give
 * document pixels. m_dragInProgress marks a gesture that holds the locks, m_dragActive a press
 * whose release still has work to do.
 */
#include "MoveTool.h"

#include "AlignmentTool.h"
#include "CopyPasteThread.h"
#include "KTDocumentGuides.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTDocumentViewAdapter.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KToolBoxButton.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "MoveCommand.h"
#include "MoveCommandData.h"
#include "TransformationThread.h"
#include "TransformationTool.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLIconHelper.h"
#include "VLMoveToolbar.h"
#include "VLPixelRatioRound.h"
#include "VLStringHelper.h"
#include "VLToolBarManager.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMatrix4x4>
#include <QTimerEvent>

#include <cmath>

namespace {

const char* const kMoveContext = "MoveToolPrivate";
const char* const kMoveIcon = "VLMoveTool::move";

QString MoveText(const char* text)
{
    return QCoreApplication::translate(kMoveContext, text);
}

bool IsArrow(int key)
{
    // Qt numbers Key_Left, Key_Up, Key_Right and Key_Down consecutively, so one range test covers
    // the four arrows.
    return key >= Qt::Key_Left && key <= Qt::Key_Down;
}

// A moved layer's text transformation: the translation to its new place, or
// its own transformation carried from the old place to the new one. The
// layer lands on whole pixels, and so does its text: the text is drawn again
// from this transformation (an edit, a font, a profile conversion), and a
// fraction of the drag kept in it would draw the text elsewhere and with
// other edges than the pixels the move showed.
QTransform MovedText(const QTransform& start, const QPointF& origin, const QPoint& moved)
{
    // An identity start carries no place of its own, so the new offset becomes the whole
    // translation.
    if (start.isIdentity())
        return QTransform::fromTranslate(moved.x(), moved.y());
    // The shift is the difference of two whole points and is applied after the text's own
    // transformation, so a rotation or scale in it doesn't bend the shift. With an origin of (10,
    // 20) and a target of (14, 20), start is followed by a translation of (4, 0).
    const QPoint from = origin.toPoint();
    return start * QTransform::fromTranslate(moved.x() - from.x(), moved.y() - from.y());
}

} // namespace

MoveTool::MoveTool(QObject* parent)
    : VLUserInteractionTool(QStringLiteral("{B0000000-0000-0000-0000-000000000025}"), QStringLiteral("Move tool"),
                            QString(), 1, parent)
{
    m_ratio = VLPixelRatioRound::GetPixelRatio();
    // Layer deltas are multiplied by the ratio, so zero would freeze the moves and a negative
    // value would reverse them.
    if (m_ratio <= 0)
        m_ratio = 1.0;
    m_moveCursor = QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:move_tool_cursor.png"))), 0, 0);
    const QImage icon(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:move_tool_24.png")));
    if (!icon.isNull())
        KestCommand::SetIcon(QLatin1String(kMoveIcon), icon);
}

MoveTool::~MoveTool()
{
    // The id -10 stands for no running timer throughout the tool.
    if (m_timer != -10)
        killTimer(m_timer);
    UnlockDocument();
    ReleaseThumbnails();
    // Content still floating goes back where it came from: nothing is lost.
    for (Lift* lift : m_lifts.values()) {
        DisconnectLift(lift, true);
        CopyPasteThread* thread = lift->thread;
        // RollBack runs on this thread without the worker's lock, so posted moves have to finish
        // first. The thread object goes last, since its destructor ends the event loop and deletes
        // the worker that RollBack needs.
        thread->WaitIdle();
        thread->RollBack();
        DiscardLift(lift, true);
        delete thread;
    }
    RemoveFrame();
    qDeleteAll(m_shortcuts);
    // The alignment tool was built on the bar, so it goes before the bar does.
    delete m_alignment;
    if (m_bar) {
        VLToolBarManager::Remove(m_bar);
        delete m_bar;
    }
}

void MoveTool::Initialize()
{
    VLUserInteractionTool::Initialize();
    if (KToolBoxButton* button = GetToolBoxButton()) {
        button->setToolTip(MoveText("Move tool"));
        button->SetShortcut(QKeySequence(Qt::Key_V));
        button->setIcon(VLIconHelper::DisabledIcon(QStringLiteral("theme:move_tool.png")));
    }
    m_bar = new VLMoveToolbar;
    m_bar->setWindowTitle(MoveText("Move tool"));
    RegisterToolUI(m_bar, nullptr);
    // The alignment tool gets a function instead of an adapter, so the adapter is looked up at the
    // time of the call and a change of view needs no update here.
    m_alignment = new AlignmentTool(m_bar, [this]() { return GetCurrentAdapter(); });
    connect(m_bar, &VLMoveToolbar::ShowFrameChanged, this, &MoveTool::OnShowTransformControls);
    KestAppKeyHook* hook = KestAppKeyHook::instance();
    connect(hook, &KestAppKeyHook::KeyPressed, this, &MoveTool::OnAnyKeyPressed);
    connect(hook, &KestAppKeyHook::KeyReleased, this, &MoveTool::OnAnyKeyReleased);
    if (VLApplication* application = VLApplication::GetInstance())
        connect(application, &VLApplication::FlushPluginData, this, &MoveTool::OnFlushData);
    CreateShortcuts();
}

void MoveTool::LoadSettings()
{
    const QVariant stored = VLApplication::GetUserValue(QStringLiteral("MoveTool/Active"));
    // A missing value leaves the tool active, and so does any text other than false or 0. Trimming
    // and lower-casing make a stored " False " count as false.
    bool active = true;
    if (stored.isValid()) {
        const QString text = stored.toString().trimmed().toLower();
        active = !(text == QLatin1String("false") || text == QLatin1String("0"));
    }
    if (VLActivateAction* action = GetActivateAction()) {
        action->SetChecked(active);
        if (GetToolBoxButton())
            GetToolBoxButton()->setChecked(active);
    }
}

void MoveTool::SaveSettings()
{
    if (VLActivateAction* action = GetActivateAction())
        VLApplication::SetUserValue(QStringLiteral("MoveTool/Active"), action->IsChecked());
}

bool MoveTool::IsAllowChange()
{
    // False from the moment a gesture takes its locks until it ends. A guide dragged with the
    // mouse doesn't set m_dragInProgress, so it doesn't hold the tool.
    return !m_dragInProgress;
}

// ---- the current view ------------------------------------------------------------

KTDocumentInterface* MoveTool::Document() const
{
    KTDocumentViewAdapter* adapter = GetCurrentAdapter();
    return adapter ? adapter->GetDocument() : nullptr;
}

KTDocumentModel* MoveTool::Model() const
{
    VLDocumentView* view = GetDocumentView();
    return view ? view->GetModel() : nullptr;
}

KTDocumentGuides* MoveTool::Guides() const
{
    VLDocumentWidget* window = GetDocumentWidget();
    return window ? window->GetKTDocumentGuides() : nullptr;
}

QList<int> MoveTool::SelectedRows() const
{
    QList<int> rows;
    VLDocumentView* view = GetDocumentView();
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!selection)
        return rows;
    // Several indexes can share a row, so repeated rows are dropped. The result is in ascending
    // order, and empty without a view or a selection model.
    for (const QModelIndex& index : selection->selectedIndexes())
        if (!rows.contains(index.row()))
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool MoveTool::IsSelectedLayerLocked() const
{
    KTDocumentModel* model = Model();
    if (!model)
        return false;
    // One locked row makes the whole selection count as locked. BeginMove tests the same two bits
    // again on the rows that CollectSelectedLayers gives it.
    for (int row : SelectedRows())
        if (model->GetLockFlags(row) & (4u | 8u))
            return true;
    return false;
}

bool MoveTool::LockDocument()
{
    KTDocumentInterface* document = Document();
    if (!document || !document->Lock())
        return false;
    // The document is remembered because the current view may show another one, or none, by the
    // time of the unlock. The shortcuts go off together with the lock and come back in
    // UnlockDocument.
    m_lockedDocument = document;
    KestAppKeyHook::instance()->DisableAllRegisteredShortcuts();
    return true;
}

void MoveTool::UnlockDocument()
{
    // Without a remembered lock there is nothing to undo, so each path that ends a gesture can
    // call this without asking. When Unlock refuses, the pointer is kept for a later call, and the
    // shortcuts stay disabled until one succeeds.
    if (!m_lockedDocument)
        return;
    if (!m_lockedDocument->Unlock()) {
        VL_LOG(QStringLiteral("Error to unlock the document."));
        return;
    }
    m_lockedDocument = nullptr;
    KestAppKeyHook::instance()->EnableAllRegisteredShortcuts();
}

void MoveTool::ClearMove()
{
    m_layers.clear();
    m_masks.clear();
    if (KTDocumentGuides* guides = Guides())
        guides->ClearLayersGeomerty();
}

void MoveTool::EndTemporaryActivation()
{
    // An implicit activation lasts only as long as Control is held. If Control is still down when
    // a drag ends, the tool stays active for the next one.
    VLActivateAction* action = GetActivateAction();
    if (action && !action->IsChecked() && action->IsImplicitlyChecked() && !(Modifiers() & Qt::ControlModifier))
        action->SetImplicitChecked(false);
}

Qt::KeyboardModifiers MoveTool::Modifiers() const
{
    // The key hook's view of Shift, Control and Alt counts as well as the
    // window system's.
    return QGuiApplication::keyboardModifiers() | KestAppKeyHook::keyboardModifiers();
}

void MoveTool::ShowInformation(const QString& text)
{
    KTMessageBox::Information(KTMdiArea::MainWindow(), MoveText("Velmora"), text, KTMessageBox::Close,
                              KTMessageBox::Close);
}

void MoveTool::OnViewAttached(VLDocumentView* view)
{
    VLUserInteractionTool::OnViewAttached(view);
    // Qt::UniqueConnection keeps a second attach of the same view from doubling the calls. Each
    // connection made in this method needs its counterpart in OnViewDetached, or a view that is no
    // longer current would go on driving the frame.
    if (m_alignment && view && view->GetLayerSelection())
        connect(view->GetLayerSelection(), &QItemSelectionModel::selectionChanged, m_alignment,
                &AlignmentTool::UpdateBar, Qt::UniqueConnection);
    if (view && view->GetLayerSelection())
        connect(view->GetLayerSelection(), &QItemSelectionModel::selectionChanged, this, &MoveTool::UpdateFrame,
                Qt::UniqueConnection);
    if (view && view->GetModel())
        connect(view->GetModel(), &KTDocumentModel::MaskSelectedChanged, this, &MoveTool::UpdateFrame,
                Qt::UniqueConnection);
    if (KTDocumentInterface* document = Document()) {
        connect(document, &KTDocumentInterface::LayerPositionChanged, this, &MoveTool::RebuildFrame,
                Qt::UniqueConnection);
        connect(document, &KTDocumentInterface::MaskPositionChanged, this, &MoveTool::RebuildFrame,
                Qt::UniqueConnection);
        connect(document, &KTDocumentInterface::LayerDataChanged, this, &MoveTool::RebuildFrame,
                Qt::UniqueConnection);
        connect(document, &KTDocumentInterface::LayerMaskChanged, this, &MoveTool::RebuildFrame,
                Qt::UniqueConnection);
        connect(document, &KTDocumentInterface::LayerMaskDeleted, this, &MoveTool::UpdateFrame,
                Qt::UniqueConnection);
        connect(document, &KTDocumentInterface::SelectionChanged, this, &MoveTool::RebuildFrame,
                Qt::UniqueConnection);
        connect(document, &KTDocumentInterface::SelectionMovedTo, this, &MoveTool::RebuildFrame,
                Qt::UniqueConnection);
        connect(document, &KTDocumentInterface::BackupProcessing, this, &MoveTool::OnBackupProcessing,
                Qt::UniqueConnection);
        connect(document, &KTDocumentInterface::BackupFinished, this, &MoveTool::OnBackupFinished,
                Qt::UniqueConnection);
    }
    // A round may already be reading the document this view shows.
    KTDocumentViewAdapter* adapter = GetCurrentAdapter();
    m_backupRunning = adapter && adapter->IsBackupRunning();
    // The pointer counts as inside a newly attached view until a hover leave says otherwise,
    // because OnKeyPressed ignores keys while it is outside.
    m_pointerOutside = false;
    if (m_alignment)
        m_alignment->UpdateBar();
    UpdateFrame();
}

void MoveTool::OnActivationChanged(bool active)
{
    VLUserInteractionTool::OnActivationChanged(active);
    if (active) {
        UpdateFrame();
        return;
    }
    if (KTDocumentGuides* guides = Guides())
        guides->ReleaseActiveGuides();
    RemoveFrame();
}

void MoveTool::OnViewDetached(VLDocumentView* view)
{
    // Null for signal and slot drops each connection from this selection model to the alignment
    // tool. Those to this object are named one by one below, so other connections between the same
    // two objects stay.
    if (m_alignment && view && view->GetLayerSelection())
        disconnect(view->GetLayerSelection(), nullptr, m_alignment, nullptr);
    if (view && view->GetLayerSelection())
        disconnect(view->GetLayerSelection(), &QItemSelectionModel::selectionChanged, this, &MoveTool::UpdateFrame);
    if (view && view->GetModel()) {
        disconnect(view->GetModel(), &KTDocumentModel::MaskSelectedChanged, this, &MoveTool::UpdateFrame);
        if (KTDocumentInterface* document = view->GetModel()->GetDocument()) {
            disconnect(document, &KTDocumentInterface::LayerPositionChanged, this, &MoveTool::RebuildFrame);
            disconnect(document, &KTDocumentInterface::MaskPositionChanged, this, &MoveTool::RebuildFrame);
            disconnect(document, &KTDocumentInterface::LayerDataChanged, this, &MoveTool::RebuildFrame);
            disconnect(document, &KTDocumentInterface::LayerMaskChanged, this, &MoveTool::RebuildFrame);
            disconnect(document, &KTDocumentInterface::LayerMaskDeleted, this, &MoveTool::UpdateFrame);
            disconnect(document, &KTDocumentInterface::SelectionChanged, this, &MoveTool::RebuildFrame);
            disconnect(document, &KTDocumentInterface::SelectionMovedTo, this, &MoveTool::RebuildFrame);
            disconnect(document, &KTDocumentInterface::BackupProcessing, this, &MoveTool::OnBackupProcessing);
            disconnect(document, &KTDocumentInterface::BackupFinished, this, &MoveTool::OnBackupFinished);
        }
    }
    RemoveFrame();
    if (m_timer != -10) {
        killTimer(m_timer);
        m_timer = -10;
    }
    if (m_dragInProgress) {
        // The window goes mid-gesture: what moved so far stays, recorded
        // (content keeps floating in its place).
        const QPointF delta = m_moveState == MoveGuides ? QPointF() : m_keyDelta;
        // PlaceContent takes the delta in view units and CommitMove takes document pixels, hence
        // the ratio in only one of the two calls.
        if (m_moveState == MoveCutContent || m_moveState == MoveCopiedContent)
            PlaceContent(delta);
        else if (!delta.isNull())
            CommitMove(delta * m_ratio);
        if (KTDocumentViewAdapter* adapter = GetCurrentAdapter())
            adapter->Unlock();
    }
    UnlockDocument();
    ReleaseThumbnails();
    m_dragInProgress = m_dragActive = m_guideDrag = false;
    m_keyDelta = QPointF();
    ClearMove();
    m_backupRunning = false;
    // The base class comes last, since the steps above still look up the adapter, the guides and
    // the document of the view.
    VLUserInteractionTool::OnViewDetached(view);
}

// While this flag is set, the handlers for mouse press, move and release and for both key events
// return at once, so no gesture starts in a document that a backup is reading.
void MoveTool::OnBackupProcessing()
{
    m_backupRunning = true;
}

void MoveTool::OnBackupFinished()
{
    m_backupRunning = false;
}

// ---- what moves -------------------------------------------------------------------

bool MoveTool::BeginMove(bool keyboard)
{
    // Decides what the gesture moves and records where it starts. Content is lifted when there is
    // a selection, exactly one row is chosen, that row is a raster layer or has its mask selected,
    // and a mouse press fell inside the selection; otherwise whole layers and masks move. On false
    // nothing may move, and the caller has to give back the locks it took.
    m_layers.clear();
    m_masks.clear();
    KTDocumentGuides* guides = Guides();
    if (guides)
        guides->ClearLayersGeomerty();
    KTDocumentInterface* document = Document();
    KTDocumentModel* model = Model();
    if (!document || !model)
        return false;
    m_moveState = document->HasSelection() ? MoveLayersAndSelection : MoveLayers;
    const QList<int> chosen = SelectedRows();
    if (m_moveState == MoveLayersAndSelection && chosen.size() == 1) {
        // Row r of the model is layer r + 1 of the document, so row 0 is layer 1. The maps below
        // are keyed by row, the document calls take the layer index.
        const int row = chosen.first();
        const bool mask = model->GetMaskSelected(row);
        if ((mask || document->GetLayerType(uint(row + 1)) == KTDocumentInterface::RasterLayer) &&
            (keyboard || IsPointInSelection((m_press * m_ratio).toPoint()))) {
            // Alt chooses a copy at the start of the gesture. Pressing or releasing it later
            // changes nothing, as the choice is made only here.
            m_moveState = (Modifiers() & Qt::AltModifier) ? MoveCopiedContent : MoveCutContent;
            m_selectionOrigin = document->GetSelectionMaskOffset();
            // The lock test concerns the layer's own pixels and is skipped when the mask is the
            // target.
            if (!mask && (document->GetLayerLocks(uint(row + 1)) &
                          (KTDocumentInterface::FlagLockImagePixels | KTDocumentInterface::FlagLockAll))) {
                m_moveState = MoveLayers;
                ShowInformation(MoveText("Cannot move the selection. Layer is locked."));
                return false;
            }
            return m_moveState == MoveCutContent ? BeginCutMove() : BeginCopyMove();
        }
    }
    // Layers move: content of this view floating so far lands first.
    if (VLDocumentView* view = GetDocumentView())
        CommitLiftOfHistory(view->GetHistory());
    if (m_moveState == MoveLayersAndSelection)
        m_selectionOrigin = document->GetSelectionMaskOffset();
    const std::set<int> rows = CollectSelectedLayers(document, model, SelectedRows());
    if (rows.empty())
        return false;
    // A row can move if its mask is selected, if it is a raster or text layer, or if it is an
    // adjustment or fill layer with a linked mask. One such row is enough to go on. The message
    // appears only when there is none, and only for the mouse.
    const auto qualifies = [&](int row) {
        const int kind = document->GetLayerType(uint(row + 1));
        return model->GetMaskSelected(row) || kind == KTDocumentInterface::RasterLayer ||
               kind == KTDocumentInterface::TextLayer ||
               ((kind == KTDocumentInterface::AdjustmentLayer || kind == KTDocumentInterface::ColorFillLayer) &&
                model->GetMaskLinked(row));
    };
    if (std::none_of(rows.begin(), rows.end(), qualifies)) {
        ClearMove();
        if (!keyboard)
            ShowInformation(MoveText("Cannot move an adjustment layer directly, try moving layer mask instead"));
        return false;
    }
    for (int row : rows) {
        // One locked row cancels the whole move, so the origins gathered from earlier rows are
        // dropped too.
        if (model->GetLockFlags(row) & (4u | 8u)) {
            ClearMove();
            return false;
        }
        const uint index = uint(row + 1);
        const int kind = document->GetLayerType(index);
        const bool fixedContent = kind == KTDocumentInterface::AdjustmentLayer || kind == KTDocumentInterface::ColorFillLayer;
        const QRect layerRect = document->GetLayerRect(index);
        const QRect maskRect = document->HasLayerMask(index) ? document->GetMaskRect(index) : QRect();
        const LayerOrigin origin{QPointF(model->GetLayerOffset(row)), model->GetTextLayerTransformation(row)};
        // With the mask selected, the mask leads and the layer follows only when linked; otherwise
        // the layer leads and a linked mask follows. The guides get only the leading rectangle.
        // For an adjustment or fill layer the layer part is left out and just the mask moves.
        if (model->GetMaskSelected(row)) {
            if (!maskRect.isEmpty()) {
                m_masks.insert(row, model->GetMaskOffset(row));
                if (guides)
                    guides->AddLayerGeomerty(maskRect);
            }
            if (model->GetMaskLinked(row) && !fixedContent && !layerRect.isEmpty())
                m_layers.insert(row, origin);
            continue;
        }
        if (!fixedContent && !layerRect.isEmpty()) {
            m_layers.insert(row, origin);
            if (guides)
                guides->AddLayerGeomerty(layerRect);
        }
        if (model->GetMaskLinked(row) && !maskRect.isEmpty())
            m_masks.insert(row, model->GetMaskOffset(row));
    }
    return true;
}

void MoveTool::ApplyMove(const QPointF& delta)
{
    KTDocumentInterface* document = Document();
    if (!document || m_layerLocked)
        return;
    // Targets are worked out from the recorded origins, not from the present places, so repeated
    // calls don't pile up rounding and a zero delta puts everything back. With a ratio of 2, a
    // delta of 3.4 gives 6.8 pixels, and an offset of 10 lands on 17.
    const QPointF p = delta * m_ratio;
    if (m_moveState == MoveCutContent || m_moveState == MoveCopiedContent) {
        if (Lift* lift = CurrentLift()) {
            SetMoving(lift, true);
            // The worker expects an absolute selection offset, so the shift is added to the one
            // recorded in BeginMove.
            lift->thread->MoveAsync((QPointF(m_selectionOrigin) + p).toPoint());
        }
        return;
    }
    QList<QPair<uint, QPoint>> positions;
    for (auto it = m_layers.cbegin(); it != m_layers.cend(); ++it) {
        const uint index = uint(it.key() + 1);
        if (document->GetLayerRect(index).isEmpty())
            continue;
        const QPoint moved = (it->offset + p).toPoint();
        if (document->GetLayerType(index) == KTDocumentInterface::TextLayer)
            document->SetTextTransformation(index, QMatrix4x4(MovedText(it->text, it->offset, moved)));
        const auto mask = m_masks.constFind(it.key());
        if (mask != m_masks.cend()) {
            // A layer that moves together with its mask gets both places in one call. The
            // remaining layers are gathered and placed in one call after the loop.
            document->SetLayerAndMaskPosition(index, moved, (QPointF(*mask) + p).toPoint());
            continue;
        }
        positions.append({index, moved});
    }
    if (!positions.isEmpty())
        document->SetLayerPositions(positions);
    // Masks whose row is in m_layers belong to the loop above, so only those that move without
    // their layer are placed here.
    for (auto it = m_masks.cbegin(); it != m_masks.cend(); ++it)
        if (!m_layers.contains(it.key()))
            document->SetMaskPosition(uint(it.key() + 1), (QPointF(*it) + p).toPoint());
    if (m_moveState == MoveLayersAndSelection)
        document->MoveToSelection((QPointF(m_selectionOrigin) + p).toPoint());
}

void MoveTool::CommitMove(const QPointF& p)
{
    KTDocumentInterface* document = Document();
    // Here p is already in document pixels, unlike the delta of ApplyMove. With both maps empty
    // there is nothing to record, and no command is made.
    if (!document || (m_layers.isEmpty() && m_masks.isEmpty()))
        return;
    auto* data = new MoveCommandData;
    data->SetDelta(p.toPoint());
    if (!m_layers.isEmpty()) {
        const LayerOrigin& lowest = m_layers.first();
        data->SetTextLayerOldTransformation(lowest.text);
        // The new transformation uses the same sum and rounding as ApplyMove, so a redo puts the
        // text where the drag showed it.
        data->SetTextLayerNewTransformation(MovedText(lowest.text, lowest.offset, (lowest.offset + p).toPoint()));
    }
    // Each text layer keeps a pair of its own: the common pair is the lowest
    // layer's, and undo or redo would give it to every other text layer.
    for (auto it = m_layers.cbegin(); it != m_layers.cend(); ++it) {
        const uint index = uint(it.key() + 1);
        if (document->GetLayerType(index) == KTDocumentInterface::TextLayer)
            data->SetTextLayerTransformations(index, it->text,
                                              MovedText(it->text, it->offset, (it->offset + p).toPoint()));
    }
    QList<uint> layers, masks;
    for (int row : m_layers.keys())
        layers << uint(row + 1);
    for (int row : m_masks.keys())
        masks << uint(row + 1);
    data->SetLayers(layers);
    data->SetMasks(masks);
    VL_LOG(QStringLiteral("Move tool: %1 layers and %2 masks moved by %3, %4 pixels.")
               .arg(layers.size())
               .arg(masks.size())
               .arg(p.toPoint().x())
               .arg(p.toPoint().y()));
    auto* command = new MoveCommand(document, false);
    command->SetIcon(QLatin1String(kMoveIcon));
    command->setText(MoveText("Move tool"));
    command->SetCommandData(data);
    VLDocumentView* view = GetDocumentView();
    KestUndoStack* stack = view ? view->GetHistory() : nullptr;
    if (!stack) {
        // Without a history the command is carried out once and deleted: the move takes effect but
        // can't be undone.
        command->redo();
        delete command;
        return;
    }
    stack->push(command);
}

// ---- the mouse ----------------------------------------------------------------------

QPointF MoveTool::SnappedDelta(const QPointF& pointer) const
{
    // GetNearestGuide fills in a position, not a distance, so the press point is subtracted from
    // it to get a delta again. Without guides, or when it answers false, the plain distance from
    // the press is used.
    const QPointF delta = pointer - m_press;
    KTDocumentGuides* guides = Guides();
    if (!guides || guides->GetGuidesCount() == 0)
        return delta;
    QPointF snapped;
    if (guides->GetNearestGuide(pointer, delta, snapped))
        return snapped - m_press;
    return delta;
}

void MoveTool::StartDynamicScaling()
{
    KTDocumentInterface* document = Document();
    VLDocumentView* view = GetDocumentView();
    m_scaling = false;
    // With a selection, or with scaling disabled, m_scaling stays false, and the release then asks
    // for no full blend.
    if (!document || !view || !document->IsDynamicResolutionScalingEnabled() || document->HasSelection())
        return;
    const double zoom = view->GetScale();
    // The zoom is rounded up to the next ten percent, with 10 as the lowest level. A zoom of 0.25
    // gives ceil(2.5) = 3, so level 30 and a factor of 0.3. The small subtraction keeps
    // floating-point noise just above a whole number from raising the level by another ten.
    const int level = zoom <= 0.1 ? 10 : 10 * int(std::ceil(10 * zoom - 1e-9));
    // The document's value is the highest level at which scaling is used: with a value of 50,
    // level 30 scales and level 60 doesn't.
    const bool active = level <= document->GetDynamicResolutionScalingValue();
    view->SetDynamicResolutionScalingActive(active);
    view->SetDynamicResolutionScalingValue(float(level) / 100.0f);
    document->SetDynamicResolutionScalingActive(active);
    document->SetDynamicResolutionScalingFactor(float(level) / 100.0f);
    m_scaling = active;
}

void MoveTool::StopDynamicScaling()
{
    KTDocumentInterface* document = Document();
    VLDocumentView* view = GetDocumentView();
    if (!document)
        return;
    if (document->IsDynamicResolutionScalingActive()) {
        if (view)
            view->SetDynamicResolutionScalingActive(false);
        document->SetDynamicResolutionScalingActive(false);
    }
    document->SetDynamicResolutionScalingHold(true);
}

// Every move of a drag changes the moved layers, and a thumbnail averages
// the whole of its layer: made at every move they would cost more than the
// move itself. The panels keep the thumbnails from before the drag and get
// the new ones, made once, when it ends.
void MoveTool::HoldThumbnails()
{
    // A hold left from an earlier gesture is ended first, so no more than one model is held by
    // this tool at a time.
    ReleaseThumbnails();
    if (KTDocumentModel* model = Model()) {
        model->HoldThumbnails(true);
        m_heldThumbnails = model;
    }
}

void MoveTool::ReleaseThumbnails()
{
    // The model remembered at the hold is released, not the current one, which may have changed
    // with the view.
    if (KTDocumentModel* model = m_heldThumbnails.data())
        model->HoldThumbnails(false);
    m_heldThumbnails.clear();
}

void MoveTool::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                            const Tablet::TabletProperties&)
{
    if (m_backupRunning)
        return;
    KTDocumentGuides* guides = Guides();
    Qt::Orientation orientation = Qt::Horizontal;
    // A guide under the pointer wins over the frame, so guides can still be dragged while the
    // frame shows.
    if (IsFrameShown() && !(guides && guides->IsGuide(pos, orientation))) {
        // The frame is a doorway: the press begins a free transformation.
        TransformationTool* transform = TransformationTool::Instance();
        if (!transform->IsActive()) {
            RemoveFrame();
            QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
            event.setScenePos(pos);
            event.setButton(button);
            event.setButtons(buttons);
            event.setModifiers(Modifiers());
            transform->BeginFreeTransform(&event, false);
        }
        return;
    }
    if (button != Qt::LeftButton || m_dragInProgress)
        return;
    m_layers.clear();
    // BeginMove and SnappedDelta both measure from this point, so it is set before either of them
    // runs.
    m_press = pos;
    if (guides && guides->IsGuide(pos, orientation, Modifiers() & Qt::ShiftModifier)) {
        SetGuideCursor(orientation, true);
        // A guide drag sets m_dragActive but not m_dragInProgress: it takes no locks, and the move
        // and release handlers deal with it before they look at layers.
        m_guideDrag = true;
        m_guideMoved = false;
        m_dragActive = true;
        return;
    }
    if (guides && guides->HasActiveGuides())
        guides->ReleaseActiveGuides();
    KTDocumentInterface* document = Document();
    KTDocumentViewAdapter* adapter = GetCurrentAdapter();
    if (!document || !adapter || adapter->IsLocked())
        return;
    // With a selection, only a press within its bounding rectangle starts a move; without one, the
    // rectangle of layer 0 is the limit. The press position is scaled to document pixels for the
    // test.
    QRect area = document->GetSelectionGeometry();
    if (area.isEmpty())
        area = document->GetLayerRect(0);
    if (!area.contains((pos * m_ratio).toPoint()))
        return;
    m_layerLocked = IsSelectedLayerLocked();
    if (m_layerLocked) {
        // Nothing is locked or moved in this case. The flag only lets the release get as far as
        // showing the message.
        m_dragActive = true;
        return;
    }
    if (!adapter->Lock())
        return;
    LockDocument();
    m_moveState = MoveLayers;
    m_dragInProgress = true;
    // On false the locks and m_dragInProgress have to be taken back right here: m_dragActive is
    // still false, so the release handler would return before reaching its own unlocking.
    if (!BeginMove(false)) {
        adapter->Unlock();
        UnlockDocument();
        m_dragInProgress = false;
        EndTemporaryActivation();
        return;
    }
    if (VLDocumentView* view = GetDocumentView())
        view->EnableAutoscroll(true);
    HoldThumbnails();
    StartDynamicScaling();
    m_dragActive = true;
}

void MoveTool::OnMouseMove(const QPointF& pos, const QPointF&, Qt::MouseButtons, const Tablet::TabletProperties&)
{
    if (m_backupRunning)
        return;
    if (m_guideDrag) {
        if (KTDocumentGuides* guides = Guides()) {
            // The guides take the whole distance from the press, not the step since the last
            // event; the release then fixes their new starting points with
            // UpdateOriginalPositions. m_guideMoved stays true once the pointer has left the press
            // point.
            guides->MoveActiveGuidesByDelta(pos - m_press);
            m_guideMoved = m_guideMoved || pos != m_press;
        }
        return;
    }
    if (!m_dragInProgress && !m_dragActive) {
        // Hovering: the guide under the pointer shows which way it drags.
        KTDocumentGuides* guides = Guides();
        Qt::Orientation orientation = Qt::Horizontal;
        // The move cursor is put back only when a guide cursor is showing, so plain hovering
        // doesn't set it again at every event.
        if (guides && guides->IsGuide(pos, orientation))
            SetGuideCursor(orientation, false);
        else if (m_guideCursor)
            UpdateCursor(pos);
        return;
    }
    if (!m_dragInProgress || !m_dragActive)
        return;
    ApplyMove(SnappedDelta(pos));
}

void MoveTool::OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons)
{
    if (m_backupRunning)
        return;
    if (button != Qt::LeftButton || !m_dragActive)
        return;
    m_dragActive = false;
    if (m_guideDrag) {
        m_guideDrag = false;
        if (KTDocumentGuides* guides = Guides()) {
            guides->MoveActiveGuidesByDelta(pos - m_press);
            // A guide dropped exactly at the press point gets no history entry, even if it was
            // elsewhere in between.
            if (m_guideMoved && pos != m_press)
                guides->CreateMoveHistoryCommand();
            guides->UpdateOriginalPositions();
        }
        m_press = QPointF();
        return;
    }
    if (m_layerLocked) {
        m_layerLocked = false;
        if (IsSelectedLayerLocked())
            ShowInformation(MoveText("Cannot move the image. Layer is locked."));
        return;
    }
    UnlockDocument();
    KTDocumentViewAdapter* adapter = GetCurrentAdapter();
    bool fullPass = false;
    if (m_dragInProgress && adapter) {
        // The flag is kept in a local because the full blend comes only after scaling is off and
        // the layers have their final places.
        const bool scaled = m_scaling;
        StopDynamicScaling();
        m_scaling = false;
        adapter->Unlock();
        m_dragInProgress = false;
        if (VLDocumentView* view = GetDocumentView())
            view->EnableAutoscroll(false);
        KTDocumentInterface* document = Document();
        if (!document) {
            VL_LOG(QStringLiteral("Null document."));
            return;
        }
        const QPointF delta = SnappedDelta(pos);
        if (KTDocumentGuides* guides = Guides())
            guides->ClearLayersGeomerty();
        // Whether anything moved is judged in rounded document pixels, the measure that CommitMove
        // records. With a ratio of 1, a drag of (0.4, -0.3) counts as no move; with a ratio of 2
        // it becomes (0.8, -0.6), rounds to (1, -1) and is committed.
        const QPoint whole = (delta * m_ratio).toPoint();
        if (m_moveState == MoveCutContent || m_moveState == MoveCopiedContent) {
            // The content keeps floating where it was let go.
            PlaceContent(delta);
        } else if (whole.isNull()) {
            // Back where it began: the layers return exactly, no row.
            ApplyMove(QPointF());
            if (scaled)
                document->BlendAll();
            fullPass = scaled;
        } else {
            // The release point can differ from the last move event, so the final place is applied
            // before it is recorded.
            ApplyMove(delta);
            CommitMove(delta * m_ratio);
            if (scaled)
                document->BlendAll();
            fullPass = scaled;
        }
    }
    // The release's own changes above are among what the thumbnails show.
    // After a scaled drag they wait for the full pass asked for above: made
    // beside it they would take the pool's threads it composes on.
    KTDocumentModel* held = m_heldThumbnails.data();
    if (fullPass && held) {
        held->ReleaseThumbnailsWhenComposed(true);
        // With the pointer cleared, the ReleaseThumbnails below finds nothing to do; otherwise it
        // would end the hold at once instead of after the full pass.
        m_heldThumbnails.clear();
    }
    ReleaseThumbnails();
    EndTemporaryActivation();
    m_press = QPointF();
    UpdateFrame();
}

void MoveTool::UpdateCursor(const QPointF&)
{
    if (VLDocumentView* view = GetDocumentView())
        view->SetOverrideCursor(m_moveCursor);
    m_guideCursor = false;
}

void MoveTool::SetGuideCursor(Qt::Orientation orientation, bool drag)
{
    VLDocumentView* view = GetDocumentView();
    if (!view)
        return;
    const bool vertical = orientation == Qt::Vertical;
    const char* name = drag ? (vertical ? "theme:drag_vertical_guide_24.png" : "theme:drag_horizontal_guide_24.png")
                            : (vertical ? "theme:vertical_guide_hover_24.png" : "theme:horizontal_guide_hover_24.png");
    const QPixmap picture(VLStringHelper::DPIAdjustImageName(QLatin1String(name)));
    // A vertical guide's cursor holds at its top middle, a horizontal one's
    // at its left middle.
    view->SetOverrideCursor(vertical ? QCursor(picture, -1, 0) : QCursor(picture, 0, -1));
    // Tells OnMouseMove that the move cursor has to come back once the pointer leaves the guide.
    m_guideCursor = true;
}

void MoveTool::OnHoverEnter(const QPointF&)
{
    m_pointerOutside = false;
}

void MoveTool::OnHoverLeave(const QPointF&)
{
    m_pointerOutside = true;
}

// ---- the keys ----------------------------------------------------------------------------

double MoveTool::GetStep() const
{
    VLDocumentView* view = GetDocumentView();
    const double zoom = view ? view->GetScale() : 1.0;
    // Below full zoom the step grows so that step times zoom stays near 1: a zoom of 0.25 gives 4,
    // and 0.3 gives trunc(3.33) = 3. The small addition keeps a quotient just under a whole number
    // from losing one. A zoom that isn't positive counts like full zoom, which also avoids a
    // division by zero.
    if (zoom >= 1.0 || zoom <= 0)
        return 1.0;
    return std::trunc(1.0 / zoom + 1e-9);
}

double MoveTool::GetStep10() const
{
    VLDocumentView* view = GetDocumentView();
    const double zoom = view ? view->GetScale() : 1.0;
    // The same rule for ten times the distance, truncated after the division: a zoom of 0.3 gives
    // 33, not ten times 3.
    if (zoom >= 1.0 || zoom <= 0)
        return 10.0;
    return std::trunc(10.0 / zoom + 1e-9);
}

void MoveTool::SetKeyStep(int key)
{
    // Without a document the step is zero, as it is for a key that is no arrow. Up is negative
    // because y grows downwards.
    const double s = Document() ? GetStep() : 0.0;
    m_keyStep = QPointF();
    if (key == Qt::Key_Left)
        m_keyStep.setX(-s);
    else if (key == Qt::Key_Up)
        m_keyStep.setY(-s);
    else if (key == Qt::Key_Right)
        m_keyStep.setX(s);
    else if (key == Qt::Key_Down)
        m_keyStep.setY(s);
    // The key press applies the first step itself, so the running total starts with that step and
    // the timer adds to it.
    m_keyDelta = m_keyStep;
}

void MoveTool::OnKeyPressed(int key)
{
    if (m_backupRunning)
        return;
    KTDocumentViewAdapter* adapter = GetCurrentAdapter();
    if (!adapter || m_pointerOutside || (Modifiers() & Qt::ControlModifier))
        return;
    KTDocumentGuides* guides = Guides();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        CommitCurrentLift();
        return;
    }
    if (key == Qt::Key_Delete) {
        if (!m_guideDrag && guides)
            guides->RemoveActiveGuides();
        return;
    }
    if (!IsArrow(key) || m_guideDrag)
        return;
    // Arrows go to the guides only when no layer row is selected; with a row selected the layers
    // move, even if guides are active.
    if (guides && guides->HasActiveGuides() && SelectedRows().isEmpty()) {
        if (!adapter->Lock())
            return;
        // The adapter's lock was taken first, so it has to be given back when the document can't
        // be locked.
        if (!LockDocument()) {
            adapter->Unlock();
            return;
        }
        m_dragInProgress = true;
        m_moveState = MoveGuides;
        SetKeyStep(key);
        guides->MoveActiveGuidesByDelta(m_keyStep);
        m_timer = startTimer(100, Qt::CoarseTimer);
        return;
    }
    m_layerLocked = IsSelectedLayerLocked();
    if (m_layerLocked) {
        // A key press on a locked layer ends here without a message. The flag must not stay set,
        // as ApplyMove does nothing while it is true.
        m_layerLocked = false;
        return;
    }
    if (!adapter->Lock())
        return;
    if (!LockDocument()) {
        adapter->Unlock();
        return;
    }
    m_moveState = MoveLayers;
    m_dragInProgress = true;
    // With the keyboard flag, BeginMove doesn't test a press point against the selection and shows
    // no message when none of the layers can move.
    if (!BeginMove(true)) {
        adapter->Unlock();
        UnlockDocument();
        m_dragInProgress = false;
        m_moveState = MoveLayers;
        return;
    }
    SetKeyStep(key);
    HoldThumbnails();
    ApplyMove(m_keyStep);
    // Repeats come from this timer every 100 milliseconds until an arrow key is released.
    m_timer = startTimer(100, Qt::CoarseTimer);
}

void MoveTool::RepeatForTesting()
{
    if (m_timer == -10)
        return;
    // Both branches pass on the running total, since places are measured from the start of the
    // nudge. With a step of 4, the key press applies 4 and the repeats apply 8, 12 and 16.
    m_keyDelta += m_keyStep;
    if (m_moveState == MoveGuides) {
        if (KTDocumentGuides* guides = Guides())
            guides->MoveActiveGuidesByDelta(m_keyDelta);
    } else {
        ApplyMove(m_keyDelta);
    }
}

void MoveTool::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer)
        RepeatForTesting();
}

void MoveTool::OnKeyReleased(int key)
{
    if (m_backupRunning)
        return;
    // The release of any arrow ends the nudge, not just of the one that began it. The adapter is
    // tested here because EndNudge uses it without a check.
    if (!IsArrow(key) || m_guideDrag || !GetCurrentAdapter() || m_timer == -10)
        return;
    EndNudge();
}

void MoveTool::EndNudge()
{
    UnlockDocument();
    if (!m_dragInProgress)
        return;
    GetCurrentAdapter()->Unlock();
    m_dragInProgress = false;
    killTimer(m_timer);
    // OnKeyReleased and RepeatForTesting read -10 as no nudge in progress, so neither acts again
    // after this.
    m_timer = -10;
    if (m_moveState == MoveGuides) {
        m_moveState = MoveLayers;
        if (KTDocumentGuides* guides = Guides())
            guides->UpdateOriginalPositions();
    } else if (m_moveState == MoveCutContent || m_moveState == MoveCopiedContent) {
        // Nudged content keeps floating.
        PlaceContent(m_keyDelta);
    } else if (!m_keyDelta.isNull()) {
        CommitMove(m_keyDelta * m_ratio);
    }
    ReleaseThumbnails();
    m_keyDelta = QPointF();
    // The origins are dropped last, because CommitMove above still reads them.
    ClearMove();
}
