// The Bezier warp: a grid at rest gives its source back byte for byte, a
// moved node lands every pixel on the Bernstein sum, a fold gives the same
// pixels whatever the number of pool tasks, thin sources warp, the renders
// of a table of meshes keep the pixels of the first engine (the scatter with
// its nearest-source rule) bit for bit, and the selected part rides on its
// selection's geometry.
#include "VLEngineFixture.h"

#include "TransformationThread.h"
#include "WarpMesh.h"
#include "WarpTransformTask.h"

#include <VLMath.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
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

// The inverse grid by its rule, one source pixel after the other: every
// source pixel offers itself to the four destination cells around its
// landing point (floored), and a cell keeps the offer whose source position
// lies nearest the cell's position, a tie going to the smaller row, then
// column. Cells nobody offers stay transparent.
VLImage<KTRGBA32i, 128, 128> ScatterByTheRule(const WarpMesh& mesh, const VLImage<KTRGBA32i, 128, 128>& source)
{
    const int dw = mesh.GetDestinationWidth();
    const int dh = mesh.GetDestinationHeight();
    const QPoint origin = mesh.GetDestinationOrigin();
    std::vector<QPoint> held(std::size_t(dw) * dh, QPoint(-1, -1));
    const auto squared = [](qint64 dx, qint64 dy) { return dx * dx + dy * dy; };
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            const QPointF at = mesh.GetForwardPoint(x, y);
            const int fx = int(std::floor(at.x()));
            const int fy = int(std::floor(at.y()));
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int c = fx + dx - origin.x();
                    const int r = fy + dy - origin.y();
                    if (c < 0 || r < 0 || c >= dw || r >= dh)
                        continue;
                    QPoint& cell = held[std::size_t(r) * dw + c];
                    const qint64 px = fx + dx;
                    const qint64 py = fy + dy;
                    const qint64 mine = squared(x - px, y - py);
                    const qint64 theirs = squared(cell.x() - px, cell.y() - py);
                    if (cell.x() < 0 || mine < theirs ||
                        (mine == theirs && (y < cell.y() || (y == cell.y() && x < cell.x()))))
                        cell = QPoint(x, y);
                }
        }
    VLImage<KTRGBA32i, 128, 128> out(dw, dh, true);
    for (int r = 0; r < dh; ++r)
        for (int c = 0; c < dw; ++c) {
            const QPoint from = held[std::size_t(r) * dw + c];
            if (from.x() >= 0)
                out.SetPixel(c, r, source.GetPixel(from.x(), from.y()));
        }
    return out;
}

// FNV-1a over the size and the pixels.
quint64 Fingerprint(const VLImage<KTRGBA32i, 128, 128>& image)
{
    quint64 hash = 14695981039346656037ull;
    const auto mix = [&hash](quint32 value) {
        for (int k = 0; k < 4; ++k) {
            hash ^= (value >> (8 * k)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    };
    mix(quint32(image.Width()));
    mix(quint32(image.Height()));
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            mix(image.GetPixel(x, y).value);
    return hash;
}

// Pixels of the same size that differ, and the largest channel difference.
std::pair<int, int> Differing(const VLImage<KTRGBA32i, 128, 128>& a, const VLImage<KTRGBA32i, 128, 128>& b)
{
    int count = 0;
    int worst = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const quint32 p = a.GetPixel(x, y).value;
            const quint32 q = b.GetPixel(x, y).value;
            if (p == q)
                continue;
            ++count;
            for (int k = 0; k < 32; k += 8)
                worst = std::max(worst, std::abs(int((p >> k) & 0xFFu) - int((q >> k) & 0xFFu)));
        }
    return {count, worst};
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
    // Destination pixels are copies of source pixels or transparent, the
    // ones the full cell table names (which gives the same pixels again).
    mesh.BuildInverseGrid();
    EXPECT_EQ(Difference(mesh.Resample(), out), "");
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

// Golden renders (at rest, a bend, a self-overlapping fold, a steep turn, a
// magnification that leaves cells empty): the fingerprints are those of the
// first engine (the atomic scatter into a full cell table) on the same
// meshes and source, so a faster engine keeps its pixels bit for bit; the
// rule's own scatter above says which pixels differ should a fingerprint
// change. The source spans several tiles and the destinations several bands
// of rows.
TEST_F(WarpMeshTest, TodaysPixelsOnATableOfMeshes)
{
    const int w = 300, h = 200;
    struct Case
    {
        const char* name;
        VLWarpGrid grid;
        QPoint origin;
        QSize size;
        quint64 fingerprint;
    };
    VLWarpGrid bend = Rest(3, 3, w, h);
    bend[1][1] += QPointF(25.5, -12.25);
    bend[2][2] += QPointF(-18, 20.75);
    bend[3][0] += QPointF(30, -15);
    VLWarpGrid fold = Rest(3, 3, w, h);
    std::swap(fold[1], fold[2]);
    fold[1][2] += QPointF(40, 30);
    fold[2][1] += QPointF(-10, 90);
    fold[0][3] += QPointF(70, -150);
    VLWarpGrid magnified = Rest(3, 3, w, h);
    for (QVector<QPointF>& column : magnified)
        for (QPointF& node : column)
            node = node * 2.5 + QPointF(-7.3, 4.6);
    // Turned by 35 degrees about the centre: a source row's landing rows
    // climb steeply.
    VLWarpGrid turned = Rest(3, 3, w, h);
    for (QVector<QPointF>& column : turned)
        for (QPointF& node : column) {
            const QPointF d = node - QPointF(w / 2.0, h / 2.0);
            node = QPointF(w / 2.0, h / 2.0) + QPointF(d.x() * 0.819152 - d.y() * 0.573576,
                                                       d.x() * 0.573576 + d.y() * 0.819152);
        }
    const Case cases[] = {
        {"identity", Rest(3, 3, w, h), QPoint(0, 0), QSize(w, h), 0x059f1fa628059deaull},
        {"bend", bend, QPoint(0, -15), QSize(330, 215), 0x9935a91b31b795e7ull},
        {"fold", fold, QPoint(0, 0), QSize(w, h), 0xd7e9dc772a2a4dcaull},
        {"turned", turned, QPoint(-30, -68), QSize(360, 336), 0x9da10a73a8480e63ull},
        {"magnified", magnified, QPoint(-7, 5), QSize(748, 498), 0x8eb1c7513523ec39ull},
    };
    const VLImage<KTRGBA32i, 128, 128> source = Noise(w, h, 26, false);
    for (const Case& c : cases)
        for (const int workers : {1, 5}) {
            WarpMesh::SetWorkerCount(workers);
            WarpMesh mesh(c.grid, 3, 3, source);
            const VLImage<KTRGBA32i, 128, 128> out = mesh.Render();
            const std::string label = std::string(c.name) + ", " + std::to_string(workers) + " tasks";
            ASSERT_FALSE(out.IsEmpty()) << label;
            EXPECT_EQ(mesh.GetDestinationOrigin(), c.origin) << label;
            EXPECT_EQ(out.Size(), c.size) << label;
            EXPECT_EQ(Fingerprint(out), c.fingerprint) << label;
            const std::pair<int, int> off = Differing(out, ScatterByTheRule(mesh, source));
            EXPECT_EQ(off.first, 0) << label << ": pixels off the rule, by up to " << off.second << " levels";
            if (std::string(c.name) == "identity") {
                EXPECT_EQ(Difference(out, source), "") << label;
            }
        }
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
