#pragma once

// The anti-aliased coverage of a path's area over the pixels of a mask, as
// the painter's anti-aliased fill gives it: the area of each pixel inside
// the outline to the closest level, the path's fill rule (non-zero or
// even-odd) applied to the accumulated winding of the pixel, curves
// flattened finely, coordinates rounded to 1/64 pixel as the painter rounds
// them. Axis-aligned edges get the painter's levels exactly, slanted ones
// come within a level of the painter's (two at the tips of thin spikes,
// where the painter's subpixel steps add up). Pixel (x, y) covers
// [x, x + 1) x [y, y + 1) of the path's coordinates.
//
// Rows go in bands on the global pool; each row costs its edges and its
// spans, so rows crossing hundreds of edges stay cheap. Only pixels of
// non-zero coverage are written: the targets hold zeros beforehand.

#include <QPainterPath>
#include <QtGlobal>

#include <cstddef>
#include <vector>

class VLCoverageRaster
{
public:
    VLCoverageRaster(const QPainterPath& path, int width, int height);

    // Either target may be null. plane: one byte a pixel, the level;
    // words: one 32-bit word a pixel, the level in the top byte (opaque
    // black at that coverage, premultiplied). Both width pixels a row.
    void Fill(quint8* plane, quint32* words) const;

    // The rows from ... to (exclusive) alone, on the calling thread.
    void FillRows(int from, int to, quint8* plane, quint32* words) const;

    // The level of an accumulated winding under the fill rule.
    static int Level(double winding, bool evenOdd);

private:
    struct Edge
    {
        double x0, y0, x1, y1;  // y0 < y1
        double dxdy;
        double dir;  // +1 downwards, -1 upwards
    };
    void AddSegment(double ax, double ay, double bx, double by);
    void AddClipped(double ax, double ay, double bx, double by);

    int m_width;
    int m_height;
    bool m_evenOdd;
    std::vector<Edge> m_edges;  // sorted by y0
};
