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
