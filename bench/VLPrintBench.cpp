// Print preparation of the document I/O tool: a 6000 x 4000 document of ten
// layers whose profile (a wide-gamut one) differs from the working one; the
// styled composition copied, converted to the working profile tile by tile
// on the global pool and made a QImage, as File > Print hands it the preview.
// Beside it, the colour conversion alone on the same pixels.
//
//   print_bench --write-pixels FILE     (the composed pixels, raw RGBA, for
//                                        the peer in bench/print_vs_vips.sh)
//   print_bench [benchmark options]
//
// The profiles: VL_PRINT_SOURCE_ICC (default the free AdobeRGB-compatible
// profile) to VL_PRINT_TARGET_ICC (default sRGB), both from icc-profiles-free.
#include "KTDocumentRGBA32i.h"
#include "VLCMSTransform.h"
#include "VLConvertImage.h"
#include "VLDocumentIO.h"
#include "VLParallel.h"

#include <QCoreApplication>
#include <QFile>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;

QString Env(const char* name, const char* fallback)
{
    const QByteArray value = qgetenv(name);
    return QString::fromLocal8Bit(value.isEmpty() ? QByteArray(fallback) : value);
}

VLCMSProfile Profile(const QString& file)
{
    VLCMSProfile profile;
    if (!profile.Load(file))
        qFatal("cannot load %s", qPrintable(file));
    return profile;
}

VLCMSProfile Source()
{
    static const VLCMSProfile profile
        = Profile(Env("VL_PRINT_SOURCE_ICC", "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"));
    return profile;
}

VLCMSProfile Target()
{
    static const VLCMSProfile profile = Profile(Env("VL_PRINT_TARGET_ICC", "/usr/share/color/icc/sRGB.icc"));
    return profile;
}

quint32 Noise(quint32 x, quint32 y, quint32 salt)
{
    quint32 h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

VLImageRGBA32 MakeLayer(int salt)
{
    VLImageRGBA32 layer(Width, Height, true);
    std::vector<int> rows(Height);
    for (int y = 0; y < Height; ++y)
        rows[std::size_t(y)] = y;
    QtConcurrent::blockingMap(rows, [&layer, salt](int y) {
        std::vector<KTRGBA32i> line(Width);
        for (int x = 0; x < Width; ++x) {
            const quint32 n = Noise(quint32(x), quint32(y), quint32(salt));
            const quint32 alpha = salt == 0 ? 255u : 64u + (n >> 24) % 192u;
            line[std::size_t(x)] = (alpha << 24) | (n & 0x00FFFFFFu);
        }
        layer.WriteLine(y, 0, line.data(), Width * 4);
    });
    return layer;
}

KTDocumentRGBA32i* TheDocument()
{
    static KTDocumentRGBA32i* document = [] {
        auto* d = static_cast<KTDocumentRGBA32i*>(KTDocumentRGBA32i::CreateInstance());
        d->SuspendBlending(true, true);
        d->SetDocumentSize(QSize(Width, Height));
        d->CreateBackgroundLayer(MakeLayer(0));
        for (int i = 1; i < 10; ++i)
            d->InsertLayerWithImage(QStringLiteral("layer %1").arg(i), MakeLayer(i), QPoint(0, 0), 2, 0.9, 1);
        std::atomic<bool> cancelled{false};
        d->RebuildComposition(cancelled);
        d->SetICCProfile(Source());
        return d;
    }();
    return document;
}

void BM_PrintPreparation(benchmark::State& state)
{
    KTDocumentRGBA32i* document = TheDocument();
    const VLCMSProfile working = Target();
    for (auto _ : state) {
        QImage image = VLDocumentIO::PrintImage(document, working);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["MPix/s"] = benchmark::Counter(double(Width) * Height * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PrintPreparation)->Unit(benchmark::kMillisecond)->UseRealTime();

// The conversion alone, on a copy of the composed pixels (its tiles shared
// until converted, as in the tool).
void BM_TransformOnly(benchmark::State& state)
{
    const VLImageRGBA32 composed = TheDocument()->GetStyledComposition();
    const VLCMSTransform transform(Source(), Target());
    for (auto _ : state) {
        VLImageRGBA32 copy = composed;
        transform(copy);
        benchmark::DoNotOptimize(&copy);
    }
}
BENCHMARK(BM_TransformOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The pool as the program sizes it: as many threads as the processors
    // the run is pinned to, the count bench/print_vs_vips.sh gives vips.
    VLSizeGlobalPool();
    if (argc == 3 && std::strcmp(argv[1], "--write-pixels") == 0) {
        const QImage image = ConvertImage(TheDocument()->GetStyledComposition());
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < rgba.height(); ++y)
            file.write(reinterpret_cast<const char*>(rgba.constScanLine(y)), qint64(rgba.width()) * 4);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
