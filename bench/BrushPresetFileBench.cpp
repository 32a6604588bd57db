// The presets file of 300 brushes, 60 of them sampled tips, saved and
// loaded, beside decoding and encoding the same tip PNGs alone (with the
// image library the file uses, and one `vips arrayjoin` process loading the
// 60 PNG files); a 60-tip brush exchange file read beside decoding its PNG
// twins.

#include "VLAbrReader.h"
#include "VLBrushImpl.h"
#include "VLBrushPresetFile.h"
#include "VLDefaultBrushSets.h"
#include "VLSampledTip.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// A disc of noise in the alpha channel around (60, 60), clear outside: (60, 6) gives d = 2916 and
// gets a random alpha, (60, 5) gives 3025 and stays clear. The seed alone decides the pixels, so
// repeated runs encode the same data, and noise leaves PNG compression little to gain inside the
// disc.
QImage Tip(int seed)
{
    std::mt19937 random{static_cast<quint32>(seed)};
    QImage image(120, 120, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int d = (x - 60) * (x - 60) + (y - 60) * (y - 60);
            image.setPixel(x, y, qRgba(0, 0, 0, d < 3000 ? int(random() % 256) : 0));
        }
    return image;
}

// The unique pointers own the presets, and view holds plain pointers to them for Encode, so view
// is valid only while the set lives.
struct Set
{
    std::vector<std::unique_ptr<VLBrushImpl>> brushes;
    QList<const VLBrushImpl*> view;
    QList<QByteArray> pngs;
    QList<QImage> tips;
    Set()
    {
        const QList<VLBrushImpl*> rounds = VLDefaultBrushSets::Create(QStringLiteral("erasertool_brushes.pre"));
        // The default rounds are cycled to make 240 copies, which needs a list that is not empty,
        // as the remainder is taken by its size. The originals belong to this constructor and are
        // deleted once copied.
        for (int i = 0; i < 240; ++i)
            brushes.emplace_back(new VLBrushImpl(*rounds[i % rounds.size()]));
        qDeleteAll(rounds);
        for (int i = 0; i < 60; ++i) {
            tips << Tip(i);
            brushes.emplace_back(new VLBrushImpl(VLSampledTip::FromImage(tips.last())));
            // The tip's alpha becomes the grey value, because its colour is black throughout and
            // would give a picture without content.
            QImage grey(tips.last().size(), QImage::Format_Grayscale8);
            for (int y = 0; y < grey.height(); ++y)
                for (int x = 0; x < grey.width(); ++x)
                    grey.scanLine(y)[x] = uchar(qAlpha(tips.last().pixel(x, y)));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            grey.save(&buffer, "PNG");
            pngs << png;
        }
        for (const auto& brush : brushes)
            view << brush.get();
    }
};

const Set& TheSet()
{
    // Built on the first call and then shared, so the benchmarks work on the same brushes and
    // tips.
    static const Set set;
    return set;
}

void BM_PresetsSave(benchmark::State& state)
{
    const Set& set = TheSet();
    for (auto _ : state)
        benchmark::DoNotOptimize(VLBrushPresetFile::Encode(QStringLiteral("bench"), set.view));
}
BENCHMARK(BM_PresetsSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PresetsLoad(benchmark::State& state)
{
    const QByteArray bytes = VLBrushPresetFile::Encode(QStringLiteral("bench"), TheSet().view);
    for (auto _ : state) {
        VLBrushPresetFile::Result read;
        QString error;
        VLBrushPresetFile::Decode(bytes, &read, &error);
        // The decoded brushes are the caller's to delete; doing it in the loop keeps them from
        // piling up, and its cost is part of the time.
        qDeleteAll(read.brushes);
    }
}
BENCHMARK(BM_PresetsLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer figure: the tip PNGs alone, encoded and decoded by the image
// library the file uses.
void BM_TipPngsEncode(benchmark::State& state)
{
    // The images are decoded before the timed loop, which leaves encoding alone inside it.
    QList<QImage> grey;
    for (const QByteArray& png : TheSet().pngs)
        grey << QImage::fromData(png, "PNG");
    for (auto _ : state)
        for (const QImage& image : grey) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            benchmark::DoNotOptimize(png);
        }
}
BENCHMARK(BM_TipPngsEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TipPngsDecode(benchmark::State& state)
{
    for (auto _ : state)
        for (const QByteArray& png : TheSet().pngs)
            benchmark::DoNotOptimize(QImage::fromData(png, "PNG"));
}
BENCHMARK(BM_TipPngsDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer library: one process loading the 60 tip PNG files (and joining
// them into one image written as its raw format), start-up included.
void BM_VipsLoadTipPngs(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("vips"));
    if (program.isEmpty()) {
        state.SkipWithError("vips is not installed");
        return;
    }
    QTemporaryDir folder;
    QStringList files;
    for (const QByteArray& png : TheSet().pngs) {
        files << folder.filePath(QStringLiteral("tip%1.png").arg(files.size()));
        // Closed by its destructor at the end of each pass, so the data is flushed before vips
        // opens the file.
        QFile file(files.last());
        file.open(QIODevice::WriteOnly);
        file.write(png);
    }
    // vips takes the input images as one argument, a list split at spaces, so the folder's path
    // must hold none.
    const QStringList arguments{QStringLiteral("arrayjoin"), files.join(QLatin1Char(' ')),
                                folder.filePath(QStringLiteral("joined.v"))};
    for (auto _ : state) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError("vips failed");
    }
}
BENCHMARK(BM_VipsLoadTipPngs)->Unit(benchmark::kMillisecond)->UseRealTime();

// vips without work: its start-up alone, to take out of the figure above.
void BM_VipsStart(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("vips"));
    if (program.isEmpty()) {
        state.SkipWithError("vips is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess process;
        process.start(program, QStringList{QStringLiteral("--version")});
        process.waitForFinished(-1);
    }
}
BENCHMARK(BM_VipsStart)->Unit(benchmark::kMillisecond)->UseRealTime();

QByteArray AbrFile()
{
    QByteArray samples;
    for (const QImage& tip : TheSet().tips) {
        QByteArray item;
        item.append(char(2)).append("id").append(QByteArray(10, '\0'));
        auto u32 = [](QByteArray& b, quint32 v) { for (int s = 24; s >= 0; s -= 8) b.append(char(v >> s)); };
        u32(item, 0); u32(item, 0); u32(item, quint32(tip.height())); u32(item, quint32(tip.width()));
        item.append(char(0)).append(char(8)).append(char(0));
        for (int y = 0; y < tip.height(); ++y)
            for (int x = 0; x < tip.width(); ++x)
                item.append(char(qAlpha(tip.pixel(x, y))));
        // The length counts the item without its padding. A 120 x 120 tip makes 32 bytes of header
        // and 14400 of pixels, 14432 in all, and needs no padding; 121 x 121 would make 14673 and
        // get three zero bytes.
        QByteArray sized;
        u32(sized, quint32(item.size()));
        sized += item;
        while ((sized.size() - 4) % 4)
            sized.append('\0');
        samples += sized;
    }
    // The explicit length keeps the zero bytes, at which a plain C string would end. The literal
    // is split because 8 and B are hex digits and would otherwise be read as part of the escape
    // before them.
    QByteArray file("\x00\x06\x00\x01" "8BIMsamp", 12);
    // The total goes in big-endian, as u32 writes it: 60 samples of 14436 bytes are 866160,
    // written as 00 0D 37 70.
    for (int s = 24; s >= 0; s -= 8)
        file.append(char(quint32(samples.size()) >> s));
    return file + samples;
}

void BM_AbrRead(benchmark::State& state)
{
    const QByteArray file = AbrFile();
    for (auto _ : state) {
        QList<VLAbrTip> tips;
        int skipped = 0;
        QString error;
        VLAbrReader::Read(file, QStringLiteral("bench"), &tips, &skipped, &error);
        benchmark::DoNotOptimize(tips);
    }
}
BENCHMARK(BM_AbrRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// This main creates no application object, so the code above has to do without one; the processes
// are waited for by blocking, not through an event loop.
BENCHMARK_MAIN();
