#include "VLComputedTip.h"

#include "VLDabGeometry.h"
#include "VLDabMask.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSubsamples = 8;
// Below this size the one-pixel ramp overstates a disc's area by more than
// 1 % (by pi / 12 pixels), so such tips are supersampled instead.
constexpr double kSupersampledBelow = 8.0;

// ---- formulas ----------------------------------------------------------------

// cos(x) for x in [0, pi / 2], to 5e-7 (Taylor to x^10).
inline float CosineQuarter(float x)
{
    const float x2 = x * x;
    return 1.0f + x2 * (-1.0f / 2 + x2 * (1.0f / 24 + x2 * (-1.0f / 720 + x2 * (1.0f / 40320 - x2 / 3628800.0f))));
}

// exp(-y) for y >= 0, to 5e-5 relative: exp(-y / 16)^16, the inner one by
// Taylor to z^9; beyond y = 24 the result is below half a level and 0.
inline float ExpNegative(float y)
{
    const float z = std::min(y, 24.0f) * (1.0f / 16.0f);
    float e = 1.0f - z * (1.0f - z * (1.0f / 2 - z * (1.0f / 6 - z * (1.0f / 24 - z * (1.0f / 120 - z * (1.0f / 720 - z * (1.0f / 5040 - z * (1.0f / 40320 - z / 362880.0f))))))));
    e *= e;
    e *= e;
    e *= e;
    e *= e;
    return y >= 24.0f ? 0.0f : e;
}

// The profiles at distance d (clamped to the edge, where the ramp takes
// over), from their per-dab constants.
struct RaisedCosine
{
    // Coverage 1 up to the hardness H, then 1/2 (1 + cos(pi (d - H) / (1 - H)))
    // = cos^2(pi/2 (d - H) / (1 - H)).
    float hardness, scale;
    RaisedCosine(double h) : hardness(float(h)), scale(h < 1.0 ? float(M_PI / 2 / (1.0 - h)) : 0.0f) {}
    float operator()(float d) const
    {
        const float x = std::max(0.0f, std::min(d, 1.0f) - hardness) * scale;
        const float c = CosineQuarter(std::min(x, float(M_PI / 2)));
        return c * c;
    }
};

struct Bell
{
    // exp(-4.6 (d / max(1 - 0.9 H, 0.1))^2), 0 from the edge on.
    float factor;
    Bell(double h)
    {
        const double width = std::max(1.0 - 0.9 * h, 0.1);
        factor = float(4.6 / (width * width));
    }
    float operator()(float d) const { return d < 1.0f ? ExpNegative(factor * d * d) : 0.0f; }
};

inline quint8 ToLevel(float coverage)
{
    return quint8(int(std::min(1.0f, std::max(0.0f, coverage)) * 255.0f + 0.5f));
}

// ---- the row loops -------------------------------------------------------------

// One mask row of a tip of 8 px and more: per pixel centre the distance, the
// profile and the edge ramp, with no branch the compiler cannot turn into a
// select.
template <class Profile, bool Antialias>
void ComputedRow(quint8* out, int n, float u0, float v0, float du, float dv, float ia2, float ib2, float shortRadius,
                 const Profile& profile)
{
    for (int x = 0; x < n; ++x) {
        const float u = u0 + float(x) * du, v = v0 + float(x) * dv;
        const float d = std::sqrt(u * u * ia2 + v * v * ib2);
        float coverage = profile(d);
        if (Antialias) {
            // (1 - d) r / d: how far inside the edge the pixel lies, in pixels
            // along its ray from the centre; r / d is the radius along the
            // ray, at the very centre the short one stands in.
            const float r = std::sqrt(u * u + v * v);
            const float inside = (1.0f - d) * (d > 1e-6f ? r / std::max(d, 1e-6f) : shortRadius);
            coverage *= std::min(1.0f, std::max(0.0f, 0.5f + inside));
        } else {
            coverage = (d <= 1.0f && coverage >= 0.5f) ? 1.0f : 0.0f;
        }
        out[x] = ToLevel(coverage);
    }
}

// Small tips: 8 x 8 samples per pixel, each inside or out.
template <class Profile>
void SupersampledRow(quint8* out, int n, double px, double py, double c, double s, float ia2, float ib2,
                     bool antialias, const Profile& profile)
{
    for (int x = 0; x < n; ++x) {
        float sum = 0.0f;
        for (int sy = 0; sy < kSubsamples; ++sy) {
            for (int sx = 0; sx < kSubsamples; ++sx) {
                const double ox = px + x + (sx + 0.5) / kSubsamples - 0.5, oy = py + (sy + 0.5) / kSubsamples - 0.5;
                const float u = float(ox * c - oy * s), v = float(ox * s + oy * c);
                const float d = std::sqrt(u * u * ia2 + v * v * ib2);
                sum += d <= 1.0f ? profile(d) : 0.0f;
            }
        }
        float coverage = sum / float(kSubsamples * kSubsamples);
        if (!antialias)
            coverage = coverage >= 0.5f ? 1.0f : 0.0f;
        out[x] = ToLevel(coverage);
    }
}

template <class Profile>
void RenderComputed(const VLDabGeometry& g, VLDabMask& mask, int first, int last, const Profile& profile)
{
    double c, s;
    g.Rotation(&c, &s);
    const double a = std::max(g.longAxis * 0.5, 0.05), b = std::max(g.shortAxis * 0.5, 0.05);
    const float ia2 = float(1.0 / (a * a)), ib2 = float(1.0 / (b * b));
    const QRect& rect = mask.Rect();
    const bool small = g.longAxis < kSupersampledBelow;
    for (int y = first; y <= last; ++y) {
        quint8* out = mask.Row(y);
        const double py = rect.top() + y + 0.5 - g.centre.y();
        const double px = rect.left() + 0.5 - g.centre.x();
        if (small) {
            SupersampledRow(out, rect.width(), px, py, c, s, ia2, ib2, g.antialiasing, profile);
            continue;
        }
        const float u = float(px * c - py * s), v = float(px * s + py * c);
        if (g.antialiasing)
            ComputedRow<Profile, true>(out, rect.width(), u, v, float(c), float(s), ia2, ib2, float(b), profile);
        else
            ComputedRow<Profile, false>(out, rect.width(), u, v, float(c), float(s), ia2, ib2, float(b), profile);
    }
}

} // namespace

void VLComputedTip::RenderRows(const VLDabGeometry& g, VLDabMask& mask, int first, int last) const
{
    if (mask.IsEmpty())
        return;
    const double hardness = std::min(1.0, std::max(0.0, g.hardness));
    if (Kind() == ProfileKind::RaisedCosine)
        RenderComputed(g, mask, first, last, RaisedCosine(hardness));
    else
        RenderComputed(g, mask, first, last, Bell(hardness));
}
