// The widgets that panels embed: histograms per channel setting, the
// magnifier at scale 8 with each grid, the navigator with its frame, and a
// path being edited with a selected node.

#include "CameraView.h"
#include "HistogramWidget.h"
#include "NavigatorWidget.h"
#include "PathElement.h"
#include "PathGeometryEditor.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <VLConvertImage.h>
#include <VLGallery.h>

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QThreadPool>
#include <QVBoxLayout>

#include <atomic>

namespace {

// A document whose composite is a sample picture; released with the widget
// that shows it.
KTDocumentInterface* SampleDocument(QWidget* owner, int width, int height, int seed)
{
    KTDocumentFactory::InitInstance();
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->StopBlending();
    document->SetDocumentSize(QSize(width, height));
    document->InsertLayerWithImage(QStringLiteral("Picture"), ConvertImage(VLGallery::SamplePicture(width, height, seed)),
                                   QPoint(0, 0), 0, 1.0, 1);
    std::atomic<bool> cancelled{false};
    document->RebuildComposition(cancelled);
    QObject::connect(owner, &QObject::destroyed, [document] { KTDocumentFactory::Instance()->Release(document); });
    return document;
}

// The pictures come from the pool: the shot waits for the tasks and their
// results first.
QPixmap ShootAfterRenders(QWidget* widget, const VLGallery::Look&)
{
    for (int round = 0; round < 6; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        VLGallery::Settle();
    }
    return widget->grab();
}

class HistogramPanel : public QWidget
{
public:
    explicit HistogramPanel(HistogramWidget::ColorChannel channel)
        : m_image(VLGallery::SamplePicture(320, 200, 3))
    {
        auto* layout = new QVBoxLayout(this);
        auto* histogram = new HistogramWidget(this);
        histogram->setFixedSize(256, 120);
        histogram->SetChannel(channel);
        layout->addWidget(histogram);
        histogram->SetImage(&m_image);
    }

private:
    KTSharedImage<QImage> m_image;
};

QWidget* Magnifier(CameraView::GridType grid)
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    auto* view = new CameraView(panel);
    view->setFixedSize(220, 160);
    layout->addWidget(view);
    view->SetScaleFactor(8);
    view->SetGridType(grid);
    view->SetLookPoint(QPoint(68, 84)); // the edge of the ellipse
    view->SetDocument(SampleDocument(panel, 320, 200, 5), 0);
    return panel;
}

QWidget* Navigator()
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    auto* navigator = new NavigatorWidget(panel);
    navigator->setFixedSize(241, 161);
    layout->addWidget(navigator);
    navigator->SetDocument(SampleDocument(panel, 1200, 800, 7));
    navigator->SetViewRect(QRectF(420, 260, 400, 300));
    return navigator->parentWidget();
}

QWidget* PathEditing()
{
    auto* view = new QGraphicsView;
    view->setFixedSize(340, 260);
    auto* scene = new QGraphicsScene(0, 0, 320, 240, view);
    view->setScene(scene);
    scene->addRect(QRectF(0, 0, 320, 240), QPen(Qt::NoPen), QBrush(QColor(210, 210, 210)));
    const QList<KTPathElement> path = {
        KTPathElement({60, 180}, {40, 120}, {80, 240}, KTPathElement::CurveStartElement, false),
        KTPathElement({160, 200}, {120, 220}, {200, 180}, KTPathElement::CurveToElement, false),
        KTPathElement({260, 120}, {260, 170}, {260, 70}, KTPathElement::CurveToElement, false),
        KTPathElement({150, 40}, {220, 40}, {80, 40}, KTPathElement::CurveToElement, false),
        KTPathElement({60, 180}, {40, 120}, {80, 240}, KTPathElement::CurveToElement, false),
    };
    auto* outline = scene->addPath(ConvertFrom(path), QPen(QColor(40, 40, 40), 0));
    outline->setZValue(1);
    auto* editor = new PathGeometryEditor;
    editor->setZValue(2);
    scene->addItem(editor);
    editor->AddNewPath(path, 0, 2);
    editor->SetSelected(2, 0);
    return view;
}

static VLGallery::Registrar panelsEntries(QStringLiteral("panels"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("histogram-rgb"), [] { return new HistogramPanel(HistogramWidget::ShowRGB); }, ShootAfterRenders, 100},
        {QStringLiteral("histogram-red"), [] { return new HistogramPanel(HistogramWidget::ShowRed); }, ShootAfterRenders, 100},
        {QStringLiteral("histogram-green-blue"), [] { return new HistogramPanel(HistogramWidget::ShowGreenBlue); },
         ShootAfterRenders, 100},
        {QStringLiteral("histogram-luminance"), [] { return new HistogramPanel(HistogramWidget::ShowLuminance); },
         ShootAfterRenders, 100},
        {QStringLiteral("magnifier-grid-none"), [] { return Magnifier(CameraView::GridNone); }, ShootAfterRenders, 150},
        {QStringLiteral("magnifier-grid-standard"), [] { return Magnifier(CameraView::GridStandard); }, ShootAfterRenders,
         150},
        {QStringLiteral("magnifier-grid-lighten"), [] { return Magnifier(CameraView::GridLighten); }, ShootAfterRenders,
         150},
        {QStringLiteral("magnifier-grid-darken"), [] { return Magnifier(CameraView::GridDarken); }, ShootAfterRenders, 150},
        {QStringLiteral("navigator"), Navigator, ShootAfterRenders, 150},
        {QStringLiteral("path-editing"), PathEditing, ShootAfterRenders, 200},
    };
});

} // namespace
