// Saving and opening a large velx document: ten 6000 x 4000 layers of
// photograph-like content (eight raster layers, two with masks, a text layer
// and a group); and a photograph kept as velx (one 6000 x 4000 layer, the
// common case, where the planes cannot be coded side by side). The file
// size is reported as a counter.
//
//   velx_bench [benchmark flags]
//   velx_bench --write-planes DIR    writes the ten pixel planes the file
//                                    holds (eight layers, two masks) as raw
//                                    RGBA files (plane0.rgba ...) and exits

#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"
#include "VLBenchTemporaryFolder.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Deterministic photographs and ramp masks are generated, stacked into documents, and then timed
// as they are written to disk and read back. The pixel generators feed the document builder, whose
// result is cached per kind for the whole process, so generation stays outside the timed loops.
// Save and open share that cached document and one path in its temporary folder, so an open
// normally reads what the save before it left. The document factory must be initialised before any
// of this runs, and the plane export uses the same builder instead of the cache.
constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int RasterLayers = 8;

// Depends on its arguments alone, with unsigned wraparound, so rows computed in any order on any
// thread give the same pixels on every run.
quint32 Noise(quint32 x, quint32 y, quint32 salt)
{
    quint32 h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Smooth light and colour with a little grain, as a photograph has.
VLImageRGBA32 Photo(int salt)
{
    VLImageRGBA32 image(Width, Height, true);
    QVector<int> rows(Height);
    for (int y = 0; y < Height; ++y)
        rows[y] = y;
    // blockingMap returns only when every row is done; the lambda's reference to the local image
    // relies on that.
    QtConcurrent::blockingMap(rows,
                              [&image, salt](const int& y) {
                                  std::vector<KTRGBA32i> row(Width);
                                  for (int x = 0; x < Width; ++x) {
                                      // The salt shifts the phase of both waves, so layers differ
                                      // in content and not just in grain.
                                      const double fx = x / 700.0 + salt, fy = y / 500.0 - salt;
                                      // The remainder is taken while the value is still unsigned,
                                      // giving 0..12 and so a grain of -6..6.
                                      const int grain = int(Noise(quint32(x), quint32(y), quint32(salt)) % 13) - 6;
                                      // For salt 0 at pixel (0, 0) the hash is 0 and the grain -6,
                                      // giving r = 128 - 6 = 122, g = 114 and b = 180 - 6 = 174.
                                      const int r = qBound(0, int(128 + 90 * std::sin(fx) * std::cos(fy)) + grain, 255);
                                      const int g = qBound(0, int(120 + 80 * std::sin(fx * 0.7 + fy)) + grain, 255);
                                      const int b = qBound(0, int(110 + 70 * std::cos(fx - fy * 0.5)) + grain, 255);
                                      row[size_t(x)] = KTRGBA32i(r, g, b, 255);
                                  }
                                  image.WriteLine(y, 0, row.data(), Width * 4);
                              });
    return image;
}

VLImageRGBA32 Mask(int salt)
{
    VLImageRGBA32 image(Width, Height, true);
    for (int y = 0; y < Height; ++y) {
        std::vector<KTRGBA32i> row(Width);
        for (int x = 0; x < Width; ++x) {
            // A horizontal ramp, moved left by 300 pixels per salt. Salt 0 gives 0 at x = 0 and
            // 127 at x = 3000; salt 1 starts at 12 and is held at 255 from x = 5700.
            const int v = qBound(0, int(255.0 * (x + salt * 300) / Width), 255);
            row[size_t(x)] = KTRGBA32i(v, v, v, 255);
        }
        image.WriteLine(y, 0, row.data(), Width * 4);
    }
    return image;
}

// With a non-null list, planes are appended in creation order: photo 0, mask 0, photo 1, mask 1,
// then photos 2 to 7. The export numbers its files by this order.
KTDocumentInterface* BuildDocument(std::vector<VLImageRGBA32>* planes)
{
    KTDocumentInterface* d = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    d->SetDocumentSize(QSize(Width, Height));
    for (int i = 0; i < RasterLayers; ++i) {
        const VLImageRGBA32 photo = Photo(i);
        // Every photo goes in at index 1, and the mask call below uses the same index to reach the
        // layer just added.
        d->InsertLayerWithImage(QStringLiteral("Photo %1").arg(i), photo, QPoint(), 0, 1.0, 1);
        if (planes)
            planes->push_back(photo);
        if (i < 2) {
            const VLImageRGBA32 mask = Mask(i);
            d->CreateLayerMask(1, mask, false);
            if (planes)
                planes->push_back(mask);
        }
    }
    d->InsertTextLayer(QStringLiteral("Caption"), 1);
    d->SetLayerText(1, QStringLiteral("Harbour at dusk"));
    // Grouping comes last because indices 2 and 3 are meant with the caption already at 1; another
    // insertion before it would change which layers are taken.
    d->CreateGroupFromLayers(QStringLiteral("Group"), 0, QColor(), 1.0, {2, 3}, 2);
    return d;
}

struct Fixture
{
    QTemporaryDir folder;
    KTDocumentInterface* document = nullptr;
    QString path;
};

// Built on first use, so a filtered run pays only for the document it needs. Callers must call it
// before their timed loop.
Fixture& Shared(bool photo)
{
    static Fixture fixtures[2];
    Fixture& fixture = fixtures[photo ? 1 : 0];
    if (!fixture.document) {
        if (photo) {
            fixture.document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
            fixture.document->SetDocumentSize(QSize(Width, Height));
            fixture.document->InsertLayerWithImage(QStringLiteral("Photo"), Photo(0), QPoint(), 0, 1.0, 1);
        } else {
            fixture.document = BuildDocument(nullptr);
        }
        fixture.path = fixture.folder.filePath(QStringLiteral("bench.velx"));
    }
    return fixture;
}

void SaveVelx(benchmark::State& state, bool photo)
{
    Fixture& f = Shared(photo);
    VLInternalIOWriter writer;
    for (auto _ : state) {
        writer.WriteDocument(f.document, f.path, false, nullptr);
        if (writer.GetStatus() != 0)
            state.SkipWithError("the write failed");
    }
    state.counters["file_MB"] = double(QFileInfo(f.path).size()) / 1e6;
}

void OpenVelx(benchmark::State& state, bool photo)
{
    Fixture& f = Shared(photo);
    // When a filter runs the open alone, no save has left a file, so one is written here, untimed.
    if (!QFileInfo::exists(f.path)) {
        VLInternalIOWriter writer;
        writer.WriteDocument(f.document, f.path, false, nullptr);
    }
    VLInternalIOReader reader;
    for (auto _ : state) {
        KTDocumentInterface* d = reader.ReadDocument(f.path, false, nullptr);
        if (reader.GetStatus() != 0)
            state.SkipWithError("the read failed");
        // Each pass yields a new document of many 96 MB planes; it is released every time, with
        // the clock stopped.
        state.PauseTiming();
        KTDocumentFactory::Instance()->Release(d);
        state.ResumeTiming();
    }
}

void BM_SaveVelx(benchmark::State& state) { SaveVelx(state, false); }
void BM_OpenVelx(benchmark::State& state) { OpenVelx(state, false); }
void BM_SaveVelxPhoto(benchmark::State& state) { SaveVelx(state, true); }
void BM_OpenVelxPhoto(benchmark::State& state) { OpenVelx(state, true); }

// Registration order is run order, so each save precedes its open. Wall time is used because work
// on pool threads would not show in the main thread's processor time.
BENCHMARK(BM_SaveVelx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OpenVelx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SaveVelxPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OpenVelxPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int WritePlanes(const QString& folder)
{
    std::vector<VLImageRGBA32> planes;
    KTDocumentInterface* d = BuildDocument(&planes);
    for (size_t i = 0; i < planes.size(); ++i) {
        // QFile creates no directories, so the folder must already exist.
        QFile file(QStringLiteral("%1/plane%2.rgba").arg(folder).arg(i));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        std::vector<KTRGBA32i> row(Width);
        std::vector<uchar> rgba(size_t(Width) * 4);
        for (int y = 0; y < Height; ++y) {
            planes[i].ReadLine(y, 0, row.data(), Width * 4);
            for (int x = 0; x < Width; ++x) {
                // Channels go through the accessors, so the file is R, G, B, A whatever the
                // pixel's memory layout. There is no header: each plane is exactly 6000 x 4000 x 4
                // = 96,000,000 bytes.
                rgba[size_t(x) * 4 + 0] = uchar(row[size_t(x)].r());
                rgba[size_t(x) * 4 + 1] = uchar(row[size_t(x)].g());
                rgba[size_t(x) * 4 + 2] = uchar(row[size_t(x)].b());
                rgba[size_t(x) * 4 + 3] = uchar(row[size_t(x)].a());
            }
            file.write(reinterpret_cast<const char*>(rgba.data()), qint64(rgba.size()));
        }
    }
    KTDocumentFactory::Instance()->Release(d);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    KTDocumentFactory::InitInstance();
    // Answers 2^40 bytes for any path. The cast comes before the shift because a 32-bit int cannot
    // be shifted by 40.
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
    // Handled before the benchmark library sees the arguments, which would otherwise be reported
    // as unrecognised.
    if (argc == 3 && std::strcmp(argv[1], "--write-planes") == 0)
        return WritePlanes(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    printf("Threads in the pool: %d\n", QThreadPool::globalInstance()->maxThreadCount());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
