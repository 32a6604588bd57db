#include "WarpMesh.h"

#include <VLMath.h>
#include <VLParallel.h>


#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <vector>

namespace {

constexpr quint64 kEmptyCell = (quint64(2147483647) << 32) | quint64(2147483647);
// More cells than this is an impossible destination (a control point
// dragged far beyond any canvas): refused as out of memory.
constexpr qint64 kMostCells = qint64(1) << 31;
// Source pixels landed at once, the most landing rows (floored) a run of
// them spans beyond its first, and destination rows per band: a band's cells
// (8 x 8 bytes per column) stay in the cache while its runs land, and most
// runs reach one band only.
constexpr int kRun = 128;
constexpr double kRunRows = 2.0;
constexpr int kBandRows = 8;
constexpr int kTile = 128;

std::atomic<int> s_warpWorkers{0};

quint64 PackCell(int x, int y)
{
    return (quint64(quint32(y)) << 32) | quint64(quint32(x));
}

int CellX(quint64 cell)
{
    return int(quint32(cell & 0xFFFFFFFFu));
}

int CellY(quint64 cell)
{
    return int(quint32(cell >> 32));
}

void AtomicMin(std::atomic<int>& target, int value)
{
    int current = target.load(std::memory_order_relaxed);
    while (value < current && !target.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
    }
}

void AtomicMax(std::atomic<int>& target, int value)
{
    int current = target.load(std::memory_order_relaxed);
    while (value > current && !target.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
    }
}

// Runs rowWork(row) for every row on the calling thread and the global
// pool's idle threads (the image library's row sharing, which a busy pool
// cannot starve) and passes the first exception on. A fixed worker count of
// one runs the rows on the calling thread alone; a larger one caps the
// helpers.
void RunPass(int rows, const std::function<void(int)>& rowWork)
{
    if (rows <= 0)
        return;
    const int fixed = s_warpWorkers.load();
    if (fixed == 1) {
        for (int row = 0; row < rows; ++row)
            rowWork(row);
        return;
    }
    VLParallelFor(rows, rowWork);
}

// The Bernstein weights of degree n at t for every index, 0^0 counting as 1.
void BernsteinWeights(int n, double t, double* weights)
{
    for (int i = 0; i <= n; ++i)
        weights[i] = VLMath::Bezier(n, i, t);
}

// The landing points of a run for a fixed column degree N: the same sums in
// the same order as the general loop, with the run's columns side by side
// and the sums kept in registers.
template <int N>
void LandRun(const double* weights, std::size_t stride, const double* rowX, const double* rowY, int count, float* lx,
             float* ly)
{
    double px[N + 1];
    double py[N + 1];
    const double* w[N + 1];
    for (int i = 0; i <= N; ++i) {
        px[i] = rowX[i];
        py[i] = rowY[i];
        w[i] = weights + std::size_t(i) * stride;
    }
    for (int k = 0; k < count; ++k) {
        double sumX = 0.0;
        double sumY = 0.0;
        for (int i = 0; i <= N; ++i) {
            sumX += w[i][k] * px[i];
            sumY += w[i][k] * py[i];
        }
        lx[k] = float(sumX);
        ly[k] = float(sumY);
    }
}

} // namespace

WarpMesh::WarpMesh(const VLWarpGrid& grid, int columnDegree, int rowDegree,
                   const VLImage<KTRGBA32i, 128, 128>& source)
    : m_grid(grid), m_columnDegree(columnDegree), m_rowDegree(rowDegree), m_source(source),
      m_width(source.Width()), m_height(source.Height())
{
}

WarpMesh::~WarpMesh() = default;

int WarpMesh::GetWorkerCount()
{
    const int fixed = s_warpWorkers.load();
    if (fixed > 0)
        return fixed;
    return VLProcessorCount();
}

void WarpMesh::SetWorkerCount(int count)
{
    s_warpWorkers.store(std::max(0, count));
    VLSetParallelHelperLimit(count > 1 ? count - 1 : 0);
}

bool WarpMesh::HasSurface() const
{
    if (m_columnDegree < 0 || m_rowDegree < 0 || m_grid.size() != m_columnDegree + 1)
        return false;
    for (const QVector<QPointF>& column : m_grid)
        if (column.size() != m_rowDegree + 1)
            return false;
    return true;
}

void WarpMesh::SetSourceImage(const VLImage<KTRGBA32i, 128, 128>& source)
{
    m_source = source;
}

void WarpMesh::Land(int y, int x0, int count, float* lx, float* ly) const
{
    if (!m_surface) {
        for (int k = 0; k < count; ++k) {
            lx[k] = float(double(x0 + k));
            ly[k] = float(double(y));
        }
        return;
    }
    // Each point is the sum over the row curve's points in index order, as
    // one pixel at a time would sum it; the columns of a run are summed side
    // by side.
    const int n = m_columnDegree;
    const double* rowX = &m_rowX[std::size_t(y) * (n + 1)];
    const double* rowY = &m_rowY[std::size_t(y) * (n + 1)];
    const double* weights = &m_columnWeights[std::size_t(x0)];
    const std::size_t stride = std::size_t(m_width);
    switch (n) {
    case 1:
        return LandRun<1>(weights, stride, rowX, rowY, count, lx, ly);
    case 2:
        return LandRun<2>(weights, stride, rowX, rowY, count, lx, ly);
    case 3:
        return LandRun<3>(weights, stride, rowX, rowY, count, lx, ly);
    case 4:
        return LandRun<4>(weights, stride, rowX, rowY, count, lx, ly);
    case 5:
        return LandRun<5>(weights, stride, rowX, rowY, count, lx, ly);
    default:
        break;
    }
    double sumX[kRun];
    double sumY[kRun];
    for (int k = 0; k < count; ++k) {
        sumX[k] = 0.0;
        sumY[k] = 0.0;
    }
    for (int i = 0; i <= n; ++i) {
        const double* w = &m_columnWeights[std::size_t(i) * m_width + x0];
        const double px = rowX[i];
        const double py = rowY[i];
        for (int k = 0; k < count; ++k) {
            sumX[k] += w[k] * px;
            sumY[k] += w[k] * py;
        }
    }
    for (int k = 0; k < count; ++k) {
        lx[k] = float(sumX[k]);
        ly[k] = float(sumY[k]);
    }
}

QPointF WarpMesh::GetForwardPoint(int x, int y) const
{
    if (!m_forwardBuilt || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return QPointF();
    float lx = 0.0f;
    float ly = 0.0f;
    Land(y, x, 1, &lx, &ly);
    return QPointF(lx, ly);
}

bool WarpMesh::GetCell(int column, int row, QPoint& source) const
{
    if (!m_cells || column < 0 || row < 0 || column >= m_destWidth || row >= m_destHeight)
        return false;
    const quint64 cell = m_cells[std::size_t(row) * m_destWidth + column];
    if (cell == kEmptyCell)
        return false;
    source = QPoint(CellX(cell), CellY(cell));
    return true;
}

void WarpMesh::BuildForwardMap()
{
    if (m_source.IsEmpty() || m_width <= 0 || m_height <= 0)
        return;
    const int n = m_columnDegree;
    const int m = m_rowDegree;
    m_surface = HasSurface();
    m_cells.reset();
    m_minX.store(2147483647);
    m_minY.store(2147483647);
    m_maxX.store(-2147483647 - 1);
    m_maxY.store(-2147483647 - 1);
    m_rowRuns.resize(std::size_t(m_height));
    // Weights of u per source column, computed once per render; the surface
    // is then summed per pixel from them (rows first, then columns).
    if (m_surface) {
        m_columnWeights.assign(std::size_t(m_width) * (n + 1), 0.0);
        std::vector<double> weights(std::size_t(n) + 1);
        for (int x = 0; x < m_width; ++x) {
            BernsteinWeights(n, m_width > 1 ? double(x) / (m_width - 1) : 0.0, weights.data());
            for (int i = 0; i <= n; ++i)
                m_columnWeights[std::size_t(i) * m_width + x] = weights[i];
        }
        m_rowX.assign(std::size_t(m_height) * (n + 1), 0.0);
        m_rowY.assign(std::size_t(m_height) * (n + 1), 0.0);
    }
    m_forwardBuilt = true;
    // The pass goes by source rows: the row's curve, then its runs' extents
    // and the border's.
    RunPass(m_height, [&](int y) {
        if (m_surface) {
            std::vector<double> vWeights(std::size_t(m) + 1);
            BernsteinWeights(m, m_height > 1 ? double(y) / (m_height - 1) : 0.0, vWeights.data());
            for (int i = 0; i <= n; ++i) {
                double px = 0.0;
                double py = 0.0;
                const QPointF* column = m_grid.at(i).constData();
                for (int j = 0; j <= m; ++j) {
                    px += vWeights[j] * column[j].x();
                    py += vWeights[j] * column[j].y();
                }
                m_rowX[std::size_t(y) * (n + 1) + i] = px;
                m_rowY[std::size_t(y) * (n + 1) + i] = py;
            }
        }
        const bool borderRow = y == 0 || y == m_height - 1;
        int minX = 2147483647, minY = 2147483647, maxX = -2147483647 - 1, maxY = -2147483647 - 1;
        float lx[kRun];
        float ly[kRun];
        std::vector<Run>& runs = m_rowRuns[std::size_t(y)];
        runs.clear();
        for (int x0 = 0; x0 < m_width; x0 += kRun) {
            const int count = std::min(kRun, m_width - x0);
            Land(y, x0, count, lx, ly);
            // A landing that is not a number reaches no cell: it leaves the
            // run's rows as they are.
            float least = std::numeric_limits<float>::infinity();
            float greatest = -least;
            for (int i = 0; i < count; ++i) {
                least = ly[i] < least ? ly[i] : least;
                greatest = ly[i] > greatest ? ly[i] : greatest;
            }
            if (!(greatest - least > float(kRunRows))) {
                runs.push_back(Run{y, x0, count, std::floor(double(least)), std::floor(double(greatest))});
            } else {
                // Cut where a run would span more rows.
                Run run{y, x0, 0, std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
                for (int i = 0; i < count; ++i) {
                    const double row = std::floor(double(ly[i]));
                    const double low = row < run.low ? row : run.low;
                    const double high = row > run.high ? row : run.high;
                    if (high - low > kRunRows) {
                        runs.push_back(run);
                        run = Run{y, x0 + i, 0, row, row};
                    } else if (low <= high) {
                        run.low = low;
                        run.high = high;
                    }
                    ++run.count;
                }
                runs.push_back(run);
            }
            // The border's landing points: every one of the first and last
            // rows, the first and last of the others.
            const auto take = [&](int i) {
                const int rx = int(std::lround(lx[i]));
                const int ry = int(std::lround(ly[i]));
                minX = std::min(minX, rx);
                maxX = std::max(maxX, rx);
                minY = std::min(minY, ry);
                maxY = std::max(maxY, ry);
            };
            if (borderRow) {
                for (int i = 0; i < count; ++i)
                    take(i);
            } else {
                if (x0 == 0)
                    take(0);
                if (x0 + count == m_width)
                    take(count - 1);
            }
        }
        if (minX <= maxX) {
            AtomicMin(m_minX, minX);
            AtomicMin(m_minY, minY);
            AtomicMax(m_maxX, maxX);
            AtomicMax(m_maxY, maxY);
        }
    });
    // The border's extent, both ends included.
    m_destWidth = m_maxX.load() - m_minX.load() + 1;
    m_destHeight = m_maxY.load() - m_minY.load() + 1;
    m_bandStart.clear();
    m_bandRuns.clear();
    if (m_destWidth <= 0 || m_destHeight <= 0)
        return;
    if (qint64(m_destWidth) * m_destHeight > kMostCells)
        throw std::bad_alloc();
    // A source pixel landing in row fy offers itself to rows fy and fy + 1:
    // a run reaches the bands of the rows from its lowest landing's to one
    // past its highest's.
    const int bands = (m_destHeight + kBandRows - 1) / kBandRows;
    const double originY = m_minY.load();
    m_runs.clear();
    for (const std::vector<Run>& runs : m_rowRuns)
        m_runs.insert(m_runs.end(), runs.begin(), runs.end());
    const auto bandsOf = [&](const Run& run, int& first, int& last) {
        const double low = run.low - originY;
        const double high = run.high + 1.0 - originY;
        if (!(low <= high) || high < 0.0 || low > m_destHeight - 1.0)
            return false;
        first = int(std::max(0.0, low)) / kBandRows;
        last = int(std::min(double(m_destHeight - 1), high)) / kBandRows;
        return true;
    };
    m_bandStart.assign(std::size_t(bands) + 1, 0);
    for (const Run& run : m_runs) {
        int first = 0, last = -1;
        if (bandsOf(run, first, last))
            for (int b = first; b <= last; ++b)
                ++m_bandStart[std::size_t(b) + 1];
    }
    for (int b = 0; b < bands; ++b)
        m_bandStart[std::size_t(b) + 1] += m_bandStart[std::size_t(b)];
    m_bandRuns.resize(std::size_t(m_bandStart[std::size_t(bands)]));
    std::vector<int> next(m_bandStart.begin(), m_bandStart.end() - 1);
    for (std::size_t at = 0; at < m_runs.size(); ++at) {
        int first = 0, last = -1;
        if (bandsOf(m_runs[at], first, last))
            for (int b = first; b <= last; ++b)
                m_bandRuns[std::size_t(next[std::size_t(b)]++)] = int(at);
    }
}

void WarpMesh::ScatterBand(int b, int r0, int r1, Cell* cells) const
{
    const int dw = m_destWidth;
    std::fill(cells, cells + std::size_t(r1 - r0) * dw, Cell{std::numeric_limits<quint64>::max(), kEmptyCell});
    const int originX = m_minX.load();
    const int originY = m_minY.load();
    // Landings whose floored rows fy or fy + 1 lie in the band, and whose
    // floored columns are not far outside the destination (which keeps the
    // integers below in range); a landing that is not a number fails both.
    const double lowest = double(originY) + r0 - 1.0;
    const double beyondY = double(originY) + r1;
    const double left = originX - 1.0;
    const double beyondX = double(originX) + dw + 1.0;
    float lx[kRun];
    float ly[kRun];
    for (int at = m_bandStart[std::size_t(b)]; at < m_bandStart[std::size_t(b) + 1]; ++at) {
        const Run& run = m_runs[std::size_t(m_bandRuns[std::size_t(at)])];
        const int y = run.y;
        const int x0 = run.x0;
        const int count = run.count;
        Land(y, x0, count, lx, ly);
        for (int i = 0; i < count; ++i) {
            const double vy = ly[i];
            const double vx = lx[i];
            if (!(vy >= lowest && vy < beyondY && vx >= left && vx < beyondX))
                continue;
            int fx = int(vx);
            fx -= fx > vx ? 1 : 0;
            int fy = int(vy);
            fy -= fy > vy ? 1 : 0;
            const int x = x0 + i;
            const quint64 candidate = PackCell(x, y);
            // The contested cell's rule: the nearer source position wins;
            // at equal distance the smaller row, then the smaller column
            // (the packed position's order).
            const qint64 ex = qint64(x) - fx;
            const qint64 ey = qint64(y) - fy;
            const quint64 across[2] = {quint64(ex * ex), quint64((ex - 1) * (ex - 1))};
            const quint64 down[2] = {quint64(ey * ey), quint64((ey - 1) * (ey - 1))};
            const auto offer = [&](Cell& cell, quint64 distance) {
                if (distance < cell.distance || (distance == cell.distance && candidate < cell.source)) {
                    cell.distance = distance;
                    cell.source = candidate;
                }
            };
            const int r = fy - originY;
            const int c = fx - originX;
            if (r >= r0 && r + 1 < r1 && c >= 0 && c + 1 < dw) {
                // All four cells in the band (most landings).
                Cell* line = cells + std::size_t(r - r0) * dw + c;
                offer(line[0], across[0] + down[0]);
                offer(line[1], across[1] + down[0]);
                offer(line[dw], across[0] + down[1]);
                offer(line[dw + 1], across[1] + down[1]);
                continue;
            }
            for (int dy = 0; dy < 2; ++dy) {
                if (r + dy < r0 || r + dy >= r1)
                    continue;
                Cell* line = cells + std::size_t(r + dy - r0) * dw;
                for (int dx = 0; dx < 2; ++dx)
                    if (c + dx >= 0 && c + dx < dw)
                        offer(line[c + dx], across[dx] + down[dy]);
            }
        }
    }
}

namespace {

// A band's cells in its thread's own table, kept for the next band and the
// next render.
template <typename C>
C* BandCells(std::size_t count)
{
    thread_local std::vector<C> t_cells;
    if (t_cells.size() < count)
        t_cells.resize(count);
    return t_cells.data();
}

} // namespace

void WarpMesh::BuildInverseGrid()
{
    if (!m_forwardBuilt || m_destWidth <= 0 || m_destHeight <= 0)
        return;
    const qint64 cells = qint64(m_destWidth) * m_destHeight;
    if (cells > kMostCells)
        throw std::bad_alloc();
    m_cells.reset(new quint64[std::size_t(cells)]);
    const int bands = int(m_bandStart.size()) - 1;
    RunPass(bands, [&](int b) {
        const int r0 = b * kBandRows;
        const int r1 = std::min(m_destHeight, r0 + kBandRows);
        const std::size_t size = std::size_t(r1 - r0) * m_destWidth;
        Cell* cells = BandCells<Cell>(size);
        ScatterBand(b, r0, r1, cells);
        quint64* out = &m_cells[std::size_t(r0) * m_destWidth];
        for (std::size_t i = 0; i < size; ++i)
            out[i] = cells[i].source;
    });
}

VLImage<KTRGBA32i, 128, 128> WarpMesh::Gather() const
{
    const int dw = m_destWidth;
    const int dh = m_destHeight;
    VLImage<KTRGBA32i, 128, 128> result(dw, dh, true);
    result.TakeAttributes(m_source);
    // The result's tiles, made on the pool (they come from the block pool,
    // as the drag's earlier renders gave theirs back). Every pixel inside
    // the image is written below: only the tiles on the right and bottom
    // edges are cleared first, for their parts beyond it.
    const int tilesX = (dw + kTile - 1) / kTile;
    const int tilesY = (dh + kTile - 1) / kTile;
    std::vector<KTRGBA32i*> tiles(std::size_t(tilesX) * tilesY, nullptr);
    RunPass(tilesY, [&](int ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            const bool edge = (tx + 1) * kTile > dw || (ty + 1) * kTile > dh;
            VLImageBlock* block = VLImageBlocks::Allocate(VLImage<KTRGBA32i, 128, 128>::TileBytes, edge);
            tiles[std::size_t(ty) * tilesX + tx] = static_cast<KTRGBA32i*>(block->data);
            result.AdoptTile(tx, ty, block);
        }
    });
    // The source's pixels by tile (an absent tile reads from a zero one),
    // or its flat buffer.
    static const std::vector<KTRGBA32i> zeroTile(std::size_t(kTile) * kTile, KTRGBA32i(0u));
    const VLImage<KTRGBA32i, 128, 128>& source = m_source;
    const quint32 sw = quint32(source.Width());
    const quint32 sh = quint32(source.Height());
    const bool tiled = source.IsTiled();
    const KTRGBA32i* flat = tiled ? nullptr : source.ConstBits();
    const quint32 sourceTilesX = (sw + kTile - 1) / kTile;
    std::vector<const KTRGBA32i*> sourceTiles;
    if (tiled) {
        sourceTiles.resize(std::size_t(sourceTilesX) * ((sh + kTile - 1) / kTile));
        for (int ty = 0; quint32(ty) * kTile < sh; ++ty)
            for (int tx = 0; quint32(tx) < sourceTilesX; ++tx) {
                const KTRGBA32i* tile = source.GetTile(tx, ty);
                sourceTiles[std::size_t(ty) * sourceTilesX + tx] = tile ? tile : zeroTile.data();
            }
    }
    // sourceOf(i): the source position of the band's i-th cell. An empty
    // cell's position lies beyond every source.
    const auto copyRows = [&](int r0, int r1, const auto& sourceOf) {
        for (int r = r0; r < r1; ++r) {
            const std::size_t line = std::size_t(r - r0) * dw;
            KTRGBA32i* const* tileRow = &tiles[std::size_t(r / kTile) * tilesX];
            const int inY = (r % kTile) * kTile;
            for (int tx = 0; tx < tilesX; ++tx) {
                KTRGBA32i* out = tileRow[tx] + inY;
                const int c0 = tx * kTile;
                const int count = std::min(dw - c0, kTile);
                const std::size_t first = line + std::size_t(c0);
                if (tiled) {
                    for (int c = 0; c < count; ++c) {
                        const quint64 cell = sourceOf(first + c);
                        const quint32 x = quint32(cell);
                        const quint32 y = quint32(cell >> 32);
                        out[c].value = x < sw && y < sh ? sourceTiles[(y / kTile) * sourceTilesX + x / kTile]
                                                                     [(y % kTile) * kTile + x % kTile]
                                                                         .value
                                                        : 0u;
                    }
                } else {
                    for (int c = 0; c < count; ++c) {
                        const quint64 cell = sourceOf(first + c);
                        const quint32 x = quint32(cell);
                        const quint32 y = quint32(cell >> 32);
                        out[c].value = flat && x < sw && y < sh ? flat[std::size_t(y) * sw + x].value : 0u;
                    }
                }
            }
        }
    };
    const int bands = int(m_bandStart.size()) - 1;
    if (m_cells) {
        RunPass(bands, [&](int b) {
            const int r0 = b * kBandRows;
            const int r1 = std::min(dh, r0 + kBandRows);
            const quint64* cells = &m_cells[std::size_t(r0) * dw];
            copyRows(r0, r1, [cells](std::size_t i) { return cells[i]; });
        });
        return result;
    }
    RunPass(bands, [&](int b) {
        const int r0 = b * kBandRows;
        const int r1 = std::min(dh, r0 + kBandRows);
        Cell* cells = BandCells<Cell>(std::size_t(r1 - r0) * dw);
        ScatterBand(b, r0, r1, cells);
        copyRows(r0, r1, [cells](std::size_t i) { return cells[i].source; });
    });
    return result;
}

VLImage<KTRGBA32i, 128, 128> WarpMesh::Resample() const
{
    if (!m_forwardBuilt || m_destWidth <= 0 || m_destHeight <= 0)
        return VLImage<KTRGBA32i, 128, 128>();
    return Gather();
}

VLImage<KTRGBA32i, 128, 128> WarpMesh::Render()
{
    if (m_source.IsEmpty())
        return VLImage<KTRGBA32i, 128, 128>();
    BuildForwardMap();
    return Resample();
}
