#include "VLZoomTool.h"

#include "KTMdiArea.h"
#include "KToolBoxButton.h"
#include "KestAppKeyHook.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLMenuManager.h"
#include "VLStringHelper.h"
#include "VLToolBarManager.h"
#include "VLToolWidgetManager.h"
#include "VLZoomToolbar.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QPixmap>

namespace {

QCursor ZoomCursor(const char* name)
{
    return QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QLatin1String(name))), 15, 8);
}

bool IsAltKey(int key)
{
    return key == Qt::Key_Alt || key == Qt::Key_AltGr;
}

// The centre of what the view shows of the scene.
QPointF VisibleCentre(VLDocumentView* view)
{
    const QPointF topLeft = view->mapToScene(QPoint(0, 0));
    const QPointF bottomRight = view->mapToScene(QPoint(view->viewport()->width(), view->viewport()->height()));
    return QRectF(topLeft, bottomRight).center();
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
    for (const QPointer<QAction>& action : qAsConst(m_menuActions))
        delete action.data();
    delete m_bar;
}

void VLZoomTool::CreateMenuActions()
{
    using M = VLMenuManager;
    QAction* in = M::CreateAction(M::ViewMenu, 0);
    if (!in)
        return;
    const auto entry = [this](QAction* action, const QString& text, const QKeySequence& key) {
        action->setText(text);
        action->setShortcut(key);
        m_menuActions.append(action);
        return action;
    };
    connect(entry(in, tr("Zoom in"), QKeySequence::ZoomIn), &QAction::triggered, this,
            [this] { OnZoomIn(); });
    if (QAction* out = M::CreateAction(M::ViewMenu, 1))
        connect(entry(out, tr("Zoom out"), QKeySequence::ZoomOut), &QAction::triggered, this, &VLZoomTool::OnZoomOut);
    for (int order : {2, 11}) {
        if (QAction* separator = M::CreateAction(M::ViewMenu, order)) {
            separator->setSeparator(true);
            m_menuActions.append(separator);
        }
    }
    const int percents[] = {25, 50, 100, 200, 400, 600, 800, 1000};
    for (int i = 0; i < 8; ++i) {
        const int percent = percents[i];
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
    connect(equals, &QAction::triggered, in, &QAction::trigger);
    auto* actual = new QAction(window);
    actual->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+0")));
    connect(actual, &QAction::triggered, this, &VLZoomTool::OnActualPixels);
    for (QAction* key : {equals, actual}) {
        key->setShortcutContext(Qt::WindowShortcut);
        window->addAction(key);
        m_menuActions.append(key);
    }
}

void VLZoomTool::UpdateState()
{
    VLUserInteractionTool::UpdateState();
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
    UpdateState();
    m_bar = new VLZoomToolbar;
    m_bar->setWindowTitle(tr("Zoom toolbar"));
    RegisterToolUI(m_bar, nullptr);
    SetButtonsEnabled(false);
    connect(m_bar, &VLZoomToolbar::ActualPixels, this, &VLZoomTool::OnActualPixels);
    connect(m_bar, &VLZoomToolbar::FitScreen, this, &VLZoomTool::OnFitScreen);
    const auto cursor = [this](bool checked) {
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
    if (zoomOut && !zoomIn)
        m_bar->SetZoomOut(true);
    else
        m_bar->SetZoomIn(true);
    const bool active = VLApplication::GetUserValue(QStringLiteral("ZoomTool/Active"), false).toBool();
    if (VLActivateAction* action = GetActivateAction()) {
        action->SetChecked(active);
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
    VLApplication::SetUserValue(QStringLiteral("ZoomTool/ToolBar/ZoomIn"), zoomIn);
    VLApplication::SetUserValue(QStringLiteral("ZoomTool/ToolBar/ZoomOut"), !zoomIn);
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
    if (m_altHeld)
        FlipMode();
    m_altHeld = false;
    SetButtonsEnabled(false);
}

void VLZoomTool::OnViewAttached(VLDocumentView* view)
{
    SetButtonsEnabled(view != nullptr);
}

void VLZoomTool::ShowToolUI(bool show)
{
    if (!show)
        return;
    VLToolWidgetManager::Activate(nullptr);
    VLToolBarManager::Activate(m_bar);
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
    if (m_altHeld || !IsAltKey(key))
        return;
    FlipMode();
    m_altHeld = true;
}

void VLZoomTool::OnKeyReleased(int key)
{
    if (!m_altHeld || !IsAltKey(key))
        return;
    FlipMode();
    m_altHeld = false;
}

void VLZoomTool::OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons)
{
    if (button != Qt::LeftButton || !m_bar)
        return;
    if (VLDocumentView* view = GetDocumentView())
        view->Scale(m_bar->IsZoomIn() ? 2.0 : 0.5, pos);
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
