#pragma once

// One warp of one image along a tensor-product Bezier surface: every source
// pixel lands on the surface point of its normalised position (the forward
// map), the destination cells around each landing point take the nearest
// source pixel (the inverse grid), and the destination is filled by copying
// the chosen source pixels (no interpolation; cells nobody claims stay 0).
//
// The three passes run row by row on the calling thread and the global
// pool's idle threads (VLParallelFor). Shared bounds and cells are atomic, and a
// contested cell keeps one candidate by a fixed total order (the nearer
// source position wins, a tie goes to the smaller row, then column), so the
// pixels never depend on how the rows were spread.

#include <KTRGBA32i.h>
#include <VLImage.h>

#include <QPoint>
#include <QPointF>
#include <QVector>

#include <atomic>
#include <memory>

// The control net: one vector per column, one point per row, in pixels of
// the image being warped.
using VLWarpGrid = QVector<QVector<QPointF>>;

class WarpMesh
{
public:
    // columnDegree n and rowDegree m: the grid holds n + 1 columns of m + 1
    // points. A grid that does not match the degrees leaves the mesh
    // without a surface: the source is then taken as lying at rest.
    WarpMesh(const VLWarpGrid& grid, int columnDegree, int rowDegree, const VLImage<KTRGBA32i, 128, 128>& source);
    ~WarpMesh();
    WarpMesh(const WarpMesh&) = delete;
    WarpMesh& operator=(const WarpMesh&) = delete;

    // The three passes; a null image for an empty source.
    VLImage<KTRGBA32i, 128, 128> Render();

    void BuildForwardMap();
    void BuildInverseGrid();
    // A new flat image of the destination size from the current source
    // through the inverse grid (empty before BuildInverseGrid).
    VLImage<KTRGBA32i, 128, 128> Resample() const;

    // Another image of the same size warped through the geometry already
    // built (the selected part riding on its selection's warp).
    void SetSourceImage(const VLImage<KTRGBA32i, 128, 128>& source);

    QPoint GetDestinationOrigin() const { return QPoint(m_minX.load(), m_minY.load()); }
    int GetDestinationWidth() const { return m_destWidth; }
    int GetDestinationHeight() const { return m_destHeight; }
    // The landing point of source pixel (x, y), after BuildForwardMap.
    QPointF GetForwardPoint(int x, int y) const;
    // The source pixel a destination cell holds; false for an empty cell.
    bool GetCell(int column, int row, QPoint& source) const;

    // Threads per pass: the calling thread and the pool's (at least one).
    static int GetWorkerCount();
    // For tests and benchmarks: a fixed count, the calling thread included
    // (1: the calling thread alone; 0 goes back to the default).
    static void SetWorkerCount(int count);

private:
    struct Landing
    {
        float x;
        float y;
    };
    bool HasSurface() const;

    VLWarpGrid m_grid;
    int m_columnDegree = 0;
    int m_rowDegree = 0;
    VLImage<KTRGBA32i, 128, 128> m_source;
    int m_width = 0;
    int m_height = 0;
    // Column-major: the H landing points of source column x at x * H.
    std::unique_ptr<Landing[]> m_forward;
    std::atomic<int> m_minX{2147483647};
    std::atomic<int> m_minY{2147483647};
    std::atomic<int> m_maxX{-2147483647 - 1};
    std::atomic<int> m_maxY{-2147483647 - 1};
    int m_destWidth = 0;
    int m_destHeight = 0;
    // Row-major cells: source y in the high 32 bits, x in the low ones.
    std::unique_ptr<std::atomic<quint64>[]> m_cells;
};
