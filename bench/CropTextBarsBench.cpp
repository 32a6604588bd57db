// The text bar's font list and the crop bar's preset file, in one run:
// - FillFontFamilyCombo over every family fontconfig offers, the samples
//   measured (SetFontListSampleText), beside a plain QComboBox filled with
//   QFontDatabase::families();
// - writing and reading a crop preset file of 1,000 presets (records to the
//   masked file through a temporary file, then the file back to records),
//   beside jq parsing and printing the same JSON unmasked (a process per
//   iteration, as a script would run it).

#include <VLCropPresetRecords.h>
#include <VLFontFamilyList.h>
#include <VLMaskedJsonFile.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QList<CropResolutionData> ThousandPresets()
{
    QList<CropResolutionData> presets;
    for (int i = 0; i < 1000; ++i)
        presets.append({VLCropPresetRecords::kUserPresetId, i % 2, QStringLiteral("Preset %1 x %2").arg(i).arg(i * 7),
                        100 + i, 50 + i});
    return presets;
}

// The first fill of the process: the font files are opened for measuring.
// The plain list runs first and pays for reading the font database.
void BM_PlainFamilyComboCold(benchmark::State& state)
{
    for (auto _ : state) {
        QComboBox box;
        box.addItems(QFontDatabase().families());
        benchmark::DoNotOptimize(box.count());
    }
}

void BM_FontListFillCold(benchmark::State& state)
{
    for (auto _ : state) {
        QComboBox box;
        SetFontListSampleText(QStringLiteral("Lorem Ipsum"));
        FillFontFamilyCombo(&box);
        benchmark::DoNotOptimize(box.count());
    }
}

void BM_FontListFill(benchmark::State& state)
{
    for (auto _ : state) {
        QComboBox box;
        SetFontListSampleText(QStringLiteral("Lorem Ipsum"));
        FillFontFamilyCombo(&box);
        benchmark::DoNotOptimize(box.count());
    }
    state.counters["families"] = QFontDatabase().families().size();
}

void BM_FontListMeasureOnly(benchmark::State& state)
{
    for (auto _ : state)
        SetFontListSampleText(QStringLiteral("Lorem Ipsum"));
}

void BM_FontListFillOnly(benchmark::State& state)
{
    SetFontListSampleText(QStringLiteral("Lorem Ipsum"));
    for (auto _ : state) {
        QComboBox box;
        FillFontFamilyCombo(&box);
    }
}

void BM_PlainFamilyCombo(benchmark::State& state)
{
    for (auto _ : state) {
        QComboBox box;
        box.addItems(QFontDatabase().families());
        benchmark::DoNotOptimize(box.count());
    }
}

void BM_CropPresetFileWriteRead(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("user_crop_resolutions.dat"));
    const QList<CropResolutionData> presets = ThousandPresets();
    for (auto _ : state) {
        VLMaskedJsonFile::Write(path, VLCropPresetRecords::ToJson(presets));
        QJsonDocument document;
        VLMaskedJsonFile::Read(path, &document);
        const QList<CropResolutionData> back = VLCropPresetRecords::FromJson(document);
        if (back.size() != presets.size())
            state.SkipWithError("the presets did not come back");
    }
    state.counters["bytes"] = double(QFile(path).size());
}

void BM_JqParsePrint(benchmark::State& state)
{
    const QString jq = QStandardPaths::findExecutable(QStringLiteral("jq"));
    if (jq.isEmpty()) {
        state.SkipWithError("jq is not installed");
        return;
    }
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("presets.json"));
    const QString output = folder.filePath(QStringLiteral("printed.json"));
    {
        QFile file(input);
        file.open(QIODevice::WriteOnly);
        file.write(VLCropPresetRecords::ToJson(ThousandPresets()).toJson(QJsonDocument::Indented));
    }
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(output);
        process.start(jq, {QStringLiteral("."), input});
        if (!process.waitForFinished() || process.exitCode() != 0)
            state.SkipWithError("jq failed");
    }
}

} // namespace

BENCHMARK(BM_PlainFamilyComboCold)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FontListFillCold)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FontListFill)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FontListMeasureOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FontListFillOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainFamilyCombo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CropPresetFileWriteRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_JqParsePrint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
