#include "VLComputedTip.h"

#include "VLDabGeometry.h"
#include "VLDabMask.h"
#include "VLTipRows_p.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this size the one-pixel ramp overstates a disc's area by more than
// 1 % (by pi / 12 pixels), so such tips are supersampled instead.
constexpr double kSupersampledBelow = 8.0;

void RenderComputed(const VLDabGeometry& g, VLDabMask& mask, int first, int last, int profile, float p0, float p1)
{
    const VLTipRowTable& table = VLTipRows();
    double c, s;
    g.Rotation(&c, &s);
    const double a = std::max(g.longAxis * 0.5, 0.05), b = std::max(g.shortAxis * 0.5, 0.05);
    const float ia2 = float(1.0 / (a * a)), ib2 = float(1.0 / (b * b));
    const double ea2 = 1.0 / ((a + 1.0) * (a + 1.0)), eb2 = 1.0 / ((b + 1.0) * (b + 1.0));
    const QRect& rect = mask.Rect();
    const bool small = g.longAxis < kSupersampledBelow;
    const VLTipRowFunction row = table.rows[profile][g.antialiasing ? 1 : 0];
    for (int y = first; y <= last; ++y) {
        quint8* out = mask.Row(y);
        const double py = rect.top() + y + 0.5 - g.centre.y();
        const double px = rect.left() + 0.5 - g.centre.x();
        if (small) {
            table.small[profile](out, rect.width(), px, py, c, s, ia2, ib2, g.antialiasing, p0, p1);
            continue;
        }
        // Only the span that meets the ellipse grown by a pixel on every side
        // can be covered (the mask is 0 elsewhere): where
        // (u / (a + 1))^2 + (v / (b + 1))^2 <= 1 along the row.
        const double u0 = px * c - py * s, v0 = px * s + py * c;
        const double qa = c * c * ea2 + s * s * eb2, qb = 2.0 * (u0 * c * ea2 + v0 * s * eb2),
                     qc = u0 * u0 * ea2 + v0 * v0 * eb2 - 1.0;
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc < 0.0)
            continue;
        const double root = std::sqrt(disc);
        int from = std::max(0, int(std::floor((-qb - root) / (2.0 * qa))));
        const int to = std::min(rect.width() - 1, int(std::ceil((-qb + root) / (2.0 * qa))));
        if (from > to)
            continue;
        // Whole vectors of eight: the pixels added at the ends are real
        // pixels of the mask (their levels come out right), and no scalar
        // tail runs.
        const int count = std::min(rect.width(), (to - from + 1 + 7) & ~7);
        from = std::max(0, std::min(from, rect.width() - count));
        const float u = float((px + from) * c - py * s), v = float((px + from) * s + py * c);
        row(out + from, count, u, v, float(c), float(s), ia2, ib2, float(b), p0, p1);
    }
}

} // namespace

void VLComputedTip::RenderRows(const VLDabGeometry& g, VLDabMask& mask, int first, int last) const
{
    if (mask.IsEmpty())
        return;
    const double h = std::min(1.0, std::max(0.0, g.hardness));
    if (Kind() == ProfileKind::RaisedCosine) {
        RenderComputed(g, mask, first, last, 0, float(h), h < 1.0 ? float(M_PI / 2 / (1.0 - h)) : 0.0f);
    } else {
        const double width = std::max(1.0 - 0.9 * h, 0.1);
        RenderComputed(g, mask, first, last, 1, float(4.6 / (width * width)), 0.0f);
    }
}
