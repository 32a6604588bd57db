// The batch input's thumbnails: 1,000 photo-like JPEG files (1600 x 1067,
// made once by the program) asked for as the input list's rows ask while
// painting, timed from the first request to the last ThumbnailReady, through
// the program's readers on the global thread pool. Each run asks under new
// node keys, so nothing comes from the cache.
//
//   batch_thumbnails_bench [--write-photos FOLDER] [benchmark options]
//
// bench/batch_thumbnails_vs_vips.sh runs it beside `vipsthumbnail -s 93x80`
// of the same files.

#include "KTBatchThumbnailManager.h"
#include "VLBenchNoise.h"

#include <VLBackgroundLoader.h>
#include <VLCodecsPlugin.h>
#include <VLImageFileManager.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kPhotos = 1000;

// Broad shading with grain; each file gets a band of its own grain, so no
// two files are alike.
bool WritePhotos(const QString& folder)
{
    QDir().mkpath(folder);
    QImage photo(1600, 1067, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int g = int(Noise(quint32(x), quint32(y)) & 15);
            const double s = std::sin(x / 180.0) * std::cos(y / 140.0);
            row[x] = qRgb(int(120 + 90 * s) + g, int(110 + 60 * std::sin((x + y) / 300.0)) + g,
                          int(90 + 50 * std::cos((x - y) / 220.0)) + g);
        }
    }
    for (int n = 0; n < kPhotos; ++n) {
        for (int y = n % 1000; y < n % 1000 + 40; ++y) {
            auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                row[x] ^= Noise(quint32(x), quint32(y + n)) & 0x0F0F0F;
        }
        if (!photo.save(folder + QStringLiteral("/photo%1.jpg").arg(n, 4, 10, QLatin1Char('0')), "JPG", 85))
            return false;
    }
    return true;
}

QString& PhotoFolder()
{
    static QString folder;
    return folder;
}

void BM_BatchThumbnails(benchmark::State& state)
{
    KTBatchThumbnailManager* thumbnails = KTBatchThumbnailManager::Instance();
    const QStringList files = QDir(PhotoFolder()).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    static std::vector<char> keys(std::size_t(kPhotos) * 64);
    std::size_t round = 0;
    for (auto _ : state) {
        int arrived = 0;
        QEventLoop loop;
        const QMetaObject::Connection counting =
            QObject::connect(thumbnails, &KTBatchThumbnailManager::ThumbnailReady, &loop, [&](void*) {
                if (++arrived == files.size())
                    loop.quit();
            });
        char* base = keys.data() + (round++ % 64);
        QImage image;
        for (int i = 0; i < files.size(); ++i)
            thumbnails->GetThumbnail(image, PhotoFolder() + QLatin1Char('/') + files.at(i), base + std::size_t(i) * 64);
        if (arrived < files.size())
            loop.exec();
        QObject::disconnect(counting);
        benchmark::DoNotOptimize(arrived);
    }
    state.counters["files"] = double(files.size());
}
BENCHMARK(BM_BatchThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir made;
    PhotoFolder() = made.path();
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--write-photos") == 0)
            return WritePhotos(QString::fromLocal8Bit(argv[i + 1])) ? 0 : 1;
        if (std::strcmp(argv[i], "--photos") == 0)
            PhotoFolder() = QString::fromLocal8Bit(argv[i + 1]);
    }
    if (PhotoFolder() == made.path() && !WritePhotos(made.path()))
        return 1;
    VLImageFileManager::InitInstance();
    static VLCodecsPlugin codecs;
    VLImageFileManager::GetInstance()->Register(&codecs);
    VLImageFileManager::InitReadersPool();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::fflush(stdout);
    // The process ends without tearing down (no destructor runs): the
    // thousand photos it wrote go first.
    made.remove();
    std::_Exit(0);
}
