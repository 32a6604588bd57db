#include "VLDodgeBurn.h"

#include "VLParallel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

template <class F> void FillTable(std::array<quint8, 256>& table, F corrected)
{
    for (int level = 0; level < 256; ++level) {
        const double v = level / 255.0;
        table[std::size_t(level)] = quint8(std::clamp(std::lround(corrected(v) * 255.0), 0L, 255L));
    }
}

} // namespace

double VLToneCorrectionTable::Weight(int range, double v)
{
    switch (range) {
    case Shadows:
        return (1.0 - v) * (1.0 - v);
    case Midtones:
        return 4.0 * v * (1.0 - v);
    default:
        return v * v;
    }
}

VLDodgeCorrection::VLDodgeCorrection(double exposure, int range)
{
    const double e = std::isfinite(exposure) ? std::clamp(exposure, 0.0, 1.0) : 0.0;
    FillTable(m_table, [&](double v) { return v + e * Weight(range, v) * (1.0 - v); });
}

VLBurnCorrection::VLBurnCorrection(double exposure, int range)
{
    const double e = std::isfinite(exposure) ? std::clamp(exposure, 0.0, 1.0) : 0.0;
    FillTable(m_table, [&](double v) { return v - e * Weight(range, v) * v; });
}

void DodgeBurnBlendRow(quint32* pixels, int count, const VLToneCorrectionTable& correction)
{
    const std::array<quint8, 256>& table = correction.Table();
    for (int i = 0; i < count; ++i) {
        const quint32 p = pixels[i];
        pixels[i] = (p & 0xFF000000u) | (quint32(table[(p >> 16) & 0xFF]) << 16) |
                    (quint32(table[(p >> 8) & 0xFF]) << 8) | quint32(table[p & 0xFF]);
    }
}

void DodgeBurnBlendFunction(VLImageRGBA32& image, const VLToneCorrectionTable& correction)
{
    const int width = image.Width();
    VLParallelFor(image.Height(), [&](int y) {
        thread_local std::vector<KTRGBA32i> row;
        row.resize(std::size_t(width));
        const int bytes = width * int(sizeof(KTRGBA32i));
        image.ReadLine(y, 0, row.data(), bytes);
        static_assert(sizeof(KTRGBA32i) == sizeof(quint32), "a pixel is one word");
        DodgeBurnBlendRow(reinterpret_cast<quint32*>(row.data()), width, correction);
        image.WriteLine(y, 0, row.data(), bytes);
    });
}
