// The undo history of a large document: 50 brush-sized and 10 full-layer
// changes of one raster layer of a 6000 x 4000 document, pushed on an undo
// stack. Measures what the history holds in memory before and after its
// worker has written the steps out, the bytes on disk, and the time to undo
// all 60 steps and to redo them all.
//
//   history_bench [benchmark options]
//   history_bench --write-raw FILE   the uncompressed payload bytes of the
//                                    60 steps, for a peer compressor
//
// Counters of "spill" (one fresh history per iteration):
//   ram_MB      image memory the history holds with every payload in memory
//   spilled_MB  the same once the worker has written them out
//   disk_MB     bytes of the undo files
//   rss_*_MB    the process's resident memory above the document alone, at
//               the same two moments
//   push_ms, spill_ms  pushing the 60 steps; the worker writing them out
// Counters of "undo_redo_all": undo_ms and redo_ms, setIndex(0) and
// setIndex(60) with every payload on disk.
#include "VLBenchTemporaryFolder.h"

#include <IReader.h>
#include <IWriter.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForWrite.h>
#include <KestCommand.h>
#include <KestCommandData.h>
#include <KestCommandDataSerializer.h>
#include <KestTemporaryFolder.h>
#include <KestUndoStack.h>

#include <KTFileIOManager.h>
#include <VLImage.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kBrushSteps = 50;
constexpr int kLayerSteps = 10;
constexpr int kBrushSide = 200;

quint32 Hash(quint32 x, quint32 y, quint32 salt)
{
    quint32 h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Photograph-like pixels: smooth gradients with a little grain.
KTRGBA32i Pixel(int x, int y, quint32 salt)
{
    const quint32 grain = Hash(quint32(x), quint32(y), salt) & 7u;
    const quint32 r = (quint32(x) * 255u / kWidth + salt * 37u + grain) & 0xFFu;
    const quint32 g = (quint32(y) * 255u / kHeight + salt * 11u + grain) & 0xFFu;
    const quint32 b = (quint32(x + y) * 255u / (kWidth + kHeight) + grain) & 0xFFu;
    return KTRGBA32i(0xFF000000u | (r << 16) | (g << 8) | b);
}

// The region of `image` at `rect`, repainted with the salt; the result is
// the new content of the whole image (tiles outside the rectangle shared).
VLImageRGBA32 Repaint(const VLImageRGBA32& image, const QRect& rect, quint32 salt)
{
    VLImageRGBA32 result = image;
    std::vector<int> rows;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        rows.push_back(y);
    QtConcurrent::blockingMap(rows, [&](int y) {
        std::vector<KTRGBA32i> line(size_t(rect.width()));
        for (int x = 0; x < rect.width(); ++x)
            line[size_t(x)] = Pixel(rect.left() + x, y, salt);
        result.WriteLine(y, rect.left(), line.data(), rect.width() * 4);
    });
    return result;
}

// One step: the layer's content inside a rectangle before and after.
class RegionData : public KestCommandData
{
public:
    RegionData(const QPoint& at, const VLImageRGBA32& before, const VLImageRGBA32& after)
        : m_payload(new Payload{at, before, after})
    {
    }
    bool Get(QPoint* at, VLImageRGBA32* before, VLImageRGBA32* after) const
    {
        if (!m_payload)
            return false;
        *at = m_payload->at;
        *before = m_payload->before;
        *after = m_payload->after;
        return true;
    }
    bool Serialize(IWriter* writer) override
    {
        return m_payload && writer && writer->Write(m_payload->at) && writer->Write(m_payload->before) &&
               writer->Write(m_payload->after);
    }
    bool Deserialize(IReader* reader) override
    {
        if (!reader)
            return false;
        m_payload.reset(new Payload);
        return reader->Read(m_payload->at) && reader->Read(m_payload->before) && reader->Read(m_payload->after);
    }
    void ReleaseSerializeData() override { m_payload.reset(); }
    unsigned int GetDataType() const override { return 1000; }

    // The uncompressed bytes of the payload's tiles, as the worker reads them.
    void AppendRaw(QFile& out) const
    {
        for (const VLImageRGBA32* image : {&m_payload->before, &m_payload->after})
            for (int ty = 0; ty < image->TilesDown(); ++ty)
                for (int tx = 0; tx < image->TilesAcross(); ++tx)
                    if (const KTRGBA32i* tile = image->GetTile(tx, ty))
                        out.write(reinterpret_cast<const char*>(tile), qint64(VLImageRGBA32::TileBytes));
    }

private:
    struct Payload
    {
        QPoint at;
        VLImageRGBA32 before;
        VLImageRGBA32 after;
    };
    std::unique_ptr<Payload> m_payload;
};

// Puts one side of a region step into the layer.
class RegionCommand : public KestCommand
{
public:
    RegionCommand(KTDocumentInterface* document, RegionData* data) : m_document(document)
    {
        setText(QStringLiteral("Paint"));
        SetCommandData(data);
    }
    void RedoExecute(KestCommandData* data) override { Apply(data, true); }
    void UndoExecute(KestCommandData* data) override { Apply(data, false); }

private:
    void Apply(KestCommandData* data, bool redo)
    {
        auto* region = dynamic_cast<RegionData*>(data);
        QPoint at;
        VLImageRGBA32 before, after;
        if (!region || !region->Get(&at, &before, &after))
            return;
        const VLImageRGBA32& content = redo ? after : before;
        if (at.isNull() && content.Size() == QSize(kWidth, kHeight)) {
            m_document->SetLayerImage(1, content);
        } else {
            KTDocumentLayerLockerForWrite locker(m_document, 1);
            m_document->GetLayerImage(1)->CopyRect(content, QRect(), QRect(at, content.Size()));
            locker.Unlock();
            m_document->LayerDataChangedExternal(1);
        }
        m_document->SetDocumentState(m_document->GetDocumentState() + (redo ? 1 : -1));
    }

    KTDocumentInterface* m_document;
};

qint64 ResidentBytes()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

qint64 UndoFileBytes()
{
    const QString folder = KestTemporaryFolder::ExistingPrivateFolder(KTFileIOManager::GetTemporaryPath());
    qint64 total = 0;
    if (!folder.isEmpty())
        for (const QFileInfo& info : QDir(folder).entryInfoList({QStringLiteral("~velxtmp.*")}, QDir::Files))
            total += info.size();
    return total;
}

double MB(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// A document with one opaque raster layer and an undo stack; the 60 steps
// are made once and pushed by Push.
struct Scenario
{
    KTDocumentInterface* document = nullptr;
    std::unique_ptr<KestUndoStack> stack;
    std::vector<RegionData*> steps;

    Scenario()
    {
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        // The measurement is of the history; the composition would run
        // beside it on the same cores.
        document->SuspendBlending(true, true);
        document->SetDocumentSize(QSize(kWidth, kHeight));
        document->InsertLayer(QStringLiteral("Photo"), 1);
        document->SetLayerImage(1, Repaint(VLImageRGBA32(kWidth, kHeight, true), QRect(0, 0, kWidth, kHeight), 1));
        stack.reset(new KestUndoStack);
        stack->SetInitialMeta(QStringLiteral("Open"), QStringLiteral("default"));
    }
    ~Scenario()
    {
        stack.reset();
        KTDocumentFactory::Instance()->Release(document);
    }

    VLImageRGBA32 Layer() const { return *document->GetLayerImageForRead(1); }

    // Makes the 60 steps' data from the current layer, every tenth step a
    // whole-layer change, the others brush-sized.
    void MakeSteps()
    {
        VLImageRGBA32 current = Layer();
        int layerSteps = 0;
        for (int i = 0; i < kBrushSteps + kLayerSteps; ++i) {
            const bool whole = i % 6 == 5 && layerSteps < kLayerSteps;
            if (whole) {
                ++layerSteps;
                const VLImageRGBA32 after = Repaint(current, QRect(0, 0, kWidth, kHeight), quint32(100 + i));
                steps.push_back(new RegionData(QPoint(), current, after));
                current = after;
            } else {
                const QRect rect((i * 977) % (kWidth - kBrushSide), (i * 613) % (kHeight - kBrushSide), kBrushSide,
                                 kBrushSide);
                const VLImageRGBA32 after = Repaint(current, rect, quint32(100 + i));
                steps.push_back(new RegionData(rect.topLeft(), current.CopyRegion(rect), after.CopyRegion(rect)));
                current = after;
            }
        }
    }

    void Push()
    {
        for (RegionData* data : steps)
            stack->push(new RegionCommand(document, data));
        steps.clear();
    }

    KestCommandDataSerializer* Serializer() { return stack->findChild<KestCommandDataSerializer*>(); }
};

std::unique_ptr<Scenario> s_scenario;

void Spill(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        s_scenario.reset();
        s_scenario.reset(new Scenario);
        s_scenario->MakeSteps();
        // Hold the worker so that every payload is in memory when measured.
        QSemaphore go;
        auto* work = s_scenario->Serializer()->GetWorkObject();
        work->SetPickHook([&go](int) {
            go.acquire();
            go.release();
        });
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        s_scenario->Push();
        const qint64 pushNs = timer.nsecsElapsed();

        state.PauseTiming();
        const qint64 inRam = VLImageBlocks::LiveBlockBytes();
        const qint64 rssInRam = ResidentBytes();
        state.ResumeTiming();

        timer.restart();
        go.release();
        s_scenario->Serializer()->WaitForIdle();
        const qint64 spillNs = timer.nsecsElapsed();

        state.PauseTiming();
        work->SetPickHook(nullptr);
        const qint64 spilled = VLImageBlocks::LiveBlockBytes();
        const qint64 rssSpilled = ResidentBytes();
        const qint64 disk = UndoFileBytes();
        // The document alone, as it stands after the 60 steps.
        s_scenario->stack->clear();
        const qint64 documentOnly = VLImageBlocks::LiveBlockBytes();
        const qint64 rssDocumentOnly = ResidentBytes();
        state.counters["ram_MB"] = MB(inRam - documentOnly);
        state.counters["spilled_MB"] = MB(spilled - documentOnly);
        state.counters["disk_MB"] = MB(disk);
        state.counters["rss_ram_MB"] = MB(rssInRam - rssDocumentOnly);
        state.counters["rss_spilled_MB"] = MB(rssSpilled - rssDocumentOnly);
        state.counters["push_ms"] = double(pushNs) / 1e6;
        state.counters["spill_ms"] = double(spillNs) / 1e6;
        s_scenario.reset();
        state.ResumeTiming();
    }
}

void UndoRedoAll(benchmark::State& state)
{
    s_scenario.reset(new Scenario);
    s_scenario->MakeSteps();
    s_scenario->Push();
    KestUndoStack& stack = *s_scenario->stack;
    const int steps = kBrushSteps + kLayerSteps;
    double undoMs = 0, redoMs = 0;
    for (auto _ : state) {
        s_scenario->Serializer()->WaitForIdle();
        QElapsedTimer timer;
        timer.start();
        stack.setIndex(0);
        undoMs += double(timer.nsecsElapsed()) / 1e6;
        s_scenario->Serializer()->WaitForIdle();
        timer.restart();
        stack.setIndex(steps);
        redoMs += double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime((undoMs + redoMs) / 1e3);
    }
    state.counters["undo_ms"] = benchmark::Counter(undoMs, benchmark::Counter::kAvgIterations);
    state.counters["redo_ms"] = benchmark::Counter(redoMs, benchmark::Counter::kAvgIterations);
}

BENCHMARK(Spill)->Name("spill")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(UndoRedoAll)->Name("undo_redo_all")->Iterations(3)->Unit(benchmark::kMillisecond);

int WriteRaw(const QString& file)
{
    Scenario scenario;
    scenario.MakeSteps();
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    for (RegionData* data : scenario.steps) {
        data->AppendRaw(out);
        delete data;
    }
    scenario.steps.clear();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    KTDocumentFactory::InitInstance();
    int result = 0;
    if (argc == 3 && QByteArray(argv[1]) == "--write-raw") {
        result = WriteRaw(QString::fromLocal8Bit(argv[2]));
    } else {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    s_scenario.reset();
    KTDocumentFactory::ReleaseInstance();
    return result;
}
