// Opening and saving 24-megapixel photographs as PNG, JPEG and TIFF through
// the general reader and writer, made and released by the file manager as
// the program does, without prompts.
//
//   bitmap_bench [benchmark flags]          open (a new document) and save,
//                                           timed apart
//   bitmap_bench --make DIR                 writes photo.png (zlib level 6),
//                                           photo.jpg (quality 90) and
//                                           photo.tif (LZW) and exits
//   bitmap_bench --convert IN OUT           opens IN and saves OUT once, with
//                                           the same options, and exits (for
//                                           timing beside the other tools)

#include "VLCodecsPlugin.h"
#include "VLBenchTemporaryFolder.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <VLImageFileManager.h>
#include <VLImageFileReader.h>
#include <VLImageFileWriter.h>
#include <VLJPEGCompressionSettings.h>
#include <VLPNGCompressionSettings.h>
#include <VLTIFFCompressionSettings.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Builds a synthetic 6000 x 4000 photograph and sends it through the registered readers and
// writers, chosen by file suffix. Both benchmarks use one lazily built fixture, which holds the
// picture and its three encoded files. The writing options come from a single place, so the
// benchmarks and the two command-line modes save alike. main registers the codecs before any
// reader or writer is asked for.
constexpr int Width = 6000;
constexpr int Height = 4000;

// Unsigned arithmetic wraps by definition, so a position gives the same value on each run and
// thread. The shifts fold high bits into the low ones.
quint32 Noise(quint32 x, quint32 y)
{
    quint32 h = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Smooth light and colour with a little grain, as a photograph has.
VLImage<KTRGBA32i, 128, 128> Photo()
{
    VLImage<KTRGBA32i, 128, 128> image(Width, Height, false);
    KTRGBA32i* bits = image.Bits();
    // One entry per row for the parallel map. Each worker writes only its own row through the
    // shared pointer, so no lock is needed.
    QVector<int> rows(Height);
    for (int y = 0; y < Height; ++y)
        rows[y] = y;
    QtConcurrent::blockingMap(rows, [bits](const int& y) {
        for (int x = 0; x < Width; ++x) {
            const double fx = x / 700.0, fy = y / 500.0;
            // The remainder 0 to 12 becomes a grain of -6 to 6, shared by the three channels so
            // that it changes brightness and not hue.
            const int grain = int(Noise(quint32(x), quint32(y)) % 13) - 6;
            // At (0, 0) the hash is 0 and the grain -6, which gives red 128 - 6 = 122, green 120 -
            // 6 = 114 and blue 110 + 70 - 6 = 174.
            const int r = qBound(0, int(128 + 90 * std::sin(fx) * std::cos(fy)) + grain, 255);
            const int g = qBound(0, int(120 + 80 * std::sin(fx * 0.7 + fy)) + grain, 255);
            const int b = qBound(0, int(110 + 70 * std::cos(fx - fy * 0.5)) + grain, 255);
            bits[size_t(y) * Width + size_t(x)] = KTRGBA32i(r, g, b, 255);
        }
    });
    return image;
}

// The same settings every tool in the comparison gets.
QByteArray Options(const QString& suffix)
{
    if (suffix == QLatin1String("png")) {
        VLPNGCompressionSettings png;
        png.m_compression = 6;
        png.m_colorType = VLPNGCompressionSettings::RGBColor;
        png.m_embedICCProfile = false;
        return png.Serialize();
    }
    if (suffix == QLatin1String("jpg")) {
        VLJPEGCompressionSettings jpeg;
        jpeg.m_quality = 90;
        jpeg.m_dctMethod = VLJPEGCompressionSettings::IntegerMethod;
        return jpeg.Serialize();
    }
    // Reached for every suffix other than exactly "png" or "jpg".
    VLTIFFCompressionSettings tiff;
    tiff.m_compression = VLTIFFCompressionSettings::LZWCompression;
    tiff.m_embedICCProfile = false;
    return tiff.Serialize();
}

// Makes a writer for the path's suffix, uses it once and gives it back to the manager that made
// it.
bool Save(const VLImage<KTRGBA32i, 128, 128>& image, const QString& path)
{
    VLImageFileWriter* writer = VLImageFileManager::GetInstance()->CreateWriter(QFileInfo(path).suffix());
    writer->WriteImage(image, Options(QFileInfo(path).suffix()), path, false, nullptr);
    // The status is read before the writer is released, as the writer must not be used afterwards.
    const bool ok = writer->GetStatus() == 0;
    VLImageFileManager::GetInstance()->ReleaseWriter(writer);
    return ok;
}

struct Fixture
{
    // Deleted with its contents when the static fixture is destroyed at program exit.
    QTemporaryDir folder;
    VLImage<KTRGBA32i, 128, 128> photo;
};

Fixture& Shared()
{
    static Fixture fixture;
    // Only the first call draws the picture and writes the input files. The benchmarks call this
    // ahead of their loops, so that cost is not timed.
    if (fixture.photo.IsEmpty()) {
        fixture.photo = Photo();
        for (const char* suffix : {"png", "jpg", "tif"})
            Save(fixture.photo, fixture.folder.filePath(QStringLiteral("photo.") + QLatin1String(suffix)));
    }
    return fixture;
}

// Indexed by the benchmark argument: 0 is png, 1 jpg and 2 tif. A new entry also needs a wider
// DenseRange below.
const char* const Suffixes[] = {"png", "jpg", "tif"};

void BM_Open(benchmark::State& state)
{
    Fixture& f = Shared();
    const QString path = f.folder.filePath(QStringLiteral("photo.") + QLatin1String(Suffixes[state.range(0)]));
    state.SetLabel(Suffixes[state.range(0)]);
    // One reader serves all iterations, so its creation is not timed.
    VLImageFileReader* reader = VLImageFileManager::GetInstance()->CreateReader(QFileInfo(path).suffix());
    for (auto _ : state) {
        KTDocumentInterface* d = reader->ReadDocument(path, false, nullptr);
        if (reader->GetStatus() != 0)
            state.SkipWithError("the read failed");
        // Releasing the document is kept out of the time for opening it.
        state.PauseTiming();
        KTDocumentFactory::Instance()->Release(d);
        state.ResumeTiming();
    }
    VLImageFileManager::GetInstance()->ReleaseReader(reader);
}

void BM_Save(benchmark::State& state)
{
    Fixture& f = Shared();
    // A name apart from the "photo." inputs, so saving never overwrites what BM_Open reads.
    const QString path = f.folder.filePath(QStringLiteral("out.") + QLatin1String(Suffixes[state.range(0)]));
    state.SetLabel(Suffixes[state.range(0)]);
    for (auto _ : state) {
        // The time covers making the writer, serialising the options and writing the file.
        if (!Save(f.photo, path))
            state.SkipWithError("the write failed");
    }
    // Megabytes of 1,000,000 bytes, measured on the file the last save left.
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

// The range picks the suffix, and each format is run once rather than repeated until the timing
// settles.
BENCHMARK(BM_Open)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Save)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Returns 0 on success, 1 when reading fails and 2 when writing fails; main passes this on as the
// exit code.
int Convert(const QString& in, const QString& out)
{
    VLImageFileReader* reader = VLImageFileManager::GetInstance()->CreateReader(QFileInfo(in).suffix());
    const VLImage<KTRGBA32i, 128, 128> image = reader->ReadImage(in, false, nullptr);
    const int status = reader->GetStatus();
    VLImageFileManager::GetInstance()->ReleaseReader(reader);
    if (status != 0)
        return 1;
    return Save(image, out) ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    KTDocumentFactory::InitInstance();
    VLImageFileManager::InitInstance();
    VLCodecsPlugin plugin;
    // The plug-in is a local object, so it is unregistered below before it goes out of scope.
    VLImageFileManager::GetInstance()->Register(&plugin);
    int result = 0;
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
        const VLImage<KTRGBA32i, 128, 128> photo = Photo();
        // A failed save sets the result to 1, but the remaining formats are still written.
        for (const char* suffix : Suffixes)
            result |= Save(photo, QStringLiteral("%1/photo.%2").arg(QString::fromLocal8Bit(argv[2]), QLatin1String(suffix))) ? 0 : 1;
    } else if (argc == 4 && std::strcmp(argv[1], "--convert") == 0) {
        result = Convert(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    } else {
        benchmark::Initialize(&argc, argv);
        // Initialize removes the flags it knows, so whatever remains, such as a mistyped option or
        // --make without a folder, is reported and ends the program.
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    VLImageFileManager::GetInstance()->Unregister(&plugin);
    return result;
}
