#include "WarpMesh.h"

#include <VLMath.h>
#include <VLParallel.h>


#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <vector>

namespace {

constexpr quint64 kEmptyCell = (quint64(2147483647) << 32) | quint64(2147483647);
// More cells than this is an impossible destination (a control point
// dragged far beyond any canvas): refused as out of memory.
constexpr qint64 kMostCells = qint64(1) << 31;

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

qint64 SquaredDistance(quint64 cell, qint64 px, qint64 py)
{
    const qint64 dx = qint64(CellX(cell)) - px;
    const qint64 dy = qint64(CellY(cell)) - py;
    return dx * dx + dy * dy;
}

// The fixed rule of a contested cell: the nearer source position wins; at
// equal distance the smaller row, then the smaller column.
bool Wins(quint64 candidate, quint64 held, qint64 px, qint64 py)
{
    const qint64 a = SquaredDistance(candidate, px, py);
    const qint64 b = SquaredDistance(held, px, py);
    return a < b || (a == b && candidate < held);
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

} // namespace

WarpMesh::WarpMesh(const VLWarpGrid& grid, int columnDegree, int rowDegree,
                   const VLImage<KTRGBA32i, 128, 128>& source)
    : m_grid(grid), m_columnDegree(columnDegree), m_rowDegree(rowDegree), m_source(source),
      m_width(source.Width()), m_height(source.Height())
{
    // Every point is written by the first pass: the map is not cleared here
    // (that would cost the calling thread a pass over the whole map).
    if (!source.IsEmpty())
        m_forward.reset(new Landing[std::size_t(m_width) * std::size_t(m_height)]);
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

QPointF WarpMesh::GetForwardPoint(int x, int y) const
{
    if (!m_forward || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return QPointF();
    const Landing& l = m_forward[std::size_t(y) * m_width + x];
    return QPointF(l.x, l.y);
}

bool WarpMesh::GetCell(int column, int row, QPoint& source) const
{
    if (!m_cells || column < 0 || row < 0 || column >= m_destWidth || row >= m_destHeight)
        return false;
    const quint64 cell = m_cells[std::size_t(row) * m_destWidth + column].load(std::memory_order_relaxed);
    if (cell == kEmptyCell)
        return false;
    source = QPoint(CellX(cell), CellY(cell));
    return true;
}

void WarpMesh::BuildForwardMap()
{
    if (!m_forward)
        return;
    const int n = m_columnDegree;
    const int m = m_rowDegree;
    const bool surface = HasSurface();
    // Weights of u per source column, computed once per render; the surface
    // is then summed per pixel from them (rows first, then columns).
    std::vector<double> uWeights;
    if (surface) {
        uWeights.resize(std::size_t(m_width) * (n + 1));
        for (int x = 0; x < m_width; ++x)
            BernsteinWeights(n, m_width > 1 ? double(x) / (m_width - 1) : 0.0, &uWeights[std::size_t(x) * (n + 1)]);
    }
    // The pass goes by source rows, along the map's storage.
    RunPass(m_height, [&](int y) {
        std::vector<double> vWeights(std::size_t(m) + 1);
        std::vector<QPointF> rowPoints(std::size_t(n) + 1);
        if (surface) {
            BernsteinWeights(m, m_height > 1 ? double(y) / (m_height - 1) : 0.0, vWeights.data());
            for (int i = 0; i <= n; ++i) {
                double px = 0.0;
                double py = 0.0;
                const QPointF* column = m_grid.at(i).constData();
                for (int j = 0; j <= m; ++j) {
                    px += vWeights[j] * column[j].x();
                    py += vWeights[j] * column[j].y();
                }
                rowPoints[i] = QPointF(px, py);
            }
        }
        Landing* out = &m_forward[std::size_t(y) * m_width];
        const bool borderRow = y == 0 || y == m_height - 1;
        int minX = 2147483647, minY = 2147483647, maxX = -2147483647 - 1, maxY = -2147483647 - 1;
        for (int x = 0; x < m_width; ++x) {
            double lx = x;
            double ly = y;
            if (surface) {
                const double* w = &uWeights[std::size_t(x) * (n + 1)];
                lx = 0.0;
                ly = 0.0;
                for (int i = 0; i <= n; ++i) {
                    lx += w[i] * rowPoints[i].x();
                    ly += w[i] * rowPoints[i].y();
                }
            }
            out[x].x = float(lx);
            out[x].y = float(ly);
            if (borderRow || x == 0 || x == m_width - 1) {
                const int rx = int(std::lround(out[x].x));
                const int ry = int(std::lround(out[x].y));
                minX = std::min(minX, rx);
                maxX = std::max(maxX, rx);
                minY = std::min(minY, ry);
                maxY = std::max(maxY, ry);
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
}

void WarpMesh::BuildInverseGrid()
{
    if (!m_forward || m_destWidth <= 0 || m_destHeight <= 0)
        return;
    const qint64 cells = qint64(m_destWidth) * m_destHeight;
    if (cells > kMostCells)
        throw std::bad_alloc();
    m_cells.reset(new std::atomic<quint64>[std::size_t(cells)]);
    RunPass(m_destHeight, [&](int row) {
        std::atomic<quint64>* line = &m_cells[std::size_t(row) * m_destWidth];
        for (int c = 0; c < m_destWidth; ++c)
            line[c].store(kEmptyCell, std::memory_order_relaxed);
    });
    const int originX = m_minX.load();
    const int originY = m_minY.load();
    RunPass(m_height, [&](int y) {
        const Landing* in = &m_forward[std::size_t(y) * m_width];
        for (int x = 0; x < m_width; ++x) {
            const double lx = std::floor(double(in[x].x));
            const double ly = std::floor(double(in[x].y));
            // Far outside the destination: nothing to offer (and no
            // integer overflow below).
            if (lx < originX - 1.0 || ly < originY - 1.0 || lx > double(originX) + m_destWidth ||
                ly > double(originY) + m_destHeight)
                continue;
            const int fx = int(lx);
            const int fy = int(ly);
            const quint64 candidate = PackCell(x, y);
            for (int dy = 0; dy < 2; ++dy) {
                const int r = fy + dy - originY;
                if (r < 0 || r >= m_destHeight)
                    continue;
                for (int dx = 0; dx < 2; ++dx) {
                    const int c = fx + dx - originX;
                    if (c < 0 || c >= m_destWidth)
                        continue;
                    std::atomic<quint64>& cell = m_cells[std::size_t(r) * m_destWidth + c];
                    const qint64 px = fx + dx;
                    const qint64 py = fy + dy;
                    quint64 held = cell.load(std::memory_order_relaxed);
                    while (held == kEmptyCell || Wins(candidate, held, px, py)) {
                        if (cell.compare_exchange_weak(held, candidate, std::memory_order_relaxed))
                            break;
                    }
                }
            }
        }
    });
}

VLImage<KTRGBA32i, 128, 128> WarpMesh::Resample() const
{
    VLImage<KTRGBA32i, 128, 128> result;
    if (!m_cells || m_destWidth <= 0 || m_destHeight <= 0)
        return result;
    result = VLImage<KTRGBA32i, 128, 128>(m_destWidth, m_destHeight, false);
    result.TakeAttributes(m_source);
    KTRGBA32i* bits = result.Bits();
    const VLImage<KTRGBA32i, 128, 128>& source = m_source;
    const int sw = source.Width();
    const int sh = source.Height();
    RunPass(m_destHeight, [&](int row) {
        const std::atomic<quint64>* line = &m_cells[std::size_t(row) * m_destWidth];
        KTRGBA32i* out = bits + std::size_t(row) * m_destWidth;
        for (int c = 0; c < m_destWidth; ++c) {
            const quint64 cell = line[c].load(std::memory_order_relaxed);
            if (cell == kEmptyCell)
                continue;
            const int x = CellX(cell);
            const int y = CellY(cell);
            if (x >= sw || y >= sh)
                continue;
            int run = 0;
            const KTRGBA32i* p = source.ConstRow(x, y, &run);
            if (p)
                out[c] = *p;
        }
    });
    return result;
}

VLImage<KTRGBA32i, 128, 128> WarpMesh::Render()
{
    if (!m_forward)
        return VLImage<KTRGBA32i, 128, 128>();
    BuildForwardMap();
    BuildInverseGrid();
    return Resample();
}
