// The adjustment engine over a 6000 x 4000 photograph-like tiled image: the
// processing template's Run for the tone adjustments, without and with a
// selection over half the image, beside OpenCV on the same pixels with the
// same thread count (cv::LUT with the same table for the tone maps,
// cv::threshold, cv::bitwise_not, cv::cvtColor to grey; selective colour
// beside cv::transform with a 3 x 3 colour matrix, the nearest plain
// per-pixel colour map), and with the selection OpenCV blends its result
// over the source by the same selection (cv::blendLinear).
//
// Exposure, colour balance and colorize beside their nearest OpenCV maps:
// exposure is a per-channel map (cv::LUT with the same tables); colour
// balance and colorize depend on each pixel's lightness, so their nearest
// plain operations are cv::LUT with per-channel tables and cv::transform
// with a 3 x 3 colour matrix (colorize's colour over the grey is linear).
//
// Black and white (NTSC and CIE) beside cv::cvtColor to grey, the photo
// filter and the tint (Average) beside the tools' colorize (in the script).
//
// Colour temperature beside cv::transform with the diagonal of its channel
// gains; white balance in automatic mode (the means measured and the gains
// applied) beside OpenCV contrib's grey-world balance; the advanced white
// balance (the widget's pipeline) and the colour enhancer's job (its
// histogram pass and the enhancer) beside convert's contrast stretch and
// auto-level (in the script).
//
// The Levels and Curves widgets' ConvertImage run beside cv::LUT with the
// same tables (the engine's rows plus the widget's cost), and the Curves
// pickers' average (CalcAvgColor) over a 4000 x 3000 rectangle of the tiled
// image beside cv::mean on the same region.
//
//   adjust_bench [--write-image FILE]   (raw BGRA bytes for the script's peers)

#include "KTAdjustmentProcessing.h"
#include "KTAutoAdjustments.h"
#include "KTAutoCorrections.h"
#include "KTWBWidget.h"
#include "KTColorBalanceTransformation.h"
#include "KTTintTransformation.h"
#include "KTHueSaturationTransformation.h"
#include "KTImageAdjustmentJob.h"
#include "KTToneTransformations.h"
#include "VLSelectiveColorsTransformation.h"
#include "VLBenchNoise.h"
#include "KTCurvesWidget.h"
#include "KTLevelsWidget.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/xphoto/white_balance.hpp>

#include <QApplication>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kAdjWidth = 6000;
constexpr int kAdjHeight = 4000;

// Smooth gradients with fine noise, every tile present and opaque.
KTRGBA32i PhotoPixel(int x, int y)
{
    const quint32 n = Noise(quint32(x), quint32(y));
    const int r = (x * 255 / kAdjWidth + int(n & 15)) & 255;
    const int g = (y * 255 / kAdjHeight + int((n >> 4) & 15)) & 255;
    const int b = ((x + y) * 255 / (kAdjWidth + kAdjHeight) + int((n >> 8) & 31)) & 255;
    return KTRGBA32i(r, g, b, 255);
}

const VLImageRGBA32& Photo()
{
    static VLImageRGBA32 image;
    if (image.IsEmpty()) {
        image = VLImageRGBA32(kAdjWidth, kAdjHeight, true);
        std::vector<KTRGBA32i> row(kAdjWidth);
        for (int y = 0; y < kAdjHeight; ++y) {
            for (int x = 0; x < kAdjWidth; ++x)
                row[std::size_t(x)] = PhotoPixel(x, y);
            image.WriteLine(y, 0, row.data(), kAdjWidth * 4);
        }
    }
    return image;
}

const VLImageRGBA32& HalfSelection()
{
    static VLImageRGBA32 mask;
    if (mask.IsEmpty()) {
        mask = VLImageRGBA32(kAdjWidth, kAdjHeight, true);
        mask.Fill(KTRGBA32i(0, 0, 0, 0));
        std::vector<KTRGBA32i> row(kAdjWidth / 2, KTRGBA32i(0, 0, 0, 255));
        for (int y = 0; y < kAdjHeight; ++y)
            mask.WriteLine(y, 0, row.data(), int(row.size() * 4));
    }
    return mask;
}

const cv::Mat& PhotoMat()
{
    static cv::Mat mat;
    if (mat.empty()) {
        mat.create(kAdjHeight, kAdjWidth, CV_8UC4);
        for (int y = 0; y < kAdjHeight; ++y)
            Photo().ReadLine(y, 0, mat.ptr<KTRGBA32i>(y), kAdjWidth * 4);
    }
    return mat;
}

// The half selection as OpenCV blends by it: the weight of the processed
// pixel and of the source pixel, made once outside every measurement.
struct SelectionWeights
{
    cv::Mat taken, kept, mask;
};

const SelectionWeights& SelectionMats()
{
    static SelectionWeights weights;
    if (weights.taken.empty()) {
        weights.mask.create(kAdjHeight, kAdjWidth, CV_8UC1);
        std::vector<KTRGBA32i> row(kAdjWidth);
        for (int y = 0; y < kAdjHeight; ++y) {
            HalfSelection().ReadLine(y, 0, row.data(), kAdjWidth * 4);
            for (int x = 0; x < kAdjWidth; ++x)
                weights.mask.at<uchar>(y, x) = row[size_t(x)].a();
        }
        weights.mask.convertTo(weights.taken, CV_32FC1, 1.0 / 255.0);
        weights.kept = 1.0 - weights.taken;
    }
    return weights;
}

// What the template does with a selection, done with OpenCV: the processed
// picture weighted by the selection over the source (cv::blendLinear, the
// library's per-pixel weighted blend, which keeps partial selections as
// the template does); a four-channel result whatever the operation gave.
void ComposeBySelectionCv(const cv::Mat& processed, cv::Mat& four, cv::Mat& out)
{
    const cv::Mat* source = &processed;
    if (processed.channels() == 1) {
        cv::cvtColor(processed, four, cv::COLOR_GRAY2BGRA);
        source = &four;
    }
    const SelectionWeights& w = SelectionMats();
    cv::blendLinear(*source, PhotoMat(), w.taken, w.kept, out);
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Pixels per second, and cpu_ns/px: the processor time of all threads per
// pixel since cpuStart (taken before the loop), which depends less on the
// other load of a shared machine than the wall time.
void ReportPixels(benchmark::State& state, double cpuStart)
{
    const double pixels = double(kAdjWidth) * kAdjHeight;
    state.counters["MPix/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cpu_ns/px"] =
        (ProcessCpuSeconds() - cpuStart) * 1e9 / (pixels * double(std::max<benchmark::IterationCount>(1, state.iterations())));
}

int Levels4[4][2] = {{20, 235}, {0, 255}, {10, 240}, {0, 255}};
int LevelsOut[4][2] = {{0, 255}, {5, 250}, {0, 255}, {0, 255}};
double LevelsGammas[4] = {1.2, 1.0, 0.9, 1.0};

template <class T>
void RunTemplate(benchmark::State& state, const T& transformation)
{
    const bool selected = state.range(0) != 0;
    std::atomic<bool> cancel{false};
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        KTAdjustmentProcessingTemplate<KTIterativeAdjustmentTransformation<T>> job(&cancel, transformation);
        KTAdjustmentProcessing::JobData data;
        data.image = Photo();
        if (selected) {
            data.selection = HalfSelection();
            data.rect = HalfSelection().GetImageRect();
        }
        VLImageRGBA32 result = job.Run(data);
        benchmark::DoNotOptimize(result.GetTile(0, 0));
    }
    ReportPixels(state, cpuStart);
}

// The table as cv::LUT wants it (BGRA order, alpha identity).
cv::Mat LutOf(const VLTableTransformation& t)
{
    cv::Mat lut(1, 256, CV_8UC4);
    for (int v = 0; v < 256; ++v)
        lut.at<cv::Vec4b>(0, v) = cv::Vec4b(t.Table(2)[v], t.Table(1)[v], t.Table(0)[v], quint8(v));
    return lut;
}

// Argument 1: with the selection composed as the template composes it.
void RunLut(benchmark::State& state, const VLTableTransformation& t)
{
    const bool selected = state.range(0) != 0;
    const cv::Mat lut = LutOf(t);
    cv::Mat out, four, composed;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        cv::LUT(PhotoMat(), lut, out);
        if (selected)
            ComposeBySelectionCv(out, four, composed);
        benchmark::DoNotOptimize(selected ? composed.data : out.data);
    }
    ReportPixels(state, cpuStart);
}

QVector<QPoint> Curves4[4] = {{QPoint(0, 0), QPoint(64, 50), QPoint(192, 210), QPoint(255, 255)},
                              {QPoint(0, 0), QPoint(255, 255)},
                              {QPoint(0, 10), QPoint(255, 245)},
                              {QPoint(0, 0), QPoint(128, 140), QPoint(255, 255)}};

void BM_Levels(benchmark::State& s) { RunTemplate(s, KTLevelsTransformation(Levels4, LevelsOut, LevelsGammas)); }
void BM_Curves(benchmark::State& s) { RunTemplate(s, KTCurvesTransformation(Curves4)); }
void BM_BrightnessContrast(benchmark::State& s) { RunTemplate(s, KTBrightnessContrastTransformation(20, 30)); }
void BM_Gamma(benchmark::State& s) { RunTemplate(s, KTGammaCorrectionTransformation(1.8)); }
void BM_Posterize(benchmark::State& s) { RunTemplate(s, KTPosterizeTransformation(6)); }
void BM_Threshold(benchmark::State& s) { RunTemplate(s, KTThresholdRGB32(128)); }
void BM_Invert(benchmark::State& s) { RunTemplate(s, KTInvertTransformation()); }
void BM_Desaturate(benchmark::State& s) { RunTemplate(s, KTDesaturateTransformation()); }

void BM_OpenCV_LUT_Levels(benchmark::State& s) { RunLut(s, KTLevelsTransformation(Levels4, LevelsOut, LevelsGammas)); }
void BM_OpenCV_LUT_Curves(benchmark::State& s) { RunLut(s, KTCurvesTransformation(Curves4)); }
void BM_OpenCV_LUT_BrightnessContrast(benchmark::State& s) { RunLut(s, KTBrightnessContrastTransformation(20, 30)); }
void BM_OpenCV_LUT_Gamma(benchmark::State& s) { RunLut(s, KTGammaCorrectionTransformation(1.8)); }
void BM_OpenCV_LUT_Posterize(benchmark::State& s) { RunLut(s, KTPosterizeTransformation(6)); }

void BM_OpenCV_Threshold(benchmark::State& state)
{
    const bool selected = state.range(0) != 0;
    cv::Mat grey, out, four, composed;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        cv::cvtColor(PhotoMat(), grey, cv::COLOR_BGRA2GRAY);
        cv::threshold(grey, out, 127, 255, cv::THRESH_BINARY);
        if (selected)
            ComposeBySelectionCv(out, four, composed);
        benchmark::DoNotOptimize(selected ? composed.data : out.data);
    }
    ReportPixels(state, cpuStart);
}

void BM_OpenCV_Invert(benchmark::State& state)
{
    const bool selected = state.range(0) != 0;
    cv::Mat out, four, composed;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        cv::bitwise_not(PhotoMat(), out);
        if (selected)
            ComposeBySelectionCv(out, four, composed);
        benchmark::DoNotOptimize(selected ? composed.data : out.data);
    }
    ReportPixels(state, cpuStart);
}

void BM_OpenCV_Desaturate(benchmark::State& state)
{
    const bool selected = state.range(0) != 0;
    cv::Mat out, four, composed;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        cv::cvtColor(PhotoMat(), out, cv::COLOR_BGRA2GRAY);
        if (selected)
            ComposeBySelectionCv(out, four, composed);
        benchmark::DoNotOptimize(selected ? composed.data : out.data);
    }
    ReportPixels(state, cpuStart);
}

// The row loops alone on one thread over one flat buffer: the cost of the
// formula without the pool, the tiles and the copy on write.
template <class T>
void RunRowLoop(benchmark::State& state, const T& transformation)
{
    std::vector<KTRGBA32i> pixels(std::size_t(kAdjWidth) * 64);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = PhotoPixel(int(i % kAdjWidth), int(i / kAdjWidth));
    for (auto _ : state) {
        transformation.T::ProcessRow(pixels.data(), int(pixels.size()));
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["ns/px"] = benchmark::Counter(double(pixels.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Four active ranges, relative: a photograph touches the primary, the
// secondary and the neutral ranges at once.
SelectiveParamsList BenchSelective()
{
    SelectiveParamsList p;
    p.list[0] = {30, -20, 10, 15};
    p.list[1] = {-40, 0, 60, 0};
    p.list[4] = {0, 25, -60, -30};
    p.list[7] = {10, 10, -10, 20};
    return p;
}
void BM_SelectiveColors(benchmark::State& s) { RunTemplate(s, VLSelectiveColorsTransformation(BenchSelective())); }

void BM_OpenCV_Transform3x3(benchmark::State& state)
{
    static cv::Mat bgr;
    if (bgr.empty())
        cv::cvtColor(PhotoMat(), bgr, cv::COLOR_BGRA2BGR);
    const cv::Matx33f m(0.9f, 0.05f, 0.05f, 0.1f, 0.8f, 0.1f, 0.02f, 0.08f, 0.9f);
    cv::Mat out;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        cv::transform(bgr, out, m);
        benchmark::DoNotOptimize(out.data);
    }
    ReportPixels(state, cpuStart);
}

// The adjustment job road as an adjustment layer's Process runs it: the
// session's job in place over a layer copy (its tiles copied on write), on
// the pool, beside the engine's own template above.
template <class T>
void RunJobRoad(benchmark::State& state, const T& transformation)
{
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        VLImageRGBA32 layer = Photo();
        std::unique_ptr<VLAdjustmentJob> job(KTMakeAdjustmentJob(&layer, QRect(), transformation));
        benchmark::DoNotOptimize(job->Run());
        benchmark::DoNotOptimize(layer.GetTile(0, 0));
    }
    ReportPixels(state, cpuStart);
}

const KTHueSaturationTransformation& BenchHueSaturation()
{
    static const KTHueSaturationTransformation t(40, 25, -10, false);
    return t;
}

void BM_HueSaturation(benchmark::State& s) { RunTemplate(s, BenchHueSaturation()); }
void BM_JobRoad_Levels(benchmark::State& s) { RunJobRoad(s, KTLevelsTransformation(Levels4, LevelsOut, LevelsGammas)); }
void BM_JobRoad_HueSaturation(benchmark::State& s) { RunJobRoad(s, BenchHueSaturation()); }

// OpenCV's HLS round trip with the same change: float HLS there and back,
// hue turned, saturation scaled, lightness moved towards black.
void BM_OpenCV_HLS_HueSaturation(benchmark::State& state)
{
    static cv::Mat bgr;
    if (bgr.empty())
        cv::cvtColor(PhotoMat(), bgr, cv::COLOR_BGRA2BGR);
    cv::Mat value, hls, out;
    std::vector<cv::Mat> planes;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        bgr.convertTo(value, CV_32FC3, 1.0 / 255.0);
        cv::cvtColor(value, hls, cv::COLOR_BGR2HLS);
        cv::split(hls, planes);
        planes[0] += 40.0;
        cv::subtract(planes[0], 360.0, planes[0], planes[0] >= 360.0);
        planes[1] *= 0.9;
        planes[2] *= 1.25;
        cv::min(planes[2], 1.0, planes[2]);
        cv::merge(planes, hls);
        cv::cvtColor(hls, value, cv::COLOR_HLS2BGR);
        value.convertTo(out, CV_8UC3, 255.0);
        benchmark::DoNotOptimize(out.data);
    }
    ReportPixels(state, cpuStart);
}

void BM_RowLoop_HueSaturation(benchmark::State& s) { RunRowLoop(s, BenchHueSaturation()); }
void BM_RowLoop_Levels(benchmark::State& s) { RunRowLoop(s, KTLevelsTransformation(Levels4, LevelsOut, LevelsGammas)); }
void BM_RowLoop_Threshold(benchmark::State& s) { RunRowLoop(s, KTThresholdRGB32(128)); }
void BM_RowLoop_Invert(benchmark::State& s) { RunRowLoop(s, KTInvertTransformation()); }
void BM_RowLoop_Desaturate(benchmark::State& s) { RunRowLoop(s, KTDesaturateTransformation()); }
void BM_RowLoop_SelectiveColors(benchmark::State& s) { RunRowLoop(s, VLSelectiveColorsTransformation(BenchSelective())); }

KTLevelsWidget::Params BenchLevels()
{
    KTLevelsWidget::Params params;
    for (int c = 0; c < 4; ++c) {
        params.inputs[c][0] = Levels4[c][0];
        params.inputs[c][1] = Levels4[c][1];
        params.outputs[c][0] = LevelsOut[c][0];
        params.outputs[c][1] = LevelsOut[c][1];
        params.gammas[c] = LevelsGammas[c];
    }
    return params;
}

template <class W>
void RunWidget(benchmark::State& state, W& widget)
{
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        VLImageRGBA32 image = Photo();
        widget.ConvertImage(image, VLImageRGBA32(), QPoint(), QRect());
        benchmark::DoNotOptimize(image.GetTile(0, 0));
    }
    ReportPixels(state, cpuStart);
}

void BM_LevelsWidget_ConvertImage(benchmark::State& state)
{
    KTLevelsWidget widget(false);
    widget.SetValue(BenchLevels());
    RunWidget(state, widget);
}

void BM_CurvesWidget_ConvertImage(benchmark::State& state)
{
    KTCurvesWidget widget(false);
    KTCurvesWidget::Params params;
    for (int c = 0; c < 4; ++c)
        params.curves[c] = Curves4[c];
    widget.SetValue(params);
    RunWidget(state, widget);
}

const QRect kAvgRect(1000, 500, 4000, 3000);

void BM_CalcAvgColor(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(KTCurvesWidget::CalcAvgColor(Photo(), kAvgRect, KTRGBA32i(0, 0, 0)).value);
}

void BM_OpenCV_Mean(benchmark::State& state)
{
    const cv::Mat region = PhotoMat()(cv::Rect(kAvgRect.x(), kAvgRect.y(), kAvgRect.width(), kAvgRect.height()));
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::mean(region)[0]);
}

const qint32 kBalanceCR[3] = {30, -20, 10};
const qint32 kBalanceMG[3] = {-40, 35, 0};
const qint32 kBalanceYB[3] = {0, 25, -50};

void BM_Exposure(benchmark::State& s) { RunTemplate(s, KTExposureTransformation(0.7, -0.02)); }
void BM_ColorBalance(benchmark::State& s) { RunTemplate(s, KTColorBalanceTransformation(kBalanceCR, kBalanceMG, kBalanceYB)); }
void BM_Colorize(benchmark::State& s) { RunTemplate(s, KTColorizeTransformation(KTRGBA32i(0xFFFFD2FFu), 25)); }
void BM_OpenCV_LUT_Exposure(benchmark::State& s) { RunLut(s, KTExposureTransformation(0.7, -0.02)); }
void BM_RowLoop_ColorBalance(benchmark::State& s) { RunRowLoop(s, KTColorBalanceTransformation(kBalanceCR, kBalanceMG, kBalanceYB)); }
void BM_RowLoop_Colorize(benchmark::State& s) { RunRowLoop(s, KTColorizeTransformation(KTRGBA32i(0xFFFFD2FFu), 25)); }

// Colour balance's nearest table map: each channel's shift taken at its own
// value instead of the pixel's lightness (the same tables, cv::LUT).
void BM_OpenCV_LUT_ColorBalance(benchmark::State& state)
{
    const KTColorBalanceTransformation t(kBalanceCR, kBalanceMG, kBalanceYB);
    cv::Mat lut(1, 256, CV_8UC4);
    for (int v = 0; v < 256; ++v) {
        const auto at = [&](int c) { return cv::saturate_cast<uchar>((v * 256 + t.Offsets(c)[v]) >> 8); };
        lut.at<cv::Vec4b>(0, v) = cv::Vec4b(at(2), at(1), at(0), uchar(v));
    }
    cv::Mat out;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        cv::LUT(PhotoMat(), lut, out);
        benchmark::DoNotOptimize(out.data);
    }
    ReportPixels(state, cpuStart);
}

// Colorize's nearest linear map on BGRA: 75 % of the pixel plus 25 % of
// the colour's share of its grey (cv::transform, 4 x 4).
void BM_OpenCV_Transform_Colorize(benchmark::State& state)
{
    const float a = 0.25f;
    const cv::Matx44f m(1 - a + a * 0.3f, a * 0.3f, a * 0.3f, 0, a * 0.25f, 1 - a + a * 0.25f, a * 0.25f, 0,
                        a * 0.35f, a * 0.35f, 1 - a + a * 0.35f, 0, 0, 0, 0, 1);
    cv::Mat out;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        cv::transform(PhotoMat(), out, m);
        benchmark::DoNotOptimize(out.data);
    }
    ReportPixels(state, cpuStart);
}

void BM_BlackAndWhiteNTSC(benchmark::State& s) { RunTemplate(s, KTBlackAndWhiteTransformation(false, 0.3f, 0.59f, 0.11f)); }
void BM_BlackAndWhiteCIE(benchmark::State& s)
{
    RunTemplate(s, KTBlackAndWhiteTransformation(true, 0.212671f, 0.71516f, 0.072169f));
}
void BM_TintAverage(benchmark::State& s)
{
    RunTemplate(s, KTTintTransformation<KTAverageTintAverage>(KTRGBA32i(0xFF050608u), KTRGBA32i(0xFFAAD1FFu), 75 * 2550));
}
void BM_PhotoFilter(benchmark::State& s) { RunTemplate(s, KTPhotoFilterTransformation(KTRGBA32i(0xFFEBB113u), 50)); }
void BM_RowLoop_BlackAndWhiteNTSC(benchmark::State& s) { RunRowLoop(s, KTBlackAndWhiteTransformation(false, 0.3f, 0.59f, 0.11f)); }
void BM_RowLoop_BlackAndWhiteCIE(benchmark::State& s)
{
    RunRowLoop(s, KTBlackAndWhiteTransformation(true, 0.212671f, 0.71516f, 0.072169f));
}
void BM_RowLoop_TintAverage(benchmark::State& s)
{
    RunRowLoop(s, KTTintTransformation<KTAverageTintAverage>(KTRGBA32i(0xFF050608u), KTRGBA32i(0xFFAAD1FFu), 75 * 2550));
}

// Black and white's nearest OpenCV operation: BGRA to grey (the Rec. 601
// weights), as desaturate's peer.
void BM_OpenCV_Grey(benchmark::State& state)
{
    cv::Mat grey;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        cv::cvtColor(PhotoMat(), grey, cv::COLOR_BGRA2GRAY);
        benchmark::DoNotOptimize(grey.data);
    }
    ReportPixels(state, cpuStart);
}

void BM_Temperature(benchmark::State& s) { RunTemplate(s, KTTemperatureCorrection(3200, 70, -30)); }

// The temperature's gains as a 4 x 4 diagonal on BGRA (the tint's green
// gain included): the same per-channel scaling without tables.
void BM_OpenCV_Transform_Temperature(benchmark::State& state)
{
    const KTTemperatureCorrection t(3200, 70, -30);
    const auto gain = [&](int c) { return t.Table(c)[200] / 200.0f; };
    const cv::Matx44f m(gain(2), 0, 0, 0, 0, gain(1), 0, 0, 0, 0, gain(0), 0, 0, 0, 0, 1);
    cv::Mat out;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        cv::transform(PhotoMat(), out, m);
        benchmark::DoNotOptimize(out.data);
    }
    ReportPixels(state, cpuStart);
}

// Automatic white balance: the channel means of the whole image and the
// grey-world gains through the template.
void BM_WhiteBalanceAuto(benchmark::State& state)
{
    std::atomic<bool> cancel{false};
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        KTAdjustmentProcessingTemplate<VLIterativeWBTransformation> job(&cancel,
                                                                        VLWBTransformation(Photo(), 0, 100));
        KTAdjustmentProcessing::JobData data;
        data.image = Photo();
        VLImageRGBA32 result = job.Run(data);
        benchmark::DoNotOptimize(result.GetTile(0, 0));
    }
    ReportPixels(state, cpuStart);
}

void BM_OpenCV_GrayworldWB(benchmark::State& state)
{
    static cv::Mat bgr;
    if (bgr.empty())
        cv::cvtColor(PhotoMat(), bgr, cv::COLOR_BGRA2BGR);
    const cv::Ptr<cv::xphoto::GrayworldWB> wb = cv::xphoto::createGrayworldWB();
    wb->setSaturationThreshold(1.0f);
    cv::Mat out;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        wb->balanceWhite(bgr, out);
        benchmark::DoNotOptimize(out.data);
    }
    ReportPixels(state, cpuStart);
}

// The advanced white balance: the correction, the automatic levels and the
// blend at 70 %.
void BM_WhiteBalanceAdvanced(benchmark::State& state)
{
    KTWBWidget::WBData data;
    data.image = Photo();
    data.params.advanced = true;
    data.params.autoStrength = 70;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        VLImageRGBA32 result = KTWBWidget::Process(data, nullptr);
        benchmark::DoNotOptimize(result.GetTile(0, 0));
    }
    ReportPixels(state, cpuStart);
}

// The colour enhancer's job in place on a copy sharing the photograph's
// tiles (the pass takes blocks of its own, as a layer copy does).
void BM_ColorEnhancerJob(benchmark::State& state)
{
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        VLImageRGBA32 image = Photo();
        KTColorEnhancerJob<VLImageRGBA32>::Data data;
        data.image = &image;
        data.amount = 80;
        data.affected = 60;
        KTColorEnhancerJob<VLImageRGBA32> job(data);
        benchmark::DoNotOptimize(job.Run());
        benchmark::DoNotOptimize(image.GetTile(0, 0));
    }
    ReportPixels(state, cpuStart);
}

} // namespace

BENCHMARK(BM_LevelsWidget_ConvertImage)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurvesWidget_ConvertImage)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcAvgColor)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_Mean)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowLoop_Levels);
BENCHMARK(BM_RowLoop_Threshold);
BENCHMARK(BM_RowLoop_Invert);
BENCHMARK(BM_RowLoop_Desaturate);
BENCHMARK(BM_RowLoop_SelectiveColors);
BENCHMARK(BM_RowLoop_HueSaturation);
#define VL_ADJUST_ROW(name) BENCHMARK(name)->Arg(0)->Arg(1)->ArgName("selection")->UseRealTime()->Unit(benchmark::kMillisecond)
VL_ADJUST_ROW(BM_Levels);
VL_ADJUST_ROW(BM_Curves);
VL_ADJUST_ROW(BM_BrightnessContrast);
VL_ADJUST_ROW(BM_Gamma);
VL_ADJUST_ROW(BM_Posterize);
VL_ADJUST_ROW(BM_Threshold);
VL_ADJUST_ROW(BM_Invert);
VL_ADJUST_ROW(BM_Desaturate);
VL_ADJUST_ROW(BM_SelectiveColors);
VL_ADJUST_ROW(BM_HueSaturation);
VL_ADJUST_ROW(BM_Exposure);
VL_ADJUST_ROW(BM_ColorBalance);
VL_ADJUST_ROW(BM_Colorize);
VL_ADJUST_ROW(BM_BlackAndWhiteNTSC);
VL_ADJUST_ROW(BM_BlackAndWhiteCIE);
VL_ADJUST_ROW(BM_PhotoFilter);
VL_ADJUST_ROW(BM_TintAverage);
BENCHMARK(BM_RowLoop_ColorBalance);
BENCHMARK(BM_RowLoop_Colorize);
BENCHMARK(BM_RowLoop_BlackAndWhiteNTSC);
BENCHMARK(BM_RowLoop_BlackAndWhiteCIE);
BENCHMARK(BM_RowLoop_TintAverage);
#define VL_PEER_ROW(name) VL_ADJUST_ROW(name)
#define VL_SINGLE_ROW(name) BENCHMARK(name)->UseRealTime()->Unit(benchmark::kMillisecond)
VL_PEER_ROW(BM_OpenCV_LUT_Levels);
VL_PEER_ROW(BM_OpenCV_LUT_Curves);
VL_PEER_ROW(BM_OpenCV_LUT_BrightnessContrast);
VL_PEER_ROW(BM_OpenCV_LUT_Gamma);
VL_PEER_ROW(BM_OpenCV_LUT_Posterize);
VL_PEER_ROW(BM_OpenCV_Threshold);
VL_PEER_ROW(BM_OpenCV_Invert);
VL_PEER_ROW(BM_OpenCV_Desaturate);
VL_SINGLE_ROW(BM_OpenCV_Transform3x3);
VL_PEER_ROW(BM_OpenCV_LUT_Exposure);
VL_SINGLE_ROW(BM_OpenCV_LUT_ColorBalance);
VL_SINGLE_ROW(BM_OpenCV_Grey);
VL_SINGLE_ROW(BM_OpenCV_Transform_Colorize);
VL_SINGLE_ROW(BM_OpenCV_HLS_HueSaturation);
VL_SINGLE_ROW(BM_JobRoad_Levels);
VL_ADJUST_ROW(BM_Temperature);
VL_SINGLE_ROW(BM_OpenCV_Transform_Temperature);
VL_SINGLE_ROW(BM_WhiteBalanceAuto);
VL_SINGLE_ROW(BM_OpenCV_GrayworldWB);
VL_SINGLE_ROW(BM_WhiteBalanceAdvanced);
VL_SINGLE_ROW(BM_ColorEnhancerJob);
VL_SINGLE_ROW(BM_JobRoad_HueSaturation);

int main(int argc, char** argv)
{
    // The settings widgets need a GUI application; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--write-image") == 0) {
            std::FILE* file = std::fopen(argv[i + 1], "wb");
            if (!file)
                return 1;
            const cv::Mat& mat = PhotoMat();
            std::fwrite(mat.data, 1, mat.total() * 4, file);
            std::fclose(file);
            return 0;
        }
    // Equal thread counts: OpenCV gets as many threads as the template's
    // tasks.
    cv::setNumThreads(VLIterativeTaskCount());
    // The pictures are made before the first measurement.
    Photo();
    HalfSelection();
    PhotoMat();
    SelectionMats();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
