// The Bezier warp: a grid at rest gives its source back byte for byte, a
// moved node lands every pixel on the Bernstein sum, a fold gives the same
// pixels whatever the number of pool tasks, thin sources warp, and the
// selected part rides on its selection's geometry.
#include "VLEngineFixture.h"

#include "TransformationThread.h"
#include "WarpMesh.h"
#include "WarpTransformTask.h"

#include <VLMath.h>

#include <cmath>
#include <vector>

namespace {

// A grid of (n + 1) x (m + 1) nodes spread evenly over a w x h image.
VLWarpGrid Rest(int n, int m, int w, int h)
{
    VLWarpGrid grid(n + 1);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j)
            grid[i].append(QPointF(double(i) * (w - 1) / n, double(j) * (h - 1) / m));
    return grid;
}

class WarpMeshTest : public EngineTest
{
protected:
    void TearDown() override
    {
        WarpMesh::SetWorkerCount(0);
        EngineTest::TearDown();
    }
};

TEST_F(WarpMeshTest, AGridAtRestGivesItsSourceBack)
{
    struct Case
    {
        int w, h, n, m;
    };
    for (const Case& c : {Case{64, 48, 3, 3}, Case{37, 91, 2, 4}, Case{1, 20, 2, 2}, Case{20, 1, 2, 2}}) {
        const VLImage<KTRGBA32i, 128, 128> source = Noise(c.w, c.h, 21, false);
        WarpMesh mesh(Rest(c.n, c.m, c.w, c.h), c.n, c.m, source);
        const VLImage<KTRGBA32i, 128, 128> out = mesh.Render();
        EXPECT_EQ(mesh.GetDestinationOrigin(), QPoint(0, 0)) << c.w << "x" << c.h;
        EXPECT_EQ(Difference(out, source), "") << c.w << "x" << c.h;
    }
    WarpMesh empty(Rest(3, 3, 10, 10), 3, 3, VLImage<KTRGBA32i, 128, 128>());
    EXPECT_TRUE(empty.Render().IsEmpty());
}

TEST_F(WarpMeshTest, AMovedNodeLandsEveryPixelOnTheBernsteinSumAndGrowsTheBorder)
{
    const int w = 50, h = 40;
    VLWarpGrid grid = Rest(3, 3, w, h);
    grid[1][1] += QPointF(7.5, -4.25);
    grid[3][0] += QPointF(12, -6);
    const VLImage<KTRGBA32i, 128, 128> source = Noise(w, h, 22);
    WarpMesh mesh(grid, 3, 3, source);
    const VLImage<KTRGBA32i, 128, 128> out = mesh.Render();
    std::vector<const QPointF*> columns;
    for (const QVector<QPointF>& column : grid)
        columns.push_back(column.constData());
    double worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QPointF expected = VLMath::GetPointByBezier(double(x) / (w - 1), double(y) / (h - 1), 3, 3,
                                                              columns.data());
            const QPointF actual = mesh.GetForwardPoint(x, y);
            worst = std::max(worst, std::hypot(expected.x() - actual.x(), expected.y() - actual.y()));
        }
    EXPECT_LT(worst, 1e-3);
    // The corner pulled out and up widens the destination by its move.
    EXPECT_EQ(mesh.GetDestinationOrigin().y(), -6);
    EXPECT_EQ(out.Width(), w + 12);
    // Destination pixels are copies of source pixels or transparent.
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            QPoint from;
            if (mesh.GetCell(x, y, from))
                ASSERT_EQ(out.GetPixel(x, y).value, source.GetPixel(from.x(), from.y()).value);
            else
                ASSERT_EQ(out.GetPixel(x, y).value, 0u);
        }
}

TEST_F(WarpMeshTest, AFoldGivesTheSamePixelsWithOneAndEightPoolTasks)
{
    const int w = 120, h = 90;
    VLWarpGrid grid = Rest(3, 3, w, h);
    // The inner columns cross: the surface folds over itself.
    std::swap(grid[1], grid[2]);
    grid[1][2] += QPointF(20, 15);
    const VLImage<KTRGBA32i, 128, 128> source = Noise(w, h, 23);
    VLImage<KTRGBA32i, 128, 128> results[2];
    const int workers[2] = {1, 8};
    for (int k = 0; k < 2; ++k) {
        WarpMesh::SetWorkerCount(workers[k]);
        EXPECT_EQ(WarpMesh::GetWorkerCount(), workers[k]);
        WarpMesh mesh(grid, 3, 3, source);
        results[k] = mesh.Render();
    }
    ASSERT_FALSE(results[0].IsEmpty());
    EXPECT_EQ(Difference(results[0], results[1]), "");
}

TEST_F(WarpMeshTest, AWarpedPartLandsWhereItsSelectionDoes)
{
    Bind(QSize(200, 200));
    const VLImage<KTRGBA32i, 128, 128> source = Noise(80, 60, 24);
    const uint layer = AddLayer(source, QPoint(20, 20));
    SelectRect(QRect(30, 30, 40, 30));
    ASSERT_TRUE(document->RequestAdditionalLayer(layer, false));
    const VLImage<KTRGBA32i, 128, 128> selection = document->GetSelectionMask().Clone(false);
    const QPoint selectionOffset(30, 30);
    VLWarpGrid grid = Rest(2, 2, 40, 30);
    grid[1][1] += QPointF(6, 3);
    grid[2][2] += QPointF(5, 8);
    const VLImage<KTRGBA32i, 128, 128> part = source.Copy(QRect(10, 10, 40, 30));
    WarpTransformSelectionTask task(document, part, QPoint(30, 30), selection, &selectionOffset, layer, grid, 2, 2,
                                    false);
    task.run();
    const QPoint at = document->GetSelectionMaskOffset();
    EXPECT_EQ(document->GetAdditionalLayerRect(layer).topLeft(), at);
    const VLImage<KTRGBA32i, 128, 128> warpedSelection = document->GetSelectionMask();
    const VLImage<KTRGBA32i, 128, 128>* warpedPart = document->GetAdditionalLayerImage(layer);
    ASSERT_NE(warpedPart, nullptr);
    ASSERT_EQ(warpedPart->Size(), warpedSelection.Size());
    for (int y = 0; y < warpedSelection.Height(); ++y)
        for (int x = 0; x < warpedSelection.Width(); ++x)
            ASSERT_EQ(warpedSelection.GetPixel(x, y).value == 0, warpedPart->GetPixel(x, y).value == 0)
                << x << ", " << y;
    document->RemoveAdditionalLayer(layer);
}

TEST_F(WarpMeshTest, ALayerWarpAtRestThroughTheThreadChangesNothing)
{
    Bind(QSize(120, 120));
    const VLImage<KTRGBA32i, 128, 128> source = Noise(60, 50, 25);
    const uint layer = AddLayer(source, QPoint(10, 15));
    SelectLayers({layer});
    TransformationThread thread;
    thread.start();
    thread.WaitForWorkObject();
    thread.SetWarp(true);
    ASSERT_TRUE(thread.Begin(view.get(), false));
    ASSERT_EQ(thread.GetWorkObject()->GetMode(), WorkMode_WarpLayer);
    thread.SetWarpGrid(Rest(4, 4, 60, 50));
    thread.SetWarpDegrees(4, 4);
    ASSERT_TRUE(thread.PostTransform(QTransform()));
    Barrier(thread.GetWorkObject());
    EXPECT_EQ(Difference(Layer(layer), source), "");
    EXPECT_EQ(document->GetLayerRect(layer), QRect(10, 15, 60, 50));
    VLWarpGrid bent = Rest(4, 4, 60, 50);
    bent[4][4] += QPointF(10, 10);
    thread.SetWarpGrid(bent);
    ASSERT_TRUE(thread.PostTransform(QTransform()));
    Barrier(thread.GetWorkObject());
    EXPECT_EQ(document->GetLayerRect(layer), QRect(10, 15, 70, 60));
    EXPECT_TRUE(thread.Cancel());
    EXPECT_EQ(Difference(Layer(layer), source), "");
    thread.End();
}

} // namespace
