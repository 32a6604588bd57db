// The retouch paint functions through the real path: the painter and its
// tracer hand every dab of a stroke to the blur or dodge paint function over
// a 4000 x 3000 noise document; beside them, in the same run, OpenCV's box
// blur (cv::blur) of the very pixels every blur dab reads, and the dodge's
// table applied by cv::LUT to the same dab rectangles. Then one liquify
// swirl dab (radius 100 and 1250) on a 6000 x 4000 work image beside
// cv::remap (bilinear) of the same disc with the same offsets, and a
// 40 x 40 spot heal (one seeding, three inpainting stages, as the tool
// heals) beside cv::inpaint (Telea, radius 3) of the same grown area.

#include "IBrush.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "VLBenchNoise.h"
#include "VLBenchThreads.h"
#include "VLBlurPaintFunction.h"
#include "VLBrushFactoryImpl.h"
#include "VLBrushPainter.h"
#include "VLBrushTracePaintProcessor.h"
#include "VLDodgeBurn.h"
#include "VLDodgePaintFunction.h"
#include "KTInpaintIterative.h"
#include "VLLiquifyPaintFunction.h"
#include "VLCompose.h"
#include "VLImage.h"
#include "VLUID.h"
#include "VLBenchTemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <QApplication>

#include <algorithm>

#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int RetouchWidth = 4000;
constexpr int RetouchHeight = 3000;
constexpr int RetouchDab = 100;
// With RetouchPoint's 4-px step the stroke runs from x = 200 to x = 2200, so the dabs cover x 150
// to 2250 and stay well inside the document.
constexpr int RetouchSteps = 500; // 4-px LineTo steps, one dab each

// Opaque noise: every pixel's colour from its position.
VLImageRGBA32 VLBenchNoiseImage(int width, int height)
{
    VLImageRGBA32 image(width, height);
    std::vector<KTRGBA32i> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            row[std::size_t(x)] = KTRGBA32i(Noise(quint32(x), quint32(y)) | 0xFF000000u);
        // The last argument counts bytes, not pixels, hence the sizeof.
        image.WriteLine(y, 0, row.data(), width * int(sizeof(KTRGBA32i)));
    }
    return image;
}

// Processor time of all threads: under other load the wall time grows with
// what the pool's threads wait for, this much less.
double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// cpu_ms: the processor time of all threads per iteration since start.
void ReportCpu(benchmark::State& state, double start)
{
    // The max keeps a run without iterations from dividing by zero. Two processor seconds over 10
    // iterations give 200 ms, and with several threads busy this can exceed the wall time.
    state.counters["cpu_ms"] = (ProcessCpuSeconds() - start) * 1e3 / double(std::max<int64_t>(state.iterations(), 1));
}

// A horizontal line: point 0 is (200, 1500), point 500 is (2200, 1500). The rig's strokes and the
// OpenCV boxes both take their positions from here, which keeps the two sides on the same pixels.
QPointF RetouchPoint(int i)
{
    return QPointF(200 + 4 * i, 1500);
}

// Holds what one stroke needs: a noise document, a round brush, the paint function PF and the
// painter that drives it through a trace processor. It creates and releases the document factory
// itself, so two rigs must not be alive at once.
template <class PF> struct RetouchRig
{
    RetouchRig()
    {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(RetouchWidth, RetouchHeight));
        document->InsertLayerWithImage(QStringLiteral("Background"), VLBenchNoiseImage(RetouchWidth, RetouchHeight),
                                       QPoint(0, 0), 0, 1.0, 1);
        brush = factory.CreateBrush(VLUID::BRUSH_ROUND);
        brush->SetSize(RetouchDab);
        // Belongs with the 4-px step in RetouchPoint. Changing only one of them alters the number
        // of dabs per stroke, while the benchmarks still report RetouchSteps items.
        brush->SetSpacing(4.0);
        function.SetDocument(document);
        function.SetLayerIndex(1);
        function.SetOpacity(100);
        function.SetFlow(100);
        painter.SetTraceProcessor(new VLBrushTracePaintProcessor<PF>(&function));
        painter.CalculateSmoothingParams(false, 0);
        emit painter.InternalBrush(brush);
    }
    ~RetouchRig()
    {
        // The trace processor was built on the address of function, so the painter lets go of it
        // first. The brush goes back to its factory next, and the document is released before the
        // document factory.
        painter.SetTraceProcessor(nullptr);
        factory.ReleaseBrush(brush);
        KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
    }
    // One benchmark iteration. PrepareTarget comes before the first dab, and RemoveAdditionalLayer
    // pairs with it at the end, so the next stroke can prepare its target anew.
    void Stroke()
    {
        function.PrepareTarget();
        painter.Begin();
        painter.MoveTo(RetouchPoint(0), Tablet::TabletProperties());
        for (int i = 1; i <= RetouchSteps; ++i)
            painter.LineTo(RetouchPoint(i), Tablet::TabletProperties());
        painter.End();
        // Keeps all the painting inside the measured time, and must come before the layer is
        // removed, since work may still be under way when End returns.
        painter.WaitForFinished();
        document->RemoveAdditionalLayer(1);
    }

    KTDocumentInterface* document = nullptr;
    VLBrushFactoryImpl factory;
    IBrush* brush = nullptr;
    PF function;
    VLBrushPainter painter;
};

// The noise document's pixels as an OpenCV image (4 channels).
cv::Mat NoiseMat()
{
    const VLImageRGBA32 noise = VLBenchNoiseImage(RetouchWidth, RetouchHeight);
    cv::Mat mat(RetouchHeight, RetouchWidth, CV_8UC4);
    // Reads straight into the matrix's rows, which works because a CV_8UC4 pixel takes the same 4
    // bytes. The pixels come from the same function as the rig's Background layer.
    for (int y = 0; y < RetouchHeight; ++y)
        noise.ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(mat.ptr(y)), RetouchWidth * 4);
    return mat;
}

// The dab rectangles of the stroke: one per step, the dab's box.
cv::Rect DabBox(int i, int grow)
{
    // Point 0 with grow 0 gives the box at (150, 1450), 100 x 100; grow 10 gives (140, 1440), 120
    // x 120. The box has to stay inside the image, because OpenCV rejects a region that leaves it,
    // so grow may be at most 150 at the stroke's left end.
    const QPointF c = RetouchPoint(i);
    return cv::Rect(int(c.x()) - RetouchDab / 2 - grow, int(c.y()) - RetouchDab / 2 - grow, RetouchDab + 2 * grow,
                    RetouchDab + 2 * grow);
}

void BM_BlurStroke(benchmark::State& state)
{
    RetouchRig<VLBlurPaintFunction> rig;
    rig.function.SetStrength(255);
    // Taken after the rig is built, and ReportCpu runs before the rig is destroyed, so neither
    // setup nor teardown enters cpu_ms.
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state)
        rig.Stroke();
    ReportCpu(state, cpuStart);
    state.SetItemsProcessed(int64_t(state.iterations()) * RetouchSteps);
}
// Real time, because the benchmark's own CPU time covers the main thread and would miss work done
// on pool threads; cpu_ms adds that.
BENCHMARK(BM_BlurStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerBoxBlurOfTheDabs(benchmark::State& state)
{
    const cv::Mat source = NoiseMat();
    // The 255 has to match the strength set in BM_BlurStroke, or the two blur with different
    // kernels.
    const int reach = VLBlurPaintFunction::KernelReach(255);
    cv::Mat out;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        // Starts at 0, the point of the stroke's MoveTo, so 501 boxes are read per iteration.
        for (int i = 0; i <= RetouchSteps; ++i) {
            // A reach of 10 would mean a 120 x 120 region and a 21 x 21 kernel: the dab plus the
            // margin its edge pixels need.
            cv::blur(source(DabBox(i, reach)), out, cv::Size(2 * reach + 1, 2 * reach + 1));
            benchmark::DoNotOptimize(out.data);
        }
    }
    ReportCpu(state, cpuStart);
    state.SetItemsProcessed(int64_t(state.iterations()) * RetouchSteps);
}
BENCHMARK(BM_PeerBoxBlurOfTheDabs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DodgeStroke(benchmark::State& state)
{
    RetouchRig<VLDodgePaintFunction> rig;
    rig.function.SetStrength(50);
    rig.function.SetRange(1);
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state)
        rig.Stroke();
    ReportCpu(state, cpuStart);
    state.SetItemsProcessed(int64_t(state.iterations()) * RetouchSteps);
}
BENCHMARK(BM_DodgeStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerLookUpOfTheDabs(benchmark::State& state)
{
    const cv::Mat source = NoiseMat();
    // Strength and range mirror the 50 and 1 that BM_DodgeStroke sets; change them together.
    const VLDodgeCorrection dodge(0.5, 1);
    cv::Mat table(1, 256, CV_8UC1);
    for (int i = 0; i < 256; ++i)
        table.at<uchar>(0, i) = dodge(i);
    cv::Mat out;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        for (int i = 0; i <= RetouchSteps; ++i) {
            // A table with one channel is applied by cv::LUT to all four channels, alpha included.
            cv::LUT(source(DabBox(i, 0)), table, out);
            benchmark::DoNotOptimize(out.data);
        }
    }
    ReportCpu(state, cpuStart);
    state.SetItemsProcessed(int64_t(state.iterations()) * RetouchSteps);
}
BENCHMARK(BM_PeerLookUpOfTheDabs)->Unit(benchmark::kMillisecond)->UseRealTime();

// A liquify rig: a document of the work image's canvas and the tool's data.
struct LiquifyRig
{
    // Sets up everything outside the timing. The work pixels repeat the noise of the Background
    // layer, unwarped starts as a copy of them, and field has one default offset per pixel.
    // PrepareTarget comes last, once the function has its document, layer, mode and data.
    explicit LiquifyRig(int radius)
    {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(LiquifyWidth, LiquifyHeight));
        document->InsertLayerWithImage(QStringLiteral("Background"), VLBenchNoiseImage(LiquifyWidth, LiquifyHeight),
                                       QPoint(0, 0), 0, 1.0, 1);
        brush = factory.CreateBrush(VLUID::BRUSH_ROUND);
        // The brush size is a diameter: radius 1250 asks for 2500.
        brush->SetSize(2 * radius);
        data.width = LiquifyWidth;
        data.height = LiquifyHeight;
        data.work.resize(std::size_t(LiquifyWidth) * LiquifyHeight);
        // Turns the flat index back into a position: with a width of 6000, index 6001 is x = 1, y
        // = 1.
        for (std::size_t i = 0; i < data.work.size(); ++i)
            data.work[i] = Noise(quint32(i % LiquifyWidth), quint32(i / LiquifyWidth)) | 0xFF000000u;
        data.unwarped = data.work;
        data.field.assign(data.work.size(), VLWarpOffset());
        data.scratch.assign(std::size_t(VLLiquifyWarpData::GridSide) * VLLiquifyWarpData::GridSide, VLWarpOffset());
        function.SetDocument(document);
        function.SetLayerIndex(1);
        function.SetWarpMode(3);
        function.SetWarpData(&data);
        function.PrepareTarget();
    }
    ~LiquifyRig()
    {
        document->RemoveAdditionalLayer(1);
        factory.ReleaseBrush(brush);
        KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
    }
    static constexpr int LiquifyWidth = 6000;
    static constexpr int LiquifyHeight = 4000;
    KTDocumentInterface* document = nullptr;
    VLBrushFactoryImpl factory;
    IBrush* brush = nullptr;
    // Declared before function, which gets its address, so it is destroyed after it.
    VLLiquifyWarpData data;
    VLLiquifyPaintFunction function;
};

void BM_LiquifySwirlDab(benchmark::State& state)
{
    LiquifyRig rig(int(state.range(0)));
    const QPointF centre(3000, 2000);
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        // The start point equals the dab's centre, so the dab carries no movement. The loop does
        // not reset the rig's data, so later iterations work on what earlier ones left there.
        rig.function.SetStartPoint(centre);
        benchmark::DoNotOptimize(rig.function.PaintDab(rig.brush, centre, 0));
    }
    ReportCpu(state, cpuStart);
}
BENCHMARK(BM_LiquifySwirlDab)->Arg(100)->Arg(1250)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerRemapOfTheDisc(benchmark::State& state)
{
    const int r = int(state.range(0));
    // An odd side gives the disc a centre pixel at (r, r): 201 for radius 100, 2501 for radius
    // 1250.
    const int side = 2 * r + 1;
    cv::Mat source(4000, 6000, CV_8UC4);
    for (int y = 0; y < source.rows; ++y)
        for (int x = 0; x < source.cols; ++x)
            source.at<quint32>(y, x) = Noise(quint32(x), quint32(y)) | 0xFF000000u;
    // The swirl's offsets over the disc, as maps of source positions.
    cv::Mat mapX(side, side, CV_32FC1), mapY(side, side, CV_32FC1);
    const std::vector<double>& falloff = VLLiquifyPaintFunction::FalloffTable();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = x - r, dy = y - r;
            // The table is indexed by squared distance, with 1250 entries up to the rim. For r =
            // 100, the offset (30, 40) gives 2500 * 1250 / 10000, entry 312. The rim itself gives
            // 1250, and the square's corners go beyond it, so the check below gives them no
            // offset.
            const int entry = int((dx * dx + dy * dy) * 1250 / (double(r) * r));
            const double f = entry < 1250 ? falloff[std::size_t(entry)] : 0.0;
            // cv::remap wants absolute source positions, so the disc's centre (3000, 2000) is
            // added. The offset is at right angles to the radius, which makes it a swirl: dx = 40,
            // dy = 0 with f = 1 reads from (3040, 1980).
            mapX.at<float>(y, x) = float(3000 + dx + dy * f * 0.5);
            mapY.at<float>(y, x) = float(2000 + dy - dx * f * 0.5);
        }
    cv::Mat out;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        cv::remap(source, out, mapX, mapY, cv::INTER_LINEAR);
        benchmark::DoNotOptimize(out.data);
    }
    ReportCpu(state, cpuStart);
}
BENCHMARK(BM_PeerRemapOfTheDisc)->Arg(100)->Arg(1250)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 40 x 40 spot in the middle of a 46 x 46 grown area of a smooth picture.
void BM_SpotHeal(benchmark::State& state)
{
    VLImageRGBA32 area(46, 46, false);
    VLImageRGBA32 mark(46, 46, false);
    for (int y = 0; y < 46; ++y)
        for (int x = 0; x < 46; ++x) {
            area.SetPixel(x, y, KTRGBA32i(60 + x, 90 + y, 120 + (x + y) / 2));
            // Marks 3 to 42 in both directions, 40 pixels each way, which leaves a ring 3 pixels
            // wide as the known surroundings.
            if (x >= 3 && x < 43 && y >= 3 && y < 43)
                mark.SetPixel(x, y, KTRGBA32i(0xFF000000u));
        }
    const QRect rect(0, 0, 46, 46);
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        // The healing writes into its image, so each iteration needs a fresh copy; the copying is
        // part of the time.
        VLImageRGBA32 work(46, 46, false);
        CopyFlatImageData(area, work);
        VLImageRGBA32 before(46, 46, false);
        CopyFlatImageData(work, before);
        KTInpaintIterative inpaint(work, mark, rect, rect);
        for (int pass = 0; pass < 3; ++pass) {
            // Each call does a part of the current stage and returns false when that stage is
            // done. The body is empty because the call does the work; NextIteration then moves on
            // to the next stage.
            while (inpaint()) {
            }
            inpaint.NextIteration();
        }
        benchmark::DoNotOptimize(work.GetPixel(20, 20));
    }
    ReportCpu(state, cpuStart);
}
BENCHMARK(BM_SpotHeal)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerInpaintTelea(benchmark::State& state)
{
    cv::Mat area(46, 46, CV_8UC3), marks(46, 46, CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < 46; ++y)
        for (int x = 0; x < 46; ++x) {
            // OpenCV's order is blue, green, red, so the terms stand in reverse of BM_SpotHeal's
            // and the colours are the same. Three channels, because cv::inpaint does not take
            // four.
            area.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(120 + (x + y) / 2), uchar(90 + y), uchar(60 + x));
            if (x >= 3 && x < 43 && y >= 3 && y < 43)
                marks.at<uchar>(y, x) = 255;
        }
    cv::Mat out;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        // The result goes to out and area stays as it was, so no copy per iteration is needed
        // here.
        cv::inpaint(area, marks, out, 3.0, cv::INPAINT_TELEA);
        benchmark::DoNotOptimize(out.data);
    }
    ReportCpu(state, cpuStart);
}
BENCHMARK(BM_PeerInpaintTelea)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The document factory is not set up here, since each rig creates and releases it. The application
// object and the thread setup have to be in place before the benchmarks run.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    UseBenchThreads();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
