// The free transform tool in the gallery, in the real main window with a
// picture: the free frame after a corner drag and a turn, the warp grid
// curved by a dragged node, the canvas menu of a transformation, the
// selected points of a path in their frame, and a placed picture in the
// frame Place Embedded starts.
#include "ControlNode.h"
#include "VLGalleryToolTables.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTMainWindow.h"
#include "KTPathSelectionModel.h"
#include "KTPathsListModel.h"
#include "KTViewport.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "TransformationTool.h"
#include "TransformationThread.h"
#include "TransformationTool_p.h"
#include "VLConvertImage.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLEssentials.h"
#include "VLGallery.h"
#include "VLImageFileManager.h"
#include "VLMenuManager.h"
#include "VLOldPluginWrapper.h"
#include "VLPlaceEmbeddedLayer.h"
#include "VLRecentManager.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"
#include "VLWorkshop.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

namespace {

// Set each time the "Place Embedded" row's factory runs, because the wrapper goes to the table's
// caller and ShootTransform needs the layer tool itself. ReleaseTransformWorkshop clears it before
// the workshop goes.
VLPlaceEmbeddedLayer* g_placeEmbedded = nullptr;

const std::vector<VLBasicToolRow>& TransformRows()
{
    // Static because BuildWorkshopWindow passes on the table's address, not a copy.
    static const std::vector<VLBasicToolRow> rows = {
        {"Transform tool",
         [] {
             // The wrapper is new for each window but the tool inside is the shared instance, so
             // its state outlives a window unless it is reset.
             return new VLOldPluginWrapper(TransformationTool::Instance(), QStringLiteral("Transform tool"),
                                           QStringLiteral("{B0000000-0000-0000-0000-000000000017}"));
         }},
        {"Place Embedded",
         [] {
             g_placeEmbedded = new VLPlaceEmbeddedLayer;
             return new VLOldPluginWrapper(g_placeEmbedded, QStringLiteral("Place Embedded"),
                                           QStringLiteral("{B0000000-0000-0000-0000-000000000031}"));
         }},
    };
    return rows;
}

// The first point becomes a move and the others lines. The outline closes only if the caller
// repeats the first point at the end, as the star does: its 11 points give one move and ten lines.
// No points give an empty list.
QList<KTPathElement> GalleryPolyline(const QVector<QPointF>& points)
{
    QList<KTPathElement> elements;
    for (int i = 0; i < points.size(); ++i)
        elements << KTPathElement(points[i], i == 0 ? KTPathElement::MoveToElement : KTPathElement::LineToElement);
    return elements;
}

// Filled by BuildTransformWindow and set back to null by ReleaseWorkshopWindow, which takes it by
// reference; null means that there is nothing to release.
VLWorkshop* g_transformWorkshop = nullptr;

QWidget* BuildTransformWindow()
{
    KTMainWindow* top = BuildWorkshopWindow(NoGeneralRows(), TransformRows(), &g_transformWorkshop);
    // The picture covers x 120 to 480 and y 80 to 320 of the 640 x 420 canvas, which leaves a
    // margin around it for the dragged and turned frame.
    AddPictureDocument(top->GetMainWindow(), QSize(640, 420), VLGallery::SamplePicture(360, 240, 9), QPoint(120, 80), QStringLiteral("harbour.velx"));
    return top;
}

VLDocumentView* CurrentTransformView(QWidget* window)
{
    // Unchecked cast: the window must come from BuildTransformWindow. The document cast below is
    // checked, so no current document gives null.
    auto* top = static_cast<KTMainWindow*>(window);
    auto* widget = qobject_cast<VLDocumentWidget*>(top->GetMainWindow()->GetDocumentArea()->CurrentDocument());
    return widget ? widget->GetView() : nullptr;
}

void SendScene(QGraphicsScene* scene, QEvent::Type type, const QPointF& at)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    // Qt's convention: a move names no button as its cause but still reports the left one as held,
    // while a release names the left button and reports none held.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    QApplication::sendEvent(scene, &event);
}

void DragOn(QGraphicsScene* scene, const QPointF& from, const QPointF& to)
{
    SendScene(scene, QEvent::GraphicsSceneMousePress, from);
    // Six equal steps, the last exactly on the target: a drag by (60, 30) advances (10, 5) at a
    // time.
    for (int i = 1; i <= 6; ++i)
        SendScene(scene, QEvent::GraphicsSceneMouseMove, from + (to - from) * (i / 6.0));
    SendScene(scene, QEvent::GraphicsSceneMouseRelease, to);
}

void ReleaseTransformWorkshop()
{
    if (!g_transformWorkshop)
        return;
    // The shared tool is reset while the workshop and its managers still exist; after
    // ReleaseWorkshopWindow they are gone.
    if (TransformationToolPrivate* d = TransformationTool::Instance()->GetPrivate())
        d->ResetClicked();
    g_placeEmbedded = nullptr;
    ReleaseWorkshopWindow(g_transformWorkshop);
}

// 0: the free frame, 1: the warp grid, 2: the canvas menu, 3: the points of
// a path, 4: a placed picture.
QPixmap ShootTransform(QWidget* window, const VLGallery::Look& look, int what)
{
    VLGallery::Settle();
    VLDocumentView* view = CurrentTransformView(window);
    TransformationToolPrivate* d = TransformationTool::Instance()->GetPrivate();
    // Without a view the plain window is the shot, and the workshop is still released as on the
    // normal path.
    if (!view) {
        ReleaseTransformWorkshop();
        return window->grab();
    }
    view->SetFactor(1.0, QPointF(0, 0));
    view->GetLayerSelection()->select(view->GetModel()->index(0, 0), QItemSelectionModel::Select);
    VLGallery::Settle();
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    if (what == 3 && document->GetPathListModel()) {
        // A star whose three outer points are selected: they move, the rest
        // stays.
        KTPathsListModel* paths = document->GetPathListModel();
        paths->PushBackPath({{GalleryPolyline({{320, 90}, {350, 180}, {440, 190}, {365, 240}, {390, 330}, {320, 275},
                                               {250, 330}, {275, 240}, {200, 190}, {290, 180}, {320, 90}}),
                              KTPathsListModel::Replace}},
                            QStringLiteral("Star"));
        // The path just pushed is the last row.
        const int row = paths->rowCount() - 1;
        view->GetPathSelection()->setCurrentIndex(paths->index(row, 0), QItemSelectionModel::ClearAndSelect);
        view->GetPathSelection()->SelectSubpaths({0});
        // Even elements are the star's tips, odd ones its inner corners: 0, 2 and 4 are (320, 90),
        // (440, 190) and (390, 330).
        for (int element : {0, 2, 4})
            paths->SetOneActivePoint(row, 0, element, true);
        view->GetPathSelection()->SetPointsMode(true);
        // Comes after the path, subpath and points are selected, since the request concerns that
        // selection.
        emit document->FreeTransformForPoints(true);
    }
    // No activation call follows AddLayer here, as placing the layer starts the frame. Without the
    // tool, case 4 falls through to the plain free transform.
    if (what == 4 && g_placeEmbedded) {
        QPoint at;
        const VLImage<KTRGBA32i, 128, 128> picture = VLPlaceEmbeddedLayer::FitToCanvas(
            ConvertImage(VLGallery::SamplePicture(900, 300, 4)), document->GetDocumentSize(), &at);
        g_placeEmbedded->AddLayer(QStringLiteral("Placed"), picture, at);
    } else if (what == 1) {
        d->WarpTransformActivated();
    } else {
        d->FreeTransformActivated();
    }
    QGraphicsScene* scene = view->scene();
    // Guards the node indexes below; if no transformation started, the shot goes on without a
    // gesture.
    if (d->IsActive() && d->GetNodes().size() >= 9) {
        if (what == 1) {
            // Both positions are computed before the first event is sent, so the node's own
            // movement doesn't shift the target.
            DragOn(scene, d->GetNodes().at(5)->scenePos(), d->GetNodes().at(5)->scenePos() + QPointF(40, -50));
        } else if (what == 4) {
            d->RotateNodes(-8, d->GetCenter());
        } else {
            DragOn(scene, d->GetNodes().at(4)->scenePos(), d->GetNodes().at(4)->scenePos() + QPointF(60, 30));
            // The centre is read after the drag, so the turn is about the already stretched frame.
            d->RotateNodes(-12, d->GetCenter());
        }
    }
    // The shot waits for the screen composed after the last render (the
    // renders before it may still be on their way to the screen).
    if (what != 1)
        d->GetThread()->PostTransform(d->GetTransform());
    d->GetThread()->Flush();
    for (int screens = 0; screens < 2; ++screens) {
        QEventLoop loop;
        QObject::connect(view->GetViewport(), &KTViewport::ScreenChanged, &loop, &QEventLoop::quit);
        // Bounds each wait: if no new screen comes, the loop ends after 1.5 seconds, so both
        // rounds take about 3 at most.
        QTimer::singleShot(1500, &loop, &QEventLoop::quit);
        loop.exec();
    }
    VLGallery::Settle();
    QPixmap shot;
    if (what == 2) {
        QMenu* menu = d->GetContextMenu();
        // popup returns at once, where exec would block before the shot. The frame's centre goes
        // from scene to viewport to global coordinates.
        menu->popup(view->viewport()->mapToGlobal(view->mapFromScene(d->GetCenter())));
        VLGallery::Settle();
        // The menu is a window of its own, which a grab of the main window would not contain.
        shot = VLGallery::ComposeWithPopup(window, menu, look);
        menu->hide();
    } else {
        shot = window->grab();
    }
    // Only after the shot is taken, because this resets the transformation it shows.
    ReleaseTransformWorkshop();
    return shot;
}

// Registers from its constructor during static initialisation. The entries share one window
// builder and differ in the number given to ShootTransform, so a new case needs both a number
// there and an entry here.
VLGallery::Registrar transformEntries(QStringLiteral("transform"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("transform-free-frame"), BuildTransformWindow,
         [](QWidget* window, const VLGallery::Look& look) { return ShootTransform(window, look, 0); }, 400},
        {QStringLiteral("transform-warp-grid"), BuildTransformWindow,
         [](QWidget* window, const VLGallery::Look& look) { return ShootTransform(window, look, 1); }, 400},
        {QStringLiteral("transform-canvas-menu"), BuildTransformWindow,
         [](QWidget* window, const VLGallery::Look& look) { return ShootTransform(window, look, 2); }, 400},
        {QStringLiteral("transform-path-points"), BuildTransformWindow,
         [](QWidget* window, const VLGallery::Look& look) { return ShootTransform(window, look, 3); }, 400},
        {QStringLiteral("place-embedded-frame"), BuildTransformWindow,
         [](QWidget* window, const VLGallery::Look& look) { return ShootTransform(window, look, 4); }, 400},
    };
});

} // namespace
