#include "VLCoverageRaster.h"

#include "VLParallelRows.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The painter keeps outline coordinates in 1/64 pixel.
double Snap(double v)
{
    return std::floor(v * 64.0 + 0.5) / 64.0;
}

// Flattened curves stay within this distance of the true curve, well below
// what a level of coverage can show on a pixel's edge.
constexpr double kFlatness = 0.02;

// Cells of a row that edges touched: inclusive ranges, merged after sorting.
using Range = std::pair<int, int>;

// Adds one edge's part within a row (x from xa to xb over dy of the row,
// signed by direction) to the row's cells: the cell under the edge gets the
// area to its right, the cells after it the rest, so that a running sum
// over the row gives each pixel's winding-weighted coverage.
void Accumulate(double* acc, double xa, double xb, double d, std::vector<Range>& ranges)
{
    const double x0 = std::min(xa, xb);
    const double x1 = std::max(xa, xb);
    const double x0floor = std::floor(x0);
    const int x0i = int(x0floor);
    const double x1ceil = std::ceil(x1);
    const int x1i = int(x1ceil);
    if (x1i <= x0i + 1) {
        const double xmf = 0.5 * (xa + xb) - x0floor;
        acc[x0i] += d - d * xmf;
        acc[x0i + 1] += d * xmf;
        ranges.emplace_back(x0i, x0i + 1);
        return;
    }
    const double s = 1.0 / (x1 - x0);
    const double x0f = x0 - x0floor;
    const double a0 = 0.5 * s * (1.0 - x0f) * (1.0 - x0f);
    const double x1f = x1 - x1ceil + 1.0;
    const double am = 0.5 * s * x1f * x1f;
    acc[x0i] += d * a0;
    if (x1i == x0i + 2) {
        acc[x0i + 1] += d * (1.0 - a0 - am);
    } else {
        const double a1 = s * (1.5 - x0f);
        acc[x0i + 1] += d * (a1 - a0);
        for (int xi = x0i + 2; xi < x1i - 1; ++xi)
            acc[xi] += d * s;
        const double a2 = a1 + double(x1i - x0i - 3) * s;
        acc[x1i - 1] += d * (1.0 - a2 - am);
    }
    acc[x1i] += d * am;
    ranges.emplace_back(x0i, x1i);
}

void FillSpan(quint8* plane, quint32* words, int from, int to, int level)
{
    if (level == 0 || from >= to)
        return;
    if (plane)
        std::fill(plane + from, plane + to, quint8(level));
    if (words)
        std::fill(words + from, words + to, quint32(level) << 24);
}

} // namespace

VLCoverageRaster::VLCoverageRaster(const QPainterPath& path, int width, int height)
    : m_width(std::max(0, width)), m_height(std::max(0, height)), m_evenOdd(path.fillRule() == Qt::OddEvenFill)
{
    if (m_width == 0 || m_height == 0)
        return;
    QPointF start;
    QPointF last;
    bool open = false;
    const auto lineTo = [&](const QPointF& to) {
        AddSegment(Snap(last.x()), Snap(last.y()), Snap(to.x()), Snap(to.y()));
        last = to;
    };
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // A fill closes every subpath.
            if (open)
                lineTo(start);
            start = last = QPointF(e.x, e.y);
            open = true;
            break;
        case QPainterPath::LineToElement:
            lineTo(QPointF(e.x, e.y));
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= count)
                break;
            const QPointF p0 = last;
            const QPointF p1(e.x, e.y);
            const QPointF p2(path.elementAt(i + 1).x, path.elementAt(i + 1).y);
            const QPointF p3(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
            i += 2;
            // Chords of n equal steps in the parameter stay within
            // max|B''| / (8 n^2) of the curve.
            const QPointF d1 = p0 - 2 * p1 + p2;
            const QPointF d2 = p1 - 2 * p2 + p3;
            const double bend = 6.0 * std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
            const double wanted = std::ceil(std::sqrt(bend / (8.0 * kFlatness)));
            const int steps = std::isfinite(wanted) ? int(std::clamp(wanted, 1.0, 4096.0)) : 1;
            for (int k = 1; k <= steps; ++k) {
                const double t = double(k) / steps;
                const double u = 1.0 - t;
                const QPointF p = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
                lineTo(k == steps ? p3 : p);
            }
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (open)
        lineTo(start);
    std::sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
}

// Parts left of the mask act as an edge on its left side, parts right of it
// as one on its right side: the coverage inside stays exact.
void VLCoverageRaster::AddSegment(double ax, double ay, double bx, double by)
{
    if (ay == by || !std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
        return;
    const double w = m_width;
    double cuts[2];
    int n = 0;
    for (const double border : {0.0, w}) {
        if ((ax < border) != (bx < border)) {
            const double t = (border - ax) / (bx - ax);
            if (t > 0 && t < 1)
                cuts[n++] = t;
        }
    }
    if (n == 2 && cuts[0] > cuts[1])
        std::swap(cuts[0], cuts[1]);
    double px = ax;
    double py = ay;
    for (int i = 0; i < n; ++i) {
        const double qx = ax + cuts[i] * (bx - ax);
        const double qy = ay + cuts[i] * (by - ay);
        AddClipped(px, py, qx, qy);
        px = qx;
        py = qy;
    }
    AddClipped(px, py, bx, by);
}

void VLCoverageRaster::AddClipped(double ax, double ay, double bx, double by)
{
    const double w = m_width;
    ax = std::min(w, std::max(0.0, ax));
    bx = std::min(w, std::max(0.0, bx));
    if (ay == by)
        return;
    // Rows outside the mask have nothing to show.
    if (std::max(ay, by) <= 0 || std::min(ay, by) >= m_height)
        return;
    Edge e;
    if (ay < by)
        e = Edge{ax, ay, bx, by, 0, 1.0};
    else
        e = Edge{bx, by, ax, ay, 0, -1.0};
    e.dxdy = (e.x1 - e.x0) / (e.y1 - e.y0);
    m_edges.push_back(e);
}

int VLCoverageRaster::Level(double winding, bool evenOdd)
{
    double v = std::abs(winding);
    if (evenOdd) {
        v = std::fmod(v, 2.0);
        if (v > 1.0)
            v = 2.0 - v;
    }
    // Rounded: the closest level to the area (the painter's steps come out
    // above the area at least as often as below); a whole pixel is 255.
    return v >= 1.0 ? 255 : std::min(255, int(v * 256.0 + 0.5));
}

void VLCoverageRaster::FillRows(int from, int to, quint8* plane, quint32* words) const
{
    from = std::max(from, 0);
    to = std::min(to, m_height);
    if (from >= to || m_edges.empty() || (!plane && !words))
        return;
    const int w = m_width;
    std::vector<double> acc(std::size_t(w) + 2, 0.0);
    std::vector<Range> ranges;
    std::vector<const Edge*> active;
    // Edges that reach the band, in the order they start.
    std::vector<const Edge*> pending;
    for (std::size_t i = 0; i < m_edges.size() && m_edges[i].y0 < to; ++i)
        if (m_edges[i].y1 > from)
            pending.push_back(&m_edges[i]);
    std::size_t start = 0;
    for (int y = from; y < to; ++y) {
        const double top = y;
        const double bottom = y + 1.0;
        while (start < pending.size() && pending[start]->y0 < bottom)
            active.push_back(pending[start++]);
        ranges.clear();
        for (std::size_t i = 0; i < active.size();) {
            const Edge& e = *active[i];
            if (e.y1 <= top) {
                active[i] = active.back();
                active.pop_back();
                continue;
            }
            ++i;
            const double ya = std::max(e.y0, top);
            const double yb = std::min(e.y1, bottom);
            if (yb <= ya)
                continue;
            const double xa = ya == e.y0 ? e.x0 : e.x0 + (ya - e.y0) * e.dxdy;
            const double xb = yb == e.y1 ? e.x1 : e.x0 + (yb - e.y0) * e.dxdy;
            // Written so that a value that is no number lands on the edge.
            Accumulate(acc.data(), std::min(double(w), std::max(0.0, xa)), std::min(double(w), std::max(0.0, xb)),
                       (yb - ya) * e.dir, ranges);
        }
        if (ranges.empty())
            continue;
        std::sort(ranges.begin(), ranges.end());
        quint8* planeRow = plane ? plane + std::ptrdiff_t(y) * w : nullptr;
        quint32* wordRow = words ? words + std::ptrdiff_t(y) * w : nullptr;
        double winding = 0;
        int x = 0;
        std::size_t r = 0;
        while (r < ranges.size()) {
            const int first = ranges[r].first;
            int lastCell = ranges[r].second;
            for (++r; r < ranges.size() && ranges[r].first <= lastCell + 1; ++r)
                lastCell = std::max(lastCell, ranges[r].second);
            // Between touched cells the winding holds.
            FillSpan(planeRow, wordRow, x, std::min(first, w), Level(winding, m_evenOdd));
            for (int c = first; c <= lastCell; ++c) {
                winding += acc[std::size_t(c)];
                acc[std::size_t(c)] = 0;
                if (c < w) {
                    const int level = Level(winding, m_evenOdd);
                    if (level != 0) {
                        if (planeRow)
                            planeRow[c] = quint8(level);
                        if (wordRow)
                            wordRow[c] = quint32(level) << 24;
                    }
                }
            }
            x = lastCell + 1;
        }
        FillSpan(planeRow, wordRow, x, w, Level(winding, m_evenOdd));
    }
}

void VLCoverageRaster::Fill(quint8* plane, quint32* words) const
{
    if (m_edges.empty() || (!plane && !words))
        return;
    const int top = std::max(0, int(std::floor(m_edges.front().y0)));
    VLParallelRows::Run(m_height - top, m_width, [&](int from, int to) { FillRows(top + from, top + to, plane, words); });
}
