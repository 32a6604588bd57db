/*
 * Runs the life of a tool that works in a document view. Initialize creates the action and the
 * widgets; toggling the action leads through OnActionToggled to Activate, which installs this
 * object as an event filter on the view's scene, and to SetActive, which brings the tool's widgets
 * forward. While the filter is in place, eventFilter hands scene events to the virtual mouse and
 * enter handlers. SetDocumentView moves an active tool to another view. The document lock is
 * tracked apart from the view, so it can be released on the document it was taken on.
 */
#include "KTViewToolBase.h"

#include "IDocumentView.h"
#include "KTDocumentInterface.h"
#include "KToolBoxButton.h"
#include "KToolBoxWidget.h"
#include "KestAppKeyHook.h"
#include "VLActivateAction.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>

#include <algorithm>

namespace {

// The view tool's action: its change permission is the tool's CanActivate
// with the state asked for.
class KTViewToolAction : public VLActivateAction
{
public:
    explicit KTViewToolAction(KTViewToolBase* tool) : VLActivateAction(tool), m_tool(tool) {}
    // The state asked for is the opposite of the current one: a checked action asks
    // CanActivate(false), so a tool can also refuse to be left.
    bool IsAllowChange() override { return m_tool->CanActivate(!IsImplicitlyChecked()); }

private:
    KTViewToolBase* m_tool;
};

} // namespace

KTViewToolBase::KTViewToolBase(QObject* parent, int) : QObject(parent) {}

KTViewToolBase::~KTViewToolBase()
{
    RemoveSceneFilter();
    // Only a lock this tool took is given back, and only if the document still exists and is still
    // locked.
    if (m_holdsLock && m_lockedDocument && m_lockedDocument->GetLockState())
        m_lockedDocument->Unlock();
    // The widgets are held by guarded pointers: one that has already been destroyed elsewhere
    // reads as null here and is not deleted twice.
    delete m_button.data();
    if (m_toolBar) {
        // The bar leaves its manager while it still exists, and is deleted after that.
        VLToolBarManager::Remove(m_toolBar);
        delete m_toolBar.data();
    }
    if (m_toolWidget) {
        VLToolWidgetManager::Remove(m_toolWidget);
        delete m_toolWidget.data();
    }
}

void KTViewToolBase::SetToolBoxWidget(KToolBoxWidget* toolBox)
{
    // A negative position, the default of GetToolBoxPosition, keeps the tool out of the tool box.
    if (toolBox && m_button && GetToolBoxPosition() >= 0)
        toolBox->AddToolButton(m_button, GetToolBoxPosition());
}

void KTViewToolBase::RegisterToolBar(VLToolBarManager*)
{
    if (m_toolBar)
        VLToolBarManager::Add(m_toolBar, m_toolBar->windowTitle());
}

void KTViewToolBase::RegisterToolWidget(VLToolWidgetManager*)
{
    if (m_toolWidget)
        VLToolWidgetManager::Add(m_toolWidget, m_toolWidget->windowTitle());
}

void KTViewToolBase::SetLayersWidget(LayersWidget*) {}
void KTViewToolBase::SaveSettings() {}
void KTViewToolBase::LoadSettings() {}
void KTViewToolBase::OnUIReady() {}

bool KTViewToolBase::CanChangeDocumentState()
{
    return true;
}

QList<QAction*> KTViewToolBase::GetMainMenuActions() const
{
    return {};
}

QList<QMenu*> KTViewToolBase::GetMainMenus() const
{
    return {};
}

QMap<int, MainMenuActionEntry*> KTViewToolBase::GetMainMenuEntries() const
{
    return {};
}

void KTViewToolBase::Initialize(QObject* parent, const QString& id)
{
    // The action doubles as the mark of a finished Initialize, so a second call changes nothing.
    if (m_action)
        return;
    setParent(parent);
    m_action = new KTViewToolAction(this);
    VLToolGroupManager::Add(m_action, id);
    connect(m_action, &VLActivateAction::ImplicitToggled, this, &KTViewToolBase::OnActionToggled);
    // These virtual factories are called here because a call from the base constructor would not
    // reach the overrides of a derived tool. Each may return null, which the rest of the class
    // allows for.
    m_toolWidget = CreateToolWidget();
    m_toolBar = CreateToolBar();
    m_button = CreateToolBoxButton();
    if (m_button) {
        // Either press chooses the tool. A tool that connected the right
        // press itself keeps one connection.
        connect(m_button.data(), &KToolBoxButton::LMousePressed, this, &KTViewToolBase::ToolBoxButtonPressed,
                Qt::UniqueConnection);
        connect(m_button.data(), &KToolBoxButton::RMousePressed, this, &KTViewToolBase::ToolBoxButtonPressed,
                Qt::UniqueConnection);
        // Keeps the button's check mark in step when the action is toggled by something other than
        // the button.
        connect(m_action, &VLActivateAction::Toggled, m_button.data(), &KToolBoxButton::setChecked);
    }
}

void KTViewToolBase::OnEnter() {}
void KTViewToolBase::OnLeave() {}
void KTViewToolBase::OnMouseMove(QGraphicsSceneMouseEvent*) {}

// Stops the view from panning while the left button is held for the tool; OnMouseRelease allows it
// again. An override that handles the press without calling this leaves panning as it was.
void KTViewToolBase::OnMousePress(QGraphicsSceneMouseEvent* event)
{
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    if (view && event->button() == Qt::LeftButton)
        view->AllowPanning(false);
}

void KTViewToolBase::OnMouseRelease(QGraphicsSceneMouseEvent* event)
{
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    if (view && event->button() == Qt::LeftButton)
        view->AllowPanning(true);
}

void KTViewToolBase::OnDoubleClick(QGraphicsSceneMouseEvent*) {}

QWidget* KTViewToolBase::GetToolWidget() const
{
    return m_toolWidget;
}

QWidget* KTViewToolBase::GetToolBar() const
{
    return m_toolBar;
}

KToolBoxButton* KTViewToolBase::GetToolBoxButton() const
{
    return m_button;
}

int KTViewToolBase::GetToolBoxPosition() const
{
    return -1;
}

void KTViewToolBase::SetActive(bool active)
{
    // Only activation is handled here: on leaving, the widgets stay until another tool brings its
    // own forward.
    if (!active)
        return;
    if (m_button) {
        m_button->setChecked(true);
        if (KToolBoxWidget* box = KToolBoxWidget::GetInstance())
            box->SetCurrentToolBoxButton(m_button);
    }
    VLToolWidgetManager::Activate(m_toolWidget);
    VLToolBarManager::Activate(m_toolBar);
}

void KTViewToolBase::Activate(bool active)
{
    if (active == m_active)
        return;
    if (active) {
        // A locked view leaves the tool inactive, and OnActivate is not emitted.
        if (m_view && m_view->IsLocked())
            return;
        if (m_view)
            m_view->SetCursor(GetCursor());
        InstallSceneFilter();
        // With the pointer already over the view no Enter event would follow, so the handler is
        // called directly. m_active is still false while it runs, but true once OnActivate is
        // emitted.
        if (PointerInsideView())
            OnEnter();
        m_active = true;
        emit OnActivate(true);
        return;
    }
    // The tool may refuse to be left; cursor, filter and active state then stay as they are.
    if (!CanActivate(false))
        return;
    if (m_view)
        m_view->SetCursor(QCursor(Qt::ArrowCursor));
    // Called wherever the pointer is, so an override must cope with a leave that had no enter
    // before it.
    OnLeave();
    RemoveSceneFilter();
    m_active = false;
    emit OnActivate(false);
}

QWidget* KTViewToolBase::CreateToolWidget()
{
    return nullptr;
}

QWidget* KTViewToolBase::CreateToolBar()
{
    return nullptr;
}

KToolBoxButton* KTViewToolBase::CreateToolBoxButton()
{
    return nullptr;
}

QCursor KTViewToolBase::GetCursor() const
{
    return QCursor(Qt::ArrowCursor);
}

bool KTViewToolBase::CanActivate(bool)
{
    return true;
}

VLActivateAction* KTViewToolBase::GetActivateAction() const
{
    return m_action;
}

bool KTViewToolBase::IsActive() const
{
    return m_active;
}

void KTViewToolBase::UpdateCursor()
{
    if (m_view)
        m_view->SetCursor(GetCursor());
}

void KTViewToolBase::DisableShortcuts()
{
    KestAppKeyHook::instance()->DisableAllRegisteredShortcuts();
}

void KTViewToolBase::EnableShortcuts()
{
    KestAppKeyHook::instance()->EnableAllRegisteredShortcuts();
}

void KTViewToolBase::SetDocumentView(IDocumentView* view)
{
    if (view == m_view)
        return;
    IDocumentView* previous = m_view;
    // Drops every connection from the old view to this tool, so its lock signals are no longer
    // reported as the current document's.
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    RemoveSceneFilter();
    m_view = view;
    if (view) {
        connect(view, &IDocumentView::Locked, this, [this] { emit CurrentDocumentLocked(true); });
        connect(view, &IDocumentView::Unlocked, this, [this] { emit CurrentDocumentLocked(false); });
    }
    // An active tool takes its cursor and filter along to the new view. With a null view it stays
    // active but receives no scene events until the next view is set.
    if (m_active && view) {
        view->SetCursor(GetCursor());
        InstallSceneFilter();
        if (PointerInsideView())
            OnEnter();
    }
    emit OnDocumentViewChanged(previous, view);
}

IDocumentView* KTViewToolBase::GetDocumentView() const
{
    return m_view;
}

KTDocumentInterface* KTViewToolBase::GetDocument() const
{
    return m_view ? m_view->GetDocument() : nullptr;
}

QGraphicsScene* KTViewToolBase::GetScene() const
{
    return m_view ? m_view->GetScene() : nullptr;
}

KestUndoStack* KTViewToolBase::GetHistory() const
{
    return m_view ? m_view->GetHistory() : nullptr;
}

QSize KTViewToolBase::GetDocumentSize() const
{
    KTDocumentInterface* document = GetDocument();
    return document ? document->GetDocumentSize() : QSize();
}

int KTViewToolBase::GetCurrentLayerIndex() const
{
    const QList<int> selected = GetSelectedLayerIndexes();
    // Gives -1 both when nothing is selected and when several layers are.
    return selected.size() == 1 ? selected.first() : -1;
}

QList<int> KTViewToolBase::GetSelectedLayerIndexes() const
{
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    QList<int> indexes;
    if (!selection)
        return indexes;
    // Model rows count from 0 and layer indexes from 1. The selection's order is not fixed, hence
    // the sort below: rows 4 and 1 give 2 and 5.
    for (const QModelIndex& index : selection->selectedRows())
        indexes.append(index.row() + 1);
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

bool KTViewToolBase::LockDocument()
{
    if (m_holdsLock && m_lockedDocument)
        return true;
    KTDocumentInterface* document = GetDocument();
    // A document already locked by anyone else is refused, so m_holdsLock is set only for a lock
    // this tool took itself.
    if (!document || document->GetLockState() || !document->Lock())
        return false;
    m_lockedDocument = document;
    m_holdsLock = true;
    return true;
}

bool KTViewToolBase::UnlockDocument()
{
    if (!m_holdsLock)
        return true;
    // If the document is gone there is nothing left to release, and the claim is dropped. If only
    // the view is missing, the claim stays, so a later call or the destructor can still release
    // the lock.
    if (!m_lockedDocument || !m_view) {
        VL_LOG(QStringLiteral("Document unlock failed."));
        if (!m_lockedDocument)
            m_holdsLock = false;
        return false;
    }
    // Someone else has released the lock: the tool forgets it and reports success, since the
    // document is unlocked as wanted.
    if (!m_lockedDocument->GetLockState()) {
        VL_LOG(QStringLiteral("Document externally unlocked."));
        m_holdsLock = false;
        m_lockedDocument = nullptr;
        return true;
    }
    // On failure both fields are kept, so the unlock can be tried again.
    if (!m_lockedDocument->Unlock()) {
        VL_LOG(QStringLiteral("Document unlock failed."));
        return false;
    }
    m_holdsLock = false;
    m_lockedDocument = nullptr;
    return true;
}

void KTViewToolBase::ToolBoxButtonPressed(KToolBoxButton*)
{
    // The press only asks the group manager for the change; the tool itself switches in
    // OnActionToggled when its action reports the toggle.
    if (m_action && !m_action->IsChecked())
        VLToolGroupManager::Activate(m_action);
}

void KTViewToolBase::OnActionToggled(bool active)
{
    Activate(active);
    if (active)
        SetActive(true);
}

void KTViewToolBase::InstallSceneFilter()
{
    // Removing first keeps the filter on one scene at a time. The scene is remembered, so the
    // filter can be taken off even after the view has changed or gone.
    RemoveSceneFilter();
    m_scene = m_view ? m_view->GetScene() : nullptr;
    if (m_scene)
        m_scene->installEventFilter(this);
}

void KTViewToolBase::RemoveSceneFilter()
{
    if (m_scene)
        m_scene->removeEventFilter(this);
    m_scene = nullptr;
}

bool KTViewToolBase::PointerInsideView() const
{
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    // The pointer's global position is mapped into the viewport, so scroll bars and frame do not
    // count as inside. A hidden view never contains it.
    return view && view->isVisible() && view->viewport()->rect().contains(view->viewport()->mapFromGlobal(QCursor::pos()));
}

bool KTViewToolBase::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_scene || watched != m_scene.data())
        return QObject::eventFilter(watched, event);
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    // Panning withholds only the mouse events from the tool; focus, enter and leave still get
    // through.
    const bool panning = view && view->IsPanningEnabled();
    switch (event->type()) {
    case QEvent::FocusIn:
        emit FocusIn();
        break;
    case QEvent::FocusOut:
        emit FocusOut();
        break;
    case QEvent::Enter:
        // The virtual handler runs before the signal, so listeners see the tool's state already
        // updated.
        OnEnter();
        emit Enter();
        break;
    case QEvent::Leave:
        OnLeave();
        emit Leave();
        break;
    case QEvent::GraphicsSceneMouseMove:
        if (!panning)
            OnMouseMove(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    case QEvent::GraphicsSceneMousePress:
        if (!panning)
            OnMousePress(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    case QEvent::GraphicsSceneMouseRelease:
        if (!panning)
            OnMouseRelease(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    case QEvent::GraphicsSceneMouseDoubleClick:
        if (!panning)
            OnDoubleClick(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    default:
        break;
    }
    // False lets the event travel on to the scene, so its items still receive what the tool has
    // handled.
    return false;
}
