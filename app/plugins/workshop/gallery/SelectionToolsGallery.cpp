// The selection tools in the gallery, in the real main window with a
// picture: the marquee's rectangle and the lasso's outline in the middle of
// their drags (the crawling outline, the option bar), the selection context
// menu open over a selection, and the crop frame with its handles, shield
// and guide overlays.
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTMainWindow.h"
#include "KToolBoxButton.h"
#include "KTViewport.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "VLConvertImage.h"
#include "VLCropTool.h"
#include "VLCropToolbarMain.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLGallery.h"
#include "VLGalleryToolTables.h"
#include "VLImageFileManager.h"
#include "VLColorRangeSelect.h"
#include "VLLassoAndPolygonTools.h"
#include "VLMagicWandTool.h"
#include "VLQuickSelectionTool.h"
#include "VLSelectColorRangeDialog.h"
#include "VLMenuManager.h"
#include "VLRecentManager.h"
#include "VLSelectionContextMenu.h"
#include "VLSelectionTool.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"
#include "VLWorkshop.h"

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include <cmath>
#include <functional>

namespace {

const std::vector<VLGeneralToolRow>& SelectionRows()
{
    static const std::vector<VLGeneralToolRow> rows = {
        {"VLSelectionTool", []() -> VLGeneralTool* { return new VLSelectionTool; }},
        {"VLLassoAndPolygonTools", []() -> VLGeneralTool* { return new VLLassoAndPolygonTools; }},
        {"VLQuickSelectionTool", []() -> VLGeneralTool* { return new VLQuickSelectionTool; }},
        {"VLMagicWandTool", []() -> VLGeneralTool* { return new VLMagicWandTool; }},
        {"VLColorRangeSelect", []() -> VLGeneralTool* { return new VLColorRangeSelect; }},
        {"Crop tool", []() -> VLGeneralTool* { return new VLCropTool; }},
    };
    return rows;
}

// The workshop of the window being shot; released before the window goes.
VLWorkshop* g_workshop = nullptr;

QWidget* BuildSelectionWindow()
{
    // Each window takes the managers' contents with it: fresh ones for each.
    KTMainWindow* top = BuildWorkshopWindow(SelectionRows(), nullptr, &g_workshop);
    AddPictureDocument(top->GetMainWindow(), QSize(640, 420), VLGallery::SamplePicture(640, 420, 5), QPoint(0, 0),
                       QStringLiteral("harbour.velx"));
    return top;
}

template <class Tool>
Tool* FindTool()
{
    return FindWorkshopTool<Tool>(g_workshop);
}

VLDocumentView* CurrentView(QWidget* window)
{
    auto* top = static_cast<KTMainWindow*>(window);
    auto* widget = qobject_cast<VLDocumentWidget*>(top->GetMainWindow()->GetDocumentArea()->CurrentDocument());
    return widget ? widget->GetView() : nullptr;
}

void SendMouse(VLDocumentView* view, QEvent::Type type, const QPointF& scene, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    const QPoint at = view->mapFromScene(scene);
    QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
}

void ReleaseWorkshop()
{
    // The managers go with the window's contents, before the next window.
    CancelAndReleaseWorkshopWindow(g_workshop);
}

// A gesture held in the middle: the press and the moves, no release.
QPixmap ShootMidGesture(QWidget* window, bool lasso)
{
    VLGallery::Settle();
    VLDocumentView* view = CurrentView(window);
    VLUserInteractionTool* tool = lasso ? static_cast<VLUserInteractionTool*>(FindTool<VLLassoAndPolygonTools>())
                                        : static_cast<VLUserInteractionTool*>(FindTool<VLSelectionTool>());
    if (!view || !tool || !VLToolGroupManager::Activate(tool->GetActivateAction())) {
        ReleaseWorkshop();
        return window->grab();
    }
    view->SetFactor(1.0, QPointF(0, 0));
    VLGallery::Settle();
    if (lasso) {
        const QPointF centre(320, 210);
        SendMouse(view, QEvent::MouseButtonPress, centre + QPointF(150, 0), Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 40; ++i) {
            const double angle = i * 0.13;
            const double radius = 150 - 30 * std::sin(i * 0.5);
            SendMouse(view, QEvent::MouseMove, centre + QPointF(radius * std::cos(angle), radius * 0.7 * std::sin(angle)),
                      Qt::NoButton, Qt::LeftButton);
        }
    } else {
        SendMouse(view, QEvent::MouseButtonPress, QPointF(90, 70), Qt::LeftButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseMove, QPointF(250, 180), Qt::NoButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseMove, QPointF(430, 300), Qt::NoButton, Qt::LeftButton);
    }
    VLGallery::Settle();
    const QPixmap shot = window->grab();
    ReleaseWorkshop();
    return shot;
}

QPixmap ShootContextMenu(QWidget* window, const VLGallery::Look& look)
{
    VLGallery::Settle();
    VLDocumentView* view = CurrentView(window);
    VLSelectionTool* marquee = FindTool<VLSelectionTool>();
    if (!view || !marquee || !VLToolGroupManager::Activate(marquee->GetActivateAction())) {
        ReleaseWorkshop();
        return window->grab();
    }
    view->SetFactor(1.0, QPointF(0, 0));
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    VLImageRGBA32 mask(260, 180, false);
    mask.Fill(0xFF000000u);
    // The shot waits for the screen with the selection's outline.
    {
        QEventLoop loop;
        QObject::connect(view->GetViewport(), &KTViewport::ScreenChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        document->SetSelectionMask(mask, QPoint(120, 90));
        loop.exec();
    }
    VLGallery::Settle();
    SendMouse(view, QEvent::MouseButtonPress, QPointF(240, 170), Qt::RightButton, Qt::RightButton);
    SendMouse(view, QEvent::MouseButtonRelease, QPointF(240, 170), Qt::RightButton, Qt::NoButton);
    VLGallery::Settle();
    QMenu* menu = VLSelectionContextMenu::Instance()->GetMenu();
    const QPixmap shot = VLGallery::ComposeWithPopup(window, menu, look);
    menu->hide();
    ReleaseWorkshop();
    return shot;
}

// The lasso's menu of its two tools, opened by a right press on its button
// while the marquee is the current tool.
QPixmap ShootLassoMenu(QWidget* window, const VLGallery::Look& look)
{
    VLGallery::Settle();
    VLSelectionTool* marquee = FindTool<VLSelectionTool>();
    VLLassoAndPolygonTools* lasso = FindTool<VLLassoAndPolygonTools>();
    KToolBoxButton* button = lasso ? lasso->GetToolBoxButton() : nullptr;
    if (!marquee || !button || !button->menu() || !VLToolGroupManager::Activate(marquee->GetActivateAction())) {
        ReleaseWorkshop();
        return window->grab();
    }
    VLGallery::Settle();
    const QPixmap shot = VLGallery::ComposeWithMenuOfRightPress(window, button, look);
    ReleaseWorkshop();
    return shot;
}

// Waits for the screen to show a change the call makes.
void AwaitScreen(VLDocumentView* view, const std::function<void()>& change)
{
    QEventLoop loop;
    QObject::connect(view->GetViewport(), &KTViewport::ScreenChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    change();
    loop.exec();
}

// The wand's selection of one region of the picture, with its bar.
QPixmap ShootWand(QWidget* window)
{
    VLGallery::Settle();
    VLDocumentView* view = CurrentView(window);
    VLMagicWandTool* wand = FindTool<VLMagicWandTool>();
    if (!view || !wand || !VLToolGroupManager::Activate(wand->GetActivateAction())) {
        ReleaseWorkshop();
        return window->grab();
    }
    view->SetFactor(1.0, QPointF(0, 0));
    VLGallery::Settle();
    AwaitScreen(view, [&] { wand->SelectAt(QPointF(320, 120)); });
    // The ants' outline is built after the screen that shows the change.
    {
        QEventLoop loop;
        QTimer::singleShot(1500, &loop, &QEventLoop::quit);
        loop.exec();
    }
    VLGallery::Settle();
    const QPixmap shot = window->grab();
    ReleaseWorkshop();
    return shot;
}

// Quick selection in the middle of a stroke over the picture's oval: the
// outline of the labels crawls, the bar shows add mode.
QPixmap ShootQuickSelection(QWidget* window)
{
    VLGallery::Settle();
    VLDocumentView* view = CurrentView(window);
    VLQuickSelectionTool* tool = FindTool<VLQuickSelectionTool>();
    if (!view || !tool || !VLToolGroupManager::Activate(tool->GetActivateAction())) {
        ReleaseWorkshop();
        return window->grab();
    }
    view->SetFactor(1.0, QPointF(0, 0));
    QItemSelectionModel* layers = view->GetLayerSelection();
    layers->clearSelection();
    layers->select(view->GetModel()->index(0, 0), QItemSelectionModel::Select);
    VLGallery::Settle();
    SendMouse(view, QEvent::MouseButtonPress, QPointF(300, 200), Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 6; ++i)
        SendMouse(view, QEvent::MouseMove, QPointF(300 + 12 * i, 200 - 4 * i), Qt::NoButton, Qt::LeftButton);
    QEventLoop loop;
    QTimer::singleShot(600, &loop, &QEventLoop::quit);
    loop.exec();
    VLGallery::Settle();
    const QPixmap shot = window->grab();
    SendMouse(view, QEvent::MouseButtonRelease, QPointF(372, 176), Qt::LeftButton, Qt::NoButton);
    ReleaseWorkshop();
    return shot;
}

// Select > Color Range open with three colours and its preview.
QPixmap ShootColorRange(QWidget* window, const VLGallery::Look& look)
{
    VLGallery::Settle();
    VLDocumentView* view = CurrentView(window);
    VLColorRangeSelect* range = FindTool<VLColorRangeSelect>();
    VLMagicWandTool* wand = FindTool<VLMagicWandTool>();
    // The dialog sets the active tool aside: one must be active.
    if (!view || !range || !wand || !VLToolGroupManager::Activate(wand->GetActivateAction())) {
        ReleaseWorkshop();
        return window->grab();
    }
    view->SetFactor(1.0, QPointF(0, 0));
    range->UpdateState();
    range->OnActivate();
    VLSelectColorRangeDialog* dialog = range->GetDialog();
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    for (const QPoint& at : {QPoint(100, 80), QPoint(320, 120), QPoint(500, 330)}) {
        const QColor colour = QColor::fromRgba(document->GetLayerImage(1)->GetPixel(at.x(), at.y()).value);
        dialog->AddColor(colour, colour);
    }
    // The previews run on the pool; the last one's result arrives through
    // the event loop.
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    VLGallery::Settle();
    const QPixmap shot = VLGallery::ComposeWithPopup(window, dialog, look);
    dialog->Reject();
    ReleaseWorkshop();
    return shot;
}

// A crop frame laid by a drag, with the overlay of the type, turned by the
// bar's angle field.
QPixmap ShootCropFrame(QWidget* window, int overlay, double angle = 0)
{
    VLGallery::Settle();
    VLDocumentView* view = CurrentView(window);
    VLCropTool* crop = FindTool<VLCropTool>();
    if (!view || !crop || !VLToolGroupManager::Activate(crop->GetActivateAction())) {
        ReleaseWorkshop();
        return window->grab();
    }
    view->SetFactor(1.0, QPointF(0, 0));
    VLGallery::Settle();
    SendMouse(view, QEvent::MouseButtonPress, QPointF(70, 50), Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, QPointF(300, 200), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, QPointF(560, 370), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, QPointF(560, 370), Qt::LeftButton, Qt::NoButton);
    // The shot waits for the screen with the frame and its shield.
    {
        QEventLoop loop;
        QObject::connect(view->GetViewport(), &KTViewport::ScreenChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (crop->GetMainBar()) {
            crop->GetMainBar()->SetGuideOverlayType(overlay);
            crop->OnOverlayType(overlay);
            crop->GetMainBar()->SetAngle(angle);
        }
        view->viewport()->update();
        loop.exec();
    }
    VLGallery::Settle();
    const QPixmap shot = window->grab();
    crop->OnCancel();
    if (crop->GetMainBar())
        crop->GetMainBar()->SetGuideOverlayType(0);
    ReleaseWorkshop();
    return shot;
}

VLGallery::Registrar selectionEntries(QStringLiteral("selection"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("marquee-mid-drag"), BuildSelectionWindow,
         [](QWidget* window, const VLGallery::Look&) { return ShootMidGesture(window, false); }, 400},
        {QStringLiteral("lasso-mid-drag"), BuildSelectionWindow,
         [](QWidget* window, const VLGallery::Look&) { return ShootMidGesture(window, true); }, 400},
        {QStringLiteral("selection-context-menu"), BuildSelectionWindow, ShootContextMenu, 400},
        {QStringLiteral("lasso-menu-by-right-press"), BuildSelectionWindow, ShootLassoMenu, 400},
        {QStringLiteral("magic-wand-selection"), BuildSelectionWindow,
         [](QWidget* window, const VLGallery::Look&) { return ShootWand(window); }, 400},
        {QStringLiteral("color-range-dialog"), BuildSelectionWindow, ShootColorRange, 400},
        {QStringLiteral("quick-selection-mid-stroke"), BuildSelectionWindow,
         [](QWidget* window, const VLGallery::Look&) { return ShootQuickSelection(window); }, 400},
        {QStringLiteral("crop-frame-thirds"), BuildSelectionWindow,
         [](QWidget* window, const VLGallery::Look&) { return ShootCropFrame(window, 1); }, 400},
        {QStringLiteral("crop-frame-grid"), BuildSelectionWindow,
         [](QWidget* window, const VLGallery::Look&) { return ShootCropFrame(window, 2); }, 400},
        {QStringLiteral("crop-frame-rotated"), BuildSelectionWindow,
         [](QWidget* window, const VLGallery::Look&) { return ShootCropFrame(window, 1, 20); }, 400},
    };
});

} // namespace
