#include "VLComputedTip.h"

#include "VLDabGeometry.h"
#include "VLDabMask.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kProfileSteps = 4096;
constexpr int kSubsamples = 8;
// Below this size the one-pixel ramp overstates a disc's area by more than
// 1 % (by pi / 12 pixels), so such tips are supersampled instead.
constexpr double kSupersampledBelow = 8.0;

// The profile of one tip and hardness as a table over d, kept per thread: a
// stroke asks for the same one dab after dab, and the table is rebuilt only
// when the tip or the hardness changes.
struct ProfileTable
{
    quint64 serial = 0;
    double hardness = -1.0;
    float values[kProfileSteps + 2];
};

const float* ProfileFor(const VLComputedTip& tip, double hardness)
{
    thread_local ProfileTable table;
    if (table.serial != tip.Serial() || table.hardness != hardness) {
        for (int i = 0; i <= kProfileSteps; ++i)
            table.values[i] = float(tip.Profile(double(i) / kProfileSteps, hardness));
        table.values[kProfileSteps + 1] = table.values[kProfileSteps];
        table.serial = tip.Serial();
        table.hardness = hardness;
    }
    return table.values;
}

inline float ProfileAt(const float* table, float d)
{
    const float at = std::min(d, 1.0f) * float(kProfileSteps);
    const int i = int(at);
    const float t = at - float(i);
    return table[i] + (table[i + 1] - table[i]) * t;
}

inline quint8 ToLevel(float coverage)
{
    return quint8(int(std::min(1.0f, std::max(0.0f, coverage)) * 255.0f + 0.5f));
}

// One mask row of a tip of 4 px and more: the pixel centres' distance, the
// profile from the table, the edge ramp.
template <bool Antialias>
void ComputedRow(quint8* out, int n, float u, float v, float du, float dv, float ia2, float ib2, float shortRadius,
                 const float* table)
{
    for (int x = 0; x < n; ++x) {
        const float q = u * u * ia2 + v * v * ib2;
        const float d = std::sqrt(q);
        float coverage = ProfileAt(table, d);
        if (Antialias) {
            // (1 - d) r / d: how far inside the edge the pixel lies, in pixels
            // along its ray from the centre.
            // r / d is the radius along the ray; at the very centre the short
            // one stands in.
            const float r = std::sqrt(u * u + v * v);
            const float inside = (1.0f - d) * (d > 1e-6f ? r / d : shortRadius);
            coverage *= std::min(1.0f, std::max(0.0f, 0.5f + inside));
        } else {
            coverage = (d <= 1.0f && coverage >= 0.5f) ? 1.0f : 0.0f;
        }
        out[x] = ToLevel(coverage);
        u += du;
        v += dv;
    }
}

} // namespace

void VLComputedTip::Render(const VLDabGeometry& g, VLDabMask& mask) const
{
    if (mask.IsEmpty())
        return;
    const float* table = ProfileFor(*this, std::min(1.0, std::max(0.0, g.hardness)));
    double c, s;
    g.Rotation(&c, &s);
    const double a = std::max(g.longAxis * 0.5, 0.05), b = std::max(g.shortAxis * 0.5, 0.05);
    const float ia2 = float(1.0 / (a * a)), ib2 = float(1.0 / (b * b));
    const QRect& rect = mask.Rect();
    const bool small = g.longAxis < kSupersampledBelow;
    for (int y = 0; y < rect.height(); ++y) {
        quint8* out = mask.Row(y);
        const double py = rect.top() + y + 0.5 - g.centre.y();
        const double px = rect.left() + 0.5 - g.centre.x();
        if (!small) {
            const float u = float(px * c - py * s), v = float(px * s + py * c);
            if (g.antialiasing)
                ComputedRow<true>(out, rect.width(), u, v, float(c), float(s), ia2, ib2, float(b), table);
            else
                ComputedRow<false>(out, rect.width(), u, v, float(c), float(s), ia2, ib2, float(b), table);
            continue;
        }
        // Small tips: 8 x 8 samples per pixel, each inside or out.
        for (int x = 0; x < rect.width(); ++x) {
            float sum = 0.0f;
            for (int sy = 0; sy < kSubsamples; ++sy) {
                for (int sx = 0; sx < kSubsamples; ++sx) {
                    const double ox = px + x + (sx + 0.5) / kSubsamples - 0.5,
                                 oy = py + (sy + 0.5) / kSubsamples - 0.5;
                    const float u = float(ox * c - oy * s), v = float(ox * s + oy * c);
                    const float d = std::sqrt(u * u * ia2 + v * v * ib2);
                    sum += d <= 1.0f ? ProfileAt(table, d) : 0.0f;
                }
            }
            float coverage = sum / float(kSubsamples * kSubsamples);
            if (!g.antialiasing)
                coverage = coverage >= 0.5f ? 1.0f : 0.0f;
            out[x] = ToLevel(coverage);
        }
    }
}
