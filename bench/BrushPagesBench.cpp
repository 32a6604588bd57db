// The brush settings pages beside plain Qt in the same run:
// - the thumbnail grid: 500 brushes added and the grid's first full paint,
//   against a QListWidget in icon mode given the same 500 pixmaps and
//   painted the same way;
// - reading one brush into the pages (tip shape, shape dynamics,
//   scattering, airbrush, colour dynamics, transfer), two brushes in turn
//   so that every value changes, against setting the same 40 values on
//   plain spin boxes.
// The thumbnails are made once before the timing; both sides use them.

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
#include "VLScattering.h"
#include "VLShapeDynamics.h"
#include "VLTransfer.h"
#include "VLUID.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QSpinBox>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kGridBrushes = 500;
constexpr int kGridWidth = 480;

VLBrushFactoryImpl& BenchFactory()
{
    static VLBrushFactoryImpl factory;
    return factory;
}

const std::vector<IBrush*>& GridBrushes()
{
    static const std::vector<IBrush*> brushes = [] {
        std::vector<IBrush*> made;
        for (int i = 0; i < kGridBrushes; ++i) {
            IBrush* brush = BenchFactory().CreateBrush(i % 2 ? VLUID::BRUSH_SOFTROUND : VLUID::BRUSH_ROUND);
            brush->SetSize(1 + i % 200);
            brush->SetRoundness(30 + i % 70);
            brush->SetAngle(i % 180);
            brush->GetThumbnail();
            made.push_back(brush);
        }
        return made;
    }();
    return brushes;
}

// Both sides alike: no frame, no scroll bars, the whole grid in view.
void PlainArea(QAbstractScrollArea& area, int height)
{
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.resize(kGridWidth, height);
}

void PaintWhole(QAbstractScrollArea& area, QImage& target)
{
    target.fill(Qt::white);
    QPainter painter(&target);
    area.viewport()->render(&painter);
}

// How many of the pixels the picture darkened: both sides must draw every
// thumbnail for the comparison to hold.
double InkedPixels(const QImage& picture)
{
    double inked = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            inked += qGray(row[x]) < 128 ? 1 : 0;
    }
    return inked;
}

void BM_BrushGrid(benchmark::State& state)
{
    const std::vector<IBrush*>& brushes = GridBrushes();
    QImage target(kGridWidth, 48 * (kGridBrushes / 10), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        BrushView view;
        PlainArea(view, target.height());
        for (IBrush* brush : brushes)
            view.AddBrush(brush);
        PaintWhole(view, target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["inked"] = InkedPixels(target);
}
BENCHMARK(BM_BrushGrid)->Unit(benchmark::kMillisecond);

void BM_PeerIconList(benchmark::State& state)
{
    const std::vector<IBrush*>& brushes = GridBrushes();
    QImage target(kGridWidth, 48 * (kGridBrushes / 10), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QListWidget list;
        list.setViewMode(QListView::IconMode);
        list.setIconSize(QSize(44, 44));
        list.setGridSize(QSize(48, 48));
        PlainArea(list, target.height());
        for (IBrush* brush : brushes)
            list.addItem(new QListWidgetItem(QIcon(brush->GetThumbnail()), QString()));
        list.doItemsLayout(); // the list lays its items out later, on a timer
        PaintWhole(list, target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["inked"] = InkedPixels(target);
}
BENCHMARK(BM_PeerIconList)->Unit(benchmark::kMillisecond);

// A brush with every page's values set; two differ in each of them.
IBrush* PageBrush(int shift)
{
    IBrush* brush = BenchFactory().CreateBrush(VLUID::BRUSH_ROUND);
    brush->SetSize(20 + shift);
    brush->SetSpacing(10 + shift);
    brush->SetOpacity(50 + shift);
    brush->SetHardness(40 + shift);
    brush->SetAngle(10 + shift);
    brush->SetRoundness(60 + shift);
    brush->SetFlipX(shift % 2);
    auto* shape = dynamic_cast<IBrushShapeDynamics*>(brush);
    shape->SetSizeJitter(10 + shift);
    shape->SetMinimumSize(5 + shift);
    shape->SetAngleJitter(3 + shift);
    shape->SetRoundnessJitter(4 + shift);
    shape->SetMinimumRoundness(6 + shift);
    shape->SetSizeControl(shift % 3);
    dynamic_cast<IBrushScatter*>(brush)->SetScatter(100 + shift);
    dynamic_cast<IBrushAirbrush*>(brush)->SetIntensity(30 + shift);
    auto* colour = dynamic_cast<IBrushColorDynamics*>(brush);
    colour->SetFBJitter(20 + shift);
    colour->SetHueJitter(90 + shift);
    colour->SetSaturationJitter(-10 - shift);
    colour->SetBrightnessJitter(10 + shift);
    colour->SetColorSteps(5 + shift);
    auto* transfer = dynamic_cast<IBrushTransfer*>(brush);
    transfer->SetOpacityJitter(30 + shift);
    transfer->SetFlowJitter(20 + shift);
    transfer->SetOpacityControl(1 + shift % 2);
    transfer->SetMinimumOpacity(10 + shift);
    return brush;
}

void BM_ReadIntoPages(benchmark::State& state)
{
    VLBrushTipShape tip;
    VLShapeDynamics shape;
    VLScattering scattering;
    VLAirbrush airbrush;
    VLColorDynamics colour;
    VLTransfer transfer;
    IBrush* brushes[] = {PageBrush(0), PageBrush(7)};
    int turn = 0;
    for (auto _ : state) {
        IBrush* brush = brushes[turn++ % 2];
        tip.ReadBrushData(brush);
        shape.ReadBrushData(brush);
        scattering.ReadBrushData(brush);
        airbrush.ReadBrushData(brush);
        colour.ReadBrushData(brush);
        transfer.ReadBrushData(brush);
    }
    for (IBrush* brush : brushes)
        BenchFactory().ReleaseBrush(brush);
}
BENCHMARK(BM_ReadIntoPages)->Unit(benchmark::kMicrosecond);

void BM_PeerSpinBoxes(benchmark::State& state)
{
    QWidget page;
    std::vector<QSpinBox*> spins;
    for (int i = 0; i < 40; ++i) {
        auto* spin = new QSpinBox(&page);
        spin->setRange(-1000, 10000);
        spins.push_back(spin);
    }
    int turn = 0;
    for (auto _ : state) {
        const int shift = turn++ % 2 ? 7 : 0;
        for (int i = 0; i < 40; ++i)
            spins[size_t(i)]->setValue(i + shift);
    }
}
BENCHMARK(BM_PeerSpinBoxes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (IBrush* brush : GridBrushes())
        BenchFactory().ReleaseBrush(brush);
    return 0;
}
