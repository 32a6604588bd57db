// Opening a layered PSD file and developing a camera RAW file, through the
// readers the file manager makes, without prompts (bench/import_vs_tools.sh
// makes the files and times the other tools beside it).
//
//   import_bench --open FILE        opens FILE into a new document once and
//                                   exits (for timing beside the other tools)
//   import_bench --image FILE       reads FILE into an image only (a RAW file
//                                   is developed, no document is made)
//   import_bench [benchmark flags]  opens VL_BENCH_PSD and develops
//                                   VL_BENCH_DNG, each once a repetition

#include "VLCodecsPlugin.h"
#include "VLBenchTemporaryFolder.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <VLImageFileManager.h>
#include <VLImageFileReader.h>

#include <QApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Opens the file as a new document; false when the read failed.
bool Open(const QString& path, benchmark::State* state = nullptr)
{
    VLImageFileReader* reader = VLImageFileManager::GetInstance()->CreateReader(QFileInfo(path).suffix());
    if (!reader)
        return false;
    reader->SetOpenAsDocument(true);
    KTDocumentInterface* document = reader->ReadDocument(path, false, nullptr);
    const bool ok = reader->GetStatus() == 0 && document;
    if (state)
        state->PauseTiming();
    if (document) {
        if (state)
            state->counters["layers"] = document->GetLayerCount();
        KTDocumentFactory::Instance()->Release(document);
    }
    VLImageFileManager::GetInstance()->ReleaseReader(reader);
    if (state)
        state->ResumeTiming();
    return ok;
}

// Reads the file into an image only; false when the read failed.
bool ReadImage(const QString& path)
{
    VLImageFileReader* reader = VLImageFileManager::GetInstance()->CreateReader(QFileInfo(path).suffix());
    if (!reader)
        return false;
    const bool ok = !reader->ReadImage(path, false, nullptr).IsEmpty() && reader->GetStatus() == 0;
    VLImageFileManager::GetInstance()->ReleaseReader(reader);
    return ok;
}

void BM_OpenFile(benchmark::State& state, const char* variable)
{
    const QString path = QString::fromLocal8Bit(qgetenv(variable));
    if (path.isEmpty()) {
        state.SkipWithError("the file's variable is not set");
        return;
    }
    for (auto _ : state) {
        if (!Open(path, &state))
            state.SkipWithError("the read failed");
    }
}

BENCHMARK_CAPTURE(BM_OpenFile, psd, "VL_BENCH_PSD")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenFile, dng, "VL_BENCH_DNG")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    KTDocumentFactory::InitInstance();
    VLImageFileManager::InitInstance();
    VLCodecsPlugin plugin;
    VLImageFileManager::GetInstance()->Register(&plugin);
    int result = 0;
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0) {
        result = Open(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    } else if (argc == 3 && std::strcmp(argv[1], "--image") == 0) {
        result = ReadImage(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    } else {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    VLImageFileManager::GetInstance()->Unregister(&plugin);
    return result;
}
