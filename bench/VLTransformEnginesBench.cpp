// The transform and move engines on a 6000 x 4000 raster layer, beside
// OpenCV on the same pixels in the same run:
// - one free-transform render (a 30-degree rotation; a perspective quad)
//   through TransformTask against cv::warpPerspective (four channels,
//   linear, transparent border, OpenCV's own threads);
// - five such layers through the several-layer task against five calls;
// - Apply of the rotated layer (the commit: copy-on-write copies only);
// - a 4 x 4 warp with moved nodes through WarpMesh on 1, 2 and 8 pool tasks
//   and the default count, against cv::remap (nearest, and bilinear) with a
//   full-size map made beforehand;
// - the commit of a floating cut of 12 MP against cv::Mat::copyTo with the
//   mask at the offset.
// The program's pool and OpenCV's threads are sized to the processors the
// run is pinned to.

#include "CopyPasteBase.h"
#include "MultiselectTransformTask.h"
#include "TransformTask.h"
#include "TransformationThread.h"
#include "WarpMesh.h"
#include "VLBenchTemporaryFolder.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KestUndoStack.h>
#include <VLDocumentView.h>
#include <VLParallel.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QMetaObject>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A photograph-like layer: smooth gradients with noise, opaque.
const VLImage<KTRGBA32i, 128, 128>& Picture()
{
    static const VLImage<KTRGBA32i, 128, 128> image = [] {
        VLImage<KTRGBA32i, 128, 128> made(kWidth, kHeight);
        std::mt19937 random(11);
        std::vector<KTRGBA32i> row(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int noise = int(random() % 24);
                row[size_t(x)] = KTRGBA32i((x * 255 / kWidth + noise) & 0xFF, (y * 255 / kHeight + noise) & 0xFF,
                                           ((x + y) * 127 / kWidth + noise) & 0xFF, 255);
            }
            made.WriteLine(y, 0, row.data(), int(row.size() * sizeof(KTRGBA32i)));
        }
        return made;
    }();
    return image;
}

const cv::Mat& PictureMat()
{
    static const cv::Mat mat = [] {
        cv::Mat made(kHeight, kWidth, CV_8UC4);
        for (int y = 0; y < kHeight; ++y)
            Picture().ReadLine(y, 0, made.ptr<KTRGBA32i>(y), kWidth * 4);
        return made;
    }();
    return mat;
}

QTransform Rotation()
{
    QTransform t;
    t.translate(kWidth / 2.0, kHeight / 2.0).rotate(30).translate(-kWidth / 2.0, -kHeight / 2.0);
    return t;
}

QTransform Perspective()
{
    QPolygonF from;
    from << QPointF(0, 0) << QPointF(kWidth, 0) << QPointF(kWidth, kHeight) << QPointF(0, kHeight);
    QPolygonF to;
    to << QPointF(300, 200) << QPointF(kWidth - 500, 0) << QPointF(kWidth, kHeight) << QPointF(0, kHeight - 400);
    QTransform t;
    QTransform::quadToQuad(from, to, t);
    return t;
}

QTransform TransformOf(int which)
{
    return which == 0 ? Rotation() : Perspective();
}

// The map the render uses: onto the mapped box, pixel centres at integers.
cv::Matx33d OpenCVMatrix(const QTransform& t, cv::Size& size)
{
    const QRectF box = t.mapRect(QRectF(0, 0, kWidth, kHeight));
    size = cv::Size(int(box.width()), int(box.height()));
    const QTransform placed = t * QTransform::fromTranslate(-box.left(), -box.top());
    const QTransform c = QTransform::fromTranslate(0.5, 0.5) * placed * QTransform::fromTranslate(-0.5, -0.5);
    return cv::Matx33d(c.m11(), c.m21(), c.m31(), c.m12(), c.m22(), c.m32(), c.m13(), c.m23(), c.m33());
}

// A document of the layer's size with n copies of the picture, blending
// stopped (the renders are timed, not the composition).
struct BenchDocument
{
    explicit BenchDocument(int layers = 1)
    {
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->StopBlending();
        document->SetDocumentSize(QSize(kWidth, kHeight));
        for (int i = 0; i < layers; ++i)
            document->InsertLayerWithImage(QStringLiteral("Layer"), Picture(), QPoint(0, 0), 0, 1.0, uint(i + 1));
        view.reset(new VLDocumentView);
        view->SetDocument(document);
    }
    KTDocumentInterface* document = nullptr;
    std::unique_ptr<VLDocumentView> view;
};

void BM_TransformTaskRender(benchmark::State& state)
{
    BenchDocument bench;
    const QTransform t = TransformOf(int(state.range(0)));
    for (auto _ : state) {
        TransformTask task(bench.document, t, &Picture(), 1, false);
        task.run();
    }
    state.SetLabel(state.range(0) == 0 ? "rotation" : "perspective");
}

void BM_OpenCVWarpPerspective(benchmark::State& state)
{
    cv::Size size;
    const cv::Matx33d m = OpenCVMatrix(TransformOf(int(state.range(0))), size);
    const cv::Mat& source = PictureMat();
    for (auto _ : state) {
        cv::Mat out = cv::Mat::zeros(size, CV_8UC4);
        cv::warpPerspective(source, out, m, size, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetLabel(state.range(0) == 0 ? "rotation" : "perspective");
}

void BM_MultiselectFiveLayers(benchmark::State& state)
{
    BenchDocument bench(5);
    QList<LayerData*> records;
    for (uint i = 1; i <= 5; ++i) {
        auto* record = new LayerData;
        record->layerImage = Picture();
        record->layerRect = QRect(0, 0, kWidth, kHeight);
        record->layerIndex = i;
        records << record;
    }
    for (auto _ : state) {
        MultiselectTransformTask task(bench.document, Rotation(), records, QPoint(0, 0));
        task.RunParallel();
    }
    qDeleteAll(records);
}

void BM_OpenCVFiveWarps(benchmark::State& state)
{
    cv::Size size;
    const cv::Matx33d m = OpenCVMatrix(Rotation(), size);
    for (auto _ : state)
        for (int i = 0; i < 5; ++i) {
            cv::Mat out = cv::Mat::zeros(size, CV_8UC4);
            cv::warpPerspective(PictureMat(), out, m, size, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
            benchmark::DoNotOptimize(out.data);
        }
}

void BM_ApplyRotatedLayer(benchmark::State& state)
{
    BenchDocument bench;
    bench.view->GetLayerSelection()->select(bench.view->GetModel()->index(0, 0), QItemSelectionModel::Select);
    TransformationThread thread;
    thread.start();
    thread.WaitForWorkObject();
    KestUndoStack* stack = bench.view->GetHistory();
    for (auto _ : state) {
        state.PauseTiming();
        thread.Begin(bench.view.get(), false);
        thread.PostTransform(Rotation());
        QMetaObject::invokeMethod(thread.GetWorkObject(), []() {}, Qt::BlockingQueuedConnection);
        state.ResumeTiming();
        thread.Apply(Rotation(), stack);
        state.PauseTiming();
        thread.End();
        stack->undo();
        state.ResumeTiming();
    }
}

VLWarpGrid MovedGrid()
{
    VLWarpGrid grid(4);
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j)
            grid[i].append(QPointF(i * (kWidth - 1) / 3.0, j * (kHeight - 1) / 3.0));
    grid[1][1] += QPointF(240, 130);
    grid[2][2] += QPointF(-180, 200);
    grid[3][0] += QPointF(150, -90);
    return grid;
}

void BM_WarpMesh(benchmark::State& state)
{
    WarpMesh::SetWorkerCount(int(state.range(0)));
    const VLWarpGrid grid = MovedGrid();
    for (auto _ : state) {
        WarpMesh mesh(grid, 3, 3, Picture());
        benchmark::DoNotOptimize(mesh.Render());
    }
    WarpMesh::SetWorkerCount(0);
    state.SetLabel(state.range(0) ? "pool tasks" : "default pool tasks");
}

// Argument 0: cv::INTER_NEAREST (the warp's own sampling), 1: cv::INTER_LINEAR.
void BM_OpenCVRemap(benchmark::State& state)
{
    // The inverse of the same surface is not closed-form: the map is the
    // warp's own inverse grid, made beforehand.
    const int interpolation = state.range(0) ? cv::INTER_LINEAR : cv::INTER_NEAREST;
    WarpMesh mesh(MovedGrid(), 3, 3, Picture());
    mesh.BuildForwardMap();
    mesh.BuildInverseGrid();
    const int w = mesh.GetDestinationWidth();
    const int h = mesh.GetDestinationHeight();
    cv::Mat map(h, w, CV_32FC2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            QPoint from(-1, -1);
            mesh.GetCell(x, y, from);
            map.at<cv::Vec2f>(y, x) = cv::Vec2f(float(from.x()), float(from.y()));
        }
    for (auto _ : state) {
        cv::Mat out;
        cv::remap(PictureMat(), out, map, cv::noArray(), interpolation, cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(out.data);
    }
}

// A 12 MP selection (4243 x 2828) with a soft edge column.
QRect CutRect()
{
    return QRect(700, 500, 4243, 2828);
}

void BM_CutCommit(benchmark::State& state)
{
    BenchDocument bench;
    VLImage<KTRGBA32i, 128, 128> mask(CutRect().width(), CutRect().height(), false);
    mask.Fill(KTRGBA32i(0xFFFFFFFFu));
    KestUndoStack* stack = bench.view->GetHistory();
    for (auto _ : state) {
        state.PauseTiming();
        bench.document->SetSelectionMask(mask, CutRect().topLeft());
        LayerCutPasteObject worker;
        worker.Begin(bench.view.get(), 1);
        worker.MoveNow(CutRect().topLeft() + QPoint(300, 200));
        state.ResumeTiming();
        worker.Commit(stack);
        state.PauseTiming();
        stack->undo();
        state.ResumeTiming();
    }
}

void BM_OpenCVMaskedCopy(benchmark::State& state)
{
    const QRect rect = CutRect();
    const cv::Mat part = PictureMat()(cv::Rect(rect.x(), rect.y(), rect.width(), rect.height())).clone();
    const cv::Mat mask(rect.height(), rect.width(), CV_8UC1, cv::Scalar(255));
    cv::Mat target = PictureMat().clone();
    for (auto _ : state) {
        cv::Mat at = target(cv::Rect(rect.x() + 300, rect.y() + 200, rect.width(), rect.height()));
        part.copyTo(at, mask);
        benchmark::DoNotOptimize(target.data);
    }
}

} // namespace

BENCHMARK(BM_TransformTaskRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenCVWarpPerspective)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MultiselectFiveLayers)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenCVFiveWarps)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ApplyRotatedLayer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WarpMesh)->Arg(1)->Arg(2)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenCVRemap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CutCommit)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenCVMaskedCopy)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    // The document view is a widget.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    // The program's pool and OpenCV's threads both as many as the
    // processors the run is pinned to (taskset -c 10-14 gives five).
    VLSizeGlobalPool();
    cv::setNumThreads(VLProcessorCount());
    KTDocumentFactory::InitInstance();
    // The pictures are made before any timing.
    Picture();
    PictureMat();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
