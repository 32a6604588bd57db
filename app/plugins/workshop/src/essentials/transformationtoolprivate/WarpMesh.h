#pragma once

// One warp of one image along a tensor-product Bezier surface: every source
// pixel lands on the surface point of its normalised position (the forward
// map), the destination cells around each landing point take the nearest
// source pixel (the inverse grid), and the destination is filled by copying
// the chosen source pixels (no interpolation; cells nobody claims stay 0).
//
// The rule of a contested cell is a fixed total order (the nearer source
// position wins, a tie goes to the smaller row, then column), so the pixels
// never depend on how the work was spread. The destination is cut into bands
// of rows, each the only writer of its cells: the forward pass notes for
// every run of source pixels the destination rows it reaches, and each band
// lands again only the runs that reach it (the landing points are cheaper to
// compute twice than to store), keeps its cells in a table of its thread's
// that stays from render to render, and copies the chosen pixels straight
// into the result's tiles. The passes run on the calling thread and the
// global pool's idle threads (VLParallelFor).

#include <KTRGBA32i.h>
#include <VLImage.h>

#include <QPoint>
#include <QPointF>
#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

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

    // The forward pass, then the bands (no full cell table); a null image
    // for an empty source.
    VLImage<KTRGBA32i, 128, 128> Render();

    void BuildForwardMap();
    // The full cell table of the destination (for GetCell; Render does not
    // need it).
    void BuildInverseGrid();
    // A new tiled image of the destination size from the current source
    // through the inverse grid (empty before BuildForwardMap).
    VLImage<KTRGBA32i, 128, 128> Resample() const;

    // Another image of the same size warped through the geometry already
    // built (the selected part riding on its selection's warp).
    void SetSourceImage(const VLImage<KTRGBA32i, 128, 128>& source);

    QPoint GetDestinationOrigin() const { return QPoint(m_minX.load(), m_minY.load()); }
    int GetDestinationWidth() const { return m_destWidth; }
    int GetDestinationHeight() const { return m_destHeight; }
    // The landing point of source pixel (x, y), after BuildForwardMap.
    QPointF GetForwardPoint(int x, int y) const;
    // The source pixel a destination cell holds, after BuildInverseGrid;
    // false for an empty cell.
    bool GetCell(int column, int row, QPoint& source) const;

    // Threads per pass: the calling thread and the pool's (at least one).
    static int GetWorkerCount();
    // For tests and benchmarks: a fixed count, the calling thread included
    // (1: the calling thread alone; 0 goes back to the default).
    static void SetWorkerCount(int count);

private:
    // A destination cell while a band is made: the held source position
    // and its squared distance from the cell's position (the empty cell's is
    // the greatest there is).
    struct Cell
    {
        quint64 distance;
        quint64 source;
    };
    bool HasSurface() const;
    // The landing points of source pixels x0 .. x0 + count - 1 of row y
    // (count at most one run), each as the forward pass computes it.
    void Land(int y, int x0, int count, float* lx, float* ly) const;
    // The cells of destination rows [r0, r1) (relative to the origin), row
    // after row, from the runs that reach band b.
    void ScatterBand(int b, int r0, int r1, Cell* cells) const;
    // The result of the current source: from the full cell table when there
    // is one, else band by band.
    VLImage<KTRGBA32i, 128, 128> Gather() const;

    VLWarpGrid m_grid;
    int m_columnDegree = 0;
    int m_rowDegree = 0;
    VLImage<KTRGBA32i, 128, 128> m_source;
    int m_width = 0;
    int m_height = 0;
    bool m_surface = false;
    bool m_forwardBuilt = false;
    // Bernstein weight i of source column x at i * width + x.
    std::vector<double> m_columnWeights;
    // The row curves' points: point i of source row y at y * (n + 1) + i.
    std::vector<double> m_rowX;
    std::vector<double> m_rowY;
    // Runs of neighbouring source pixels of one row whose landing rows
    // (floored) stay within a few rows: the least and greatest of them.
    struct Run
    {
        int y;
        int x0;
        int count;
        double low;
        double high;
    };
    std::vector<std::vector<Run>> m_rowRuns;
    std::vector<Run> m_runs;
    // The runs that reach each band of destination rows: band b's at
    // m_bandRuns[m_bandStart[b] .. m_bandStart[b + 1]).
    std::vector<int> m_bandStart;
    std::vector<int> m_bandRuns;
    std::atomic<int> m_minX{2147483647};
    std::atomic<int> m_minY{2147483647};
    std::atomic<int> m_maxX{-2147483647 - 1};
    std::atomic<int> m_maxY{-2147483647 - 1};
    int m_destWidth = 0;
    int m_destHeight = 0;
    // The full cell table (BuildInverseGrid only), row-major: source y in the
    // high 32 bits, x in the low ones.
    std::unique_ptr<quint64[]> m_cells;
};
