// A batch the size of a photo library: 100,000 real (empty) files in 1,000
// folders. Writing its text with a log (every path checked and
// de-duplicated), reading the text into a document, and rebuilding the
// input table with every folder expanded; beside the floor of any DOM-based
// form, Qt's DOM alone parsing the same text and writing it back with an
// indentation of 4.

#include "KTBatchDocument.h"
#include "KTBatchInputModel.h"
#include "VLBatchInputTableModel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;

struct Library
{
    QTemporaryDir dir;
    KTBatchDocument document;
    QString text;

    Library()
    {
        KTBatchInputModel& model = *document.GetInputModel();
        for (int f = 0; f < kFolders; ++f) {
            const QString folderPath = dir.path() + QStringLiteral("/folder%1").arg(f, 4, 10, QLatin1Char('0'));
            QDir().mkpath(folderPath);
            auto* folder = new TreeNode<BatchNodeData>;
            folder->data.inputText = QFileInfo(folderPath).fileName();
            folder->data.inputInfo = QStringLiteral("Folder");
            folder->data.fileName = folderPath;
            folder->data.type = BatchNodeData::FolderNode;
            for (int i = 0; i < kFilesPerFolder; ++i) {
                const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
                QFile(folderPath + QLatin1Char('/') + name).open(QIODevice::WriteOnly);
                auto* file = new TreeNode<BatchNodeData>;
                file->data.inputText = name;
                file->data.inputInfo = QStringLiteral("jpg");
                file->data.fileName = folderPath + QLatin1Char('/') + name;
                file->data.lastModification = QStringLiteral("2024-05-01T10:00:00");
                file->data.type = BatchNodeData::FileNode;
                file->data.filesCount = 1;
                AddChild(folder, file);
                folder->data.filesCount += 1;
            }
            model.InsertBranch(folder, QModelIndex());
        }
        text = document.Serialize(nullptr);
    }
};

Library& TheLibrary()
{
    static Library library;
    return library;
}

void BM_SerializeWithLog(benchmark::State& state)
{
    Library& library = TheLibrary();
    QObject log;
    for (auto _ : state)
        benchmark::DoNotOptimize(library.document.Serialize(&log));
}

void BM_Deserialize(benchmark::State& state)
{
    Library& library = TheLibrary();
    for (auto _ : state) {
        KTBatchDocument document;
        if (!document.Deserialize(library.text))
            state.SkipWithError("the text did not read");
        benchmark::DoNotOptimize(document.GetInputModel()->GetFileNodesCount());
    }
}

void BM_TableRebuildAllExpanded(benchmark::State& state)
{
    Library& library = TheLibrary();
    KTBatchInputModel& model = *library.document.GetInputModel();
    VLBatchInputTableModel table(&model);
    for (int row = 0; row < model.rowCount(); ++row)
        table.toggleFolder(model.index(row, 0));
    for (auto _ : state) {
        table.rebuild();
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.counters["rows"] = table.rowCount();
}

// The floor: the DOM alone reads the same text and writes it back.
void BM_DomParseAndWrite(benchmark::State& state)
{
    Library& library = TheLibrary();
    for (auto _ : state) {
        QDomDocument doc;
        doc.setContent(library.text, false);
        benchmark::DoNotOptimize(doc.toString(4));
    }
}

// One folder of N entries (10,000, 100,000 and 300,000) in the order a
// scan of the folder meets them (the directory's order, not the sorted
// one), as a batch file written elsewhere holds them: its text read into a
// document whose input table is shown, and the folder opened in the table,
// beside Qt's DOM alone parsing the same
// text. Reading must grow as the DOM's parse does, linearly in the entries.
const QString& OneFolderText(int entries)
{
    static std::map<int, QString> texts;
    QString& text = texts[entries];
    if (text.isEmpty()) {
        std::vector<int> order(static_cast<std::size_t>(entries));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(20240501));
        text = QStringLiteral("<!DOCTYPE batch>\n<root name=\"\">\n    <input>\n"
                              "        <inputElement inputText=\"Import\" inputInfo=\"Folder\" fileName=\"/photos/Import\""
                              " type=\"0\" lastModification=\"\">\n");
        for (const int i : order) {
            const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
            text += QStringLiteral("            <inputElement inputText=\"%1\" inputInfo=\"jpg\" "
                                   "fileName=\"/photos/Import/%1\" type=\"1\" "
                                   "lastModification=\"2024-05-01T10:00:00\"/>\n")
                        .arg(name);
        }
        text += QStringLiteral("        </inputElement>\n    </input>\n</root>\n");
    }
    return text;
}

void BM_ReadOneFolder(benchmark::State& state)
{
    // What the first document of the process sets up once is not reading.
    static const bool warm = KTBatchDocument().Deserialize(OneFolderText(10));
    if (!warm)
        state.SkipWithError("the small text did not read");
    const QString& text = OneFolderText(int(state.range(0)));
    for (auto _ : state) {
        KTBatchDocument document;
        KTBatchInputModel* model = document.GetInputModel();
        VLBatchInputTableModel table(model);
        if (!document.Deserialize(text))
            state.SkipWithError("the text did not read");
        // The user opens the folder: a row for every three entries.
        table.toggleFolder(model->index(0, 0));
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.counters["entries"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DomParseOneFolder(benchmark::State& state)
{
    const QString& text = OneFolderText(int(state.range(0)));
    for (auto _ : state) {
        QDomDocument doc;
        doc.setContent(text, false);
        benchmark::DoNotOptimize(doc.documentElement());
    }
    state.counters["entries"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_DomParseOneFolder)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadOneFolder)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_DomParseAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerializeWithLog)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Deserialize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TableRebuildAllExpanded)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
