// The drop shadow of a 2000 x 1500 preview (four row passes of the alpha
// accumulator and four column passes of the colourising one, radius 20)
// beside four box-filter passes each way of OpenCV's cv::blur, same radius,
// on the same alpha plane, in the same run; and one whole preview update at
// 2000 pixels (image size, crop, the transformation with shadow and pattern
// background, no effects) through the rendering the preview and the batch
// program share.

#include "VLConvertImage.h"
#include "VLOutputRendering.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QGuiApplication>
#include <QPainter>
#include <QThread>

namespace {

constexpr int kShadowWidth = 2000;
constexpr int kShadowHeight = 1500;
constexpr int kShadowRadius = 20;

// A silhouette: an opaque rounded block with soft-edged holes.
QImage Silhouette()
{
    QImage image(kShadowWidth, kShadowHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(150, 120, 1700, 1260), 60, 60);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (int i = 0; i < 12; ++i)
        painter.drawEllipse(QPointF(300 + i * 120, 700 + (i % 3) * 90), 40, 40);
    return image;
}

void BM_ShadowBlur(benchmark::State& state)
{
    const VLImage<KTRGBA32i, 128, 128> source = ConvertImage(Silhouette(), false);
    for (auto _ : state) {
        state.PauseTiming();
        VLImage<KTRGBA32i, 128, 128> image = source.Clone(false);
        state.ResumeTiming();
        BlurShadow(image, kShadowRadius, qRgb(0, 0, 0));
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations() * kShadowWidth * kShadowHeight);
}

void BM_OpenCVBoxBlur(benchmark::State& state)
{
    const VLImage<KTRGBA32i, 128, 128> source = ConvertImage(Silhouette(), false);
    cv::Mat alpha(kShadowHeight, kShadowWidth, CV_8UC1);
    for (int y = 0; y < kShadowHeight; ++y)
        for (int x = 0; x < kShadowWidth; ++x)
            alpha.at<uchar>(y, x) = uchar(source.GetPixel(x, y).a());
    cv::setNumThreads(QThread::idealThreadCount());
    const int k = 2 * kShadowRadius + 1;
    for (auto _ : state) {
        cv::Mat plane = alpha.clone();
        for (int pass = 0; pass < 4; ++pass)
            cv::blur(plane, plane, cv::Size(k, 1), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        for (int pass = 0; pass < 4; ++pass)
            cv::blur(plane, plane, cv::Size(1, k), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(plane.data);
    }
    state.SetItemsProcessed(state.iterations() * kShadowWidth * kShadowHeight);
}

void BM_PreviewUpdate(benchmark::State& state)
{
    QImage source(3000, 2000, QImage::Format_ARGB32_Premultiplied);
    source.fill(QColor(120, 160, 200));
    QImage pattern(32, 32, QImage::Format_ARGB32_Premultiplied);
    pattern.fill(QColor(60, 60, 60));
    KTOutputBackdrop backdrop;
    backdrop.pattern = pattern;
    KTOutputImageSize imageSize;
    imageSize.restriction = 1;
    imageSize.value = 2400;
    KTOutputCrop crop;
    crop.type = 3;
    KTOutputTransformation t;
    t.enabled = true;
    t.angle = 5;
    t.margins = QMargins(60, 60, 60, 60);
    t.shadowSize = 30;
    t.shadowDistance = 20;
    t.backgroundType = 1;
    const QSize widget(2000, 2000);
    for (auto _ : state) {
        QImage picture = ApplyImageSize(source, imageSize, 1.0);
        QSize output = picture.size();
        if (picture.width() > widget.width() || picture.height() > widget.height())
            picture = picture.scaled(widget, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture = ApplyCrop(picture, crop, double(picture.width()) / output.width());
        QImage canvas = ComposeTransformation(picture, output, widget, t, backdrop);
        benchmark::DoNotOptimize(canvas.bits());
    }
}

} // namespace

BENCHMARK(BM_ShadowBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCVBoxBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
