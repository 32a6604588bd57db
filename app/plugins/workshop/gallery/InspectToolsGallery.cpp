// The inspection tools in the gallery, in the real main window with a
// picture: the colour sampler with three markers on the canvas and its
// panel listing them, the ruler as a protractor with its read-outs, the
// colour picker's bar reading the pixel under the pointer, and the zoom
// tool's magnifier panel with a rectangle being drawn.
#include "ColorSampler_p.h"
#include "KTDocumentInterface.h"
#include "KTViewTool.h"
#include "MdiArea.h"
#include "Ruler_p.h"
#include "VLColorPickerTool.h"
#include "VLColorPickerToolbar.h"
#include "VLConvertImage.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLGallery.h"
#include "VLGalleryToolTables.h"
#include "VLToolGroupManager.h"
#include "VLZoomPanel.h"
#include "VLZoomTool.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QThreadPool>

#include <atomic>

namespace {

// Builds the same window for each of its entries, a workshop with four inspection tools over one
// document, and lets ShootInspect stage it differently per entry. The row lambdas store every tool
// they create in a global, which is how the shooter reaches the tools later. Mouse events are sent
// to the view's viewport in scene coordinates, so the tools react as they would to a user. Each
// shot ends in ReleaseInspectWorkshop, which clears those globals again; building, shooting and
// releasing must therefore run in that order, one window at a time.
ColorSamplerPrivate* g_sampler = nullptr;
RulerPrivate* g_ruler = nullptr;
VLColorPickerTool* g_picker = nullptr;
VLZoomTool* g_zoom = nullptr;
VLWorkshop* g_inspectWorkshop = nullptr;

const std::vector<VLBasicToolRow>& InspectRows()
{
    // The rows are built once, but their lambdas make a new tool on each call and overwrite the
    // global, so the pointer refers to the latest window's tool.
    static const std::vector<VLBasicToolRow> rows = {
        {"Color sampler",
         [] {
             // The private object goes into the KTViewTool; the global is a second pointer to it,
             // kept because the shooter needs its activate action.
             g_sampler = new ColorSamplerPrivate;
             return new KTViewTool(g_sampler, QStringLiteral("Color sampler"),
                                   QStringLiteral("{B0000000-0000-0000-0000-000000000015}"));
         }},
        {"Ruler tool",
         [] {
             g_ruler = new RulerPrivate;
             return new KTViewTool(g_ruler, QStringLiteral("Ruler tool"),
                                   QStringLiteral("{B0000000-0000-0000-0000-000000000016}"));
         }},
    };
    return rows;
}

const std::vector<VLGeneralToolRow>& PickerRows()
{
    // The assignment yields the derived pointer, which the stated return type converts to
    // VLGeneralTool*, so one expression both records and returns the tool.
    static const std::vector<VLGeneralToolRow> rows = {
        {"Color picker", []() -> VLGeneralTool* { return g_picker = new VLColorPickerTool; }},
        {"Zoom tool", []() -> VLGeneralTool* { return g_zoom = new VLZoomTool; }},
    };
    return rows;
}

QWidget* BuildInspectWindow()
{
    KTMainWindow* top = BuildWorkshopWindow(PickerRows(), InspectRows(), &g_inspectWorkshop);
    MainWindow* main = top->GetMainWindow();
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->SetDocumentSize(QSize(640, 420));
    document->InsertLayerWithImage(QStringLiteral("Picture"), ConvertImage(VLGallery::SamplePicture(640, 420, 11)),
                                   QPoint(0, 0), 0, 1.0, 1);
    // Nothing sets this flag, so the rebuild is never asked to stop.
    std::atomic<bool> cancelled{false};
    document->RebuildComposition(cancelled);
    document->SetDocumentName(QStringLiteral("harbour.velx"));
    main->AddDocument(document, QString(), QByteArray());
    return top;
}

// Gives null when there is no current document or it is not a VLDocumentWidget; ShootInspect
// checks for that. The window must be the KTMainWindow from BuildInspectWindow, as the cast is
// unchecked.
VLDocumentView* InspectView(QWidget* window)
{
    auto* top = static_cast<KTMainWindow*>(window);
    auto* widget = qobject_cast<VLDocumentWidget*>(top->GetMainWindow()->GetDocumentArea()->CurrentDocument());
    return widget ? widget->GetView() : nullptr;
}

void InspectMouse(VLDocumentView* view, QEvent::Type type, const QPointF& scene, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Scene points are mapped at the moment of sending, so the view's factor and centre must be
    // set before the first event.
    const QPoint at = view->mapFromScene(scene);
    QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(view->viewport(), &event);
}

// Press, a stop halfway, the end point, then release there with no button held. From (120.5,
// 320.5) to (420.5, 320.5) the halfway move lands at (270.5, 320.5).
void InspectDrag(VLDocumentView* view, const QPointF& from, const QPointF& to,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    InspectMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    InspectMouse(view, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, modifiers);
    InspectMouse(view, QEvent::MouseMove, to, Qt::LeftButton, modifiers);
    InspectMouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
}

void ReleaseInspectWorkshop()
{
    ReleaseWorkshopWindow(g_inspectWorkshop);
    // Cleared so that the check at the top of ShootInspect cannot pass on pointers left from the
    // previous window.
    g_sampler = nullptr;
    g_ruler = nullptr;
    g_picker = nullptr;
    g_zoom = nullptr;
}

enum class InspectShot { Sampler, Protractor, Picker, PickerMenu, Zoom };

// Each branch activates its tool inside its condition. When activation fails, the later branches
// don't match the shot either, and the code at the end takes the window as it stands.
QPixmap ShootInspect(QWidget* window, InspectShot shot, const VLGallery::Look& look)
{
    VLGallery::Settle();
    VLDocumentView* view = InspectView(window);
    // All four tools are required whichever shot is asked for, since one window serves every
    // entry.
    if (!view || !g_sampler || !g_ruler || !g_picker || !g_zoom) {
        ReleaseInspectWorkshop();
        return window->grab();
    }
    // A factor of 1.0 and the middle of the 640 by 420 picture, (320, 210), give every shot the
    // same starting view for its scene points.
    view->SetFactor(1.0, QPointF(0, 0));
    view->centerOn(QPointF(320, 210));
    VLGallery::Settle();
    if (shot == InspectShot::Sampler && VLToolGroupManager::Activate(g_sampler->GetActivateAction())) {
        // The panel listing the samples.
        RaiseToolProperties(window);
        // One full click per marker; the release carries no held button, so each click is finished
        // before the next begins.
        for (const QPointF& at : {QPointF(140, 110), QPointF(330, 220), QPointF(500, 330)}) {
            InspectMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
            InspectMouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton);
        }
    } else if (shot == InspectShot::Protractor && VLToolGroupManager::Activate(g_ruler->GetActivateAction())) {
        InspectDrag(view, QPointF(120.5, 320.5), QPointF(420.5, 320.5));
        // The second drag starts wherever the ruler's end node now is, read back from the tool
        // rather than assumed, and holds Alt throughout.
        if (ControlNode* end = g_ruler->GetNode2())
            InspectDrag(view, end->scenePos(), QPointF(330.5, 120.5), Qt::AltModifier);
    } else if (shot == InspectShot::Picker && VLToolGroupManager::Activate(g_picker->GetActivateAction())) {
        // The magnifier in the properties dock looks at the picked pixel.
        RaiseToolProperties(window);
        // The pointer first arrives with no button held, then clicks on the same point.
        InspectMouse(view, QEvent::MouseMove, QPointF(300, 200), Qt::NoButton);
        InspectMouse(view, QEvent::MouseButtonPress, QPointF(300, 200), Qt::LeftButton);
        InspectMouse(view, QEvent::MouseButtonRelease, QPointF(300, 200), Qt::NoButton);
        // Pool work and the window's own updates can set each other off, so waiting and settling
        // alternate: what one Settle starts, the next round waits for.
        for (int round = 0; round < 4; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            VLGallery::Settle();
        }
    } else if (shot == InspectShot::PickerMenu && VLToolGroupManager::Activate(g_picker->GetActivateAction())) {
        // The sample sizes a right click offers, the bar's choice checked.
        if (VLColorPickerToolbar* bar = g_picker->GetPickerBar())
            bar->SetSize(VLColorPickerTool::Average5);
        // InspectMouse sends the left button only, so the right press is put together by hand.
        const QPoint at = view->mapFromScene(QPointF(300, 200));
        QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        VLGallery::Settle();
        QMenu* menu = g_picker->GetSampleMenu();
        // The menu is a window of its own, which a grab of the main window would leave out, so the
        // two pictures are composed.
        const QPixmap picture = menu ? VLGallery::ComposeWithPopup(window, menu, look) : window->grab();
        if (menu)
            menu->hide();
        // This branch returns by itself, because the common ending would grab the window without
        // the menu; it has to release the workshop too.
        ReleaseInspectWorkshop();
        return picture;
    } else if (shot == InspectShot::Zoom && VLToolGroupManager::Activate(g_zoom->GetActivateAction())) {
        // The magnifier at 8 : 1 with the standard grid, and a rectangle
        // held over the picture, whose far corner the magnifier looks at.
        RaiseToolProperties(window);
        if (VLZoomPanel* panel = g_zoom->GetZoomPanel()) {
            panel->SetZoomValue(8);
            panel->SetGridType(1);
        }
        // No release follows, so the rectangle is still being dragged when the picture is taken.
        // It runs from (210, 140) to (390.5, 265.5), which is 180.5 by 125.5.
        InspectMouse(view, QEvent::MouseButtonPress, QPointF(210, 140), Qt::LeftButton);
        InspectMouse(view, QEvent::MouseMove, QPointF(300, 200), Qt::LeftButton);
        InspectMouse(view, QEvent::MouseMove, QPointF(390.5, 265.5), Qt::LeftButton);
        for (int round = 0; round < 4; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            VLGallery::Settle();
        }
    }
    VLGallery::Settle();
    // Asks for one more repaint of the canvas, which the following Settle gives time to happen
    // before the grab.
    view->viewport()->update();
    VLGallery::Settle();
    const QPixmap picture = window->grab();
    ReleaseInspectWorkshop();
    return picture;
}

VLGallery::Registrar inspectToolEntries(QStringLiteral("inspecttools"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("sampler-three-markers-panel"), BuildInspectWindow,
         [](QWidget* window, const VLGallery::Look& look) {
             return ShootInspect(window, InspectShot::Sampler, look);
         },
         400},
        {QStringLiteral("ruler-protractor"), BuildInspectWindow,
         [](QWidget* window, const VLGallery::Look& look) {
             return ShootInspect(window, InspectShot::Protractor, look);
         },
         400},
        {QStringLiteral("picker-bar-readouts"), BuildInspectWindow,
         [](QWidget* window, const VLGallery::Look& look) { return ShootInspect(window, InspectShot::Picker, look); },
         400},
        {QStringLiteral("picker-sample-size-menu"), BuildInspectWindow,
         [](QWidget* window, const VLGallery::Look& look) {
             return ShootInspect(window, InspectShot::PickerMenu, look);
         },
         400},
        {QStringLiteral("zoom-magnifier-rectangle"), BuildInspectWindow,
         [](QWidget* window, const VLGallery::Look& look) {
             return ShootInspect(window, InspectShot::Zoom, look);
         },
         400},
    };
});

} // namespace
