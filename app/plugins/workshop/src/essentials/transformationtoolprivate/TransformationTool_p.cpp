#include "TransformationTool_p.h"

#include "ControlNode.h"
#include "IDocumentView.h"
#include "KTDocumentGuides.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KTPathSelectionModel.h"
#include "KTPathsListModel.h"
#include "KTShortcut.h"
#include "KestAppKeyHook.h"
#include "KestUndoStack.h"
#include "TransformCommand.h"
#include "TransformCommandData.h"
#include "TransformGeometry.h"
#include "TransformSelectionCommand.h"
#include "TransformSelectionCommandData.h"
#include "TransformationThread.h"
#include "TransformationTool.h"
#include "VLActivateActionByMember.h"
#include "VLApplication.h"
#include "VLCommonInfo.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLMath.h"
#include "VLMenuManager.h"
#include "VLPixelRatioRound.h"
#include "VLSelectionContextMenu.h"
#include "VLStringHelper.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"
#include "VLTransformToolbar.h"

#include <KTDocumentSelectionLockerForRead.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineF>
#include <QMainWindow>
#include <QMatrix4x4>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>
#include <QTimerEvent>

#include <atomic>
#include <cmath>
#include <map>

namespace {

const char* const kContext = "TransformationToolPrivate";
const QColor kFrameColor(0x7D, 0x85, 0xFF);

QString Tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

QPen FramePen()
{
    QPen pen(kFrameColor, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

QString Number(double value)
{
    return QString::number(value, 'f', 2);
}

// The node of the option bar's reference point (state 0: none).
int ReferenceNode(int state)
{
    static const int nodes[10] = {-1, 0, 1, 2, 7, 8, 3, 6, 5, 4};
    return state >= 0 && state <= 9 ? nodes[state] : -1;
}

bool PopupOrDialogOpen()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        if (qobject_cast<QDialog*>(widget) || widget->inherits("KTDialog"))
            return true;
        QWidget* parent = widget->parentWidget();
        if (parent && parent->isVisible() && (qobject_cast<QComboBox*>(parent) || parent->inherits("VLSpinBoxWithSlider")))
            return true;
    }
    return false;
}

} // namespace

// ---- the centre item -------------------------------------------------------

CenterTransformItem::CenterTransformItem(const QColor& fill, const QColor& outline, bool, QGraphicsItem* parent)
    : QGraphicsItem(parent), m_fill(fill), m_outline(outline)
{
}

QRectF CenterTransformItem::boundingRect() const
{
    return QRectF(-3.5, -3.5, 7, 7);
}

void CenterTransformItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(option->state & QStyle::State_Sunken ? m_fill : m_outline);
    QPen pen(m_outline, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->drawRect(QRectF(-3.5, -3.5, 7, 7));
}

void CenterTransformItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    QGraphicsItem::mousePressEvent(event);
    emit MousePressed();
    update();
}

void CenterTransformItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = false;
    QGraphicsItem::mouseReleaseEvent(event);
    emit MouseReleased();
    update();
}

QVariant CenterTransformItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionHasChanged && m_pressed)
        emit PositionChangedByUser(value.toPointF());
    return QGraphicsItem::itemChange(change, value);
}

// ---- guide snapping ----------------------------------------------------------

GuideSnapWorker::GuideSnapWorker(Nearest nearest, const QPointF& press)
    : m_nearest(std::move(nearest)), m_press(press), m_pointer(press)
{
    m_thread = std::thread([this] { Run(); });
}

GuideSnapWorker::~GuideSnapWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void GuideSnapWorker::SetPointer(const QPointF& pointer)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pointer = pointer;
        ++m_posted;
    }
    m_changed.notify_one();
}

bool GuideSnapWorker::Snapped(QPointF* pointer) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_snapped && pointer)
        *pointer = m_snappedPosition;
    return m_snapped;
}

void GuideSnapWorker::WaitHandled() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_handled.wait(lock, [this] { return m_done == m_posted || m_stop; });
}

void GuideSnapWorker::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_done != m_posted; });
        if (m_stop)
            break;
        const quint64 serial = m_posted;
        const QPointF pointer = m_pointer;
        lock.unlock();
        QPointF snapped;
        const bool snaps = m_nearest(pointer, pointer - m_press, &snapped);
        lock.lock();
        m_snapped = snaps;
        m_snappedPosition = snapped;
        m_done = serial;
        m_handled.notify_all();
    }
    m_handled.notify_all();
}

// ---- construction ------------------------------------------------------------

TransformationToolPrivate::TransformationToolPrivate(TransformationTool* facade) : QObject(facade), m_facade(facade)
{
    m_ratio = VLPixelRatioRound::GetPixelRatio();
    if (m_ratio <= 0)
        m_ratio = 1.0;
    m_rotateCursor = QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:rotate_cursor.png"))), 0, 0);
    m_moveCursor = QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:move_tool_cursor.png"))), 0, 0);

    m_thread = new TransformationThread(this);
    connect(m_thread, &TransformationThread::TransformationError, this, &TransformationToolPrivate::OnTransformationError,
            Qt::QueuedConnection);
    m_thread->start(QThread::InheritPriority);
    m_thread->WaitForWorkObject();
    connect(this, &TransformationToolPrivate::TransformationChange, this, &TransformationToolPrivate::ChangeTransform);
    connect(this, &TransformationToolPrivate::WarpTransformationChange, this,
            &TransformationToolPrivate::ChangeWarpTransform);

    m_activateAction = new VLActivateActionByMember<TransformationToolPrivate>(this, &TransformationToolPrivate::IsAllowChange);
    connect(m_activateAction, &VLActivateAction::ImplicitToggled, this, &TransformationToolPrivate::OnImplicitlyActivated);
    connect(m_activateAction, &VLActivateAction::Toggled, this, &TransformationToolPrivate::OnExplicitlyActivated);

    m_toolBar = new VLTransformToolbar;
    m_toolBar->setWindowTitle(Tr("Transform toolbar"));
    connect(m_toolBar, &VLTransformToolbar::Commit, this, &TransformationToolPrivate::ApplyClicked);
    connect(m_toolBar, &VLTransformToolbar::Cancel, this, &TransformationToolPrivate::ResetClicked);
    connect(m_toolBar, &VLTransformToolbar::TransformationCenterChanged, this,
            &TransformationToolPrivate::ChangeControlPointState);
    BuildMenus();
}

TransformationToolPrivate::~TransformationToolPrivate()
{
    if (m_nudgeTimer != -10)
        killTimer(m_nudgeTimer);
    StopSnapping();
    if (m_active) {
        m_finished = true;
        FinishTransformation();
        m_active = false;
    }
    VLToolBarManager::Remove(m_toolBar);
    delete m_toolBar;
    m_thread->WaitIdle();
    delete m_thread;
    m_thread = nullptr;
    delete m_shortcut;
    if (m_editOrders) {
        for (int order : {9, 10, 11})
            VLMenuManager::Take(VLMenuManager::EditMenu, order);
    }
    if (m_selectionMenu) {
        VLMenuManager::Take(VLMenuManager::SelectMenu, 5);
        if (QMenu* menu = VLSelectionContextMenu::Instance()->GetMenu()) {
            if (!m_editEntries.isEmpty())
                menu->removeAction(m_editEntries.value(0));
            menu->removeAction(m_selectionTransform);
        }
    }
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
    for (int size : {3, 4, 5}) {
        QAction* grid = m_warpMenu->addAction(Tr(QStringLiteral("Grid %1x%1").arg(size).toLatin1().constData()));
        connect(grid, &QAction::triggered, this, [this, size] { SetWarpGridSize(size, size); });
        m_warpEntries << grid;
    }

    m_contextGroup = new QActionGroup(this);
    m_contextGroup->setExclusive(true);
    const char* const contextTexts[] = {"Free Transform  ", "Warp Transform  "};
    for (const char* text : contextTexts) {
        QAction* entry = m_contextMenu->addAction(Tr(text));
        entry->setCheckable(true);
        m_contextGroup->addAction(entry);
        m_contextEntries << entry;
    }
    m_contextMenu->addSeparator();
    const char* const modeTexts[] = {"Scale", "Rotate", "Skew", "Distort", "Perspective"};
    for (const char* text : modeTexts) {
        QAction* entry = m_contextMenu->addAction(Tr(text));
        entry->setCheckable(true);
        m_contextGroup->addAction(entry);
        m_contextEntries << entry;
    }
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

    m_selectionMenu = new QMenu(Tr("Transform"));
    VLMenuManager::CreateMenu(VLMenuManager::SelectMenu, 5, m_selectionMenu);
    m_selectionTransform = m_selectionMenu->addAction(Tr("Transform selection"));
    m_selectionMenu->addSeparator();
    m_selectionFlipH = m_selectionMenu->addAction(Tr("Flip Horizontal"));
    m_selectionFlipV = m_selectionMenu->addAction(Tr("Flip Vertical"));
    connect(m_selectionTransform, &QAction::triggered, this, &TransformationToolPrivate::TransformSelectionActivated);
    connect(m_selectionFlipH, &QAction::triggered, this, &TransformationToolPrivate::FlipHorizontalSelection);
    connect(m_selectionFlipV, &QAction::triggered, this, &TransformationToolPrivate::FlipVerticalSelection);
    EnableSelectionEntries(false);

    QAction* free = VLMenuManager::CreateAction(VLMenuManager::EditMenu, 10);
    if (!free)
        return;
    m_editOrders = true;
    m_editGroup = new QActionGroup(this);
    m_editGroup->setExclusive(true);
    free->setText(Tr("Free Transform  ") + QStringLiteral("\tCtrl+T"));
    free->setShortcutContext(Qt::ApplicationShortcut);
    free->setCheckable(true);
    m_editGroup->addAction(free);
    m_editEntries << free;
    if (QMenu* selectionContext = VLSelectionContextMenu::Instance()->GetMenu()) {
        selectionContext->addAction(free);
        selectionContext->addAction(m_selectionTransform);
    }
    connect(warpFree, &QAction::triggered, free, &QAction::trigger);
    connect(m_contextEntries[0], &QAction::triggered, free, &QAction::trigger);
    connect(free, &QAction::triggered, this, [this] { FreeTransformActivated(); });
    free->setEnabled(false);

    QAction* warp = VLMenuManager::CreateAction(VLMenuManager::EditMenu, 11);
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

void TransformationToolPrivate::SetupToolBar()
{
    if (m_toolBar)
        VLToolBarManager::Add(m_toolBar, m_toolBar->windowTitle());
    delete m_shortcut;
    m_shortcut = nullptr;
    if (QWidget* main = KTMdiArea::MainWindow()) {
        m_shortcut = new KTShortcut(main, QKeySequence(Qt::CTRL + Qt::Key_T));
        connect(m_shortcut, &KTShortcut::Activated, m_contextEntries[0], &QAction::trigger);
        m_shortcut->SetEnabled(IsFreeTransformAvailable());
    }
}

void TransformationToolPrivate::SendTransformStatistics(int step)
{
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
        if (!m_finished) {
            m_quietActivation = true;
            m_thread->Cancel();
            m_quietActivation = false;
        }
        m_finished = true;
        m_changed = false;
        m_activateAction->SetChecked(false);
        if (m_active) {
            FinishTransformation();
            m_active = false;
        }
        if (m_previousAction && VLToolGroupManager::Activate(m_previousAction))
            m_previousAction = nullptr;
        AfterEnd();
    }
    DisconnectDocument();
    m_view = view;
    ConnectDocument();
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
        m_hasSelection = document->HasSelection();
    }
    connect(m_view.data(), &IDocumentView::Locked, this, &TransformationToolPrivate::ViewLocked);
    connect(m_view.data(), &IDocumentView::Unlocked, this, &TransformationToolPrivate::ViewUnlocked);
}

void TransformationToolPrivate::DisconnectDocument()
{
    if (!m_view)
        return;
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
        const uint index = uint(row + 1);
        if (document->GetLayerLocks(index) & (KTDocumentInterface::FlagLockPosition | KTDocumentInterface::FlagLockAll))
            return false;
        const int kind = document->GetLayerType(index);
        if ((kind != KTDocumentInterface::AdjustmentLayer && kind != KTDocumentInterface::ColorFillLayer) ||
            view->GetModel()->GetMaskSelected(row))
            any = true;
    }
    return any;
}

bool TransformationToolPrivate::IsWarpAvailable() const
{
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
    if (!raster && !view->GetModel()->GetMaskSelected(rows[0]))
        return false;
    return !(document->GetLayerLocks(index) & (KTDocumentInterface::FlagLockPosition | KTDocumentInterface::FlagLockAll));
}

int TransformationToolPrivate::GetTransformStatus(bool paths) const
{
    KTDocumentInterface* document = Document();
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    if (!document || !view)
        return -1;
    if (m_embedded)
        return 0;
    if (m_selectionTarget)
        return document->GetSelectionGeometry().isEmpty() ? 3 : 0;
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
        if (document->HasSelection()) {
            if (document->GetSelectionGeometry().isEmpty())
                return 1;
            return (model->GetLockFlags(row) & lockBits) ? 2 : 0;
        }
    }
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
    BlockKeyHook(true);
    if (!parent)
        parent = KTMdiArea::MainWindow();
    if (icon == KTMessageBox::WarningIcon)
        KTMessageBox::Warning(parent, title, text, KTMessageBox::Close, KTMessageBox::Close);
    else if (icon == KTMessageBox::CriticalIcon)
        KTMessageBox::Critical(parent, title, text, KTMessageBox::Close, KTMessageBox::Close);
    else
        KTMessageBox::Information(parent, title, text, KTMessageBox::Close, KTMessageBox::Close);
    BlockKeyHook(!m_active);
}

void TransformationToolPrivate::UncheckEntries()
{
    for (QAction* entry : m_editEntries + m_modeEntries.mid(0, 5)) {
        const bool blocked = entry->blockSignals(true);
        if (entry->actionGroup())
            entry->actionGroup()->setExclusive(false);
        entry->setChecked(false);
        if (entry->actionGroup())
            entry->actionGroup()->setExclusive(true);
        entry->blockSignals(blocked);
    }
}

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
    if (layers.empty())
        return false;
    const uint lockBits = KTDocumentInterface::FlagLockPosition | KTDocumentInterface::FlagLockAll;
    auto refuse = [this](const char* text) {
        ShowBox(KTMessageBox::InformationIcon, Tr("Velmora"), Tr(text));
        return false;
    };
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
    m_pathSelected = HasSelectedPath();
    UpdateMenuTexts();
    ApplySharedRule();
}

// A path tool asks for a free transformation of the path with the press that
// starts its drag.
void TransformationToolPrivate::OnFreeTransformForPathActivate(QGraphicsSceneMouseEvent* event)
{
    FreeTransformActivated(nullptr, false);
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
    m_facade->Activate(m_activateAction->IsChecked() && m_activateAction->IsImplicitlyChecked());
}

void TransformationToolPrivate::OnImplicitlyActivated(bool)
{
    OnExplicitlyActivated(false);
}

bool TransformationToolPrivate::ActivateOwnAction()
{
    VLActivateAction* explicitAction = VLToolGroupManager::GetExplicitAction();
    if (!VLToolGroupManager::Activate(m_activateAction))
        return false;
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

bool TransformationToolPrivate::Activate(bool active)
{
    if (active) {
        if (m_active)
            return true;
        if (!BeginTransformation())
            return false;
        m_active = true;
        m_quietActivation = true;
        m_contextEntries[m_mode == Warp ? 1 : 0]->setChecked(true);
        m_quietActivation = false;
        EnableSelectionEntries(false);
        return true;
    }
    if (!m_active)
        return true;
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
    BlockKeyHook(!m_active);
    if (answer == KTMessageBox::Yes) {
        ApplyClicked();
        return true;
    }
    if (answer == KTMessageBox::No) {
        ResetClicked();
        return true;
    }
    return false;
}

// ---- the life of a transformation -----------------------------------------------------

void TransformationToolPrivate::FreeTransformActivated(QGraphicsSceneMouseEvent* pEvent, bool embedded)
{
    if (!m_view)
        return;
    if (m_mode == Warp)
        SwitchToFreeFrame();
    if (!m_active) {
        m_embedded = embedded;
        m_startPress = pEvent;
        if (pEvent) {
            m_startedByMouse = true;
            m_thread->SetImplicit(true);
        }
        UpdateMenuTexts();
        if (!CheckCanTransform(false)) {
            m_embedded = false;
            m_startPress = nullptr;
            m_startedByMouse = false;
            m_thread->SetImplicit(false);
            return;
        }
        ActivateOwnAction();
        m_startPress = nullptr;
        if (!m_active)
            return;
    }
    m_mode = FreeTransform;
    m_operation = m_mode;
    const bool blocked = m_contextEntries[0]->blockSignals(true);
    m_contextEntries[0]->setChecked(true);
    m_contextEntries[0]->blockSignals(blocked);
    SendTransformStatistics(0);
}

void TransformationToolPrivate::ModeEntry(int mode, int contextIndex, int listIndex)
{
    if (m_mode == Warp)
        SwitchToFreeFrame();
    if (m_active) {
        m_mode = mode;
        m_operation = mode;
        const bool blocked = m_contextEntries[contextIndex]->blockSignals(true);
        m_contextEntries[contextIndex]->setChecked(true);
        m_contextEntries[contextIndex]->blockSignals(blocked);
        SendTransformStatistics(0);
        return;
    }
    if (!CheckCanTransform(false))
        return;
    if (ActivateOwnAction() && m_active && listIndex < m_modeEntries.size())
        m_modeEntries[listIndex]->activate(QAction::Trigger);
}

void TransformationToolPrivate::ScaleActivated()
{
    ModeEntry(Scale, 2, 0);
}

void TransformationToolPrivate::RotateActivated()
{
    ModeEntry(Rotate, 3, 1);
}

void TransformationToolPrivate::SkewActivated()
{
    ModeEntry(Skew, 4, 2);
}

void TransformationToolPrivate::DistortActivated()
{
    ModeEntry(Distort, 5, 3);
}

void TransformationToolPrivate::PerspectiveActivated()
{
    ModeEntry(Perspective, 6, 4);
}

void TransformationToolPrivate::TransformSelectionActivated()
{
    if (!m_active) {
        m_selectionTarget = true;
        if (!CheckCanTransform(false)) {
            m_selectionTarget = false;
            return;
        }
        UpdateMenuTexts();
        ActivateOwnAction();
        EnableSelectionEntries(SelectionEntriesAllowed());
        ApplySharedRule();
        if (!m_active) {
            m_selectionTarget = false;
            return;
        }
    }
    m_mode = FreeTransform;
    m_operation = m_mode;
    const bool blocked = m_contextEntries[0]->blockSignals(true);
    m_contextEntries[0]->setChecked(true);
    m_contextEntries[0]->blockSignals(blocked);
    SendTransformStatistics(0);
}

void TransformationToolPrivate::WarpTransformActivated()
{
    // Paths have no warp grid.
    if (!m_view || (m_active && IsPathTarget()))
        return;
    if (m_active && (m_backToWarp || (m_mode != TransformMode_None && m_mode != Warp))) {
        m_mode = Warp;
        m_operation = Warp;
        m_backToWarp = false;
        SwitchToWarpFrame();
    }
    if (!m_active) {
        if (!CheckCanTransform(true))
            return;
        m_mode = Warp;
        if (!ActivateOwnAction() || !m_active) {
            m_mode = TransformMode_None;
            return;
        }
    }
    const bool blocked = m_contextEntries[1]->blockSignals(true);
    m_contextEntries[1]->setChecked(true);
    m_contextEntries[1]->blockSignals(blocked);
    SendTransformStatistics(0);
}

bool TransformationToolPrivate::LockDocument()
{
    if (!m_view)
        return false;
    m_savedCursor = m_view->GetCursor();
    m_view->SetCursor(QCursor(Qt::ArrowCursor));
    KTDocumentInterface* document = Document();
    if (!document || document->GetLockState())
        return false;
    disconnect(document, &KTDocumentInterface::Locked, this, &TransformationToolPrivate::DocumentLocked);
    const bool locked = document->Lock();
    connect(document, &KTDocumentInterface::Locked, this, &TransformationToolPrivate::DocumentLocked);
    if (!locked)
        return false;
    m_lockedDocument = document;
    connect(document, &KTDocumentInterface::WantToClose, this, &TransformationToolPrivate::OnWantToClose);
    document->BeginInteractiveEdit();
    return true;
}

void TransformationToolPrivate::UnlockDocument()
{
    KTDocumentInterface* document = m_lockedDocument;
    if (!document)
        return;
    document->EndInteractiveEdit();
    document->StyleAttachmentChanged(QRect(QPoint(0, 0), document->GetDocumentSize()));
    disconnect(document, &KTDocumentInterface::WantToClose, this, &TransformationToolPrivate::OnWantToClose);
    disconnect(document, &KTDocumentInterface::Unlocked, this, &TransformationToolPrivate::DocumentUnlocked);
    document->Unlock();
    if (m_view && m_view->GetDocument() == document)
        connect(document, &KTDocumentInterface::Unlocked, this, &TransformationToolPrivate::DocumentUnlocked);
    m_lockedDocument = nullptr;
}

void TransformationToolPrivate::BlockKeyHook(bool block)
{
    if (m_listening == !block)
        return;
    KestAppKeyHook* hook = KestAppKeyHook::instance();
    if (block) {
        disconnect(hook, &KestAppKeyHook::KeyPressed, this, &TransformationToolPrivate::KeyPressed);
        disconnect(hook, &KestAppKeyHook::KeyReleased, this, &TransformationToolPrivate::KeyReleased);
    } else {
        connect(hook, &KestAppKeyHook::KeyPressed, this, &TransformationToolPrivate::KeyPressed);
        connect(hook, &KestAppKeyHook::KeyReleased, this, &TransformationToolPrivate::KeyReleased);
    }
    m_listening = !block;
}

void TransformationToolPrivate::AllowViewPanning(bool allow)
{
    if (m_view && m_view->GetView())
        m_view->GetView()->AllowPanning(allow);
}

bool TransformationToolPrivate::BeginTransformation()
{
    if (!LockDocument())
        return false;
    m_dragging = false;
    m_centerPressed = false;
    m_finished = false;
    if (m_mode == Warp) {
        m_operation = Warp;
        BuildWarpFrame();
    } else {
        m_mode = Rotate;
        m_contextEntries[3]->setChecked(true);
        m_operation = m_mode;
        BuildFreeFrame();
    }
    if (m_controlPoints.isEmpty()) {
        if (IsPathTarget() && !m_embedded) {
            VLDocumentView* view = m_view->GetView();
            ShowBox(KTMessageBox::InformationIcon, Tr("Velmora"),
                    Tr("Cannot transform the path.\nSelected part of the path does not contain any pixels."), view);
        }
        DeleteFrameItems();
        m_pathCopy.clear();
        m_pathRow = -1;
        m_target = TransformTarget::Layer;
        UnlockDocument();
        m_mode = TransformMode_None;
        m_operation = TransformMode_None;
        return false;
    }
    m_toolBar->SetTransformationCenter(TransformationCenterPointControl::CP_CENTER_CENTER);
    VLDocumentView* view = m_view->GetView();
    m_thread->SetWarp(m_mode == Warp);
    m_thread->SetEmbedded(m_embedded);
    m_thread->SetImplicit(m_startedByMouse);
    if (!m_selectionTarget)
        m_thread->SetPointsMode(m_target == TransformTarget::PathPoints);
    m_thread->SetFrameOffset(m_initialRect.topLeft());
    bool begun = false;
    try {
        begun = m_thread->Begin(view, m_selectionTarget);
    } catch (...) {
        ShowBox(KTMessageBox::WarningIcon, Tr("Init operation error"),
                Tr("Cannot perform operation. Unexpected unknown error occurred."));
        FinishTransformation();
        throw;
    }
    if (!begun) {
        ShowBox(KTMessageBox::WarningIcon, Tr("Init operation error"),
                Tr("Cannot perform operation. Unexpected error occurred."));
        FinishTransformation();
        return false;
    }
    if (!m_selectionTarget) {
        view->BlockLayerOrderOperations(true);
        view->BlockPathOrderOperations(true);
        view->BlockStylizationView(true);
        connect(view, &VLDocumentView::PanningEnabled, this, &TransformationToolPrivate::OnPanningEnabled);
    }
    m_transform = QTransform();
    m_secondTransform = QTransform();
    const QPointF offset(std::round(m_initialRect.left() / m_ratio), std::round(m_initialRect.top() / m_ratio));
    if (m_mode == Warp) {
        for (ControlPoint* point : m_controlPoints) {
            point->base += offset;
            point->node->setPos(point->node->pos() + offset);
        }
        UpdateFrameItem();
    } else {
        MoveNodes(QPointF(0, 0), offset);
    }
    m_changed = false;
    if (QGraphicsScene* scene = m_view->GetScene())
        scene->installEventFilter(this);
    ResetToolBarValues();
    VLToolBarManager::Activate(m_toolBar);
    VLToolWidgetManager::Activate(nullptr);
    BlockKeyHook(false);
    if (m_mode != Warp)
        StoreBaseCorners();
    m_toolBar->SetVisibilityComponents(m_mode != Warp);
    if (m_controlPoints.size() > 4) {
        const QPoint corner = m_view->MapToGlobal(m_view->MapFromScene(m_controlPoints[4]->node->scenePos()));
        VL_LOG(QStringLiteral("Free transform begins over %1 x %2 pixels; node 4 stands at %3, %4 on the screen.")
                   .arg(m_initialRect.width())
                   .arg(m_initialRect.height())
                   .arg(corner.x())
                   .arg(corner.y()));
    }
    if (m_startPress)
        OnSceneMousePress(m_startPress);
    return true;
}

void TransformationToolPrivate::ResetToolBarValues()
{
    m_angle = 0;
    m_widthPercent = 100;
    m_heightPercent = 100;
    m_hSkew = 0;
    m_vSkew = 0;
    m_toolBar->SetAngle(Number(m_angle));
    m_toolBar->SetWidth(Number(m_widthPercent));
    m_toolBar->SetHeight(Number(m_heightPercent));
    m_toolBar->SetHorizontalSkew(Number(m_hSkew));
    m_toolBar->SetVerticalSkew(Number(m_vSkew));
}

void TransformationToolPrivate::StoreBaseCorners()
{
    if (m_controlPoints.size() < 9)
        return;
    m_baseCorners = {m_controlPoints[0]->base, m_controlPoints[2]->base, m_controlPoints[4]->base,
                     m_controlPoints[6]->base};
    const double top = QLineF(m_baseCorners[0], m_baseCorners[1]).length();
    const double left = QLineF(m_baseCorners[0], m_baseCorners[3]).length();
    m_aspect = top == 0 || left == 0 ? 1.0 : top / left;
}

void TransformationToolPrivate::FinishTransformation()
{
    BlockKeyHook(true);
    StopSnapping();
    if (m_nudgeTimer != -10) {
        killTimer(m_nudgeTimer);
        m_nudgeTimer = -10;
    }
    m_selectionTarget = false;
    DeleteFrameItems();
    DeletePointNodes();
    if (m_view) {
        if (VLDocumentView* view = m_view->GetView()) {
            view->BlockLayerOrderOperations(false);
            view->BlockPathOrderOperations(false);
            view->BlockStylizationView(false);
            disconnect(view, &VLDocumentView::PanningEnabled, this, &TransformationToolPrivate::OnPanningEnabled);
        }
        m_view->SetCursor(m_savedCursor);
        if (m_dragging) {
            m_view->Unlock();
            AllowViewPanning(true);
        }
        if (QGraphicsScene* scene = m_view->GetScene())
            scene->removeEventFilter(this);
    }
    m_dragging = false;
    UnlockDocument();
    m_warpOffsets.clear();
    m_mode = TransformMode_None;
    m_operation = TransformMode_None;
    m_warpNodeMoved = false;
    m_warpChanged = false;
    m_startPress = nullptr;
    m_startedByMouse = false;
    m_thread->End();
    UncheckEntries();
    m_pathCopy.clear();
    m_pathRow = -1;
    m_target = TransformTarget::Layer;
}

void TransformationToolPrivate::EndAfterCommit()
{
    m_changed = false;
    m_finished = true;
    if (m_view) {
        m_activateAction->SetChecked(false);
        if (m_active) {
            // The group manager had no say (no previous tool): end here.
            FinishTransformation();
            m_active = false;
        }
        if (m_previousAction) {
            if (VLToolGroupManager::Activate(m_previousAction))
                m_previousAction = nullptr;
            else
                VL_LOG(QStringLiteral("Deactivate a tool error"));
        }
    }
}

void TransformationToolPrivate::AfterEnd()
{
    m_warpChanged = false;
    m_embedded = false;
    m_startedByMouse = false;
    m_startPress = nullptr;
    m_thread->SetWarp(false);
    m_thread->SetEmbedded(false);
    m_thread->SetImplicit(false);
    UpdateMenuTexts();
    ApplySharedRule();
    EnableSelectionEntries(SelectionEntriesAllowed());
}

void TransformationToolPrivate::ApplyClicked()
{
    if (!m_active)
        return;
    SendTransformStatistics(1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    KestUndoStack* stack = m_view ? m_view->GetHistory() : nullptr;
    auto box = [this](int icon, const char* title, const char* text) {
        QApplication::restoreOverrideCursor();
        ShowBox(icon, Tr(title), Tr(text));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    };
    auto cancel = [this, &box] {
        if (!m_thread->Cancel())
            box(KTMessageBox::WarningIcon, "Operation error", "Cannot reset the transformation. Unexpected error occurred.");
    };
    try {
        // The document must show the last transform before it is recorded.
        m_thread->Flush();
        if (m_changed && m_controlPoints.size() >= 7) {
            const QTransform final = m_mode == Warp ? QTransform()
                                                    : CalculateTransform(m_controlPoints[0]->node->scenePos(),
                                                                         m_controlPoints[2]->node->scenePos(),
                                                                         m_controlPoints[4]->node->scenePos(),
                                                                         m_controlPoints[6]->node->scenePos());
            const QRectF base(m_controlPoints[0]->base * m_ratio, m_controlPoints[4]->base * m_ratio);
            const QRectF mapped = final.mapRect(QRectF(QPointF(0, 0), base.size()));
            const double limit = 3.0 * KTDocumentInterface::MAX_DOC_DIMENSION;
            if (mapped.width() > limit || mapped.height() > limit) {
                box(KTMessageBox::InformationIcon, "Operation incomplete",
                    "Cannot transform the image. Result of transformation is infinity");
                cancel();
            } else {
                const bool applied = m_target == TransformTarget::SeveralLayers && !m_selectionTarget
                                         ? m_thread->ApplyLayers(final, stack)
                                         : m_thread->Apply(final, stack);
                if (!applied) {
                    box(KTMessageBox::WarningIcon, "Operation error",
                        "Cannot transform the image. Unexpected error occurred.");
                    cancel();
                } else {
                    VL_LOG(QStringLiteral("Transformation applied: %1 x %2 pixels.")
                               .arg(qRound(mapped.width()))
                               .arg(qRound(mapped.height())));
                }
            }
        } else {
            if (m_embedded && stack)
                stack->endMacro();
            cancel();
        }
    } catch (...) {
        box(KTMessageBox::WarningIcon, "Operation error",
            "Cannot reset the transformation. Unexpected error occurred.\nApplication will stop!");
        QApplication::restoreOverrideCursor();
        throw;
    }
    EndAfterCommit();
    AfterEnd();
    QApplication::restoreOverrideCursor();
}

void TransformationToolPrivate::ResetClicked()
{
    if (!m_active)
        return;
    SendTransformStatistics(2);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool cancelled = false;
    try {
        cancelled = m_thread->Cancel();
    } catch (...) {
        BlockKeyHook(true);
        QApplication::restoreOverrideCursor();
        ShowBox(KTMessageBox::WarningIcon, Tr("Operation error"),
                Tr("Cannot reset the transformation. Unexpected error occurred.\nApplication will stop!"));
        throw;
    }
    if (!cancelled) {
        QApplication::restoreOverrideCursor();
        ShowBox(KTMessageBox::WarningIcon, Tr("Operation error"),
                Tr("Cannot reset the transformation. Unexpected error occurred."));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    const bool embedded = m_embedded;
    KestUndoStack* stack = m_view ? m_view->GetHistory() : nullptr;
    EndAfterCommit();
    // The placing of an embedded image opened a macro that holds its
    // commands: taking it back undoes exactly those and leaves no row, so
    // the user's earlier edits stay.
    if (embedded && stack)
        stack->abortMacro();
    AfterEnd();
    QApplication::restoreOverrideCursor();
}

void TransformationToolPrivate::OnTransformationError(int code)
{
    const bool handle = m_pendingErrors.isEmpty();
    m_pendingErrors << code;
    if (!handle || !m_active)
        return;
    if (m_dragging && m_view) {
        m_thread->PostTransform(m_transform);
        disconnect(m_view.data(), &IDocumentView::Unlocked, this, &TransformationToolPrivate::ViewUnlocked);
        m_view->Unlock();
        connect(m_view.data(), &IDocumentView::Unlocked, this, &TransformationToolPrivate::ViewUnlocked);
        AllowViewPanning(true);
        m_dragging = false;
        m_operation = m_mode;
        m_pressedNode = -1;
    }
    VL_LOG(QStringLiteral("error in transformation thread"));
    ShowBox(KTMessageBox::CriticalIcon, Tr("Operation error"),
            Tr("Cannot complete the transformation. Unexpected error occurred."));
    m_pendingErrors.clear();
    BlockKeyHook(!m_active);
    ResetClicked();
}

void TransformationToolPrivate::OnWantToClose(KTDocumentInterface* document)
{
    if (!m_active || document != m_lockedDocument) {
        VL_LOG(QStringLiteral("Call a slot error."));
        return;
    }
    m_activateAction->SetChecked(false);
    if (m_active) {
        // A changed frame makes the action ask first; closing ends it anyway.
        m_thread->Cancel();
        m_finished = true;
        FinishTransformation();
        m_active = false;
    }
    if (m_previousAction) {
        if (VLToolGroupManager::Activate(m_previousAction))
            m_previousAction = nullptr;
        else
            VL_LOG(QStringLiteral("Deactivate a tool error"));
    }
    AfterEnd();
}

// ---- frames ------------------------------------------------------------------------------

QList<ControlNode*> TransformationToolPrivate::GetNodes() const
{
    QList<ControlNode*> nodes;
    for (ControlPoint* point : m_controlPoints)
        nodes << point->node;
    return nodes;
}

void TransformationToolPrivate::BuildFreeFrame()
{
    KTDocumentInterface* document = Document();
    if (!m_view || !m_view->GetScene() || !document)
        return;
    m_initialRect = QRect();
    m_target = TransformTarget::Layer;
    bool exact = false;
    QRectF exactRect;
    if (m_selectionTarget) {
        m_target = TransformTarget::Selection;
        m_initialRect = document->GetSelectionGeometry();
        exact = true;
        exactRect = m_initialRect;
    } else if (MeasurePathTarget(document, &exactRect)) {
        // A part of a path without extent gets no frame: the beginning
        // refuses it.
        if (exactRect.isEmpty() || exactRect.isNull())
            return;
        exact = true;
    } else {
        VLDocumentView* view = m_view->GetView();
        KTDocumentModel* model = view ? view->GetModel() : nullptr;
        const std::set<int> layers = CollectSelectedLayers(document, model, SelectedRows());
        if (layers.empty())
            return;
        m_severalLayers = layers.size() > 1;
        if (!m_severalLayers) {
            m_target = TransformTarget::Layer;
            const int row = *layers.begin();
            const uint index = uint(row + 1);
            m_initialRect = model->GetMaskSelected(row) ? document->GetMaskRect(index) : document->GetLayerRect(index);
            if (document->HasSelection() && document->GetLayerType(index) != KTDocumentInterface::TextLayer)
                m_initialRect = document->GetSelectionGeometry();
        } else {
            m_target = TransformTarget::SeveralLayers;
            for (int row : layers) {
                const uint index = uint(row + 1);
                if (document->GetLayerType(index) != KTDocumentInterface::AdjustmentLayer)
                    m_initialRect |= document->GetLayerRect(index);
            }
        }
    }
    if (m_initialRect.isEmpty() && !IsPathTarget())
        return;
    if (exact) {
        m_frameWidth = exactRect.width() / m_ratio;
        m_frameHeight = exactRect.height() / m_ratio;
    } else {
        m_frameWidth = qRound(m_initialRect.width() / m_ratio);
        m_frameHeight = qRound(m_initialRect.height() / m_ratio);
    }
    delete m_frameItem;
    m_frameItem = new QGraphicsPathItem;
    QPainterPath path;
    path.addRect(QRectF(0, 0, m_frameWidth, m_frameHeight));
    m_frameItem->setPath(path);
    m_frameItem->setPen(FramePen());
    // Above the canvas item (z 0), below the centre point (z 2): below the
    // canvas the outline vanished wherever it crossed the picture.
    m_frameItem->setZValue(1);
    CreateFrameNodes();
    if (m_target == TransformTarget::PathPoints)
        CreatePointNodes();
}

bool TransformationToolPrivate::IsPathTarget() const
{
    return m_target == TransformTarget::Path || m_target == TransformTarget::PathPoints;
}

// The path target of a free frame: the current path of the paths panel, when
// the transformation was neither started by a press nor follows a placing.
// Measures the selected sub-paths (all of them for a whole path without a
// selected one) and keeps the path copy.
bool TransformationToolPrivate::MeasurePathTarget(KTDocumentInterface* document, QRectF* measured)
{
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    KTPathSelectionModel* selection = view ? view->GetPathSelection() : nullptr;
    KTPathsListModel* paths = document->GetPathListModel();
    const int row = TransformedPathRow(selection);
    if (m_embedded || m_startedByMouse || !paths || row < 0)
        return false;
    const KTPath path = paths->GetPath(row);
    const QList<int> subpaths = selection->CurrentSubpaths();
    const bool whole = !m_pointsMode && subpaths.isEmpty();
    QRectF united;
    for (int i = 0; i < path.size(); ++i)
        if (whole || subpaths.contains(i))
            united |= ConvertFrom(path[i].first).boundingRect();
    m_target = m_pointsMode ? TransformTarget::PathPoints : TransformTarget::Path;
    m_pathRow = row;
    m_severalLayers = false;
    *measured = united;
    m_initialRect = united.toRect();
    // The copy is taken from the frame's offset, the origin the thread's
    // command moves the stored path from, so the preview and the committed
    // path agree to the last bit.
    const QTransform toOrigin = QTransform::fromTranslate(-m_initialRect.left(), -m_initialRect.top());
    m_pathCopy = path;
    for (KTSubPath& sub : m_pathCopy) {
        if (m_pointsMode)
            TransformPoints(sub.first, toOrigin);
        else
            TransformPath(sub.first, toOrigin);
    }
    return true;
}

// One mark on every selected point of the selected sub-paths; the marks
// take no presses and follow the frame (UpdatePathPreview).
void TransformationToolPrivate::CreatePointNodes()
{
    DeletePointNodes();
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    KTPathSelectionModel* selection = view ? view->GetPathSelection() : nullptr;
    if (!selection || !m_view->GetScene())
        return;
    const QPointF offset = m_initialRect.topLeft();
    for (int sub : selection->CurrentSubpaths()) {
        if (sub < 0 || sub >= m_pathCopy.size())
            continue;
        for (const KTPathElement& element : m_pathCopy[sub].first) {
            if (!element.IsActive())
                continue;
            auto* node = new ControlNode;
            node->useShapeAsBoundRect(true);
            node->setRect(QRectF(-2.5, -2.5, 5, 5));
            node->setNodeColors(kFrameColor, kFrameColor, kFrameColor);
            node->setFlag(QGraphicsItem::ItemIsMovable, false);
            node->setFlag(QGraphicsItem::ItemIsSelectable, false);
            node->setAcceptedMouseButtons(Qt::NoButton);
            node->setZValue(1);
            node->setPos((element.GetCenterPoint() + offset) / m_ratio);
            m_view->GetScene()->addItem(node);
            m_pointNodes.append(ControlPoint{node, element.GetCenterPoint()});
        }
    }
}

void TransformationToolPrivate::DeletePointNodes()
{
    for (ControlPoint& point : m_pointNodes)
        delete point.node;
    m_pointNodes.clear();
}

QList<ControlNode*> TransformationToolPrivate::GetPointNodes() const
{
    QList<ControlNode*> nodes;
    for (const ControlPoint& point : m_pointNodes)
        nodes << point.node;
    return nodes;
}

// The path as the frame shows it now: the copy through the frame's transform,
// written into the paths model sub-path by sub-path (the view redraws each).
void TransformationToolPrivate::UpdatePathPreview()
{
    KTDocumentInterface* document = Document();
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    KTPathSelectionModel* selection = view ? view->GetPathSelection() : nullptr;
    KTPathsListModel* paths = document ? document->GetPathListModel() : nullptr;
    if (!selection || !paths || m_pathRow < 0)
        return;
    const bool points = m_target == TransformTarget::PathPoints;
    const QList<int> subpaths = selection->CurrentSubpaths();
    KTPath moved = m_pathCopy;
    for (int i = 0; i < moved.size(); ++i) {
        if (!(subpaths.contains(i) || (!points && subpaths.isEmpty())))
            continue;
        if (points)
            TransformPoints(moved[i].first, m_transform);
        else
            TransformPath(moved[i].first, m_transform);
        paths->SetSubPath(m_pathRow, i, moved[i].first, false);
    }
    for (ControlPoint& point : m_pointNodes)
        point.node->setPos(m_transform.map(point.base) / m_ratio);
}

void TransformationToolPrivate::BuildWarpFrame()
{
    KTDocumentInterface* document = Document();
    if (!m_view || !m_view->GetScene() || !document)
        return;
    m_initialRect = QRect();
    if (m_selectionTarget) {
        m_target = TransformTarget::Selection;
        m_initialRect = document->GetSelectionGeometry();
        m_frameWidth = m_initialRect.width() / m_ratio;
        m_frameHeight = m_initialRect.height() / m_ratio;
    } else {
        const QList<int> rows = SelectedRows();
        if (rows.size() != 1)
            return;
        m_target = TransformTarget::Layer;
        const uint index = uint(rows[0] + 1);
        KTDocumentModel* model = m_view->GetView()->GetModel();
        m_initialRect = model->GetMaskSelected(rows[0]) ? document->GetMaskRect(index) : document->GetLayerRect(index);
        if (document->HasSelection() && document->GetLayerType(index) != KTDocumentInterface::TextLayer)
            m_initialRect = document->GetSelectionGeometry();
        m_frameWidth = qRound(m_initialRect.width() / m_ratio);
        m_frameHeight = qRound(m_initialRect.height() / m_ratio);
    }
    if (m_initialRect.isEmpty())
        return;
    CreateWarpNodes(3, 3);
}

ControlNode* TransformationToolPrivate::MakeNode(const QPointF& at)
{
    auto* node = new ControlNode;
    node->useShapeAsBoundRect(true);
    node->setRect(QRectF(-3.5, -3.5, 7, 7));
    node->setNodeColors(Qt::white, kFrameColor, kFrameColor);
    node->setFlag(QGraphicsItem::ItemIsMovable, false);
    node->setFlag(QGraphicsItem::ItemIsSelectable, true);
    node->setPos(at);
    connect(node, qOverload<ControlNode*>(&ControlNode::mousePressed), this, &TransformationToolPrivate::NodePressed);
    m_view->GetScene()->addItem(node);
    return node;
}

void TransformationToolPrivate::DeleteControlPoints()
{
    for (ControlPoint* point : m_controlPoints) {
        delete point->node;
        delete point;
    }
    m_controlPoints.clear();
}

void TransformationToolPrivate::CreateFrameNodes()
{
    DeleteControlPoints();
    const double w = m_frameWidth, h = m_frameHeight;
    const QPointF bases[8] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
    for (const QPointF& base : bases)
        m_controlPoints << new ControlPoint{MakeNode(base), base};
    auto* hidden = new ControlNode(m_frameItem);
    hidden->setVisible(false);
    hidden->setPos(w / 2, h / 2);
    m_controlPoints << new ControlPoint{hidden, QPointF(w / 2, h / 2)};

    m_centerItem = new CenterTransformItem(Qt::white, QColor(0x32, 0x7B, 0xF5), false);
    m_centerItem->setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    m_centerItem->setFlag(QGraphicsItem::ItemIsMovable, true);
    m_centerItem->setFlag(QGraphicsItem::ItemSendsGeometryChanges, true);
    m_centerItem->setZValue(2);
    m_center = QPointF(w / 2, h / 2);
    m_centerItem->setPos(m_center);
    connect(m_centerItem, &CenterTransformItem::PositionChangedByUser, this, &TransformationToolPrivate::CenterTransformMoved);
    connect(m_centerItem, &CenterTransformItem::MousePressed, this,
            &TransformationToolPrivate::CenterTransformationMousePressed);
    connect(m_centerItem, &CenterTransformItem::MouseReleased, this,
            &TransformationToolPrivate::CenterTransformationMouseReleased);
    m_view->GetScene()->addItem(m_frameItem);
    m_view->GetScene()->addItem(m_centerItem);
}

void TransformationToolPrivate::CreateWarpNodes(int m, int n)
{
    m_warpRows = m + 1;
    m_warpColumns = n + 1;
    m_warpOffsets = VLWarpGrid(m_warpColumns, QVector<QPointF>(m_warpRows));
    DeleteControlPoints();
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= n; ++j) {
            const QPointF base(j * m_frameWidth / n, i * m_frameHeight / m);
            m_controlPoints << new ControlPoint{MakeNode(base), base};
            m_warpOffsets[j][i] = base * m_ratio;
        }
}

void TransformationToolPrivate::DeleteFrameItems()
{
    DeleteControlPoints();
    if (m_centerItem) {
        if (m_centerItem->scene())
            m_centerItem->scene()->removeItem(m_centerItem);
        m_centerItem->deleteLater();
        m_centerItem = nullptr;
    }
    delete m_frameItem;
    m_frameItem = nullptr;
    m_changed = false;
    m_pressedNode = -1;
}

void TransformationToolPrivate::SwitchToFreeFrame()
{
    DeleteFrameItems();
    m_changed = true;
    m_warpChanged = false;
    BuildFreeFrame();
    MoveNodes(QPointF(0, 0), QPointF(qRound(m_initialRect.left() / m_ratio), qRound(m_initialRect.top() / m_ratio)));
    ResetToolBarValues();
    BlockKeyHook(false);
    StoreBaseCorners();
    m_toolBar->SetVisibilityComponents(true);
    m_thread->SetWarp(false);
    m_thread->SwitchToFreeTransform();
}

void TransformationToolPrivate::SwitchToWarpFrame()
{
    DeleteFrameItems();
    m_changed = true;
    m_warpChanged = false;
    BuildWarpFrame();
    const QPointF offset(qRound(m_initialRect.left() / m_ratio), qRound(m_initialRect.top() / m_ratio));
    for (ControlPoint* point : m_controlPoints) {
        point->base += offset;
        point->node->setPos(point->node->pos() + offset);
    }
    UpdateFrameItem();
    m_toolBar->SetVisibilityComponents(false);
    m_thread->SetWarp(true);
    m_thread->SwitchToWarp();
}

void TransformationToolPrivate::LeaveWarpFrame()
{
    DeleteFrameItems();
    m_changed = true;
    m_warpChanged = false;
    BuildFreeFrame();
    MoveNodes(QPointF(0, 0), QPointF(qRound(m_initialRect.left() / m_ratio), qRound(m_initialRect.top() / m_ratio)));
    StoreBaseCorners();
    m_thread->SetWarp(false);
    m_thread->SwitchToFreeTransform();
}

void TransformationToolPrivate::SetWarpGridSize(int rows, int columns)
{
    if (m_mode != Warp || m_warpChanged)
        return;
    DeleteControlPoints();
    m_warpOffsets.clear();
    CreateWarpNodes(rows, columns);
    const QPointF offset(qRound(m_initialRect.left() / m_ratio), qRound(m_initialRect.top() / m_ratio));
    for (ControlPoint* point : m_controlPoints) {
        point->base += offset;
        point->node->setPos(point->node->pos() + offset);
    }
    UpdateFrameItem();
}

void TransformationToolPrivate::UpdateFrameItem()
{
    if (m_controlPoints.isEmpty() || m_warpColumns < 2 || m_warpRows < 2)
        return;
    QPainterPath path;
    if (m_changed && m_frameItem) {
        const QPointF origin(std::round(m_controlPoints[0]->base.x()), std::round(m_controlPoints[0]->base.y()));
        const int W = std::max(1, int(m_frameWidth - 1));
        const int H = std::max(1, int(m_frameHeight - 1));
        QVector<const QPointF*> columns;
        for (const QVector<QPointF>& column : m_warpOffsets)
            columns << column.constData();
        auto point = [&](double u, double v) {
            return VLMath::GetPointByBezier(u, v, m_warpColumns - 1, m_warpRows - 1, columns.constData()) / m_ratio +
                   origin;
        };
        for (int j = 0; j < m_warpColumns; ++j) {
            int x = int(m_controlPoints[j]->base.x() - origin.x());
            if (j == m_warpColumns - 1)
                x -= 1;
            const double u = double(x) / W;
            for (int k = 0; k <= H; ++k) {
                const QPointF p = point(u, double(k) / H);
                k == 0 ? path.moveTo(p) : path.lineTo(p);
            }
        }
        for (int i = 0; i < m_warpRows; ++i) {
            int y = int(m_controlPoints[i * m_warpColumns]->base.y() - origin.y());
            if (i == m_warpRows - 1)
                y -= 1;
            const double v = double(y) / H;
            for (int k = 0; k <= W; ++k) {
                const QPointF p = point(double(k) / W, v);
                k == 0 ? path.moveTo(p) : path.lineTo(p);
            }
        }
    } else {
        for (int i = 0; i < m_warpRows; ++i) {
            path.moveTo(m_controlPoints[i * m_warpColumns]->node->pos());
            path.lineTo(m_controlPoints[i * m_warpColumns + m_warpColumns - 1]->node->pos());
        }
        for (int j = 0; j < m_warpColumns; ++j) {
            path.moveTo(m_controlPoints[j]->node->pos());
            path.lineTo(m_controlPoints[(m_warpRows - 1) * m_warpColumns + j]->node->pos());
        }
        if (!m_frameItem) {
            m_frameItem = new QGraphicsPathItem;
            m_frameItem->setPen(FramePen());
            m_view->GetScene()->addItem(m_frameItem);
        }
    }
    m_frameItem->setPath(path);
}

void TransformationToolPrivate::UpdateEdgeNodes(QVector<QPointF> n)
{
    if (n.size() != 8 || m_controlPoints.size() < 9)
        return;
    for (int i = 1; i < 8; i += 2)
        n[i] = (n[i - 1] + n[(i + 1) % 8]) / 2;
    for (int i = 0; i < 8; ++i)
        m_controlPoints[i]->node->setPos(n[i]);
    m_controlPoints[8]->node->setPos(m_frameItem ? m_frameItem->mapFromScene((n[1] + n[5]) / 2) : (n[1] + n[5]) / 2);
}

QVector<QPointF> TransformationToolPrivate::NodePositions() const
{
    QVector<QPointF> n;
    for (int i = 0; i < 8 && i < m_controlPoints.size(); ++i)
        n << m_controlPoints[i]->node->scenePos();
    return n;
}

QTransform TransformationToolPrivate::CalculateTransform(const QPointF& c0, const QPointF& c1, const QPointF& c2,
                                                         const QPointF& c3) const
{
    if (m_controlPoints.size() < 7)
        return QTransform();
    const QPolygonF base(QVector<QPointF>{m_controlPoints[0]->base * m_ratio, m_controlPoints[2]->base * m_ratio,
                                          m_controlPoints[4]->base * m_ratio, m_controlPoints[6]->base * m_ratio});
    const QPolygonF now(QVector<QPointF>{c0 * m_ratio, c1 * m_ratio, c2 * m_ratio, c3 * m_ratio});
    QTransform t;
    if (!QTransform::quadToQuad(base, now, t)) {
        VL_LOG(QStringLiteral("Transformation error."));
        return QTransform();
    }
    return t;
}

void TransformationToolPrivate::UpdateToolBarValues(const QTransform& t)
{
    // X and Y are image pixels already: the translation is not scaled again.
    m_toolBar->SetX(Number(t.dx()));
    m_toolBar->SetY(Number(t.dy()));
    const double w = m_ratio * m_frameWidth, h = m_ratio * m_frameHeight;
    const QPointF p0 = t.map(QPointF(0, 0));
    const QLineF top(p0, t.map(QPointF(w, 0)));
    QLineF left(p0, t.map(QPointF(0, h)));
    double a = QLineF(0, 0, 1, 0).angleTo(top);
    if (a > 180)
        a -= 360;
    m_angle = -a;
    m_widthPercent = w > 0 ? top.length() * 100 / w : 100;
    left.setAngle(left.angle() - a);
    double s = QLineF(0, 0, 0, 1).angleTo(left);
    if (s > 180)
        s -= 360;
    if (s > 90)
        s = 180 - s;
    else if (s < -90)
        s = -180 - s;
    m_hSkew = s;
    m_heightPercent = h > 0 ? left.length() * 100 / h : 100;
    m_vSkew = 0;
    m_toolBar->SetAngle(Number(m_angle));
    m_toolBar->SetWidth(Number(m_widthPercent));
    m_toolBar->SetHorizontalSkew(Number(m_hSkew));
    m_toolBar->SetHeight(Number(m_heightPercent));
    m_toolBar->SetVerticalSkew(Number(m_vSkew));
}

void TransformationToolPrivate::ChangeTransform()
{
    if (m_controlPoints.size() < 9)
        return;
    if (m_frameItem && m_mode != Warp) {
        QPainterPath path;
        path.moveTo(m_controlPoints[0]->node->scenePos());
        for (int i : {2, 4, 6, 0})
            path.lineTo(m_controlPoints[i]->node->scenePos());
        m_frameItem->setPath(path);
    }
    const int reference = ReferenceNode(int(m_toolBar->GetTransformationCenter()));
    if (m_centerItem && reference >= 0)
        ChangeTransformationCenter(m_controlPoints[reference]->node->scenePos());
    KTDocumentInterface* document = Document();
    if (IsPathTarget() && !m_selectionTarget)
        UpdatePathPreview();
    if (m_target == TransformTarget::SeveralLayers && !m_selectionTarget && document && m_hasSelection) {
        if (m_operation == Move) {
            m_thread->SetSelectionFollows(true);
        } else if (m_changed) {
            m_thread->SetSelectionDropped(true);
            document->ClearSelection();
            m_hasSelection = false;
        }
    }
    m_changed = true;
}

void TransformationToolPrivate::ChangeTransformationCenter(QPointF p)
{
    m_toolBar->SetX(Number(p.x() * m_ratio));
    m_toolBar->SetY(Number(p.y() * m_ratio));
    m_center = p;
    if (m_centerItem)
        m_centerItem->setPos(p);
}

void TransformationToolPrivate::CenterTransformMoved(QPointF p)
{
    m_toolBar->SetX(Number(p.x() * m_ratio));
    m_toolBar->SetY(Number(p.y() * m_ratio));
    m_center = p;
    m_toolBar->SetTransformationCenter(TransformationCenterPointControl::CP_NONE);
}

void TransformationToolPrivate::CenterTransformationMousePressed()
{
    m_centerPressed = true;
}

void TransformationToolPrivate::CenterTransformationMouseReleased()
{
    m_centerPressed = false;
}

void TransformationToolPrivate::ChangeControlPointState(TransformationCenterPointControl::ControlState state)
{
    if (!m_centerItem)
        return;
    const int node = ReferenceNode(int(state));
    if (node >= 0 && node < m_controlPoints.size())
        ChangeTransformationCenter(m_controlPoints[node]->node->scenePos());
}

void TransformationToolPrivate::ChangeWarpTransform()
{
    m_changed = true;
    m_warpChanged = true;
    UpdateFrameItem();
    m_thread->SetWarpGrid(m_warpOffsets);
    m_thread->SetWarpDegrees(m_warpRows - 1, m_warpColumns - 1);
}

// ---- flips and keys ---------------------------------------------------------------------------

void TransformationToolPrivate::FlipHorizontal()
{
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_flip"), 84);
    if (!m_active) {
        if (CheckCanTransform(false, false))
            FlipLayer(true);
        return;
    }
    const bool warp = m_mode == Warp;
    if (warp) {
        m_backToWarp = true;
        LeaveWarpFrame();
    }
    QVector<QPointF> n = NodePositions();
    for (int i = 0; i < 8; i += 2)
        n[i].setX(2 * m_center.x() - n[i].x());
    UpdateEdgeNodes(n);
    m_transform = CalculateTransform(n[0], n[2], n[4], n[6]);
    UpdateToolBarValues(m_transform);
    emit TransformationChange();
    m_thread->PostTransform(m_transform);
    if (warp)
        WarpTransformActivated();
}

void TransformationToolPrivate::FlipVertical()
{
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_flip"), 84);
    if (!m_active) {
        if (CheckCanTransform(false, false)) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            FlipLayer(false);
            QApplication::restoreOverrideCursor();
        }
        return;
    }
    const bool warp = m_mode == Warp;
    if (warp) {
        m_backToWarp = true;
        LeaveWarpFrame();
    }
    QVector<QPointF> n = NodePositions();
    for (int i = 0; i < 8; i += 2)
        n[i].setY(2 * m_center.y() - n[i].y());
    UpdateEdgeNodes(n);
    m_transform = CalculateTransform(n[0], n[2], n[4], n[6]);
    UpdateToolBarValues(m_transform);
    emit TransformationChange();
    m_thread->PostTransform(m_transform);
    if (warp)
        WarpTransformActivated();
}

void TransformationToolPrivate::FlipHorizontalSelection()
{
    VLApplication::SendStatisticsEvent(QStringLiteral("select_flip"), 192);
    if (m_active)
        return;
    m_selectionTarget = true;
    if (CheckCanTransform(false))
        FlipSelectionMask(true);
    m_selectionTarget = false;
}

void TransformationToolPrivate::FlipVerticalSelection()
{
    VLApplication::SendStatisticsEvent(QStringLiteral("select_flip"), 192);
    if (m_active)
        return;
    m_selectionTarget = true;
    if (CheckCanTransform(false)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FlipSelectionMask(false);
        QApplication::restoreOverrideCursor();
    }
    m_selectionTarget = false;
}

void TransformationToolPrivate::KeyPressed(int key)
{
    if (!m_toolBar->hasFocus() && m_view && m_active) {
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (PopupOrDialogOpen())
                return;
            if (key == Qt::Key_Escape)
                ResetClicked();
            else
                ApplyClicked();
            return;
        }
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
            VLDocumentView* view = m_view->GetView();
            if ((QGuiApplication::mouseButtons() & Qt::LeftButton) || m_mode == Warp ||
                (view && view->IsPanningEnabled()) || m_nudgeTimer != -10)
                return;
            if (m_view->IsLocked()) {
                if (!m_dragging)
                    m_operation = Blocked;
                return;
            }
            if (!m_view->Lock())
                return;
            m_dragging = true;
            AllowViewPanning(false);
            const double zoom = view ? view->GetScale() : 1.0;
            const double s = zoom >= 1 || zoom <= 0 ? 1.0 : 1.0 / zoom;
            m_nudgeStep = key == Qt::Key_Left   ? QPointF(-s, 0)
                          : key == Qt::Key_Up    ? QPointF(0, -s)
                          : key == Qt::Key_Right ? QPointF(s, 0)
                                                 : QPointF(0, s);
            m_operation = Move;
            m_nodeSnapshot.clear();
            MoveNodes(QPointF(0, 0), m_nudgeStep);
            m_nudgeTimer = startTimer(100, Qt::CoarseTimer);
            return;
        }
    }
    if ((m_mode == Scale || m_mode == FreeTransform) && m_pressedNode != -1 && m_pressedNode != 9 && m_dragging &&
        (key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_AltGr))
        ScaleDrag(m_pressPosition);
}

void TransformationToolPrivate::KeyReleased(int key)
{
    if ((key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) && m_dragging &&
        m_view && m_nudgeTimer != -10) {
        killTimer(m_nudgeTimer);
        m_nudgeTimer = -10;
        if (m_mode != Warp)
            m_thread->PostTransform(m_transform);
        m_view->Unlock();
        AllowViewPanning(true);
        m_dragging = false;
        m_operation = m_mode;
    }
    if ((m_mode == Scale || m_mode == FreeTransform) && m_pressedNode != -1 && m_pressedNode != 9 && m_dragging &&
        (key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_AltGr))
        ScaleDrag(m_pressPosition);
}

void TransformationToolPrivate::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nudgeTimer)
        MoveNodes(QPointF(0, 0), m_nudgeStep);
}

void TransformationToolPrivate::Rotate180()
{
    QuickRotate(180);
}

void TransformationToolPrivate::Rotate90CW()
{
    QuickRotate(90);
}

void TransformationToolPrivate::Rotate90CCW()
{
    QuickRotate(-90);
}

// A one-step turn: inside a transformation it turns the frame (a warp grid
// is left for the turn and taken up again); otherwise it turns the target.
void TransformationToolPrivate::QuickRotate(int degrees)
{
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_rotate"), 85);
    if (m_active) {
        const bool warp = m_mode == Warp;
        if (warp) {
            m_backToWarp = true;
            LeaveWarpFrame();
        }
        RotateNodes(degrees, m_center);
        m_thread->PostTransform(m_transform);
        if (warp)
            WarpTransformActivated();
        return;
    }
    if (CheckCanTransform(false, false)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        RotateLayer(degrees);
        QApplication::restoreOverrideCursor();
    }
}

void TransformationToolPrivate::OnPanningEnabled(bool enabled)
{
    for (ControlPoint* point : m_controlPoints)
        point->node->setFlag(QGraphicsItem::ItemIsSelectable, !enabled);
    if (m_centerItem)
        m_centerItem->setFlag(QGraphicsItem::ItemIsMovable, !enabled);
    if (!enabled && m_view && m_view->GetView())
        UpdateCursor(m_view->MapToScene(m_view->MapFromGlobal(QCursor::pos())));
}
