// Document windows in the gallery: a picture with a red square at 25, 100
// and 300 %, with rulers, three guides (one picked) and the ruler position
// lines; the split before/after preview; a layer's mask. Each picture is
// taken once the view's screen shows the red square exactly where the
// view's coordinates put it, so the gallery also checks the view against
// the real viewport (also when run with QT_SCALE_FACTOR set).

#include "KTDocumentGuides.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KTViewport.h>
#include <VLConvertImage.h>
#include <VLGallery.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QThreadPool>
#include <QTimer>

#include <functional>

namespace {

const QRect kSquare(300, 200, 24, 24);
const QSize kCanvas(800, 600);

KTDocumentInterface* NewPicture()
{
    KTDocumentFactory::InitInstance();
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->SetDocumentSize(kCanvas);
    document->SetDocumentName(QStringLiteral("Harbour.velx"));
    // Layers are appended below the ones there: the square (index 1) lies
    // over the background (index 2).
    QImage square(kCanvas, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    QPainter(&square).fillRect(kSquare, Qt::red);
    document->AddLayerFromImage(QStringLiteral("Square"), ConvertImage(square));
    document->CreateBackgroundLayer(ConvertImage(VLGallery::SamplePicture(kCanvas.width(), kCanvas.height(), 2)));
    return document;
}

VLDocumentWidget* NewWindow(KTDocumentInterface* document)
{
    auto* window = new VLDocumentWidget;
    window->resize(640, 480);
    window->SetRulersVisibility(true);
    window->GetView()->SetDocument(document);
    return window;
}

QWidget* BuildAtZoom(double zoom)
{
    VLDocumentWidget* window = NewWindow(NewPicture());
    window->setProperty("zoom", zoom);
    return window;
}

// Runs the screens until the condition holds on the viewport, for at most
// a few seconds of new screens.
bool WaitForScreen(VLDocumentView* view, const std::function<bool(const QImage&)>& holds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        VLGallery::Settle();
        if (holds(view->viewport()->grab().toImage()))
            return true;
        QEventLoop loop;
        QObject::connect(view->GetViewport(), &KTViewport::ScreenChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return false;
}

// Scene units are document pixels over the view's pixel ratio.
QPointF Scene(const VLDocumentView* view, const QPointF& documentPoint)
{
    return documentPoint / view->GetPixelRatio();
}

// The colour of a grabbed viewport at a viewport point: the grab has the
// screen's density.
QColor ColourAt(const QImage& shot, const QPoint& point)
{
    const QPoint pixel = (QPointF(point) * shot.devicePixelRatioF()).toPoint();
    return shot.rect().contains(pixel) ? shot.pixelColor(pixel) : QColor();
}

// The square's centre is red and the canvas just outside its left edge is
// not, in the view's own coordinates.
bool SquareWhereTheViewSays(VLDocumentView* view, const QImage& shot)
{
    const double r = view->GetPixelRatio();
    const QPoint centre = view->mapFromScene(Scene(view, QPointF(kSquare.center()) + QPointF(0.5, 0.5)));
    const QPoint outside =
        view->mapFromScene(Scene(view, QPointF(kSquare.left() - 3 * r / view->GetScale(), kSquare.center().y())));
    return ColourAt(shot, centre) == QColor(Qt::red) && ColourAt(shot, outside) != QColor(Qt::red);
}

// The rulers and the view settle: rulers render on the pool.
QPixmap Finish(VLDocumentWidget* window)
{
    for (int i = 0; i < 4; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        VLGallery::Settle();
    }
    return window->grab();
}

QPixmap ShootAtZoom(QWidget* widget, const VLGallery::Look&)
{
    auto* window = static_cast<VLDocumentWidget*>(widget);
    VLDocumentView* view = window->GetView();
    view->SetFactor(window->property("zoom").toDouble(), Scene(view, QPointF(kSquare.center())));
    view->centerOn(Scene(view, QPointF(kSquare.center())));

    KTDocumentGuides* guides = window->GetKTDocumentGuides();
    guides->CreateGuideForNewDocument(Qt::Vertical, QColor(0, 230, 255), kSquare.left());
    guides->CreateGuideForNewDocument(Qt::Horizontal, QColor(0, 230, 255), kSquare.top());
    guides->CreateGuideForNewDocument(Qt::Vertical, QColor(0, 230, 255), 600);
    guides->AddActiveGuide(guides->GetGuides()->value(2), false);

    // The pointer over the view: both rulers show its position.
    const QPoint pointer = view->mapFromScene(Scene(view, QPointF(kSquare.center())) + QPointF(40, 30) / view->GetScale());
    QMouseEvent move(QEvent::MouseMove, pointer, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(view->viewport(), &enter);

    if (!WaitForScreen(view, [view](const QImage& shot) { return SquareWhereTheViewSays(view, shot); }))
        return QPixmap(); // the picture check reports it
    return Finish(window);
}

QPixmap ShootPreview(QWidget* widget, const VLGallery::Look&)
{
    auto* window = static_cast<VLDocumentWidget*>(widget);
    VLDocumentView* view = window->GetView();
    view->FitSizeToViewPort();
    if (!WaitForScreen(view, [view](const QImage& shot) { return SquareWhereTheViewSays(view, shot); }))
        return QPixmap();
    // The frozen half keeps the picture; the live half loses the background.
    view->CreatePreview();
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    document->SetLayerVisible(2, false);
    const QPoint left = view->mapFromScene(Scene(view, QPointF(100, 300)));
    if (!WaitForScreen(view, [&](const QImage& shot) {
            const QColor c = ColourAt(shot, left);
            return c == QColor(Qt::white) || c == QColor(Qt::gray);
        }))
        return QPixmap();
    return Finish(window);
}

QWidget* BuildMask()
{
    KTDocumentInterface* document = NewPicture();
    // A mask keeps its values in the alpha channel.
    QImage mask(kCanvas, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    QRadialGradient ramp(QPointF(400, 300), 320);
    ramp.setColorAt(0, Qt::white);
    ramp.setColorAt(1, Qt::transparent);
    painter.fillRect(mask.rect(), ramp);
    painter.end();
    document->CreateLayerMask(2, ConvertImage(mask), false);
    return NewWindow(document);
}

QPixmap ShootMask(QWidget* widget, const VLGallery::Look&)
{
    auto* window = static_cast<VLDocumentWidget*>(widget);
    VLDocumentView* view = window->GetView();
    view->FitSizeToViewPort();
    view->GetLayerSelection()->select(view->GetModel()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    view->ShowMask();
    const QPoint middle = view->mapFromScene(Scene(view, QPointF(400, 300)));
    if (!view->IsMaskVisible() ||
        !WaitForScreen(view, [&](const QImage& shot) { return ColourAt(shot, middle) == QColor(Qt::white); }))
        return QPixmap();
    return Finish(window);
}

static VLGallery::Registrar documentwindowEntries(QStringLiteral("documentwindow"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("document-window-25"), [] { return BuildAtZoom(0.25); }, ShootAtZoom, 200},
        {QStringLiteral("document-window-100"), [] { return BuildAtZoom(1.0); }, ShootAtZoom, 200},
        {QStringLiteral("document-window-300"), [] { return BuildAtZoom(3.0); }, ShootAtZoom, 200},
        {QStringLiteral("document-window-preview"), [] { return NewWindow(NewPicture()); }, ShootPreview, 200},
        {QStringLiteral("document-window-mask"), BuildMask, ShootMask, 200},
    };
});

} // namespace
