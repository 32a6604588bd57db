// A batch run through the manager and the batch program: sixty photo-like
// 4000 x 3000 JPEGs, at most 1200 pixels on the longer side, written as JPG;
// once plain and once with a 4:3 crop and a transformation (15 degrees,
// margins, a pattern background and a shadow of size 20).
// Reports the wall time of the run, the program's peak memory and the
// protocol's share (the run's time less the processing time the program
// logs). `--write-photos DIR` writes the sixty photos first;
// `bench/batch_vs_vips.sh` runs everything with vips on the same files.

#include "KTBatchDocument.h"
#include "KTBatchInputModel.h"
#include "KTBatchManager.h"
#include "KTBatchOutput.h"
#include "KTBatchSession.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

namespace {

// Both benchmarks go through RunBatch, which reads the photo folder named here; main fills it from
// the command line before any benchmark runs. RunBatch prepares the environment, starts the single
// manager and waits for its connection, turns the photos into one document and serialises it once,
// then times only the session that processes that text. The session reports through signals
// received in a local event loop, where small lambdas add to counters that are published after the
// last iteration. The manager is released at the end, so each benchmark initialises its own.
QString g_photos;

// Smooth light, a few shapes and grain: compresses like a photograph.
void WritePhotos(const QString& folder, int count)
{
    QDir().mkpath(folder);
    // A fixed seed gives the same grain on each call, so separate runs work on the same pixels.
    QRandomGenerator random(7);
    for (int n = 0; n < count; ++n) {
        QImage image(4000, 3000, QImage::Format_RGB32);
        // The wave's frequency cycles through five values, 0.002 to 0.004, while the phase n still
        // differs from photo to photo.
        const double fx = 0.002 + 0.0005 * (n % 5);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const double light = 0.5 + 0.5 * std::sin(x * fx + n) * std::cos(y * 0.0017);
                const int grain = int(random.bounded(24)) - 12;
                // A disc of radius 600 moves 30 pixels to the right per photo. In photo 59 its
                // centre is at x = 3770, so its right part is cut off by the edge.
                const bool disc = (x - 2000 - 30 * n) * (x - 2000 - 30 * n) + (y - 1500) * (y - 1500) < 600 * 600;
                // The lower bound matters: with light at 0 and grain at -12 the sum is negative,
                // and qRgb keeps only the low eight bits, which would turn -12 into a bright 244.
                const int r = qBound(0, int(light * (disc ? 230 : 120)) + grain, 255);
                const int g = qBound(0, int(light * 160 + (x >> 5) % 40) + grain, 255);
                const int b = qBound(0, int((1 - light) * 200) + grain, 255);
                line[x] = qRgb(r, g, b);
            }
        }
        // Two padded digits keep the order by name equal to the order by number for the sixty
        // photos.
        image.save(QStringLiteral("%1/photo%2.jpg").arg(folder).arg(n, 2, 10, QLatin1Char('0')), "JPEG", 90);
    }
}

void RunBatch(benchmark::State& state, bool transformed)
{
    // These folders last until RunBatch returns and are then deleted with their contents, the
    // written JPGs included.
    QTemporaryDir settings;
    QTemporaryDir output;
    QTemporaryDir resources;
    if (transformed) {
        // The pattern the program takes from its resource folder.
        QDir().mkpath(resources.path() + "/texture");
        QImage pattern(64, 64, QImage::Format_RGB32);
        // Squares of 8 pixels alternate: (0, 0) has an even sum and is the darker colour, (8, 0)
        // an odd one and is the lighter.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                pattern.setPixel(x, y, ((x / 8 + y / 8) % 2) ? qRgb(220, 210, 190) : qRgb(160, 150, 140));
        pattern.save(resources.path() + "/texture/paper.png");
        // The variable is set before the manager starts, because a child process receives the
        // environment as it stands at launch.
        qputenv("VL_BATCH_TEST", "resources=" + QFile::encodeName(resources.path()));
    } else {
        // Clears a value left by a transformed run or inherited from the shell, so the plain run
        // does not depend on the order of the benchmarks.
        qunsetenv("VL_BATCH_TEST");
    }
    KTBatchManager::InitInstance(settings.path());
    KTBatchManager* manager = KTBatchManager::Instance();
    manager->SetNamingPolicy(KTBatchManager::NamingOverwrite);
    {
        // Either outcome ends the wait and they are not told apart here; a missing session is
        // handled in the timed loop.
        QEventLoop wait;
        QObject::connect(manager, &KTBatchManager::ConnectionEstablished, &wait, &QEventLoop::quit);
        QObject::connect(manager, &KTBatchManager::ConnectionFailed, &wait, &QEventLoop::quit);
        manager->Start();
        wait.exec();
    }

    KTBatchDocument doc;
    const QStringList names = QDir(g_photos).entryList({ "*.jpg" }, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        auto* file = new TreeNode<BatchNodeData>;
        file->data.inputText = name;
        file->data.fileName = QDir(g_photos).absoluteFilePath(name);
        file->data.type = BatchNodeData::FileNode;
        file->data.filesCount = 1;
        // The invalid parent index puts each photo at the top level, with no folder node around
        // it.
        doc.GetInputModel()->InsertBranch(file, QModelIndex());
    }
    KTBatchOutputSettings& out = *doc.GetOutputSettings();
    KTBatchOutputSettings::ImageSize size;
    size.restriction = KTBatchOutputSettings::Maximum;
    size.size = 1200;
    out.SetImageSizeSettings(size);
    out.SetFormat("JPG", QByteArray());
    // The output folder is separate from the photos, so files that keep their original names
    // cannot replace the sources.
    out.SetPath(output.path());
    out.SetNamingTemplate(KTBatchOutputSettings::Middle, KTBatchOutputSettings::OriginalName);
    out.SetNamingTemplate(KTBatchOutputSettings::Suffix, KTBatchOutputSettings::Empty);
    if (transformed) {
        KTBatchOutputSettings::Crop crop;
        // The photos are 4000 x 3000, which is already 4:3, so the crop has the same ratio as its
        // input.
        crop.type = KTBatchOutputSettings::Ratio4x3;
        out.SetCropSettings(crop);
        KTBatchOutputSettings::Transformation t;
        t.state = true;
        t.angle = 15;
        t.margins = QMargins(40, 40, 40, 40);
        t.backgroundType = KTBatchOutputSettings::Pattern;
        t.backgroundPattern = 0;
        t.shadowEnabled = true;
        t.shadowSize = 20;
        out.SetTransformationSettings(t);
    }
    const QString text = doc.Serialize(nullptr);

    double processing = 0;
    double total = 0;
    double peak = 0;
    int written = 0;
    for (auto _ : state) {
        // Each iteration has a session of its own. On null the loop must be left by hand, since
        // SkipWithError only marks the benchmark as failed.
        std::unique_ptr<KTBatchManager::KTBatchSession> session(manager->CreateBatchSession());
        if (!session) {
            state.SkipWithError("no batch program");
            break;
        }
        // The loop is declared after the session and is the context of the lambdas, so it goes
        // first and takes their connections with it.
        QEventLoop wait;
        QObject::connect(session.get(), &KTBatchManager::KTBatchSession::Finished, &wait, &QEventLoop::quit);
        QObject::connect(session.get(), &KTBatchManager::KTBatchSession::Aborted, &wait, &QEventLoop::quit);
        QObject::connect(session.get(), &KTBatchManager::KTBatchSession::FileProcessed, &wait, [&written] { ++written; });
        QObject::connect(session.get(), &KTBatchManager::KTBatchSession::LogMessage, &wait,
                         [&](const QString& line) {
                             // Times add up over matching lines while the peak keeps the largest.
                             // A line with 84000 ms and 524288 kB adds 84 seconds and offers 512
                             // MiB.
                             const QRegularExpression pattern("Processing time: (\\d+) ms; peak memory: (\\d+) kB");
                             const QRegularExpressionMatch match = pattern.match(line);
                             if (match.hasMatch()) {
                                 processing += match.captured(1).toDouble() / 1000;
                                 peak = std::max(peak, match.captured(2).toDouble() / 1024);
                             }
                         });
        QElapsedTimer clock;
        // Started after the session is created and connected, so that setup is left out of total,
        // though the benchmark's own wall time includes it.
        clock.start();
        session->Process(text);
        wait.exec();
        total += clock.nsecsElapsed() / 1e9;
    }
    state.counters["seconds"] = total / double(state.iterations());
    state.counters["files"] = double(written) / double(state.iterations());
    state.counters["peak_MiB"] = peak;
    // With a total of 100 s and 84 s of processing the share is 16 %. The test for zero avoids
    // dividing by zero when no session ran.
    state.counters["protocol_share_%"] = total > 0 ? 100.0 * (total - processing) / total : 0;
    KTBatchManager::ReleaseInstance();
}

void BM_BatchRun(benchmark::State& state)
{
    RunBatch(state, false);
}

void BM_BatchRunTransformed(benchmark::State& state)
{
    RunBatch(state, true);
}

BENCHMARK(BM_BatchRun)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BatchRunTransformed)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The bound i + 1 < argc guarantees a value after the option, so an option standing last is
    // ignored. Writing photos ends the program without running a benchmark.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--write-photos") == 0) {
            WritePhotos(QString::fromLocal8Bit(argv[i + 1]), 60);
            return 0;
        }
        if (std::strcmp(argv[i], "--photos") == 0)
            g_photos = QString::fromLocal8Bit(argv[i + 1]);
    }
    if (g_photos.isEmpty()) {
        std::fprintf(stderr, "usage: batch_run_bench --write-photos DIR | --photos DIR [benchmark options]\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
