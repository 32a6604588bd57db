// The brush settings pages, each showing a brush with every part switched
// on and set away from its defaults; the thumbnail grid with ten brushes
// and one selected; the angle and roundness dial at 30 degrees and 40 %.

#include "BrushDynamicControl.h"
#include "BrushRoundnessControl.h"
#include "BrushView.h"
#include "IBrushAirbrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushScatter.h"
#include "IBrushShapeDynamics.h"
#include "IBrushTransfer.h"
#include "VLAirbrush.h"
#include "VLBrushFactoryImpl.h"
#include "VLBrushTipShape.h"
#include "VLColorDynamics.h"
#include "VLGallery.h"
#include "VLScattering.h"
#include "VLShapeDynamics.h"
#include "VLTransfer.h"
#include "VLUID.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// Builds single brush settings pages, the thumbnail grid and the dials, and registers them with
// one shared shooting function. Brushes come from a factory private to this gallery, and
// GalleryBrush ties each one to the widget that shows it. Most pages take the brush made by
// FullBrush, which reaches the separate parts by casting one brush to several interfaces. Each
// builder therefore creates its page first, then the brushes, and then makes one of them current
// where the page has a current brush.
VLBrushFactoryImpl& GalleryBrushFactory()
{
    // Created on the first call and kept until the program exits, so the factory that made a brush
    // is still there to release it.
    static VLBrushFactoryImpl factory;
    return factory;
}

// A brush released with the widget that shows it.
IBrush* GalleryBrush(QWidget* owner, const QString& kind, int size)
{
    IBrush* brush = GalleryBrushFactory().CreateBrush(kind);
    brush->SetSize(size);
    // QObject emits destroyed from its own destructor, after the destructors of the derived page
    // classes have run, so a page can still use its brushes while it is being torn down.
    QObject::connect(owner, &QObject::destroyed, [brush] { GalleryBrushFactory().ReleaseBrush(brush); });
    return brush;
}

// Every part on and set, so that each page shows live values.
IBrush* FullBrush(QWidget* owner)
{
    IBrush* brush = GalleryBrush(owner, VLUID::BRUSH_ROUND, 45);
    brush->SetSpacing(25);
    brush->SetHardness(80);
    brush->SetAngle(30);
    brush->SetRoundness(40);
    brush->SetOpacity(85);
    // The parts are further interfaces of the same brush object, so each cast gives another view
    // of it and not a new object to release. The results are used without a check: the kind
    // requested above must implement all five part interfaces.
    auto* shape = dynamic_cast<IBrushShapeDynamics*>(brush);
    shape->SetEnabled(true);
    shape->SetSizeJitter(35);
    shape->SetSizeControl(BrushDynamicControl::PenPressure);
    shape->SetMinimumSize(20);
    shape->SetAngleJitter(10);
    shape->SetRoundnessJitter(0);
    auto* scatter = dynamic_cast<IBrushScatter*>(brush);
    scatter->SetEnabled(true);
    scatter->SetScatter(250);
    scatter->SetScatterControl(BrushDynamicControl::PenTilt);
    auto* airbrush = dynamic_cast<IBrushAirbrush*>(brush);
    airbrush->SetEnabled(true);
    airbrush->SetIntensity(60);
    airbrush->SetAirbrushControl(BrushDynamicControl::PenPressure);
    auto* colour = dynamic_cast<IBrushColorDynamics*>(brush);
    colour->SetEnabled(true);
    colour->SetFBJitter(40);
    colour->SetHueJitter(120);
    // This jitter is signed, unlike the positive values given to the other colour settings.
    colour->SetSaturationJitter(-30);
    colour->SetBrightnessJitter(15);
    colour->SetApplyPerTip(true);
    colour->SetColorControl(BrushDynamicControl::PenPressure);
    auto* transfer = dynamic_cast<IBrushTransfer*>(brush);
    transfer->SetEnabled(true);
    transfer->SetOpacityJitter(50);
    transfer->SetOpacityControl(BrushDynamicControl::PenPressure);
    transfer->SetMinimumOpacity(25);
    transfer->SetFlowJitter(20);
    return brush;
}

// Page needs a default constructor and a SetCurrentBrush that accepts an IBrush pointer. No size
// is set here, so each page appears at the size its own layout asks for.
template <class Page> QWidget* DynamicsPage()
{
    auto* page = new Page;
    page->SetCurrentBrush(FullBrush(page));
    return page;
}

QWidget* TipShapePage()
{
    auto* page = new VLBrushTipShape;
    const QString kinds[] = {VLUID::BRUSH_ROUND, VLUID::BRUSH_SOFTROUND};
    // Gives sizes 5, 17, 29, 41 and 53, alternating round and soft and starting with round.
    for (int i = 0; i < 5; ++i)
        page->AddBrush(GalleryBrush(page, kinds[i % 2], 5 + 12 * i));
    IBrush* current = FullBrush(page);
    // The full brush joins the page as the sixth entry before it is made current, so the selection
    // refers to a brush the page already has.
    page->AddBrush(current);
    page->SetCurrentBrush(current);
    page->resize(323, 533);
    return page;
}

QWidget* ThumbnailGrid()
{
    auto* view = new BrushView;
    view->resize(250, 110);
    const QString kinds[] = {VLUID::BRUSH_ROUND, VLUID::BRUSH_SOFTROUND};
    IBrush* selected = nullptr;
    for (int i = 0; i < 10; ++i) {
        // Each step changes size, roundness and angle together. The selected brush, i = 3, is soft
        // with size 30, roundness 82 and angle 45; the last, i = 9, has size 84, roundness 46 and
        // angle 135.
        IBrush* brush = GalleryBrush(view, kinds[i % 2], 3 + 9 * i);
        brush->SetRoundness(100 - 6 * i);
        brush->SetAngle(15 * i);
        view->AddBrush(brush);
        if (i == 3)
            selected = brush;
    }
    // Runs after the loop, once all ten brushes are in the view.
    view->SelectBrush(selected);
    return view;
}

QWidget* Dial()
{
    auto* panel = new QWidget;
    auto* layout = new QHBoxLayout(panel);
    auto* dial = new BrushRoundnessControl(panel);
    dial->setFixedSize(90, 90);
    dial->SetAngle(30);
    dial->SetRoundness(40);
    layout->addWidget(dial);
    // A second dial covers what the first does not: a control wider than it is high, a negative
    // angle and roundness switched off. The roundness of 15 is set before the switch, so the
    // disabled state is shown with a value in place.
    auto* wide = new BrushRoundnessControl(panel);
    wide->setFixedSize(140, 90);
    wide->SetAngle(-120);
    wide->SetRoundness(15);
    wide->EnableRoundness(false);
    layout->addWidget(wide);
    return panel;
}

QWidget* TransferWithoutFlow()
{
    auto* page = new VLTransfer;
    page->SetCurrentBrush(FullBrush(page));
    // The only difference from the plain transfer entry, which shows the same brush settings.
    // FullBrush sets a flow jitter of 20, so the brush still carries a flow value while the page
    // hides it.
    page->SetFlowVisibility(false);
    return page;
}

// Settling is enough for these entries; nothing here waits for a brush painter to report that it
// is done.
QPixmap ShootBrushPage(QWidget* widget, const VLGallery::Look&)
{
    VLGallery::Settle();
    return widget->grab();
}

// Each DynamicsPage instance is an ordinary function without parameters, so it fits the builder
// slot just like the hand-written builders. A new page that needs only a current brush can be
// added here without a builder of its own.
static VLGallery::Registrar brushPagesRegistrar(QStringLiteral("brushpages"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("brush-tip-shape"), TipShapePage, ShootBrushPage, 300},
        {QStringLiteral("brush-thumbnail-grid"), ThumbnailGrid, ShootBrushPage, 90},
        {QStringLiteral("brush-roundness-dial"), Dial, ShootBrushPage, 90},
        {QStringLiteral("brush-shape-dynamics"), DynamicsPage<VLShapeDynamics>, ShootBrushPage, 200},
        {QStringLiteral("brush-scattering"), DynamicsPage<VLScattering>, ShootBrushPage, 80},
        {QStringLiteral("brush-airbrush"), DynamicsPage<VLAirbrush>, ShootBrushPage, 80},
        {QStringLiteral("brush-color-dynamics"), DynamicsPage<VLColorDynamics>, ShootBrushPage, 200},
        {QStringLiteral("brush-transfer"), DynamicsPage<VLTransfer>, ShootBrushPage, 150},
        {QStringLiteral("brush-transfer-no-flow"), TransferWithoutFlow, ShootBrushPage, 80},
    };
});

} // namespace
