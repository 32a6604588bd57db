// The free transform tool (TransformationToolPrivate): its construction, menus,
// current view, availability and activation. The life of a transformation,
// the frames and the drags have files of their own.

#include "TransformationTool_p.h"

#include "IDocumentView.h"
#include "KTDocumentGuides.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KTPathSelectionModel.h"
#include "KTPathsListModel.h"
#include "KTShortcut.h"
#include "TransformationThread.h"
#include "TransformationTool.h"
#include "TransformationToolSupport.h"
#include "VLActivateActionByMember.h"
#include "VLApplication.h"
#include "VLCommonInfo.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLMenuManager.h"
#include "VLPixelRatioRound.h"
#include "VLSelectionContextMenu.h"
#include "VLStringHelper.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLTransformToolbar.h"

#include <QAction>
#include <QActionGroup>
#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMenu>

#include <map>

// ---- construction ------------------------------------------------------------

TransformationToolPrivate::TransformationToolPrivate(TransformationTool* facade) : QObject(facade), m_facade(facade)
{
    m_ratio = VLPixelRatioRound::GetPixelRatio();
    // A ratio of zero or less becomes 1.0, so code that multiplies or divides by m_ratio can't
    // collapse or flip a size.
    if (m_ratio <= 0)
        m_ratio = 1.0;
    m_rotateCursor = QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:rotate_cursor.png"))), 0, 0);
    m_moveCursor = QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:move_tool_cursor.png"))), 0, 0);

    m_thread = new TransformationThread(this);
    // The queued connection delivers the error from the event loop of the thread this object lives
    // in, after the emitting code has moved on. OnTransformationError therefore never runs on the
    // worker or in the middle of the call that failed.
    connect(m_thread, &TransformationThread::TransformationError, this, &TransformationToolPrivate::OnTransformationError,
            Qt::QueuedConnection);
    m_thread->start(QThread::InheritPriority);
    // start() returns as soon as the thread is launched, so the constructor waits here before it
    // wires up anything that could hand the thread work.
    m_thread->WaitForWorkObject();
    // The object listens to its own two change signals, so code that emits them needs no direct
    // call to ChangeTransform or ChangeWarpTransform.
    connect(this, &TransformationToolPrivate::TransformationChange, this, &TransformationToolPrivate::ChangeTransform);
    connect(this, &TransformationToolPrivate::WarpTransformationChange, this,
            &TransformationToolPrivate::ChangeWarpTransform);

    // IsAllowChange is handed over as a member pointer and acts as the veto on a change of tool.
    // Both toggle signals below end in OnExplicitlyActivated, which reads the state from the
    // action itself.
    m_activateAction = new VLActivateActionByMember<TransformationToolPrivate>(this, &TransformationToolPrivate::IsAllowChange);
    connect(m_activateAction, &VLActivateAction::ImplicitToggled, this, &TransformationToolPrivate::OnImplicitlyActivated);
    connect(m_activateAction, &VLActivateAction::Toggled, this, &TransformationToolPrivate::OnExplicitlyActivated);

    // The tool bar is created without a parent, so the destructor has to remove it from the
    // manager and delete it.
    m_toolBar = new VLTransformToolbar;
    m_toolBar->setWindowTitle(Tr("Transform toolbar"));
    connect(m_toolBar, &VLTransformToolbar::Commit, this, &TransformationToolPrivate::ApplyClicked);
    connect(m_toolBar, &VLTransformToolbar::Cancel, this, &TransformationToolPrivate::ResetClicked);
    connect(m_toolBar, &VLTransformToolbar::TransformationCenterChanged, this,
            &TransformationToolPrivate::ChangeControlPointState);
    BuildMenus();
}

// A running transformation is finished first, while the thread, the tool bar and the menus still
// exist. The thread goes next, once it is idle, and the menus and their entries go last.
TransformationToolPrivate::~TransformationToolPrivate()
{
    // The value -10 marks that no nudge timer is running, so killTimer is called for a real timer
    // id only.
    if (m_nudgeTimer != -10)
        killTimer(m_nudgeTimer);
    StopSnapping();
    if (m_active) {
        // m_finished is what Activate(false) reads to decide whether the thread's Cancel is
        // called, so it is set before the clean-up starts.
        m_finished = true;
        FinishTransformation();
        m_active = false;
    }
    VLToolBarManager::Remove(m_toolBar);
    delete m_toolBar;
    // Destroying a QThread object while its thread is still busy is fatal in Qt, so the wait has
    // to stay ahead of the delete.
    m_thread->WaitIdle();
    delete m_thread;
    m_thread = nullptr;
    delete m_shortcut;
    if (m_editOrders) {
        // These are the Edit menu places BuildMenus asks for: 9 for the Transform submenu, 10 for
        // Free Transform and 11 for Warp Transform.
        for (int order : {9, 10, 11})
            VLMenuManager::Take(VLMenuManager::EditMenu, order);
    }
    if (m_selectionMenu) {
        VLMenuManager::Take(VLMenuManager::SelectMenu, 5);
        // The selection context menu is a shared instance that doesn't belong to this object. The
        // two actions BuildMenus lent to it are taken out before they are deleted below.
        if (QMenu* menu = VLSelectionContextMenu::Instance()->GetMenu()) {
            if (!m_editEntries.isEmpty())
                menu->removeAction(m_editEntries.value(0));
            menu->removeAction(m_selectionTransform);
        }
    }
    // Only the edit entries need deleting by hand. The five mode entries are children of this
    // object, and the grid and turn entries are children of the menus that created them.
    qDeleteAll(m_editEntries);
    delete m_contextMenu;
    delete m_warpMenu;
    delete m_selectionMenu;
    delete m_transformMenu;
}

// ---- menus -------------------------------------------------------------------

void TransformationToolPrivate::BuildMenus()
{
    const QString alignment = VLCommonInfo::getMenuAlignmentObjectName();
    m_contextMenu = new QMenu;
    m_contextMenu->setObjectName(alignment);
    m_warpMenu = new QMenu;
    m_warpMenu->setObjectName(alignment);
    m_transformMenu = new QMenu(Tr("Transform"));
    m_transformMenu->setObjectName(alignment);
    VLMenuManager::CreateMenu(VLMenuManager::EditMenu, 9, m_transformMenu);

    QAction* warpFree = m_warpMenu->addAction(Tr("Free Transform"));
    m_warpMenu->addSeparator();
    m_warpEntries << warpFree;
    // arg() replaces both %1 marks, so size 4 gives the text "Grid 4x4" and calls
    // SetWarpGridSize(4, 4). The lambda copies size, because the loop variable is gone by the time
    // the entry is triggered.
    for (int size : {3, 4, 5}) {
        QAction* grid = m_warpMenu->addAction(Tr(QStringLiteral("Grid %1x%1").arg(size).toLatin1().constData()));
        connect(grid, &QAction::triggered, this, [this, size] { SetWarpGridSize(size, size); });
        m_warpEntries << grid;
    }

    // One exclusive group spans Free Transform, Warp Transform and the five modes, so checking one
    // of the seven unchecks the one before.
    m_contextGroup = new QActionGroup(this);
    m_contextGroup->setExclusive(true);
    // The trailing spaces are part of the translation keys. A lookup matches the source text
    // exactly, so trimming them here would lose the translation.
    const char* const contextTexts[] = {"Free Transform  ", "Warp Transform  "};
    for (const char* text : contextTexts) {
        QAction* entry = m_contextMenu->addAction(Tr(text));
        entry->setCheckable(true);
        m_contextGroup->addAction(entry);
        m_contextEntries << entry;
    }
    m_contextMenu->addSeparator();
    // Other code finds context entries by position: 0 is free, 1 is warp, 2 to 6 are these modes
    // in this order, and the turns and flips follow from 7. A new entry in between would shift the
    // links made further down.
    const char* const modeTexts[] = {"Scale", "Rotate", "Skew", "Distort", "Perspective"};
    for (const char* text : modeTexts) {
        QAction* entry = m_contextMenu->addAction(Tr(text));
        entry->setCheckable(true);
        m_contextGroup->addAction(entry);
        m_contextEntries << entry;
    }
    // This runs once for the context menu and once for the Transform menu, each time appending
    // five new actions to the given list. In m_modeEntries they land at 5 to 9, behind the five
    // checkable modes, which is why UncheckEntries takes only the first five.
    auto addTurns = [this](QMenu* menu, QList<QAction*>* list) {
        menu->addSeparator();
        QAction* r180 = menu->addAction(Tr("Rotate 180"));
        QAction* rcw = menu->addAction(Tr("Rotate 90 CW"));
        QAction* rccw = menu->addAction(Tr("Rotate 90 CCW"));
        menu->addSeparator();
        QAction* fh = menu->addAction(Tr("Flip Horizontal"));
        QAction* fv = menu->addAction(Tr("Flip Vertical"));
        connect(r180, &QAction::triggered, this, &TransformationToolPrivate::Rotate180);
        connect(rcw, &QAction::triggered, this, &TransformationToolPrivate::Rotate90CW);
        connect(rccw, &QAction::triggered, this, &TransformationToolPrivate::Rotate90CCW);
        connect(fh, &QAction::triggered, this, &TransformationToolPrivate::FlipHorizontal);
        connect(fv, &QAction::triggered, this, &TransformationToolPrivate::FlipVertical);
        for (QAction* a : {r180, rcw, rccw, fh, fv}) {
            a->setShortcut(QKeySequence());
            *list << a;
        }
    };
    addTurns(m_contextMenu, &m_contextEntries);

    // The Select menu is built before the early return below, so its three actions exist even if
    // the Edit menu gives no place for Free Transform.
    m_selectionMenu = new QMenu(Tr("Transform"));
    VLMenuManager::CreateMenu(VLMenuManager::SelectMenu, 5, m_selectionMenu);
    m_selectionTransform = m_selectionMenu->addAction(Tr("Transform selection"));
    m_selectionMenu->addSeparator();
    m_selectionFlipH = m_selectionMenu->addAction(Tr("Flip Horizontal"));
    m_selectionFlipV = m_selectionMenu->addAction(Tr("Flip Vertical"));
    connect(m_selectionTransform, &QAction::triggered, this, &TransformationToolPrivate::TransformSelectionActivated);
    connect(m_selectionFlipH, &QAction::triggered, this, &TransformationToolPrivate::FlipHorizontalSelection);
    connect(m_selectionFlipV, &QAction::triggered, this, &TransformationToolPrivate::FlipVerticalSelection);
    // The entries stay off until SetDocumentView finds a view whose document has a selection and
    // isn't locked.
    EnableSelectionEntries(false);

    QAction* free = VLMenuManager::CreateAction(VLMenuManager::EditMenu, 10);
    // Without this action m_editEntries and m_modeEntries stay empty and m_editOrders stays false.
    // That is why later code tests the size of m_editEntries before it uses an index.
    if (!free)
        return;
    m_editOrders = true;
    m_editGroup = new QActionGroup(this);
    m_editGroup->setExclusive(true);
    // Text after the tab is shown in the menu's shortcut column. It sets no key on the action:
    // Ctrl+T is handled by the KTShortcut that SetupToolBar creates.
    free->setText(Tr("Free Transform  ") + QStringLiteral("\tCtrl+T"));
    free->setShortcutContext(Qt::ApplicationShortcut);
    free->setCheckable(true);
    m_editGroup->addAction(free);
    m_editEntries << free;
    if (QMenu* selectionContext = VLSelectionContextMenu::Instance()->GetMenu()) {
        selectionContext->addAction(free);
        selectionContext->addAction(m_selectionTransform);
    }
    // The warp and context menus only pass their trigger on to the Edit entry, so a start from any
    // of them runs through the same action and the same handler.
    connect(warpFree, &QAction::triggered, free, &QAction::trigger);
    connect(m_contextEntries[0], &QAction::triggered, free, &QAction::trigger);
    // The lambda drops the checked flag that triggered() carries and lets FreeTransformActivated
    // use its default arguments.
    connect(free, &QAction::triggered, this, [this] { FreeTransformActivated(); });
    free->setEnabled(false);

    QAction* warp = VLMenuManager::CreateAction(VLMenuManager::EditMenu, 11);
    // Warp is optional: if the menu gives no action, m_editEntries holds one entry instead of two,
    // and code that wants the warp entry must check for a size above 1.
    if (warp) {
        warp->setText(Tr("Warp Transform"));
        warp->setCheckable(true);
        m_editGroup->addAction(warp);
        connect(m_contextEntries[1], &QAction::triggered, warp, &QAction::trigger);
        connect(warp, &QAction::triggered, this, &TransformationToolPrivate::WarpTransformActivated);
        m_editEntries << warp;
        warp->setEnabled(false);
    }

    using Slot = void (TransformationToolPrivate::*)();
    // The order must match modeTexts, because one index ties text, handler and context entry
    // together. For i = 1 that is "Rotate", RotateActivated and m_contextEntries[3], as the modes
    // start at 2 there.
    const Slot handlers[] = {&TransformationToolPrivate::ScaleActivated, &TransformationToolPrivate::RotateActivated,
                          &TransformationToolPrivate::SkewActivated, &TransformationToolPrivate::DistortActivated,
                          &TransformationToolPrivate::PerspectiveActivated};
    for (int i = 0; i < 5; ++i) {
        QAction* entry = new QAction(Tr(modeTexts[i]), this);
        entry->setCheckable(true);
        m_editGroup->addAction(entry);
        connect(m_contextEntries[2 + i], &QAction::triggered, entry, &QAction::trigger);
        connect(entry, &QAction::triggered, this, handlers[i]);
        m_modeEntries << entry;
        m_transformMenu->addAction(entry);
    }
    addTurns(m_transformMenu, &m_modeEntries);
    m_transformMenu->setEnabled(false);
}

// This can be called again, since the old shortcut is deleted and a new one made for the current
// main window. It needs BuildMenus to have run, because the shortcut triggers m_contextEntries[0].
void TransformationToolPrivate::SetupToolBar()
{
    if (m_toolBar)
        VLToolBarManager::Add(m_toolBar, m_toolBar->windowTitle());
    delete m_shortcut;
    m_shortcut = nullptr;
    if (QWidget* main = KTMdiArea::MainWindow()) {
        m_shortcut = new KTShortcut(main, QKeySequence(Qt::CTRL + Qt::Key_T));
        connect(m_shortcut, &KTShortcut::Activated, m_contextEntries[0], &QAction::trigger);
        // ApplySharedRule skips the shortcut while it is null, so a new one has to be given its
        // enabled state here.
        m_shortcut->SetEnabled(IsFreeTransformAvailable());
    }
}

// The step is 0 for start, 1 for apply and 2 for cancel. It indexes the name tables without a
// range check and is added to the event number: cancelling a selection transform sends
// "select_transform_cancel" with 189 + 2 = 191.
void TransformationToolPrivate::SendTransformStatistics(int step)
{
    // The flag is raised while the tool changes its own state, such as when the view is replaced,
    // so that those steps are not counted as the user's actions.
    if (m_quietActivation)
        return;
    if (m_selectionTarget) {
        static const char* const names[] = {"select_transform_start", "select_transform_apply", "select_transform_cancel"};
        VLApplication::SendStatisticsEvent(QLatin1String(names[step]), 189 + step);
        return;
    }
    static const std::map<int, const char*> types = {{Scale, "Scale"},       {Rotate, "Rotate"},
                                                     {Skew, "Skew"},         {Distort, "Distort"},
                                                     {Perspective, "Perspective"}, {FreeTransform, "Freetransform"},
                                                     {Warp, "Warptransform"}};
    const auto type = types.find(m_mode);
    // A mode outside the table has no type name to report, so nothing is sent.
    if (type == types.end())
        return;
    static const char* const names[] = {"edit_transform_start", "edit_transform_apply", "edit_transform_cancel"};
    VLApplication::SendStatisticsEvent(QLatin1String(names[step]), 81 + step,
                                       {{QStringLiteral("type"), QLatin1String(type->second)}});
}

// ---- the current view ---------------------------------------------------------

KTDocumentInterface* TransformationToolPrivate::Document() const
{
    return m_view ? m_view->GetDocument() : nullptr;
}

// Returns each selected row once, in the order first met. selectedIndexes() lists cells, so a row
// selected in several columns would otherwise be counted more than once and fail the checks for
// exactly one row. Without a view or selection model the list is empty.
QList<int> TransformationToolPrivate::SelectedRows() const
{
    QList<int> rows;
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!selection)
        return rows;
    for (const QModelIndex& index : selection->selectedIndexes())
        if (!rows.contains(index.row()))
            rows.append(index.row());
    return rows;
}

void TransformationToolPrivate::SetDocumentView(IDocumentView* view)
{
    if (m_active) {
        // The view is changing under a running transformation (a document
        // window activated, the last one closed): end it as when its document
        // closes, then follow the new view.
        VL_LOG(QStringLiteral("The transformation ends: its document view is no longer current."));
        // If the transformation is still open, the worker is told to drop it. The quiet flag
        // around the call keeps SendTransformStatistics silent.
        if (!m_finished) {
            m_quietActivation = true;
            m_thread->Cancel();
            m_quietActivation = false;
        }
        m_finished = true;
        // With m_changed cleared, IsAllowChange answers yes at once. Otherwise the switch of
        // actions below could ask the user about a transformation that has already been dropped.
        m_changed = false;
        m_activateAction->SetChecked(false);
        // Unchecking the action can already have led to Activate(false), which finishes the
        // transformation and clears m_active. The second test keeps FinishTransformation from
        // running twice.
        if (m_active) {
            FinishTransformation();
            m_active = false;
        }
        // The remembered action is forgotten only when it could be activated again. If that fails,
        // the pointer is kept.
        if (m_previousAction && VLToolGroupManager::Activate(m_previousAction))
            m_previousAction = nullptr;
        AfterEnd();
    }
    // The old connections must go while m_view still points to the old view, because
    // DisconnectDocument reaches the document through it.
    DisconnectDocument();
    m_view = view;
    ConnectDocument();
    // The signals report later changes only, so the path and points state of the new view is read
    // here. It has to come before the two calls below, which base texts and enabled states on it.
    m_pathSelected = HasSelectedPath();
    m_pointsMode = m_connectedPaths && m_connectedPaths->GetPointsMode();
    UpdateMenuTexts();
    ApplySharedRule();
    if (m_view && m_view->GetDocumentWidget()) {
        m_guides = m_view->GetDocumentWidget()->GetKTDocumentGuides();
        EnableSelectionEntries(SelectionEntriesAllowed());
    } else {
        m_guides = nullptr;
        EnableSelectionEntries(false);
    }
}

void TransformationToolPrivate::ConnectDocument()
{
    if (!m_view)
        return;
    VLDocumentView* view = m_view->GetView();
    if (!view)
        return;
    // The selection, model and path objects are remembered as they are connected, so that
    // DisconnectDocument can release exactly these.
    m_connectedSelection = view->GetLayerSelection();
    m_connectedModel = view->GetModel();
    if (m_connectedSelection)
        connect(m_connectedSelection, &QItemSelectionModel::selectionChanged, this,
                &TransformationToolPrivate::LayerSelectionChanged);
    if (m_connectedModel)
        connect(m_connectedModel, &KTDocumentModel::MaskSelectedChanged, this,
                &TransformationToolPrivate::OnMaskSelectionChanged);
    m_connectedPaths = view->GetPathSelection();
    if (m_connectedPaths)
        connect(m_connectedPaths, &QItemSelectionModel::selectionChanged, this,
                &TransformationToolPrivate::PathSelectionChanged);
    if (KTDocumentInterface* document = m_view->GetDocument()) {
        connect(document, &KTDocumentInterface::Locked, this, &TransformationToolPrivate::DocumentLocked);
        connect(document, &KTDocumentInterface::Unlocked, this, &TransformationToolPrivate::DocumentUnlocked);
        connect(document, &KTDocumentInterface::SelectionChanged, this, &TransformationToolPrivate::SelectionChanged);
        connect(document, &KTDocumentInterface::LocksChanged, this, &TransformationToolPrivate::DocumentLocksChanged);
        connect(document, &KTDocumentInterface::FreeTransformForPoints, this,
                &TransformationToolPrivate::OnFreeTransformForPoints);
        connect(document, &KTDocumentInterface::FreeTransformForPathActivate, this,
                &TransformationToolPrivate::OnFreeTransformForPathActivate);
        // SelectionChanged keeps this up to date from now on, but the first value has to be
        // fetched.
        m_hasSelection = document->HasSelection();
    }
    connect(m_view.data(), &IDocumentView::Locked, this, &TransformationToolPrivate::ViewLocked);
    connect(m_view.data(), &IDocumentView::Unlocked, this, &TransformationToolPrivate::ViewUnlocked);
}

void TransformationToolPrivate::DisconnectDocument()
{
    if (!m_view)
        return;
    // Called with only a receiver, disconnect drops every connection from the sender to this
    // object. A new signal of the view, document or models connected in ConnectDocument therefore
    // needs no matching line here.
    m_view->disconnect(this);
    // What was connected, not what the view holds now: a view being
    // destroyed hands its model and selection out no longer.
    if (m_connectedSelection)
        m_connectedSelection->disconnect(this);
    if (m_connectedModel)
        m_connectedModel->disconnect(this);
    if (m_connectedPaths)
        m_connectedPaths->disconnect(this);
    m_connectedSelection = nullptr;
    m_connectedModel = nullptr;
    m_connectedPaths = nullptr;
    if (KTDocumentInterface* document = m_view->GetDocument())
        document->disconnect(this);
}

// ---- availability ----------------------------------------------------------------

bool TransformationToolPrivate::IsFreeTransformAvailable() const
{
    if (!m_view)
        return false;
    // A transformation of the selection outline doesn't depend on the layers, so their locks and
    // types are not looked at. The same holds below for a selected path and for points.
    if (m_selectionTarget)
        return true;
    KTDocumentInterface* document = Document();
    VLDocumentView* view = m_view->GetView();
    if (!document || !view || !view->GetModel())
        return false;
    if (m_pathSelected || m_pointsMode)
        return true;
    const std::set<int> layers = CollectSelectedLayers(document, view->GetModel(), SelectedRows());
    if (layers.empty())
        return false;
    bool any = false;
    for (int row : layers) {
        // Rows in the layer list count from 0, while the document counts its layers from 1: row 0
        // is layer 1. The model takes the row, the document takes the index.
        const uint index = uint(row + 1);
        // One layer with a position lock or full lock rules out the whole set, even if the others
        // are free.
        if (document->GetLayerLocks(index) & (KTDocumentInterface::FlagLockPosition | KTDocumentInterface::FlagLockAll))
            return false;
        const int kind = document->GetLayerType(index);
        // Adjustment and colour fill layers count only when their mask is selected. One adjustment
        // layer alone without its mask gives false, but together with a raster layer the set can
        // be transformed.
        if ((kind != KTDocumentInterface::AdjustmentLayer && kind != KTDocumentInterface::ColorFillLayer) ||
            view->GetModel()->GetMaskSelected(row))
            any = true;
    }
    return any;
}

bool TransformationToolPrivate::IsWarpAvailable() const
{
    // m_severalLayers is a stored value that UpdateSelectionActions refreshes, so it has to be
    // current before this is asked.
    if (!m_view || m_selectionTarget || m_severalLayers || m_pathSelected)
        return false;
    KTDocumentInterface* document = Document();
    VLDocumentView* view = m_view->GetView();
    if (!document || !view || !view->GetModel())
        return false;
    const QList<int> rows = SelectedRows();
    if (rows.size() != 1)
        return false;
    const uint index = uint(rows[0] + 1);
    const bool raster = document->GetLayerType(index) == KTDocumentInterface::RasterLayer;
    // A layer that isn't raster can still be warped through its mask, provided the mask is what is
    // selected.
    if (!raster && !view->GetModel()->GetMaskSelected(rows[0]))
        return false;
    return !(document->GetLayerLocks(index) & (KTDocumentInterface::FlagLockPosition | KTDocumentInterface::FlagLockAll));
}

// Returns 0 if a transformation can start, or the reason why not: 1 for an empty rectangle, 2 for
// a locked layer, 3 for an empty selection outline, 4 for an adjustment layer. A result of -1
// means that something needed is absent, and CheckCanTransform shows no message for it.
int TransformationToolPrivate::GetTransformStatus(bool paths) const
{
    KTDocumentInterface* document = Document();
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    if (!document || !view)
        return -1;
    if (m_embedded)
        return 0;
    // An empty outline gets 3 instead of 1. The message is the same, but CheckCanTransform then
    // leaves the checked menu entries alone.
    if (m_selectionTarget)
        return document->GetSelectionGeometry().isEmpty() ? 3 : 0;
    // If the path list or a usable row is not there, the check falls through to the layers instead
    // of failing.
    if (paths && m_pathSelected && !m_startedByMouse) {
        KTPathsListModel* list = document->GetPathListModel();
        const int row = TransformedPathRow(view->GetPathSelection());
        if (list && row >= 0)
            return list->CalcShape(list->GetPath(row)).boundingRect().isEmpty() ? 1 : 0;
    }
    KTDocumentModel* model = view->GetModel();
    if (!view->GetLayerSelection() || !model)
        return -1;
    const std::set<int> layers = CollectSelectedLayers(document, model, SelectedRows());
    const uint lockBits = KTDocumentInterface::FlagLockPosition | KTDocumentInterface::FlagLockAll;
    if (layers.size() == 1) {
        const int row = *layers.begin();
        const uint index = uint(row + 1);
        if (!model->GetMaskSelected(row) && document->GetLayerType(index) == KTDocumentInterface::AdjustmentLayer)
            return 4;
        // For a single layer with a selection, the outline of the selection is what gets
        // transformed, so the size of the layer doesn't matter and the union below is skipped.
        if (document->HasSelection()) {
            if (document->GetSelectionGeometry().isEmpty())
                return 1;
            return (model->GetLockFlags(row) & lockBits) ? 2 : 0;
        }
    }
    // Several layers are judged by their common rectangle, so one empty layer among filled ones
    // does no harm. Adjustment layers without a selected mask add nothing: if there are only such
    // layers, the union stays empty and the result is 1.
    QRect united;
    for (int row : layers) {
        const uint index = uint(row + 1);
        if (document->GetLayerLocks(index) & lockBits)
            return 2;
        if (model->GetMaskSelected(row))
            united |= document->GetMaskRect(index);
        else if (document->GetLayerType(index) != KTDocumentInterface::AdjustmentLayer)
            united |= document->GetLayerRect(index);
    }
    return united.isEmpty() ? 1 : 0;
}

// Uses the codes of GetTransformStatus, but for exactly one selected row. The rectangle is tested
// before the locks, so a layer that is both empty and locked reports 1, not 2.
int TransformationToolPrivate::GetWarpStatus() const
{
    if (!m_view)
        return -1;
    if (m_embedded)
        return 0;
    KTDocumentInterface* document = Document();
    VLDocumentView* view = m_view->GetView();
    if (!document || !view || !view->GetModel() || !view->GetLayerSelection() || m_severalLayers || m_selectionTarget ||
        (m_pathSelected && !m_startedByMouse))
        return -1;
    const QList<int> rows = SelectedRows();
    if (rows.size() != 1)
        return -1;
    const int row = rows[0];
    const uint index = uint(row + 1);
    QRect geometry;
    const int kind = document->GetLayerType(index);
    if (view->GetModel()->GetMaskSelected(row))
        geometry = document->HasSelection() ? document->GetSelectionGeometry() : document->GetMaskRect(index);
    else if (kind == KTDocumentInterface::RasterLayer || kind == KTDocumentInterface::ColorFillLayer)
        geometry = document->HasSelection() ? document->GetSelectionGeometry() : document->GetLayerRect(index);
    else if (kind == KTDocumentInterface::AdjustmentLayer)
        return 4;
    else
        return -1;
    if (geometry.isEmpty())
        return 1;
    return (document->GetLayerLocks(index) & (KTDocumentInterface::FlagLockPosition | KTDocumentInterface::FlagLockAll))
               ? 2
               : 0;
}

void TransformationToolPrivate::ShowBox(int icon, const QString& title, const QString& text, QWidget* parent)
{
    // The key hook is blocked while the modal box is open, so that keys pressed there are not
    // taken by the tool.
    BlockKeyHook(true);
    if (!parent)
        parent = KTMdiArea::MainWindow();
    if (icon == KTMessageBox::WarningIcon)
        KTMessageBox::Warning(parent, title, text, KTMessageBox::Close, KTMessageBox::Close);
    else if (icon == KTMessageBox::CriticalIcon)
        KTMessageBox::Critical(parent, title, text, KTMessageBox::Close, KTMessageBox::Close);
    else
        KTMessageBox::Information(parent, title, text, KTMessageBox::Close, KTMessageBox::Close);
    // m_active is read after the box has closed. The hook is let through again only if a
    // transformation is running at that moment; otherwise it stays blocked.
    BlockKeyHook(!m_active);
}

void TransformationToolPrivate::UncheckEntries()
{
    // The slice covers the five checkable modes. The turns and flips behind them have no check
    // state to clear.
    for (QAction* entry : m_editEntries + m_modeEntries.mid(0, 5)) {
        const bool blocked = entry->blockSignals(true);
        // An exclusive group is there to keep one of its entries checked. Exclusivity is lifted
        // for the change so that all of them can be off, and is put back right after.
        if (entry->actionGroup())
            entry->actionGroup()->setExclusive(false);
        entry->setChecked(false);
        if (entry->actionGroup())
            entry->actionGroup()->setExclusive(true);
        // The earlier blocking state is restored rather than simply switched off, in case the
        // entry's signals were already blocked by a caller.
        entry->blockSignals(blocked);
    }
}

// Turns a status into a yes or no and tells the user the reason for a refusal. A status of -1
// refuses silently.
bool TransformationToolPrivate::CheckCanTransform(bool warp, bool paths)
{
    const int status = warp ? GetWarpStatus() : GetTransformStatus(paths);
    if (status == 0)
        return true;
    if (status == -1)
        return false;
    const char* text = status == 2   ? "Cannot transform. Layer is locked."
                       : status == 4 ? "Cannot transform an adjustment layer."
                                     : "Cannot transform. Initial bounding rectangle is empty.";
    ShowBox(KTMessageBox::InformationIcon, Tr("Velmora"), Tr(text));
    // Status 3 arises only for a selection target, whose Select menu entries are not checkable.
    // For the other reasons the Edit entry that was just checked must be cleared, as no
    // transformation follows.
    if (status != 3)
        UncheckEntries();
    return false;
}

bool TransformationToolPrivate::CanBeginFreeTransform()
{
    KTDocumentInterface* document = Document();
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    if (!document || !view || !view->GetLayerSelection() || !view->GetModel()) {
        VL_LOG(QStringLiteral("Assert failed"));
        return false;
    }
    KTDocumentModel* model = view->GetModel();
    const std::set<int> layers = CollectSelectedLayers(document, model, SelectedRows());
    // With no layer to transform the start is refused without a message.
    if (layers.empty())
        return false;
    const uint lockBits = KTDocumentInterface::FlagLockPosition | KTDocumentInterface::FlagLockAll;
    // Shows the reason and returns false, so that each check below can refuse in a single
    // statement.
    auto refuse = [this](const char* text) {
        ShowBox(KTMessageBox::InformationIcon, Tr("Velmora"), Tr(text));
        return false;
    };
    // With one layer and a selection, the outline of the selection has to be non-empty, not the
    // rectangle of the layer. With several layers the selection is ignored here and the union
    // below decides.
    if (layers.size() == 1 && document->HasSelection()) {
        const int row = *layers.begin();
        const uint index = uint(row + 1);
        if (document->GetSelectionGeometry().isEmpty())
            return refuse("Cannot transform. Initial bounding rectangle is empty.");
        if (model->GetMaskSelected(row))
            return true;
        if (document->GetLayerType(index) == KTDocumentInterface::AdjustmentLayer)
            return refuse("Cannot transform an adjustment layer.");
        if (document->GetLayerLocks(index) & lockBits)
            return refuse("Cannot transform. Layer is locked.");
        return true;
    }
    QRect united;
    for (int row : layers) {
        const uint index = uint(row + 1);
        if (document->GetLayerLocks(index) & lockBits)
            return refuse("Cannot transform. Layer is locked.");
        if (model->GetMaskSelected(row))
            united |= document->GetMaskRect(index);
        else if (document->GetLayerType(index) != KTDocumentInterface::AdjustmentLayer)
            united |= document->GetLayerRect(index);
    }
    if (united.isEmpty())
        return refuse("Cannot transform. Initial bounding rectangle is empty.");
    return true;
}

// ---- the entries' enabled states -------------------------------------------------------

bool TransformationToolPrivate::SelectionEntriesAllowed() const
{
    KTDocumentInterface* document = Document();
    // The result depends on m_active, so code that starts or ends a transformation must set that
    // flag before it asks.
    return document && document->HasSelection() && !m_active && !document->GetLockState();
}

void TransformationToolPrivate::EnableSelectionEntries(bool enabled)
{
    for (QAction* entry : {m_selectionTransform, m_selectionFlipH, m_selectionFlipV})
        if (entry)
            entry->setEnabled(enabled);
    if (m_selectionMenu)
        m_selectionMenu->setEnabled(enabled);
}

// Works out both availabilities once and applies them to the Edit entries, the shortcut, the
// Transform menu and the context menu's warp entry, so that they agree. m_contextEntries needs no
// size check, since BuildMenus fills it before it can return early.
void TransformationToolPrivate::ApplySharedRule()
{
    const bool free = IsFreeTransformAvailable();
    const bool warp = IsWarpAvailable();
    if (!m_editEntries.isEmpty())
        m_editEntries[0]->setEnabled(free);
    if (m_shortcut)
        m_shortcut->SetEnabled(free);
    if (m_transformMenu)
        m_transformMenu->setEnabled(free);
    if (m_editEntries.size() > 1)
        m_editEntries[1]->setEnabled(warp);
    m_contextEntries[1]->setEnabled(warp);
}

void TransformationToolPrivate::UpdateSelectionActions()
{
    if (m_view && m_view->GetView()) {
        // The count must be refreshed before ApplySharedRule, because IsWarpAvailable refuses as
        // long as m_severalLayers is set.
        m_severalLayers = CollectSelectedLayers(Document(), m_view->GetView()->GetModel(), SelectedRows()).size() > 1;
    }
    ApplySharedRule();
}

void TransformationToolPrivate::UpdateMenuTexts()
{
    const char* title = "Transform";
    const char* name = "Free Transform";
    const char* context = "Free Transform ";
    bool warpAllowed = true;
    // The first match wins: a selection target keeps the plain texts, points come before a path,
    // and a path counts only if the transformation was neither started by the mouse nor embedded.
    // With points mode on and a path selected, the menu reads "Transform Points".
    if (m_selectionTarget) {
        warpAllowed = false;
    } else if (m_pointsMode) {
        title = "Transform Points";
        name = context = "Free Transform Points";
        warpAllowed = false;
    } else if (m_pathSelected && !m_startedByMouse && !m_embedded) {
        title = "Transform Path";
        name = context = "Free Transform Path";
        warpAllowed = false;
    }
    if (m_transformMenu)
        m_transformMenu->setTitle(Tr(title));
    if (!m_editEntries.isEmpty())
        m_editEntries[0]->setText(Tr(name) + QStringLiteral("\tCtrl+T"));
    m_contextEntries[0]->setText(Tr(context));
    const bool warp = warpAllowed && IsWarpAvailable();
    if (m_editEntries.size() > 1)
        m_editEntries[1]->setEnabled(warp);
    m_contextEntries[1]->setEnabled(warp);
}

void TransformationToolPrivate::LayerSelectionChanged()
{
    UpdateSelectionActions();
}

void TransformationToolPrivate::OnMaskSelectionChanged(bool)
{
    UpdateSelectionActions();
}

void TransformationToolPrivate::SelectionChanged()
{
    // Without a document m_hasSelection keeps its last value, while SelectionEntriesAllowed
    // answers false and turns the entries off.
    if (KTDocumentInterface* document = Document())
        m_hasSelection = document->HasSelection();
    EnableSelectionEntries(SelectionEntriesAllowed());
}

void TransformationToolPrivate::OnFreeTransformForPoints(bool on)
{
    m_pointsMode = on;
    UpdateMenuTexts();
}

bool TransformationToolPrivate::HasSelectedPath() const
{
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    KTPathSelectionModel* paths = view ? view->GetPathSelection() : nullptr;
    return paths && !paths->selectedIndexes().isEmpty();
}

void TransformationToolPrivate::PathSelectionChanged()
{
    // The flag comes first, because both calls below read it for the texts and the enabled states.
    m_pathSelected = HasSelectedPath();
    UpdateMenuTexts();
    ApplySharedRule();
}

// A path tool asks for a free transformation of the path with the press that
// starts its drag.
void TransformationToolPrivate::OnFreeTransformForPathActivate(QGraphicsSceneMouseEvent* event)
{
    FreeTransformActivated(nullptr, false);
    // m_active shows whether the start succeeded. If it was refused, the press is not passed on
    // and no drag begins.
    if (m_active && event)
        OnSceneMousePress(event);
}

void TransformationToolPrivate::DocumentLocked()
{
    for (QAction* entry : m_editEntries)
        entry->setEnabled(false);
    if (m_shortcut)
        m_shortcut->SetEnabled(false);
    if (m_transformMenu)
        m_transformMenu->setEnabled(false);
    EnableSelectionEntries(false);
}

void TransformationToolPrivate::ViewLocked()
{
    DocumentLocked();
}

void TransformationToolPrivate::DocumentUnlocked()
{
    // The enabled states are worked out anew instead of being restored, because layers, locks or
    // the selection may have changed in the meantime.
    ApplySharedRule();
    EnableSelectionEntries(SelectionEntriesAllowed());
}

void TransformationToolPrivate::ViewUnlocked()
{
    DocumentUnlocked();
}

void TransformationToolPrivate::DocumentLocksChanged(uint, uint)
{
    ApplySharedRule();
}

// ---- activation ----------------------------------------------------------------------

void TransformationToolPrivate::OnExplicitlyActivated(bool)
{
    // The tool runs only while the action is checked both explicitly and implicitly; if either is
    // missing, the facade is told to deactivate. The flag that comes with the signal is ignored,
    // so both slots give the same result.
    m_facade->Activate(m_activateAction->IsChecked() && m_activateAction->IsImplicitlyChecked());
}

void TransformationToolPrivate::OnImplicitlyActivated(bool)
{
    OnExplicitlyActivated(false);
}

bool TransformationToolPrivate::ActivateOwnAction()
{
    // The explicit action has to be read before Activate, which can make the tool's own action the
    // explicit one.
    VLActivateAction* explicitAction = VLToolGroupManager::GetExplicitAction();
    if (!VLToolGroupManager::Activate(m_activateAction))
        return false;
    // If the tool's own action was already the explicit one, the earlier m_previousAction is kept,
    // so the way back never leads to this tool itself.
    if (explicitAction != m_activateAction)
        m_previousAction = explicitAction;
    if (!m_active) {
        // The transformation did not begin (refused or failed): the action
        // must not stay checked, or the next start would find the tool
        // active already and begin nothing.
        m_activateAction->SetChecked(false);
        if (m_previousAction && VLToolGroupManager::Activate(m_previousAction))
            m_previousAction = nullptr;
        return false;
    }
    return true;
}

// Repeating the current state does nothing and returns true. A start returns false if
// BeginTransformation refuses, and m_active then stays false, which is how ActivateOwnAction
// notices it.
bool TransformationToolPrivate::Activate(bool active)
{
    if (active) {
        if (m_active)
            return true;
        if (!BeginTransformation())
            return false;
        m_active = true;
        HoldToolKeys(true);
        m_quietActivation = true;
        // The context menu is brought in line with the mode: entry 1 for warp, entry 0 for
        // everything else. The quiet flag keeps this from being reported as a choice of the user.
        m_contextEntries[m_mode == Warp ? 1 : 0]->setChecked(true);
        m_quietActivation = false;
        EnableSelectionEntries(false);
        return true;
    }
    if (!m_active)
        return true;
    // If the transformation was neither applied nor cancelled yet, leaving the tool cancels it. A
    // failed cancel is reported, but the clean-up below still runs and the tool still ends.
    if (!m_finished) {
        if (!m_thread->Cancel())
            ShowBox(KTMessageBox::WarningIcon, Tr("Oparation error"),
                    Tr("Cannot cancel the transformation. Unexpected error occurred."));
    }
    FinishTransformation();
    m_active = false;
    EnableSelectionEntries(SelectionEntriesAllowed());
    return true;
}

bool TransformationToolPrivate::IsAllowChange()
{
    // With no mode set or nothing changed there is nothing to lose, so the user isn't asked.
    if (m_mode == TransformMode_None || !m_changed)
        return true;
    BlockKeyHook(true);
    KTMessageBox box(KTMdiArea::MainWindow());
    box.setWindowTitle(Tr("Velmora"));
    box.SetText(Tr("Transformation has not been applied.\nHow do you want to proceed?"));
    box.SetIcon(KTMessageBox::QuestionIcon);
    box.AddButton(Tr("Apply"), KTMessageBox::Yes);
    box.AddButton(Tr("Do not apply"), KTMessageBox::No);
    box.AddButton(Tr("Return back"), KTMessageBox::Cancel);
    box.SetDefaultButton(KTMessageBox::Yes);
    const int answer = box.Exec();
    // Apply and reset come only after the hook has been set back, so they run with the key state
    // that fits m_active.
    BlockKeyHook(!m_active);
    if (answer == KTMessageBox::Yes) {
        ApplyClicked();
        return true;
    }
    if (answer == KTMessageBox::No) {
        ResetClicked();
        return true;
    }
    // Any answer other than Yes or No, such as "Return back", refuses the change, and the
    // transformation stays as it is.
    return false;
}
