/*
 * Adds noise to the red, green and blue of an image area and leaves alpha alone. A hash of the
 * seed and the pixel's coordinates picks entries from a table of 4096 offsets, so a pixel's noise
 * does not depend on the order in which runs are processed. Offset repeats the same lookup for one
 * pixel and channel. The stream operators keep the parameters behind a tag and a version.
 */
#include "KTAddNoiseProcessing.h"

#include "VLIterativeProcess.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace {

const char kNoiseTag[] = "KTAddNoise";
constexpr qint32 kNoiseVersion = 1;
constexpr int kNoiseLevels = 4096;

// A 64-bit mix of the seed and the position; three 12-bit fields of it pick
// the offsets of the three channels.
quint64 NoiseHash(quint32 seed, int x, int y)
{
    quint64 h = (quint64(seed) << 32 | quint32(y)) * 0x9E3779B97F4A7C15ull ^ quint64(quint32(x)) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// The standard normal quantile by bisection of the error function.
double NormalQuantile(double p)
{
    // The bracket is wide enough for the table's outermost p, 0.5 / 4096, whose quantile is near
    // -3.67. After 80 halvings it is narrower than a double can resolve there.
    double low = -10.0;
    double high = 10.0;
    for (int i = 0; i < 80; ++i) {
        const double mid = 0.5 * (low + high);
        if (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p)
            low = mid;
        else
            high = mid;
    }
    return 0.5 * (low + high);
}

// The offsets (channel units, rounded) at the 4096 equally likely levels of
// the distribution, for one amount.
struct NoiseTable
{
    int amount = -1;
    int distribution = -1;
    int offsets[kNoiseLevels];
};

const NoiseTable& NoiseTableFor(const KTAddNoiseProcessing::Params& params)
{
    // One table per thread needs no lock, and is refilled only when the amount or distribution
    // changes. Seed and monochromatic are not part of the key because they affect only which entry
    // is read. The returned reference holds its values until the same thread asks for other
    // parameters.
    thread_local NoiseTable table;
    if (table.amount == params.amount && table.distribution == params.distribution)
        return table;
    const double amount = params.amount * 255.0 / 100.0;
    for (int i = 0; i < kNoiseLevels; ++i) {
        // The half step keeps p off 0 and 1, where the normal quantile is infinite.
        const double p = (i + 0.5) / kNoiseLevels;
        const double unit = params.distribution == KTAddNoiseProcessing::Uniform ? 2.0 * p - 1.0 : NormalQuantile(p);
        // The amount is a percentage of 255: at 10, unit is multiplied by 25.5, which is the
        // largest uniform offset before rounding but the standard deviation of the Gaussian one.
        table.offsets[i] = int(std::lround(unit * amount));
    }
    table.amount = params.amount;
    table.distribution = params.distribution;
    return table;
}

inline int NoiseLevel(quint64 hash, int channel)
{
    // Channel 0 reads bits 0 to 11, channel 1 bits 12 to 23 and channel 2 bits 24 to 35, so the
    // three offsets come from separate bits.
    return int((hash >> (12 * channel)) & (kNoiseLevels - 1));
}

inline int NoiseClamp(int value)
{
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

class NoiseRows : public VLRegionProcessor
{
public:
    NoiseRows(VLImageRGBA32& image, const QRect& rect, const KTAddNoiseProcessing::Params& params)
        : VLRegionProcessor(image, rect, false), m_params(params)
    {
    }

    // Noise needs the pixel's position, so the work is in ProcessRunAt and this form does nothing.
    void ProcessRun(KTRGBA32i*, int) const override {}

    void ProcessRunAt(KTRGBA32i* pixels, int count, int x, int y) const override
    {
        const int* offsets = NoiseTableFor(m_params).offsets;
        const bool mono = m_params.monochromatic;
        for (int i = 0; i < count; ++i) {
            const quint64 h = NoiseHash(m_params.seed, x + i, y);
            const int r = offsets[NoiseLevel(h, 0)];
            // Monochromatic noise gives all three channels the red offset, so a grey pixel stays
            // grey.
            const int g = mono ? r : offsets[NoiseLevel(h, 1)];
            const int b = mono ? r : offsets[NoiseLevel(h, 2)];
            const quint32 v = pixels[i].value;
            const int nr = NoiseClamp(int((v >> 16) & 0xFF) + r);
            const int ng = NoiseClamp(int((v >> 8) & 0xFF) + g);
            const int nb = NoiseClamp(int(v & 0xFF) + b);
            pixels[i].value = (v & 0xFF000000u) | (quint32(nr) << 16) | (quint32(ng) << 8) | quint32(nb);
        }
    }

private:
    KTAddNoiseProcessing::Params m_params;
};

} // namespace

double KTAddNoiseProcessing::Offset(const Params& params, int x, int y, int channel)
{
    // Must pick the level exactly as ProcessRunAt does. The offset is returned before any clamping
    // to 0..255.
    const quint64 h = NoiseHash(params.seed, x, y);
    return NoiseTableFor(params).offsets[NoiseLevel(h, params.monochromatic ? 0 : channel)];
}

bool KTAddNoiseProcessing::Apply(VLImageRGBA32& image, const QRect& rect, const Params& params,
                                 const std::atomic<int>* cancel, const std::function<void()>& rowDone)
{
    const QRect area = rect.intersected(image.GetImageRect());
    // Nothing to do counts as success unless the caller has already cancelled.
    if (area.isEmpty())
        return !(cancel && cancel->load());
    NoiseRows rows(image, area, params);
    return VLIterativeProcess(rows, cancel, rowDone);
}

QDataStream& operator<<(QDataStream& stream, const KTAddNoiseProcessing::Params& params)
{
    stream << QString::fromLatin1(kNoiseTag) << kNoiseVersion << qint32(params.amount) << qint32(params.distribution)
           << params.monochromatic << params.seed;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTAddNoiseProcessing::Params& params)
{
    // The defaults go in first, so a failed read or a foreign tag leaves default parameters, never
    // a half-filled set. That is also why the fields are read into locals.
    params = KTAddNoiseProcessing::Params();
    QString tag;
    qint32 version = 0;
    stream >> tag >> version;
    if (stream.status() != QDataStream::Ok || tag != QLatin1String(kNoiseTag) || version < 1)
        return stream;
    qint32 amount = 0;
    qint32 distribution = 0;
    bool monochromatic = false;
    quint32 seed = 0;
    stream >> amount >> distribution >> monochromatic >> seed;
    if (stream.status() != QDataStream::Ok)
        return stream;
    // Stored values are not taken as they come: the amount is clamped, and a distribution other
    // than Uniform becomes Gaussian.
    params.amount = std::clamp<int>(amount, KTAddNoiseProcessing::MinAmount, KTAddNoiseProcessing::MaxAmount);
    params.distribution =
        distribution == KTAddNoiseProcessing::Uniform ? KTAddNoiseProcessing::Uniform : KTAddNoiseProcessing::Gaussian;
    params.monochromatic = monochromatic;
    params.seed = seed;
    return stream;
}
