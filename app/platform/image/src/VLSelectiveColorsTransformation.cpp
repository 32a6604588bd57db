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
        if (index < 6)
            m_hueActive = true;
        else
            m_tones[std::size_t(m_toneCount++)] = index;
        // Cyan is the ink of red, magenta of green, yellow of blue.
        const int inks[3] = {range.cyan, range.magenta, range.yellow};
        for (int channel = 0; channel < 3; ++channel)
            for (int v = 0; v < 256; ++v)
                m_shift[std::size_t(index)][std::size_t(channel)][std::size_t(v)] = qint32(std::lround(
                    kShiftScale * Shift(v / 255.0, inks[channel] / 100.0, range.black / 100.0, relative)));
    }
}

namespace {

// The nine weights without a branch (a photograph's hues change from pixel
// to pixel, so branches would mostly guess wrong).
// Fills the nine weights; answers the primary and the secondary range.
inline void SelectiveWeights(int r, int g, int b, int* w, int* primaryRange = nullptr, int* secondaryRange = nullptr)
{
    const int hi = std::max(r, std::max(g, b));
    const int lo = std::min(r, std::min(g, b));
    const int mid = r + g + b - hi - lo;
    // A primary range by the largest channel, a secondary one by the
    // smallest (its complement); ties give 0 either way.
    const int primary = hi - mid;
    const int secondary = mid - lo;
    const bool redHigh = r == hi;
    const bool greenHigh = !redHigh && g == hi;
    const bool blueLow = b == lo;
    const bool redLow = !blueLow && r == lo;
    w[0] = redHigh ? primary : 0;
    w[2] = greenHigh ? primary : 0;
    w[4] = !redHigh && !greenHigh ? primary : 0;
    w[1] = blueLow ? secondary : 0;
    w[3] = redLow ? secondary : 0;
    w[5] = !blueLow && !redLow ? secondary : 0;
    w[6] = std::max(0, 2 * lo - 255);
    w[7] = 255 - (std::abs(hi - 128) + std::abs(lo - 128));
    w[8] = std::max(0, 255 - 2 * hi);
    if (primaryRange)
        *primaryRange = redHigh ? 0 : greenHigh ? 2 : 4;
    if (secondaryRange)
        *secondaryRange = blueLow ? 1 : redLow ? 3 : 5;
}

// The channel after its summed weighted shifts, rounded and clamped.
inline quint32 ShiftedChannel(int v, int sum)
{
    const int delta = sum >= 0 ? (sum + kShiftDivisor / 2) / kShiftDivisor : -((-sum + kShiftDivisor / 2) / kShiftDivisor);
    return quint32(std::min(255, std::max(0, v + delta)));
}

} // namespace

std::array<int, SelectiveParamsList::RangeCount> VLSelectiveColorsTransformation::Weights(int r, int g, int b)
{
    std::array<int, SelectiveParamsList::RangeCount> w{};
    SelectiveWeights(r, g, b, w.data());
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
    VLSelectiveColorsTransformation::ProcessRow(&pixel, 1);
}

// The pixel rule lives in this loop itself, so a row makes no call per pixel.
void VLSelectiveColorsTransformation::ProcessRow(KTRGBA32i* pixels, int count) const
{
    if (!m_hueActive && m_toneCount == 0)
        return;
    const bool hue = m_hueActive;
    const int tones = m_toneCount;
    for (int p = 0; p < count; ++p) {
        const quint32 value = pixels[p].value;
        const std::size_t r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
        int w[SelectiveParamsList::RangeCount];
        int primary = 0, secondary = 1;
        SelectiveWeights(int(r), int(g), int(b), w, &primary, &secondary);
        int sumR = 0, sumG = 0, sumB = 0;
        if (hue) {
            const Table& tp = m_shift[std::size_t(primary)];
            const Table& ts = m_shift[std::size_t(secondary)];
            const int wp = w[primary], ws = w[secondary];
            sumR = wp * tp[0][r] + ws * ts[0][r];
            sumG = wp * tp[1][g] + ws * ts[1][g];
            sumB = wp * tp[2][b] + ws * ts[2][b];
        }
        for (int i = 0; i < tones; ++i) {
            const int index = m_tones[std::size_t(i)];
            const Table& t = m_shift[std::size_t(index)];
            const int weight = w[index];
            sumR += weight * t[0][r];
            sumG += weight * t[1][g];
            sumB += weight * t[2][b];
        }
        pixels[p].value = (value & 0xFF000000u) | (ShiftedChannel(int(r), sumR) << 16) |
                          (ShiftedChannel(int(g), sumG) << 8) | ShiftedChannel(int(b), sumB);
    }
}
