// The layer effects Sign, Watermark and Color Replacement through their
// Process, as the document's effect proxy calls them, on one 6000 x 4000
// opaque layer (broad smooth shading with fine grain, as a photograph),
// beside OpenCV on the same pixels in the same run:
//
// - Sign: a 1000 x 500 PNG sign (read from its file on every call, as the
//   effect does) composed at the right bottom with margins 5;
// - Watermark: "Velmora proof" at 72 px in 3 x 3 cells, angle 30;
// - Color Replacement from the left top corner with tolerance 16, opaque
//   and at opacity 50 (the fill laid over the layer), beside cv::floodFill
//   (3 channels, 4-connected, FLOODFILL_FIXED_RANGE, the same tolerance,
//   writing the colour; the copy it fills is made outside the timing).
//
//   effects_bench [--write-image FILE.bgra --write-sign FILE.png] [benchmark options]
//
// bench/effects_vs_magick.sh writes the layer and the sign out and runs
// `convert -composite`, `convert -annotate` and `convert -draw "color
// floodfill"` on the very same pixels.

#include "ImageAdjustmentPlugin.h"
#include "KTOverlayEffects.h"

#include <KTReplaceColorWidget.h>
#include <KTSignWidget.h>
#include <KTWatermarkWidget.h>
#include <VLAdjustmentManager.h>
#include <VLCodecsPlugin.h>
#include <VLImage.h>
#include <VLImageFileManager.h>
#include <VLIterativeProcess.h>
#include <VLToolGroupManager.h>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kTolerance = 16;

quint32 Speckle(quint32 x, quint32 y)
{
    quint32 h = (x + 17u) * 0x85EBCA77u ^ (y + 5u) * 0x9E3779B1u;
    h ^= h >> 13;
    h *= 0x27D4EB2Du;
    return (h ^ (h >> 16)) % 7;
}

// A sky darkening slowly away from the top left, with a wavy horizon and
// fine grain: the fill from the corner takes a broad ragged region of a few
// megapixels.
const VLImageRGBA32& Layer()
{
    static const VLImageRGBA32 image = [] {
        VLImageRGBA32 made(kWidth, kHeight);
        std::vector<KTRGBA32i> row(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int g = int(Speckle(quint32(x), quint32(y)));
                const double away = (x + 1.3 * y + 120 * std::sin(x / 170.0)) / double(kWidth + kHeight);
                const int shade = int(30 * away);
                row[std::size_t(x)] = KTRGBA32i(110 - shade + g, 150 - shade + g, 220 - shade + g, 255);
            }
            made.WriteLine(y, 0, row.data(), kWidth * 4);
        }
        return made;
    }();
    return image;
}

template <class Record>
QByteArray Bytes(const Record& record)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << record;
    return bytes;
}

// The plug-in's effects as the program registers them, and the picture
// readers the sign is read through.
struct Program
{
    Program()
    {
        VLImageFileManager::InitInstance();
        VLImageFileManager::GetInstance()->Register(&codecs);
        VLImageFileManager::InitReadersPool();
        VLAdjustmentManager::InitInstance();
        VLToolGroupManager::InitInstance();
        root.Initialize();
        for (VLPlugin* plugin : root.GetPlugins()) {
            if (auto* s = qobject_cast<KTSign*>(plugin))
                sign = s;
            if (auto* w = qobject_cast<KTWatermark*>(plugin))
                watermark = w;
            if (auto* r = qobject_cast<KTReplaceColor*>(plugin))
                replace = r;
        }
        signFile = folder.filePath(QStringLiteral("sign.png"));
        WriteSign(signFile);
    }

    static void WriteSign(const QString& file)
    {
        QImage picture(1000, 500, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(230, 200, 40, 200));
        painter.setPen(QPen(QColor(20, 20, 20), 12));
        painter.drawEllipse(QRect(20, 20, 960, 460));
        painter.end();
        picture.save(file);
    }

    QString Session(KTImageAdjustment* effect, const QByteArray& record)
    {
        const QString session = effect->CreateSession();
        effect->SetSessionData(session, record, 1);
        return session;
    }

    VLCodecsPlugin codecs;
    ImageAdjustmentPlugin root;
    KTSign* sign = nullptr;
    KTWatermark* watermark = nullptr;
    KTReplaceColor* replace = nullptr;
    QTemporaryDir folder;
    QString signFile;
};

Program*& ProgramSlot()
{
    static Program* program = nullptr;
    return program;
}

Program& TheProgram()
{
    Program*& program = ProgramSlot();
    if (!program)
        program = new Program;
    return *program;
}

const QRect kWhole(0, 0, kWidth, kHeight);
const QSize kSize(kWidth, kHeight);

// Each call works on a copy that shares the layer's tiles, as the proxy's
// pass does; the tiles an effect writes are copied then.
void RunEffect(benchmark::State& state, VLAdjustment* effect, const QString& session)
{
    for (auto _ : state) {
        VLImageRGBA32 image = Layer();
        effect->Process(session, &image, kWhole, kSize);
        benchmark::DoNotOptimize(image);
    }
}

void BM_Sign(benchmark::State& state)
{
    Program& program = TheProgram();
    KTSignWidget::Params params;
    params.fileName = program.signFile;
    params.alignment = 0x42;
    RunEffect(state, program.sign, program.Session(program.sign, Bytes(params)));
}
BENCHMARK(BM_Sign)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Watermark(benchmark::State& state)
{
    Program& program = TheProgram();
    KTWatermarkWidget::Params params;
    params.text = QStringLiteral("Velmora proof");
    params.font.setPixelSize(72);
    params.angle = 30;
    params.horizontalCount = 3;
    params.verticalCount = 3;
    params.opacity = 60;
    RunEffect(state, program.watermark, program.Session(program.watermark, Bytes(params)));
}
BENCHMARK(BM_Watermark)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg: the opacity.
void BM_ReplaceColor(benchmark::State& state)
{
    Program& program = TheProgram();
    KTReplaceColorWidget::Params params;
    params.tolerance = kTolerance;
    params.color = QColor(200, 30, 30);
    params.opacity = int(state.range(0));
    RunEffect(state, program.replace, program.Session(program.replace, Bytes(params)));
}
BENCHMARK(BM_ReplaceColor)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

const cv::Mat& LayerBgr()
{
    static const cv::Mat mat = [] {
        cv::Mat bgra(kHeight, kWidth, CV_8UC4);
        for (int y = 0; y < kHeight; ++y)
            Layer().ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(bgra.ptr(y)), kWidth * 4);
        cv::Mat bgr;
        cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
        return bgr;
    }();
    return mat;
}

void BM_OpenCVFloodFill(benchmark::State& state)
{
    cv::Mat image;
    cv::Rect area;
    for (auto _ : state) {
        state.PauseTiming();
        LayerBgr().copyTo(image);
        state.ResumeTiming();
        cv::floodFill(image, cv::Point(0, 0), cv::Scalar(30, 30, 200), &area, cv::Scalar::all(kTolerance),
                      cv::Scalar::all(kTolerance), 4 | cv::FLOODFILL_FIXED_RANGE);
        benchmark::DoNotOptimize(image.data);
    }
    state.counters["area_mpx"] = double(area.width) * area.height / 1e6;
}
BENCHMARK(BM_OpenCVFloodFill)->Unit(benchmark::kMillisecond)->UseRealTime();

// The layer as raw BGRA bytes (the layer's own word order on this machine).
bool WriteLayer(const char* path)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    std::vector<KTRGBA32i> row(kWidth);
    bool ok = true;
    for (int y = 0; y < kHeight && ok; ++y) {
        Layer().ReadLine(y, 0, row.data(), kWidth * 4);
        ok = std::fwrite(row.data(), 4, kWidth, file) == std::size_t(kWidth);
    }
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--write-image") == 0)
            return WriteLayer(argv[i + 1]) ? 0 : 1;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--write-sign") == 0) {
            Program::WriteSign(QString::fromLocal8Bit(argv[i + 1]));
            return 0;
        }
    }
    cv::setNumThreads(VLIterativeTaskCount());
    Layer();
    LayerBgr();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The program's objects stay to the end of the process, as they do in the
    // program; nothing is torn down here but the sign's folder.
    std::fflush(stdout);
    if (Program* program = ProgramSlot())
        program->folder.remove();
    std::_Exit(0);
}
