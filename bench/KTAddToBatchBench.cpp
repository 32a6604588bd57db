// Adding a photo library to a batch input: 100,000 (empty) files in 1,000
// folders, 10 top folders of 100 each, a third of the files jpg and png and
// the rest text, scanned level by level on the global pool by the add-to-
// batch manager into the finished tree (filter applied, siblings sorted,
// file counts up the tree). The comparison script times find listing the
// same jpg and png files in the same run.
//
//   add_to_batch_bench --make-tree DIR   makes the library in DIR
//   add_to_batch_bench [benchmark flags] (VL_BENCH_TREE names the library)

#include "KTAddToBatchManager.h"
#include "VLFixtureFilePlugin.h"
#include "VLImageFileManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kTopFolders = 10;
constexpr int kFoldersPerTop = 99;  // and the top folder itself: 1,000 folders
constexpr int kFilesPerFolder = 100;

void MakeLibrary(const QString& root)
{
    const char* kinds[] = {"jpg", "png", "txt"};
    int n = 0;
    for (int t = 0; t < kTopFolders; ++t) {
        const QString top = root + QStringLiteral("/top%1").arg(t, 2, 10, QLatin1Char('0'));
        for (int f = 0; f <= kFoldersPerTop; ++f) {
            const QString folder = f == 0 ? top : top + QStringLiteral("/folder%1").arg(f, 3, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            for (int i = 0; i < kFilesPerFolder; ++i, ++n) {
                QFile(folder + QStringLiteral("/IMG_%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(QLatin1String(kinds[n % 3])))
                    .open(QIODevice::WriteOnly);
            }
        }
    }
}

int CountFiles(const BatchTreeNode* node)
{
    return node->data.filesCount;
}

QString g_root;

void BM_AddFolderTree(benchmark::State& state)
{
    int files = 0;
    for (auto _ : state) {
        KTAddToBatchManager manager;
        QEventLoop loop;
        QObject::connect(&manager, &KTAddToBatchManager::ScanFinished, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        manager.ScanFolders({g_root});
        loop.exec();
        const QList<BatchTreeNode*> results = manager.TakeResults();
        files = results.isEmpty() ? 0 : CountFiles(results.first());
        qDeleteAll(results);
    }
    state.counters["files"] = files;
    // Every third file is text: the rest are jpg and png.
    const int total = kTopFolders * (kFoldersPerTop + 1) * kFilesPerFolder;
    if (files != total - total / 3)
        state.SkipWithError("the tree does not hold every jpg and png file");
}
BENCHMARK(BM_AddFolderTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--make-tree") == 0) {
        MakeLibrary(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    VLImageFileManager::InitInstance();
    VLFixtureFilePlugin plugin;
    for (const char* format : {"jpg", "png", "bmp", "tif", "velx", "psd"})
        plugin.AddFormat(QLatin1String(format), 3);
    plugin.AddWriter(QStringLiteral("{W1}"), {"jpg", "png", "bmp", "tif", "velx", "psd"});
    VLImageFileManager::GetInstance()->Register(&plugin);

    std::unique_ptr<QTemporaryDir> own;
    g_root = qEnvironmentVariable("VL_BENCH_TREE");
    if (g_root.isEmpty()) {
        own = std::make_unique<QTemporaryDir>();
        g_root = own->path();
        MakeLibrary(g_root);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VLImageFileManager::ReleaseInstance();
    return 0;
}
