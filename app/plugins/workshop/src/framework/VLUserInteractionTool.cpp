/*
 * Takes a tool from registration through activation to the pointer and key events it receives.
 * Initialize makes the action and button; the action's ImplicitToggled signal then drives
 * OnImplicitToggled, which fetches the current view, puts event filters on its scene and viewport,
 * and shows the tool's bar and panel. While the tool is active, mouse events arrive through the
 * scene and pen events through the viewport, and both routes end in the same virtual handlers with
 * scene positions. They share the press point, the last position and the locked axis, which each
 * press resets. Many of the virtual handlers are empty here and wait for an override.
 */
#include "VLUserInteractionTool.h"

#include "KTDocumentViewAdapter.h"
#include "KTToolUsageTable.h"
#include "KToolBoxButton.h"
#include "KToolBoxWidget.h"
#include "KestAppKeyHook.h"
#include "VLActivateActionByMember.h"
#include "VLDocumentView.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabletEvent>
#include <QTextEdit>

#include <cmath>
#include <stdexcept>

namespace {

// The pen sample of a mouse event: full pressure, no tilt.
Tablet::TabletProperties MousePenSample()
{
    Tablet::TabletProperties sample;
    sample.pressure = 1.0;
    return sample;
}

// Within 3 view pixels of the press no axis is chosen yet.
constexpr double kAxisLockDistance = 3.0;

} // namespace

VLUserInteractionTool::VLUserInteractionTool(const QString& id, const QString& name, const QString& translatableName,
                                             int number, QObject* parent)
    : VLGeneralTool(id, name, translatableName, number, parent)
{
}

VLUserInteractionTool::~VLUserInteractionTool()
{
    RemoveFilters();
    // The tool box does not own the buttons: a tool that goes takes its own.
    delete m_button.data();
    // The manager is told while the widget still exists. The guarded pointer is null if no bar was
    // registered or if the widget was already destroyed, and then both steps are skipped.
    if (m_toolBar) {
        VLToolBarManager::Remove(m_toolBar);
        delete m_toolBar.data();
    }
    if (m_panel) {
        VLToolWidgetManager::Remove(m_panel);
        delete m_panel.data();
    }
}

void VLUserInteractionTool::Initialize()
{
    if (m_action)
        return;
    // The id is checked before anything is created, so a call that throws leaves no action, button
    // or connection behind.
    if (VLToolGroupManager::GetActionByUID(GetID()))
        throw std::runtime_error(QStringLiteral("A tool action under the id %1 is registered already.")
                                     .arg(GetID())
                                     .toStdString());
    m_action = CreateActivateAction();
    connect(m_action, &VLActivateAction::ImplicitToggled, this, &VLUserInteractionTool::OnImplicitToggled);
    m_button = CreateToolBoxButton();
    if (m_button) {
        // A right press chooses the tool as a left press does; the button
        // then opens the menu of a tool that has variants.
        connect(m_button.data(), &KToolBoxButton::LMousePressed, this, &VLUserInteractionTool::OnToolBoxButtonPressed);
        connect(m_button.data(), &KToolBoxButton::RMousePressed, this, &VLUserInteractionTool::OnToolBoxButtonPressed);
        // The button's checked state follows the action, so it is also right when the tool is
        // chosen by something other than its button.
        connect(m_action, &VLActivateAction::Toggled, m_button.data(), &KToolBoxButton::setChecked);
    }
    AddToolBoxButton();
    VLToolGroupManager::Add(m_action, GetID());
    // A second connect to the same slots would deliver every key twice, so the flag keeps the
    // links to one set.
    if (!m_keysConnected) {
        KestAppKeyHook* hook = KestAppKeyHook::instance();
        connect(hook, &KestAppKeyHook::KeyPressed, this, &VLUserInteractionTool::OnHookKeyPressed);
        connect(hook, &KestAppKeyHook::KeyReleased, this, &VLUserInteractionTool::OnHookKeyReleased);
        m_keysConnected = true;
    }
}

bool VLUserInteractionTool::IsAllowChange()
{
    return true;
}

void VLUserInteractionTool::OnViewDetached(VLDocumentView*) {}
void VLUserInteractionTool::OnActivationChanged(bool) {}

QString VLUserInteractionTool::GetModeName() const
{
    return QString();
}

void VLUserInteractionTool::Cancel() {}
void VLUserInteractionTool::Finish() {}

void VLUserInteractionTool::ShowToolUI(bool show)
{
    // Hiding does nothing here: leaving a tool does not by itself take its bar or panel down. When
    // showing, the pointers are passed on even if null, so the managers also hear of a tool that
    // has neither.
    if (!show)
        return;
    VLToolBarManager::Activate(m_toolBar);
    VLToolWidgetManager::Activate(m_panel);
}

void VLUserInteractionTool::UpdateCursor(const QPointF&)
{
    if (m_view)
        m_view->SetOverrideCursor(QCursor(Qt::ArrowCursor));
}

void VLUserInteractionTool::OnKeyPressed(int) {}
void VLUserInteractionTool::OnKeyReleased(int) {}
void VLUserInteractionTool::OnMousePress(const QPointF&, Qt::MouseButton, Qt::MouseButtons,
                                         const Tablet::TabletProperties&)
{
}
void VLUserInteractionTool::OnEraserPress(const QPointF&, Qt::MouseButton, Qt::MouseButtons,
                                          const Tablet::TabletProperties&)
{
}
void VLUserInteractionTool::OnMouseRelease(const QPointF&, Qt::MouseButton, Qt::MouseButtons) {}
void VLUserInteractionTool::OnEraserRelease(const QPointF&, Qt::MouseButton, Qt::MouseButtons) {}
void VLUserInteractionTool::OnMouseMove(const QPointF&, const QPointF&, Qt::MouseButtons,
                                        const Tablet::TabletProperties&)
{
}
void VLUserInteractionTool::OnDoubleClick(const QPointF&, Qt::MouseButton, Qt::MouseButtons) {}
void VLUserInteractionTool::OnHoverEnter(const QPointF&) {}
void VLUserInteractionTool::OnHoverLeave(const QPointF&) {}

void VLUserInteractionTool::AddToolBoxButton()
{
    const int position = GetToolBoxPosition();
    KToolBoxWidget* box = KToolBoxWidget::GetInstance();
    // A negative position means the tool has no place in the tool box; CreateToolBoxButton applies
    // the same test and returns null, so Initialize makes no button links either.
    if (position >= 0 && m_button && box)
        box->AddToolButton(m_button, position);
}

VLActivateAction* VLUserInteractionTool::CreateActivateAction()
{
    return new VLActivateActionByMember<VLUserInteractionTool>(this, &VLUserInteractionTool::IsAllowChange);
}

KToolBoxButton* VLUserInteractionTool::CreateToolBoxButton()
{
    if (GetToolBoxPosition() < 0)
        return nullptr;
    auto* button = new KToolBoxButton;
    button->setObjectName(GetName());
    button->setToolTip(GetTranslatableName());
    button->setCheckable(true);
    return button;
}

void VLUserInteractionTool::OnViewAttached(VLDocumentView*) {}

bool VLUserInteractionTool::IsApplicable()
{
    return true;
}

bool VLUserInteractionTool::HandlesEraserAsPointer() const
{
    return false;
}

bool VLUserInteractionTool::LocksAxisWithShift() const
{
    return true;
}

VLActivateAction* VLUserInteractionTool::GetActivateAction() const
{
    return m_action;
}

KToolBoxButton* VLUserInteractionTool::GetToolBoxButton() const
{
    return m_button;
}

VLDocumentView* VLUserInteractionTool::GetDocumentView() const
{
    KTDocumentViewAdapter* adapter = GetCurrentAdapter();
    return adapter ? adapter->GetView() : nullptr;
}

bool VLUserInteractionTool::IsActive() const
{
    return m_active;
}

// The fallback when a pressed tool is not applicable. It finds the brush by its button's tool tip
// and emits that button's press signal, as a click would. The match needs the tool tip, which
// CreateToolBoxButton takes from the translatable name, to equal the translated title here; with
// no match nothing happens.
void VLUserInteractionTool::ActivateBrushTool()
{
    KToolBoxWidget* box = KToolBoxWidget::GetInstance();
    if (!box)
        return;
    const QString title = tr("Brush tool");
    for (KToolBoxButton* button : box->GetButtons()) {
        if (button->toolTip() == title) {
            emit button->LMousePressed(button);
            return;
        }
    }
}

// Each widget is accepted once: while the first bar or panel exists, a later one is ignored and
// stays with the caller. An accepted widget is deleted by the destructor. The title is filled in
// before Add because Add is given it: a tool named "Lasso" gets the bar title "Lasso toolbar" and
// the panel title "Lasso".
void VLUserInteractionTool::RegisterToolUI(QWidget* toolBar, QWidget* panel)
{
    if (toolBar && !m_toolBar) {
        if (toolBar->windowTitle().isEmpty())
            toolBar->setWindowTitle(tr("%1 toolbar").arg(GetTranslatableName()));
        m_toolBar = toolBar;
        VLToolBarManager::Add(toolBar, toolBar->windowTitle());
    }
    if (panel && !m_panel) {
        if (panel->windowTitle().isEmpty())
            panel->setWindowTitle(GetTranslatableName());
        m_panel = panel;
        VLToolWidgetManager::Add(panel, panel->windowTitle());
    }
}

QWidget* VLUserInteractionTool::GetToolBar() const
{
    return m_toolBar;
}

QWidget* VLUserInteractionTool::GetToolPanel() const
{
    return m_panel;
}

// The argument is not used; the new view is read through GetDocumentView, so the current adapter
// must already have changed when this runs. The old view loses its filters before OnViewDetached,
// and m_view still points to it during that call. Inactive tools get the attach and detach calls
// too, but no filters.
void VLUserInteractionTool::OnCurrentDocumentChanged(KTDocumentViewAdapter*)
{
    if (m_view) {
        VLDocumentView* old = m_view;
        RemoveFilters();
        OnViewDetached(old);
    }
    m_view = GetDocumentView();
    if (!m_view)
        return;
    OnViewAttached(m_view);
    // Only the tool in effect sets the view's cursor.
    if (m_active) {
        UpdateCursor(PointerScenePos());
        InstallFilters();
    }
}

QGraphicsScene* VLUserInteractionTool::FilteredScene() const
{
    return m_scene;
}

QWidget* VLUserInteractionTool::FilteredViewport() const
{
    return m_viewport;
}

bool VLUserInteractionTool::IsViewPanning() const
{
    return m_view && m_view->IsPanningEnabled();
}

// Goes from screen to viewport to scene coordinates. Without a view the result is the scene
// origin, which a caller cannot tell from a real position there.
QPointF VLUserInteractionTool::PointerScenePos() const
{
    if (!m_view)
        return QPointF();
    return m_view->mapToScene(m_view->viewport()->mapFromGlobal(QCursor::pos()));
}

// Repeated signals with the same state are dropped, so OnActivationChanged is called once per real
// change. m_active is set first because eventFilter and KeyReachesTool test it.
void VLUserInteractionTool::OnImplicitToggled(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        // Fetched again here, so activation does not depend on an earlier document change having
        // reached this tool. It may be null; the tool then becomes active without filters, and
        // OnCurrentDocumentChanged installs them once a view appears.
        m_view = GetDocumentView();
        InstallFilters();
        if (m_view)
            UpdateCursor(PointerScenePos());
        OnActivationChanged(true);
        ShowToolUI(true);
        KTToolUsageTable::SendActivation(GetName(), GetModeName());
    } else {
        // The filters go before the hook runs, so a tool cleaning up in OnActivationChanged(false)
        // gets no further pointer events. Clearing the axis keeps a half-finished lock out of the
        // next activation.
        RemoveFilters();
        m_axis = 0;
        OnActivationChanged(false);
        ShowToolUI(false);
    }
    UpdateState();
}

void VLUserInteractionTool::OnToolBoxButtonPressed()
{
    // Pressing the button of the tool already in effect changes nothing.
    if (!m_action || m_action->IsChecked())
        return;
    if (IsApplicable())
        VLToolGroupManager::Activate(m_action);
    else
        ActivateBrushTool();
}

// Removing first lets this be called repeatedly. The scene and viewport are remembered apart from
// m_view, so RemoveFilters detaches from the very objects that were filtered even after m_view has
// changed.
void VLUserInteractionTool::InstallFilters()
{
    RemoveFilters();
    if (!m_view)
        return;
    m_scene = m_view->scene();
    m_viewport = m_view->viewport();
    if (m_scene)
        m_scene->installEventFilter(this);
    if (m_viewport)
        m_viewport->installEventFilter(this);
}

void VLUserInteractionTool::RemoveFilters()
{
    if (m_scene)
        m_scene->removeEventFilter(this);
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_scene = nullptr;
    m_viewport = nullptr;
}

// Returning true stops the event from reaching the watched object. Tablet events are delivered to
// the viewport and have no scene counterpart, which is why both objects are filtered.
bool VLUserInteractionTool::eventFilter(QObject* watched, QEvent* event)
{
    if (m_active && m_scene && watched == m_scene.data())
        return RouteSceneEvent(event);
    if (m_active && m_viewport && watched == m_viewport.data())
        return RouteViewportEvent(event);
    return VLGeneralTool::eventFilter(watched, event);
}

// Holds a Shift drag to one axis through the press point. m_axis is 0 for none, 1 for horizontal
// and 2 for vertical. With a press at (100,100) and scale 2, a move to (101,100) is 2 view pixels
// and stays free; (104,101) gives (8,2), about 8.2 pixels, so axis 1 is chosen and the result is
// (104,100). A later (105,140) still gives (105,100).
QPointF VLUserInteractionTool::LockedAxis(const QPointF& pos, Qt::MouseButtons buttons,
                                          Qt::KeyboardModifiers modifiers)
{
    // Letting go of Shift during a drag frees the pointer at once. Pressing it again chooses anew,
    // still measured from the original press point.
    if (buttons == Qt::NoButton || !(modifiers & Qt::ShiftModifier) || !LocksAxisWithShift()) {
        m_axis = 0;
        return pos;
    }
    if (m_axis == 0) {
        // The scale turns the scene distance into view pixels, so the threshold is the same on
        // screen at every zoom.
        const double scale = m_view ? m_view->GetScale() : 1.0;
        const QPointF delta = (pos - m_pressPos) * scale;
        if (std::hypot(delta.x(), delta.y()) < kAxisLockDistance)
            return pos;
        // The choice stays until m_axis is cleared; an exact diagonal counts as horizontal.
        m_axis = std::abs(delta.x()) >= std::abs(delta.y()) ? 1 : 2;
    }
    return m_axis == 1 ? QPointF(pos.x(), m_pressPos.y()) : QPointF(m_pressPos.x(), pos.y());
}

bool VLUserInteractionTool::RouteSceneEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::GraphicsSceneMouseRelease:
    case QEvent::GraphicsSceneMouseDoubleClick:
        break;
    default:
        return false;
    }
    // The space bar pans: the view keeps the pointer to itself meanwhile.
    if (IsViewPanning())
        return false;
    auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
    // Shift counts if either the event or the key hook reports it.
    const Qt::KeyboardModifiers modifiers = mouse->modifiers() | KestAppKeyHook::keyboardModifiers();
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        m_penGesture = false;
        m_pressPos = mouse->scenePos();
        // The first move is thus given the press point as its previous position.
        m_lastPos = m_pressPos;
        m_axis = 0;
        OnMousePress(mouse->scenePos(), mouse->button(), mouse->buttons(), MousePenSample());
        break;
    case QEvent::GraphicsSceneMouseMove: {
        const QPointF pos = LockedAxis(mouse->scenePos(), mouse->buttons(), modifiers);
        OnMouseMove(pos, m_lastPos, mouse->buttons(), MousePenSample());
        // The locked position is stored, not the raw one, so the previous and current points of
        // the next move lie on the same axis.
        m_lastPos = pos;
        break;
    }
    case QEvent::GraphicsSceneMouseRelease:
        // A locked gesture ends on its axis: after a locked move to (140,100), a release at
        // (141,108) is reported at (140,100).
        OnMouseRelease(m_axis ? m_lastPos : mouse->scenePos(), mouse->button(), mouse->buttons());
        // On a release, buttons() holds those still down, so the lock outlasts the release of one
        // button while another is held.
        if (mouse->buttons() == Qt::NoButton)
            m_axis = 0;
        break;
    // Only a double click is left for this case, since the first switch let nothing else through.
    // Qt sends it in place of the second press, so OnMousePress is not called and m_pressPos keeps
    // the first press.
    default:
        OnDoubleClick(mouse->scenePos(), mouse->button(), mouse->buttons());
        break;
    }
    return true;
}

bool VLUserInteractionTool::RouteViewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
        if (IsViewPanning() || !m_view)
            return false;
        auto* pen = static_cast<QTabletEvent*>(event);
        Tablet::TabletProperties sample;
        sample.pressure = pen->pressure();
        sample.xTilt = pen->xTilt();
        sample.yTilt = pen->yTilt();
        const QPointF scenePos = m_view->mapToScene(pen->pos());
        // The eraser end has its own press and release handlers, but its moves go to OnMouseMove
        // like the tip's. A tool that treats the ends differently must remember which one pressed.
        const bool eraser = pen->pointerType() == QTabletEvent::Eraser && !HandlesEraserAsPointer();
        if (event->type() == QEvent::TabletPress) {
            m_penGesture = true;
            m_pressPos = scenePos;
            m_lastPos = scenePos;
            m_axis = 0;
            if (eraser)
                OnEraserPress(scenePos, pen->button(), pen->buttons(), sample);
            else
                OnMousePress(scenePos, pen->button(), pen->buttons(), sample);
        } else if (event->type() == QEvent::TabletMove) {
            const QPointF pos = LockedAxis(scenePos, pen->buttons(), pen->modifiers() | KestAppKeyHook::keyboardModifiers());
            OnMouseMove(pos, m_lastPos, pen->buttons(), sample);
            m_lastPos = pos;
        } else {
            const QPointF pos = m_axis ? m_lastPos : scenePos;
            if (eraser)
                OnEraserRelease(pos, pen->button(), pen->buttons());
            else
                OnMouseRelease(pos, pen->button(), pen->buttons());
            if (pen->buttons() == Qt::NoButton)
                m_axis = 0;
        }
        // Accepted, so no mouse event is made of it for the scene as well.
        pen->accept();
        return true;
    }
    // Enter and leave are only observed: false lets the viewport handle them as well. They are
    // reported during panning too, and on leave the position may lie outside the viewport.
    case QEvent::Enter:
        OnHoverEnter(PointerScenePos());
        return false;
    case QEvent::Leave:
        OnHoverLeave(PointerScenePos());
        return false;
    default:
        return false;
    }
}

// Most keys reach the active tool whatever has the focus. Escape, Return and Enter are kept from
// it while a modal dialog is open or a spin box or combo box has the focus, since there they
// confirm or cancel the input.
bool VLUserInteractionTool::KeyReachesTool(int key) const
{
    if (!m_active)
        return false;
    if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter)
        return true;
    if (QApplication::activeModalWidget())
        return false;
    // The parents are walked because the focus may be on an inner widget, such as the line edit
    // inside a spin box.
    for (QWidget* focus = QApplication::focusWidget(); focus; focus = focus->parentWidget()) {
        if (qobject_cast<QAbstractSpinBox*>(focus) || qobject_cast<QComboBox*>(focus))
            return false;
    }
    return true;
}

// Tells whether typed characters would go into a text field; a combo box counts only if it is
// editable. KeyReachesTool does not consult it, so letter keys pass that test even while a text
// field has the focus.
bool VLUserInteractionTool::TextFieldHasKeyboard()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
        qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
        return true;
    const auto* combo = qobject_cast<QComboBox*>(focus);
    return combo && combo->isEditable();
}

void VLUserInteractionTool::OnHookKeyPressed(int key)
{
    if (KeyReachesTool(key))
        OnKeyPressed(key);
}

// Tested anew rather than paired with the press: if the focus or the active tool changes while a
// key is down, a tool may get a press without its release, or the reverse.
void VLUserInteractionTool::OnHookKeyReleased(int key)
{
    if (KeyReachesTool(key))
        OnKeyReleased(key);
}
