#include "VLZoomTool.h"

#include "KToolBoxButton.h"
#include "KestAppKeyHook.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLDocumentView.h"
#include "VLStringHelper.h"
#include "VLToolBarManager.h"
#include "VLToolWidgetManager.h"
#include "VLZoomToolbar.h"

#include <QKeySequence>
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
    delete m_bar;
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
    VLDocumentView* view = GetDocumentView();
    if (!view)
        return;
    const QPointF centre = VisibleCentre(view);
    view->SetFactor(1.0, centre);
    view->centerOn(centre);
}

void VLZoomTool::OnFitScreen()
{
    if (VLDocumentView* view = GetDocumentView())
        view->FitSizeToViewPort();
}
