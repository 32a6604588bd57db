// What the first activation of the tools' option bars costs: the nine bars of
// the selection, magic wand, paint bucket, transform, colour picker, colour
// sampler, ruler, red-eye and zoom tools built and shown, then laid out,
// beside QToolBars holding the same plain Qt widgets (one QLabel, QToolButton,
// QSpinBox, QDoubleSpinBox, QComboBox, QCheckBox or QLineEdit for each
// control of the bars' forms) built and shown alike, in one run.

#include <VLColorPickerToolbar.h>
#include <VLColorSamplerToolbar.h>
#include <VLFillCanToolbar.h>
#include <VLMagicWandToolbar.h>
#include <VLRedEyeToolbar.h>
#include <VLRulerToolbar.h>
#include <VLSelectionToolbar.h>
#include <VLTransformToolbar.h>
#include <VLZoomToolbar.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The controls of each bar's form: labels, tool buttons, spin boxes, double
// spin boxes, lists, check boxes, line edits, separators.
struct BarShape
{
    int labels, buttons, spins, doubleSpins, lists, checks, edits, separators;
};
const BarShape kShapes[] = {
    {4, 5, 2, 0, 0, 1, 0, 3},  // selection
    {3, 5, 1, 0, 0, 3, 0, 3},  // magic wand
    {3, 1, 2, 0, 2, 4, 0, 3},  // paint bucket
    {8, 2, 0, 0, 0, 0, 7, 5},  // transform (the reference point counted as a label)
    {16, 0, 0, 0, 2, 0, 0, 4}, // colour picker
    {2, 1, 0, 0, 1, 0, 0, 2},  // colour sampler
    {13, 2, 0, 0, 0, 0, 0, 4}, // ruler
    {2, 0, 0, 1, 0, 0, 0, 1},  // red eye
    {1, 4, 0, 0, 0, 0, 0, 3},  // zoom
};

void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

void BM_OptionBarsBuildAndShow(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<QWidget>> bars;
        bars.emplace_back(new VLSelectionToolbar);
        bars.emplace_back(new VLMagicWandToolbar);
        bars.emplace_back(new VLFillCanToolbar);
        bars.emplace_back(new VLTransformToolbar);
        bars.emplace_back(new VLColorPickerToolbar);
        bars.emplace_back(new VLColorSamplerToolbar);
        bars.emplace_back(new VLRulerToolbar);
        bars.emplace_back(new VLRedEyeToolbar);
        bars.emplace_back(new VLZoomToolbar);
        for (const auto& bar : bars)
            bar->show();
        Settle();
        benchmark::DoNotOptimize(bars.back()->sizeHint());
    }
}

void BM_PlainToolBarsBuildAndShow(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<QToolBar>> bars;
        for (const BarShape& shape : kShapes) {
            auto* bar = new QToolBar;
            for (int i = 0; i < shape.labels; ++i)
                bar->addWidget(new QLabel(QStringLiteral("Label:")));
            for (int i = 0; i < shape.buttons; ++i)
                bar->addWidget(new QToolButton);
            for (int i = 0; i < shape.spins; ++i)
                bar->addWidget(new QSpinBox);
            for (int i = 0; i < shape.doubleSpins; ++i)
                bar->addWidget(new QDoubleSpinBox);
            for (int i = 0; i < shape.lists; ++i) {
                auto* list = new QComboBox;
                list->addItems({QStringLiteral("Normal"), QStringLiteral("Multiply"), QStringLiteral("Screen")});
                bar->addWidget(list);
            }
            for (int i = 0; i < shape.checks; ++i)
                bar->addWidget(new QCheckBox(QStringLiteral("Switch")));
            for (int i = 0; i < shape.edits; ++i)
                bar->addWidget(new QLineEdit);
            for (int i = 0; i < shape.separators; ++i)
                bar->addSeparator();
            bars.emplace_back(bar);
        }
        for (const auto& bar : bars)
            bar->show();
        Settle();
        benchmark::DoNotOptimize(bars.back()->sizeHint());
    }
}

} // namespace

BENCHMARK(BM_OptionBarsBuildAndShow)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainToolBarsBuildAndShow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
