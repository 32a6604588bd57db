/*
 * Turns mouse gestures, option bar buttons, menu entries and keys into changes of a view's scale.
 * A press only records its start point, a move past the drag distance turns it into a rectangle,
 * and the release steps the zoom or fits the rectangle, after EndGesture has reset the shared
 * gesture state. Menu and window keys bypass the gesture and work on the current window's view.
 * The bar and panel exist only once Initialize has run, so other methods test their pointers
 * first.
 */
#include "VLZoomTool.h"

#include "KTMdiArea.h"
#include "KToolBoxButton.h"
#include "KTDocumentModel.h"
#include "KestAppKeyHook.h"
#include "PathStrokeItem.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLColorPickerTool.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLMenuManager.h"
#include "VLStringHelper.h"
#include "VLToolBarManager.h"
#include "VLToolWidgetManager.h"
#include "VLZoomPanel.h"
#include "VLZoomToolbar.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsScene>
#include <QKeySequence>
#include <QMainWindow>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The hot spot lies 15 pixels right of and 8 below the pixmap's top left corner; that is the point
// a click counts for.
QCursor ZoomCursor(const char* name)
{
    return QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QLatin1String(name))), 15, 8);
}

bool IsAltKey(int key)
{
    return key == Qt::Key_Alt || key == Qt::Key_AltGr;
}

// What the view shows of the scene.
QRectF VisibleScene(VLDocumentView* view)
{
    // Both viewport corners are mapped, so the result shrinks as the view zooms in: an unrotated
    // viewport of 800 by 600 pixels at scale 2 shows 400 by 300 scene units.
    const QPointF topLeft = view->mapToScene(QPoint(0, 0));
    const QPointF bottomRight = view->mapToScene(QPoint(view->viewport()->width(), view->viewport()->height()));
    return QRectF(topLeft, bottomRight);
}

QPointF VisibleCentre(VLDocumentView* view)
{
    return VisibleScene(view).center();
}

KTDocumentInterface* ZoomDocumentOf(VLDocumentView* view)
{
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    return model ? model->GetDocument() : nullptr;
}

} // namespace

VLZoomTool::VLZoomTool()
    : VLUserInteractionTool(QStringLiteral("{B0000000-0000-0000-0000-000000000022}"), QStringLiteral("Zoom tool"),
                            QString(), 1),
      m_zoomIn(ZoomCursor("theme:zoom_in.png")), m_zoomOut(ZoomCursor("theme:zoom_out.png"))
{
}

VLZoomTool::~VLZoomTool()
{
    // The rectangle item sits in a scene that can outlive the tool, so it has to be taken out
    // here.
    DropRubberBand();
    for (const QPointer<QAction>& action : qAsConst(m_menuActions))
        delete action.data();
    delete m_bar.data();
    delete m_panel.data();
}

VLZoomToolbar* VLZoomTool::GetZoomBar() const
{
    return m_bar;
}

VLZoomPanel* VLZoomTool::GetZoomPanel() const
{
    return m_panel;
}

void VLZoomTool::CreateMenuActions()
{
    using M = VLMenuManager;
    QAction* in = M::CreateAction(M::ViewMenu, 0);
    // Without the first entry nothing else is created, neither the other entries nor the window
    // keys; Ctrl+= further down needs this action as its target.
    if (!in)
        return;
    // Every action that goes through this helper lands in m_menuActions, which UpdateState uses to
    // enable it and the destructor to delete it.
    const auto entry = [this](QAction* action, const QString& text, const QKeySequence& key) {
        action->setText(text);
        action->setShortcut(key);
        m_menuActions.append(action);
        return action;
    };
    // OnZoomIn also has an overload that takes a percentage; the lambda picks the one without an
    // argument.
    connect(entry(in, tr("Zoom in"), QKeySequence::ZoomIn), &QAction::triggered, this,
            [this] { OnZoomIn(); });
    if (QAction* out = M::CreateAction(M::ViewMenu, 1))
        connect(entry(out, tr("Zoom out"), QKeySequence::ZoomOut), &QAction::triggered, this, &VLZoomTool::OnZoomOut);
    for (int order : {2, 11}) {
        if (QAction* separator = M::CreateAction(M::ViewMenu, order)) {
            separator->setSeparator(true);
            // Separators are listed too, so that they get deleted; UpdateState passes over them.
            m_menuActions.append(separator);
        }
    }
    const int percents[] = {25, 50, 100, 200, 400, 600, 800, 1000};
    for (int i = 0; i < 8; ++i) {
        const int percent = percents[i];
        // The eight entries take orders 3 ("25%") to 10 ("1000%"), between the separators at 2 and
        // 11.
        QAction* action = M::CreateAction(M::ViewMenu, 3 + i);
        if (!action)
            continue;
        entry(action, QStringLiteral("%1%").arg(percent),
              percent == 100 ? QKeySequence(QStringLiteral("Ctrl+1")) : QKeySequence());
        connect(action, &QAction::triggered, this, [this, percent] { OnZoomIn(percent); });
    }
    if (QAction* fit = M::CreateAction(M::ViewMenu, 12))
        connect(entry(fit, tr("Fit on screen"), QKeySequence(QStringLiteral("Ctrl+0"))), &QAction::triggered, this,
                &VLZoomTool::OnFitScreen);
    // Keys of the window that no menu shows: Ctrl+= zooms in (where "+"
    // needs Shift), Ctrl+Alt+0 shows actual pixels. Both are actions of the
    // window, so the window's key checks see them beside the menu's.
    QMainWindow* window = KTMdiArea::MainWindow();
    if (!window)
        return;
    auto* equals = new QAction(window);
    equals->setShortcut(QKeySequence(QStringLiteral("Ctrl+=")));
    // The key triggers the menu entry and not the slot, so both take the same path.
    connect(equals, &QAction::triggered, in, &QAction::trigger);
    auto* actual = new QAction(window);
    actual->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+0")));
    connect(actual, &QAction::triggered, this, &VLZoomTool::OnActualPixels);
    for (QAction* key : {equals, actual}) {
        key->setShortcutContext(Qt::WindowShortcut);
        window->addAction(key);
        // The window is the parent of these two actions and may delete them before the tool goes;
        // the list's QPointers then turn null and the destructor deletes nothing twice.
        m_menuActions.append(key);
    }
}

void VLZoomTool::UpdateState()
{
    VLUserInteractionTool::UpdateState();
    // What counts is the current window's view, not whether this tool is active. Disabling an
    // action also stops its shortcut, so the window keys follow the same rule.
    const bool document = CurrentView() != nullptr;
    for (const QPointer<QAction>& action : qAsConst(m_menuActions)) {
        if (action && !action->isSeparator())
            action->setEnabled(document);
    }
}

VLDocumentView* VLZoomTool::CurrentView() const
{
    VLDocumentWidget* widget = GetDocumentWidget();
    return widget ? widget->GetView() : nullptr;
}

void VLZoomTool::ZoomAboutCentre(double factor, bool relative)
{
    VLDocumentView* view = CurrentView();
    if (!view)
        return;
    // The centre is read before the scale changes, because afterwards the view may show another
    // part of the scene; centerOn then brings the same point back to the middle. A relative factor
    // is applied on top of the current scale, an absolute one replaces it.
    const QPointF centre = VisibleCentre(view);
    if (relative)
        view->Scale(factor, centre);
    else
        view->SetFactor(factor, centre);
    view->centerOn(centre);
}

void VLZoomTool::OnZoomIn()
{
    ZoomAboutCentre(2.0, true);
}

void VLZoomTool::OnZoomOut()
{
    ZoomAboutCentre(0.5, true);
}

void VLZoomTool::OnZoomIn(int percent)
{
    // A percentage becomes an absolute factor: 25 gives 0.25, whatever the scale was before.
    ZoomAboutCentre(percent * 0.01, false);
}

void VLZoomTool::Initialize()
{
    VLUserInteractionTool::Initialize();
    if (KToolBoxButton* button = GetToolBoxButton()) {
        button->setToolTip(tr("Zoom tool"));
        button->setIcon(QIcon(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:tool-bar-search.png")))));
        button->setChecked(false);
        button->SetShortcut(QKeySequence(Qt::Key_Z));
    }
    CreateMenuActions();
    // The new entries get their enabled state now and need not wait for the next state change.
    UpdateState();
    m_bar = new VLZoomToolbar;
    m_bar->setWindowTitle(tr("Zoom toolbar"));
    m_panel = new VLZoomPanel;
    RegisterToolUI(m_bar, m_panel);
    SetButtonsEnabled(false);
    connect(m_bar, &VLZoomToolbar::ActualPixels, this, &VLZoomTool::OnActualPixels);
    connect(m_bar, &VLZoomToolbar::FitScreen, this, &VLZoomTool::OnFitScreen);
    const auto cursor = [this](bool checked) {
        // A button that is being unchecked changes nothing, and the cursor is left alone while the
        // tool is inactive or has no view.
        if (checked && GetDocumentView() && IsActive())
            UpdateCursor(PointerScenePos());
    };
    connect(m_bar, &VLZoomToolbar::ZoomInChecked, this, cursor);
    connect(m_bar, &VLZoomToolbar::ZoomOutChecked, this, cursor);
}

void VLZoomTool::LoadSettings()
{
    if (!m_bar)
        return;
    const bool zoomIn = VLApplication::GetUserValue(QStringLiteral("ZoomTool/ToolBar/ZoomIn"), true).toBool();
    const bool zoomOut = VLApplication::GetUserValue(QStringLiteral("ZoomTool/ToolBar/ZoomOut"), false).toBool();
    // Zoom out needs a clear stored choice: if both values are true or both are false, the bar
    // starts with zoom in.
    if (zoomOut && !zoomIn)
        m_bar->SetZoomOut(true);
    else
        m_bar->SetZoomIn(true);
    if (m_panel) {
        // A stored value that is no number takes the default; the slider
        // keeps a magnification within its range, a grid type outside the
        // four is none.
        bool read = false;
        const int factor = VLApplication::GetUserValue(QStringLiteral("ZoomTool/Panel/Factor"), 4).toInt(&read);
        m_panel->SetZoomValue(read ? factor : 4);
        const int grid = VLApplication::GetUserValue(QStringLiteral("ZoomTool/Panel/GridType"), 0).toInt(&read);
        m_panel->SetGridType(read && grid >= 0 && grid <= 3 ? grid : 0);
    }
    const bool active = VLApplication::GetUserValue(QStringLiteral("ZoomTool/Active"), false).toBool();
    if (VLActivateAction* action = GetActivateAction()) {
        action->SetChecked(active);
        // The button copies the state the action has after the call, so the two agree.
        if (KToolBoxButton* button = GetToolBoxButton())
            button->setChecked(action->IsChecked());
    }
}

void VLZoomTool::SaveSettings()
{
    if (!m_bar)
        return;
    if (VLActivateAction* action = GetActivateAction())
        VLApplication::SetUserValue(QStringLiteral("ZoomTool/Active"), action->IsChecked());
    // A flip by a held Alt is not the user's choice.
    const bool zoomIn = m_altHeld ? !m_bar->IsZoomIn() : m_bar->IsZoomIn();
    // The two values are written as opposites, so the next load finds exactly one of them true.
    VLApplication::SetUserValue(QStringLiteral("ZoomTool/ToolBar/ZoomIn"), zoomIn);
    VLApplication::SetUserValue(QStringLiteral("ZoomTool/ToolBar/ZoomOut"), !zoomIn);
    if (m_panel) {
        VLApplication::SetUserValue(QStringLiteral("ZoomTool/Panel/Factor"), m_panel->GetZoomValue());
        VLApplication::SetUserValue(QStringLiteral("ZoomTool/Panel/GridType"), m_panel->GetGridType());
    }
}

void VLZoomTool::SetButtonsEnabled(bool enabled)
{
    if (!m_bar)
        return;
    m_bar->SetActualPixelsEnabled(enabled);
    m_bar->SetFitScreenEnabled(enabled);
}

void VLZoomTool::OnViewDetached(VLDocumentView*)
{
    // The flip is undone before the flag is cleared; with the flag gone, a later Alt release is
    // ignored and the bar would stay in the flipped mode.
    if (m_altHeld)
        FlipMode();
    m_altHeld = false;
    EndGesture();
    SetButtonsEnabled(false);
    if (m_panel)
        m_panel->SetDocument(nullptr);
}

void VLZoomTool::OnViewAttached(VLDocumentView* view)
{
    SetButtonsEnabled(view != nullptr);
    if (!m_panel)
        return;
    KTDocumentInterface* document = ZoomDocumentOf(view);
    m_panel->SetDocument(document);
    // Until the pointer moves, the magnifier shows the middle of the visible area.
    if (document)
        LookAt(view, VisibleCentre(view));
}

void VLZoomTool::ShowToolUI(bool show)
{
    if (!show)
        return;
    VLToolWidgetManager::Activate(m_panel);
    VLToolBarManager::Activate(m_bar);
}

void VLZoomTool::OnActivationChanged(bool active)
{
    if (!active)
        EndGesture();
}

bool VLZoomTool::IsAllowChange()
{
    // A cancelled rectangle also blocks the change, until its release or another EndGesture sets
    // the gesture back to NoGesture.
    return m_gesture == NoGesture;
}

void VLZoomTool::Cancel()
{
    if (m_gesture != Rectangle)
        return;
    DropRubberBand();
    // Not NoGesture, since the button may still be down: its release would then zoom like a click,
    // and the next move could start a new rectangle.
    m_gesture = Cancelled;
}

void VLZoomTool::EndGesture()
{
    DropRubberBand();
    m_gesture = NoGesture;
    m_pressed = false;
}

QRectF VLZoomTool::GetRubberBand() const
{
    return m_gesture == Rectangle ? m_band : QRectF();
}

void VLZoomTool::DropRubberBand()
{
    // The scene deletes its items when it goes first.
    if (m_bandScene)
        delete m_bandItem;
    m_bandItem = nullptr;
    m_bandScene = nullptr;
    m_band = QRectF();
}

void VLZoomTool::LookAt(VLDocumentView* view, const QPointF& scenePos)
{
    // The pixel ratio turns scene units into document pixels before the position is reduced to a
    // pixel.
    if (m_panel && view)
        m_panel->SetLookPosition(VLColorPickerTool::PixelOf(scenePos * view->GetPixelRatio()));
}

double VLZoomTool::RectangleFactor(const QRectF& rectangle, const QSizeF& visible)
{
    const QRectF area = rectangle.normalized();
    const double inf = std::numeric_limits<double>::infinity();
    // With 800 by 600 visible, a rectangle of 200 by 100 gives 4 across and 6 down, so the factor
    // is 4 and both sides fit. A side without length yields infinity and loses to the other in
    // std::min; if both do, the result is not finite and becomes 0.
    const double across = area.width() > 0 ? visible.width() / area.width() : inf;
    const double down = area.height() > 0 ? visible.height() / area.height() : inf;
    const double factor = std::min(across, down);
    return std::isfinite(factor) && factor > 0 ? factor : 0.0;
}

void VLZoomTool::UpdateCursor(const QPointF&)
{
    if (VLDocumentView* view = GetDocumentView())
        view->SetOverrideCursor(m_bar && m_bar->IsZoomIn() ? m_zoomIn : m_zoomOut);
}

void VLZoomTool::FlipMode()
{
    if (!m_bar)
        return;
    if (m_bar->IsZoomIn())
        m_bar->SetZoomOut(true);
    else
        m_bar->SetZoomIn(true);
}

void VLZoomTool::OnKeyPressed(int key)
{
    if (key == Qt::Key_Escape && m_gesture == Rectangle) {
        Cancel();
        return;
    }
    // Testing m_altHeld keeps a repeated key press from flipping the mode back. During a gesture
    // the mode stays as it is.
    if (m_gesture != NoGesture || m_altHeld || !IsAltKey(key))
        return;
    FlipMode();
    m_altHeld = true;
}

void VLZoomTool::OnKeyReleased(int key)
{
    // An Alt release during a gesture is skipped here; OnMouseRelease makes up for it by asking
    // for the key's real state.
    if (m_gesture != NoGesture || !m_altHeld || !IsAltKey(key))
        return;
    FlipMode();
    m_altHeld = false;
}

void VLZoomTool::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons,
                              const Tablet::TabletProperties&)
{
    if (button != Qt::LeftButton || m_gesture != NoGesture)
        return;
    m_pressed = true;
    m_start = pos;
}

void VLZoomTool::OnMouseMove(const QPointF& pos, const QPointF&, Qt::MouseButtons buttons,
                             const Tablet::TabletProperties&)
{
    VLDocumentView* view = GetDocumentView();
    LookAt(view, pos);
    if (!view || !(buttons & Qt::LeftButton))
        return;
    // m_pressed rules out a move with the left button down whose press never reached this tool.
    if (m_gesture == NoGesture && m_pressed) {
        // The drag distance is one of view pixels.
        const QPointF moved = (pos - m_start) * view->GetScale();
        // The larger of the two directions decides. At scale 4, a move of 3 scene units counts as
        // 12 view pixels.
        if (std::max(std::abs(moved.x()), std::abs(moved.y())) < QApplication::startDragDistance())
            return;
        m_gesture = Rectangle;
        if (QGraphicsScene* scene = view->scene()) {
            m_bandItem = new PathStrokeItem;
            m_bandItem->useInverseColor(true);
            m_bandItem->setType(3);
            // From here on the scene owns the item, so m_bandScene is kept with it to tell whether
            // the item still exists.
            scene->addItem(m_bandItem);
            m_bandScene = scene;
        }
    }
    if (m_gesture != Rectangle)
        return;
    // Normalized, so dragging up or to the left also gives a rectangle with positive sides.
    m_band = QRectF(m_start, pos).normalized();
    if (m_bandItem && m_bandScene) {
        QPainterPath path;
        path.addRect(m_band);
        m_bandItem->setPath(path);
    }
}

void VLZoomTool::StepZoom(VLDocumentView* view, const QPointF& about)
{
    view->Scale(m_bar->IsZoomIn() ? 2.0 : 0.5, about);
}

void VLZoomTool::ZoomToRectangle(VLDocumentView* view, const QRectF& rectangle)
{
    const double factor = RectangleFactor(rectangle, VisibleScene(view).size());
    if (factor <= 0) {
        // Factor 0 means both sides are empty, so the top left corner is the start point itself.
        StepZoom(view, rectangle.topLeft());
        return;
    }
    const QPointF centre = rectangle.center();
    view->Scale(factor, centre);
    view->centerOn(centre);
}

void VLZoomTool::OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons)
{
    if (button != Qt::LeftButton || !m_bar)
        return;
    // Gesture and rectangle are copied first because EndGesture clears the state. The rectangle is
    // built from the release position, which may differ from that of the last move.
    const Gesture gesture = m_gesture;
    const QRectF band = QRectF(m_start, pos).normalized();
    EndGesture();
    if (VLDocumentView* view = GetDocumentView()) {
        if (gesture == NoGesture)
            StepZoom(view, pos);
        else if (gesture == Rectangle)
            ZoomToRectangle(view, band);
    }
    // This comes after the zoom, so the click or rectangle still uses the mode that was in force
    // while the button was down.
    if (m_altHeld && !KestAppKeyHook::KeyState(Qt::Key_Alt) && !KestAppKeyHook::KeyState(Qt::Key_AltGr)) {
        m_altHeld = false;
        FlipMode();
    }
}

void VLZoomTool::OnActualPixels()
{
    ZoomAboutCentre(1.0, false);
}

void VLZoomTool::OnFitScreen()
{
    if (VLDocumentView* view = CurrentView())
        view->FitSizeToViewPort();
}
