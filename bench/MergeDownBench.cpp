// Merge down of two 6000 x 4000 layers, the layers list's "Merge down" at
// its core (ChangeCommandHelper::MakeMergeCommand pushed on an undo stack:
// the two layers composed into one and the step recorded); the step is
// undone outside the timing before the next one. bench/merge_vs_vips.sh
// times `vips composite` (over) of the very same two images in the same run.
//   merge_bench [--write-layers DIR]

#include "VLBenchTemporaryFolder.h"

#include <ChangeCommandHelper.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KestUndoStack.h>

#include <QGuiApplication>
#include <QFile>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A layer of varied colour; the front one varies its alpha too.
VLImageRGBA32 MergeLayer(int seed, bool varyAlpha)
{
    VLImageRGBA32 image(kWidth, kHeight, true);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            quint32 h = (quint32(x) * 73856093u) ^ (quint32(y) * 19349663u) ^ (quint32(seed) * 83492791u);
            h *= 2654435761u;
            const quint32 alpha = varyAlpha ? (h >> 24) : 0xFFu;
            image.SetPixel(x, y, KTRGBA32i((alpha << 24) | (h & 0xFFFFFFu)));
        }
    }
    return image;
}

struct MergeSetup
{
    MergeSetup()
    {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->StopBlending();
        document->SetDocumentSize(QSize(kWidth, kHeight));
        back = MergeLayer(1, false);
        front = MergeLayer(2, true);
        document->InsertLayerWithImage(QStringLiteral("Back"), back, QPoint(), 0, 1.0, 1);
        document->InsertLayerWithImage(QStringLiteral("Front"), front, QPoint(), 0, 1.0, 1);
        model.SetDocument(document);
    }
    ~MergeSetup()
    {
        model.SetDocument(nullptr);
        KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
    }

    KTDocumentInterface* document = nullptr;
    KTDocumentModel model;
    KestUndoStack stack;
    VLImageRGBA32 back;
    VLImageRGBA32 front;
};

MergeSetup& Setup()
{
    static MergeSetup setup;
    return setup;
}

void BM_MergeDown(benchmark::State& state)
{
    MergeSetup& setup = Setup();
    for (auto _ : state) {
        if (!ChangeCommandHelper::MakeMergeCommand({1, 2}, nullptr, &setup.model, &setup.stack, false)) {
            state.SkipWithError("the merge refused the layers");
            break;
        }
        state.PauseTiming();
        setup.stack.undo();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["MPix/s"] =
        benchmark::Counter(double(kWidth) * kHeight * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MergeDown)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two layers as raw 4-band bytes for vips (back, then front).
bool WriteLayers(const QString& folder)
{
    MergeSetup& setup = Setup();
    const VLImageRGBA32* images[] = {&setup.back, &setup.front};
    const char* names[] = {"back.rgba", "front.rgba"};
    for (int i = 0; i < 2; ++i) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(names[i]));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QByteArray row(kWidth * 4, Qt::Uninitialized);
        for (int y = 0; y < kHeight; ++y) {
            auto* out = reinterpret_cast<quint32*>(row.data());
            for (int x = 0; x < kWidth; ++x)
                out[x] = images[i]->GetPixel(x, y).value;
            if (file.write(row) != row.size())
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The layers model makes its thumbnails as pixmaps.
    QGuiApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    if (argc == 3 && std::strcmp(argv[1], "--write-layers") == 0)
        return WriteLayers(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
