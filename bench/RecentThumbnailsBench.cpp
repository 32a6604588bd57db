// Thumbnails of the start page's recent files: 36 photos of 6000 x 4000
// (18 JPEGs, 18 PNGs) made by the benchmark, from the requests to the last
// announcement of the recents' icon manager (the program's readers lend
// through the file manager, one batch on the global pool), beside
// vipsthumbnail of the same files to 165 x 123 in the same run.
//   BM_RecentThumbnails   the start page's loader, a fresh cache each time
//   BM_Vipsthumbnail      one vipsthumbnail over the same 36 files
#include "VLCodecsPlugin.h"
#include "VLBenchTemporaryFolder.h"

#include <KTDocumentFactory.h>
#include <VLBackgroundLoader.h>
#include <VLImageFileManager.h>
#include <VLRecentsIconManager.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Points at a QTemporaryDir on main's stack and doesn't own it. main has to set it before
// MakeFiles, which builds its paths from it.
QTemporaryDir* g_folder = nullptr;
QStringList g_files;

// Every file holds the same picture. Even indexes become JPEGs and odd ones PNGs, so the list
// starts photo-0.jpg, photo-1.png and both formats get 18 files.
void MakeFiles()
{
    QImage picture(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 6000, 4000);
    gradient.setColorAt(0, QColor(16, 96, 192));
    gradient.setColorAt(1, QColor(240, 192, 64));
    painter.fillRect(picture.rect(), gradient);
    painter.setBrush(QColor(192, 32, 32));
    painter.drawEllipse(QPoint(3000, 2000), 1500, 1500);
    // Painting has to end before the image is saved below.
    painter.end();
    for (int i = 0; i < 36; ++i) {
        const bool jpeg = i % 2 == 0;
        const QString path = g_folder->filePath(QStringLiteral("photo-%1.%2").arg(i).arg(jpeg ? "jpg" : "png"));
        picture.save(path, jpeg ? "JPEG" : "PNG", jpeg ? 90 : 80);
        g_files << path;
    }
}

void BM_RecentThumbnails(benchmark::State& state)
{
    int made = 0;
    for (auto _ : state) {
        // Built inside the timed loop so that no thumbnail survives from the iteration before. Its
        // construction and destruction are therefore part of the figure.
        VLBackgroundLoader loader([](const QVariant& input) { return VLRecentsIconManager::MakeThumbnail(input.toString()); });
        int announced = 0;
        QObject::connect(&loader, &VLBackgroundLoader::Ready, [&announced] { ++announced; });
        QImage image;
        for (const QString& path : qAsConst(g_files))
            loader.Get(path, path, image);
        // Both checks below depend on this wait: without it the second round of Get could miss
        // thumbnails still being made, and the announcement count could fall short.
        loader.WaitForIdle();
        // Second round, still timed: a thumbnail counts only if Get now delivers it and it is at
        // most 165 wide. A 6000 x 4000 photo fitted into 165 x 123 comes to 165 x 110.
        for (const QString& path : qAsConst(g_files))
            made += loader.Get(path, path, image) && image.width() <= 165 ? 1 : 0;
        if (announced != g_files.size())
            state.SkipWithError("not every thumbnail was announced");
    }
    // Averaged over the iterations, so a full run shows 36.
    state.counters["thumbnails"] = benchmark::Counter(made, benchmark::Counter::kAvgIterations);
}

void BM_Vipsthumbnail(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (program.isEmpty()) {
        state.SkipWithError("vipsthumbnail is not installed");
        return;
    }
    QTemporaryDir out;
    for (auto _ : state) {
        QProcess process;
        // One process takes all the files. vipsthumbnail replaces %s with the input's base name,
        // so photo-1.png becomes photo-1.jpg; the index keeps the names distinct.
        process.start(program, QStringList{QStringLiteral("-s"), QStringLiteral("165x123"), QStringLiteral("-o"),
                                           out.path() + QStringLiteral("/%s.jpg")} + g_files);
        // -1 waits without a time limit. A process that could not start also ends up here, because
        // waitForFinished then returns false.
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError("vipsthumbnail failed");
    }
}

BENCHMARK(BM_RecentThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the application object is built, so it has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    KTDocumentFactory::InitInstance();
    VLImageFileManager::InitInstance();
    VLCodecsPlugin plugin;
    VLImageFileManager::GetInstance()->Register(&plugin);
    VLImageFileManager::InitReadersPool();
    QTemporaryDir folder;
    g_folder = &folder;
    MakeFiles();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VLImageFileManager::ReleaseReadersPool();
    // The plugin is a local of main, so it is taken out of the manager before it goes out of
    // scope.
    VLImageFileManager::GetInstance()->Unregister(&plugin);
    return 0;
}
