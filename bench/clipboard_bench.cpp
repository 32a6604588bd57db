// The clipboard's pixel work beside OpenCV on the same pixels, in one run:
// the copy of a 6000 x 4000 selection from a layer with an enabled mask
// (the history entry) beside cv::Mat::copyTo with the combined mask; the
// paste of that picture into the selection beside the same masked copy
// back; the paste into a mask with a selection beside cv::cvtColor to
// lightness followed by cv::multiply with the alpha and the selection.

#include "ClipboardPixels.h"
#include "KTClipboardPasteToMask.h"

#include <KTRGBA32i.h>
#include <VLImage.h>

#include <QApplication>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>

namespace {

// Times three masked pixel operations on one 24-megapixel scene, each next to an OpenCV
// counterpart. A single lazily built stage holds every input twice, as tiled images for the
// clipboard code and as flat matrices for OpenCV, filled from the same rows. The benchmarks share
// that stage, so they must leave it unchanged or later timings would run on different pixels. Each
// fetches it before its loop, which keeps building it out of the measured time.
const int kWidth = 6000;
const int kHeight = 4000;

// Hashes the coordinates with wrapping unsigned arithmetic, so a pixel always gets the same value
// and runs stay comparable. The final OR forces the top byte, which is alpha, to 255.
quint32 Noise(int x, int y)
{
    quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h | 0xFF000000u;
}

struct Stage
{
    // Matrices take rows before columns, hence height first, the reverse of the images.
    Stage()
        : layer(kWidth, kHeight), mask(kWidth, kHeight), selection(kWidth, kHeight), layerMat(kHeight, kWidth, CV_8UC4),
          maskMat(kHeight, kWidth, CV_8UC1), selectionMat(kHeight, kWidth, CV_8UC1)
    {
        std::vector<KTRGBA32i> row(kWidth), maskRow(kWidth), selectionRow(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                row[x] = KTRGBA32i(Noise(x, y));
                // A horizontal ramp: column 3000 gives 127, columns 0 to 23 give 0, and the last
                // column gives 254.
                maskRow[x] = KTRGBA32i(quint32((x * 255 / kWidth) & 0xFF) << 24);
                // Diagonal bands 16 pixels wide: x + y from 0 to 15 gives 128, from 16 to 31 gives
                // 255. No pixel is wholly unselected.
                selectionRow[x] = KTRGBA32i(quint32(((x + y) / 16) & 1 ? 255 : 128) << 24);
                maskMat.at<uchar>(y, x) = uchar(maskRow[x].a());
                selectionMat.at<uchar>(y, x) = uchar(selectionRow[x].a());
            }
            layer.WriteLine(y, 0, row.data(), kWidth * 4);
            mask.WriteLine(y, 0, maskRow.data(), kWidth * 4);
            selection.WriteLine(y, 0, selectionRow.data(), kWidth * 4);
            std::memcpy(layerMat.ptr(y), row.data(), size_t(kWidth) * 4);
        }
    }
    VLImageRGBA32 layer, mask, selection;
    cv::Mat layerMat, maskMat, selectionMat;
};

Stage& TheStage()
{
    static Stage stage;
    return stage;
}

void BM_CopyMaskedSelection(benchmark::State& state)
{
    Stage& s = TheStage();
    const QRect canvas(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        VLImageRGBA32 copied = ClipboardCopyPixels(s.layer, canvas, s.selection, canvas, &s.mask, canvas, true);
        benchmark::DoNotOptimize(copied.Width());
    }
}

void BM_CopyMaskedSelection_OpenCV(benchmark::State& state)
{
    Stage& s = TheStage();
    for (auto _ : state) {
        cv::Mat combined;
        // The minimum is nonzero exactly where both inputs are. copyTo only tests for nonzero, so
        // it copies whole pixels and does not blend by the value.
        cv::min(s.maskMat, s.selectionMat, combined);
        // copyTo leaves masked-out pixels as they were, so the target has to start cleared.
        cv::Mat copied(kHeight, kWidth, CV_8UC4, cv::Scalar::all(0));
        s.layerMat.copyTo(copied, combined);
        benchmark::DoNotOptimize(copied.data);
    }
}

void BM_PasteIntoSelection(benchmark::State& state)
{
    Stage& s = TheStage();
    const QRect canvas(0, 0, kWidth, kHeight);
    // Made once outside the loop, so only the paste is timed.
    const VLImageRGBA32 picture = ClipboardCopyPixels(s.layer, canvas, s.selection, canvas, nullptr, QRect(), false);
    for (auto _ : state) {
        VLImageRGBA32 before;
        VLImageRGBA32 after = ClipboardPastePixels(&s.layer, canvas, picture, canvas, &s.selection, false, &before);
        benchmark::DoNotOptimize(after.Width());
    }
}

void BM_PasteIntoSelection_OpenCV(benchmark::State& state)
{
    Stage& s = TheStage();
    cv::Mat picture = s.layerMat.clone();
    for (auto _ : state) {
        cv::Mat before = s.layerMat.clone();
        // A fresh copy per iteration, because copyTo writes into it and the stage must stay
        // intact.
        cv::Mat after = s.layerMat.clone();
        picture.copyTo(after, s.selectionMat);
        benchmark::DoNotOptimize(after.data);
        benchmark::DoNotOptimize(before.data);
    }
}

void BM_PasteIntoMask(benchmark::State& state)
{
    Stage& s = TheStage();
    for (auto _ : state) {
        KTClipboardPasteToMaskBySelection work(s.layer, s.mask, s.selection, QPoint(0, 0), QPoint(0, 0), false,
                                               nullptr);
        work.Run();
        benchmark::DoNotOptimize(work.GetResult().Width());
    }
}

void BM_PasteIntoMask_OpenCV(benchmark::State& state)
{
    Stage& s = TheStage();
    cv::Mat alpha;
    cv::extractChannel(s.layerMat, alpha, 3);
    for (auto _ : state) {
        cv::Mat bgr, hls, lightness, weighted, result;
        // The HLS conversion takes three channels, so alpha is dropped here and applied later from
        // its own matrix.
        cv::cvtColor(s.layerMat, bgr, cv::COLOR_BGRA2BGR);
        cv::cvtColor(bgr, hls, cv::COLOR_BGR2HLS);
        cv::extractChannel(hls, lightness, 1);
        // The 1/255 scale keeps products within 0 to 255: lightness 200 with alpha 255 stays 200,
        // then selection 128 brings it to 100.
        cv::multiply(lightness, alpha, weighted, 1.0 / 255);
        cv::multiply(weighted, s.selectionMat, result, 1.0 / 255);
        benchmark::DoNotOptimize(result.data);
    }
}

} // namespace

// Wall time is reported because the main thread's CPU time would leave out work done on other
// threads.
BENCHMARK(BM_CopyMaskedSelection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyMaskedSelection_OpenCV)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasteIntoSelection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasteIntoSelection_OpenCV)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasteIntoMask)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasteIntoMask_OpenCV)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin on construction. A value already
    // set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
