#include "VLSelectiveColorsTransformation.h"

#include <algorithm>
#include <cmath>

namespace {

// A tabulated shift is the value's shift x 255 (a byte) x 256 (its
// fraction); weighted by 0..255 and summed over nine ranges it stays far
// inside 32 bits.
constexpr double kShiftScale = 255.0 * 256.0;
constexpr int kShiftDivisor = 255 * 256;

} // namespace

VLSelectiveColorsTransformation::VLSelectiveColorsTransformation() = default;

VLSelectiveColorsTransformation::VLSelectiveColorsTransformation(const SelectiveParamsList& params)
{
    const SelectiveParamsList p = params.Normalized();
    const bool relative = p.mode == SelectiveParamsList::Relative;
    for (int index = 0; index < SelectiveParamsList::RangeCount; ++index) {
        const SelectiveParams& range = p.list.at(index);
        if (range.IsNeutral())
            continue;
        Range& out = m_ranges[std::size_t(m_active++)];
        out.index = index;
        // Cyan is the ink of red, magenta of green, yellow of blue.
        const int inks[3] = {range.cyan, range.magenta, range.yellow};
        for (int channel = 0; channel < 3; ++channel)
            for (int v = 0; v < 256; ++v)
                out.shift[std::size_t(channel)][std::size_t(v)] = qint32(std::lround(
                    kShiftScale * Shift(v / 255.0, inks[channel] / 100.0, range.black / 100.0, relative)));
    }
}

std::array<int, SelectiveParamsList::RangeCount> VLSelectiveColorsTransformation::Weights(int r, int g, int b)
{
    const int hi = std::max(r, std::max(g, b));
    const int lo = std::min(r, std::min(g, b));
    const int mid = r + g + b - hi - lo;
    std::array<int, SelectiveParamsList::RangeCount> w{};
    // A primary range by the largest channel, a secondary one by the
    // smallest (its complement); ties give 0 either way.
    const int primary = hi - mid;
    const int secondary = mid - lo;
    if (r == hi)
        w[0] = primary;
    else if (g == hi)
        w[2] = primary;
    else
        w[4] = primary;
    if (b == lo)
        w[1] = secondary;
    else if (r == lo)
        w[3] = secondary;
    else
        w[5] = secondary;
    w[6] = std::max(0, 2 * lo - 255);
    w[7] = 255 - (std::abs(hi - 128) + std::abs(lo - 128));
    w[8] = std::max(0, 255 - 2 * hi);
    return w;
}

double VLSelectiveColorsTransformation::Shift(double v, double ink, double black, bool relative)
{
    // More ink (or black) means less light: the ink's own shift plus the
    // black shift of the ink that results.
    double t = -(ink + (1.0 + ink) * black);
    if (relative)
        t *= 1.0 - v;
    return std::min(std::max(t, -v), 1.0 - v);
}

void VLSelectiveColorsTransformation::Apply(KTRGBA32i& pixel) const
{
    if (m_active == 0)
        return;
    const quint32 value = pixel.value;
    const int c[3] = {int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF)};
    const std::array<int, SelectiveParamsList::RangeCount> w = Weights(c[0], c[1], c[2]);
    int sum[3] = {0, 0, 0};
    for (int i = 0; i < m_active; ++i) {
        const Range& range = m_ranges[std::size_t(i)];
        const int weight = w[std::size_t(range.index)];
        if (weight == 0)
            continue;
        for (int ch = 0; ch < 3; ++ch)
            sum[ch] += weight * range.shift[std::size_t(ch)][std::size_t(c[ch])];
    }
    quint32 out = value & 0xFF000000u;
    for (int ch = 0; ch < 3; ++ch) {
        const int s = sum[ch];
        const int delta = s >= 0 ? (s + kShiftDivisor / 2) / kShiftDivisor : -((-s + kShiftDivisor / 2) / kShiftDivisor);
        out |= quint32(std::min(255, std::max(0, c[ch] + delta))) << (16 - 8 * ch);
    }
    pixel.value = out;
}

void VLSelectiveColorsTransformation::ProcessRow(KTRGBA32i* pixels, int count) const
{
    if (m_active == 0)
        return;
    for (int i = 0; i < count; ++i)
        Apply(pixels[i]);
}
