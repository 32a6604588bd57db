// The preview engine with the Add noise kernel over a tiled 6000 x 4000
// photo-like layer, on the GUI thread's event loop as in the program:
//   BM_BareKernel     Add noise over a copy of the layer, no engine
//   BM_OneChange      one parameter change until ImageReady (the 50 ms
//                     pause included)
//   BM_Burst          ten changes 20 ms apart, then until ImageReady; the
//                     counter "runs" is the number of kernel runs started
//                     per burst and "inflight" the most at one time
#include "KTPreviewEngine.h"

#include <KTAddNoiseProcessing.h>

#include "VLBenchNoise.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

namespace {

// Times how long the engine takes to deliver an image after its parameters change, and counts the
// kernel runs that a burst of changes causes. NoiseKernel wraps the filter in a function that
// records its starts and overlaps in shared atomics, and WaitForReady runs a local event loop
// until the engine signals a result. Both engine benchmarks wait for the image that follows
// SetSource before their timed loops, so only later changes are measured.
constexpr int Width = 6000;
constexpr int Height = 4000;

const VLImageRGBA32& EnginePhoto()
{
    static VLImageRGBA32 photo = [] {
        VLImageRGBA32 image(Width, Height, true);
        std::vector<int> rows(Height);
        for (int y = 0; y < Height; ++y)
            rows[std::size_t(y)] = y;
        // The vector only supplies row numbers to map over. Each call fills its own buffer and
        // writes one row, and blockingMap returns when all rows are done.
        QtConcurrent::blockingMap(rows, [&image](int y) {
            std::vector<KTRGBA32i> line(Width);
            for (int x = 0; x < Width; ++x) {
                const int grain = int(Noise(quint32(x), quint32(y)) & 15u) - 8;
                // Multiplying before dividing keeps the integer gradient: y * 180 / Height climbs
                // from 0 to 179, whereas 180 / Height alone would be 0.
                line[std::size_t(x)] = KTRGBA32i(std::clamp(40 + y * 180 / Height + grain, 0, 255),
                                                 std::clamp(90 + x * 100 / Width + grain, 0, 255),
                                                 std::clamp(200 - y * 150 / Height + grain, 0, 255));
            }
            image.WriteLine(y, 0, line.data(), Width * 4);
        });
        return image;
    }();
    return photo;
}

std::atomic<int> g_runs{0};
std::atomic<int> g_inflight{0};
std::atomic<int> g_most{0};

KTPreviewEngine::Kernel NoiseKernel(int amount)
{
    KTAddNoiseProcessing::Params params;
    params.amount = amount;
    // Parameters are captured by value, so the kernel stays valid after this function returns.
    return [params](VLImageRGBA32& image, const QRect& rect, const std::atomic<int>* cancel) {
        g_runs.fetch_add(1);
        const int now = g_inflight.fetch_add(1) + 1;
        int most = g_most.load();
        // A failed exchange reloads most. If now is 3 and another thread has just stored 4, most
        // becomes 4 and the loop ends without lowering the record.
        while (now > most && !g_most.compare_exchange_weak(most, now)) {
        }
        const bool done = KTAddNoiseProcessing::Apply(image, rect, params, cancel);
        g_inflight.fetch_sub(1);
        return done;
    };
}

// The signal must still be to come when this is called; one emitted earlier is not seen, and the
// loop would wait for the next.
void WaitForReady(KTPreviewEngine& engine)
{
    QEventLoop loop;
    QObject::connect(&engine, &KTPreviewEngine::ImageReady, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_BareKernel(benchmark::State& state)
{
    KTAddNoiseProcessing::Params params;
    for (auto _ : state) {
        VLImageRGBA32 copy = EnginePhoto();
        KTAddNoiseProcessing::Apply(copy, copy.GetImageRect(), params);
        benchmark::DoNotOptimize(copy.GetPixel(1, 1));
    }
}

void BM_OneChange(benchmark::State& state)
{
    KTPreviewEngine engine;
    engine.SetKernel(NoiseKernel(10));
    engine.SetSource(EnginePhoto(), nullptr, QPoint(), QRect());
    WaitForReady(engine);
    int amount = 10;
    for (auto _ : state) {
        // Amounts stay within 5 to 94 and differ from one change to the next: 11 gives 16, 89
        // gives 94 and 90 gives 5.
        engine.SetKernel(NoiseKernel(++amount % 90 + 5));
        engine.Restart();
        WaitForReady(engine);
    }
}

void BM_Burst(benchmark::State& state)
{
    KTPreviewEngine engine;
    engine.SetKernel(NoiseKernel(10));
    engine.SetSource(EnginePhoto(), nullptr, QPoint(), QRect());
    WaitForReady(engine);
    int amount = 10;
    int runs = 0;
    for (auto _ : state) {
        // Runs from the setup or an earlier burst are dropped. The in-flight count is not reset,
        // as each run takes back its own increment.
        g_runs.store(0);
        g_most.store(0);
        for (int change = 0; change < 10; ++change) {
            engine.SetKernel(NoiseKernel(++amount % 90 + 5));
            engine.Restart();
            // An event loop instead of a sleep lets the engine's timers and signals work between
            // changes. After the last change these 20 ms are shorter than the engine's 50 ms
            // pause, so its image is still to come.
            QEventLoop pause;
            QTimer::singleShot(20, &pause, &QEventLoop::quit);
            pause.exec();
        }
        WaitForReady(engine);
        runs += g_runs.load();
    }
    // Runs are averaged over all bursts, while the in-flight peak is that of the last burst alone.
    state.counters["runs"] = double(runs) / double(state.iterations());
    state.counters["inflight"] = g_most.load();
}

} // namespace

BENCHMARK(BM_BareKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneChange)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Burst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin when the application object is built, so this must come
    // first; no display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
