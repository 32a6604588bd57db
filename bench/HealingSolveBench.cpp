// The healing brush's solve of one dab beside OpenCV's Poisson clone of
// the same patch: a 200 x 200 source of noise healed into a smooth target
// (normal clone, the whole patch as mask), and the preview's 100-pixel tip.

#include "VLHealingSolver.h"

#include <benchmark/benchmark.h>

#include <opencv2/photo.hpp>

#include <vector>

namespace {

// Hashes the coordinates alone, with unsigned wrap-around, so both benchmarks get identical pixels
// for a given patch size on every run.
quint32 Noise(int x, int y)
{
    quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

struct Patch
{
    explicit Patch(int n) : size(n), source(std::size_t(n * n)), target(source.size()), out(source.size())
    {
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // The mask limits each colour byte to 0x3F, so adding 0x40 gives 0x40 to 0x7F and
                // never carries into the next channel.
                source[std::size_t(y * n + x)] = 0xFF000000u | ((Noise(x, y) & 0x3F3F3Fu) + 0x404040u);
                // The grey must fit in one byte, since it is shifted into three channels: at n =
                // 200 the largest is 100 + 49 + 24 = 173, and sizes above 416 would overflow.
                const quint32 v = quint32(100 + x / 4 + y / 8);
                target[std::size_t(y * n + x)] = 0xFF000000u | v << 16 | v << 8 | v;
            }
    }
    int size;
    // The constructor sizes target and out from source, so source must stay declared first.
    std::vector<quint32> source, target, out;
};

void OurDabSolve(benchmark::State& state)
{
    Patch patch(int(state.range(0)));
    for (auto _ : state) {
        const int sweeps = VLHealing::HealPatch(patch.source.data(), patch.size, patch.target.data(), patch.size,
                                                patch.size, patch.size, patch.out.data(), patch.size);
        benchmark::DoNotOptimize(sweeps);
        benchmark::DoNotOptimize(patch.out.data());
    }
}

void OpenCVSeamlessClone(benchmark::State& state)
{
    const int n = int(state.range(0));
    Patch patch(n);
    cv::Mat source(n, n, CV_8UC3), target(n + 4, n + 4, CV_8UC3, cv::Scalar(100, 100, 100)), out;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const quint32 s = patch.source[std::size_t(y * n + x)];
            const quint32 t = patch.target[std::size_t(y * n + x)];
            // The low byte of the word is blue, which gives OpenCV's BGR order; alpha is dropped.
            source.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(s), uchar(s >> 8), uchar(s >> 16));
            target.at<cv::Vec3b>(y + 2, x + 2) = cv::Vec3b(uchar(t), uchar(t >> 8), uchar(t >> 16));
        }
    cv::Mat mask(n, n, CV_8UC1, cv::Scalar(255));
    for (auto _ : state) {
        // The centre is shifted by the two-pixel frame: for n = 200 it is 102, so the patch covers
        // 2 to 201 of the 204-pixel target.
        cv::seamlessClone(source, target, mask, cv::Point(n / 2 + 2, n / 2 + 2), out, cv::NORMAL_CLONE);
        benchmark::DoNotOptimize(out.data);
    }
}

} // namespace

BENCHMARK(OurDabSolve)->Arg(200)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCVSeamlessClone)->Arg(200)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
