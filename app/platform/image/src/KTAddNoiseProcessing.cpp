#include "KTAddNoiseProcessing.h"

#include "VLIterativeProcess.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace {

const char kNoiseTag[] = "KTAddNoise";
constexpr qint32 kNoiseVersion = 1;

// A 64-bit mix of the seed, the position and a stream number.
quint64 NoiseHash(quint32 seed, int x, int y, int stream)
{
    quint64 h = (quint64(seed) << 32) ^ (quint64(quint32(x)) * 0x9E3779B97F4A7C15ull) ^
                (quint64(quint32(y)) * 0xC2B2AE3D27D4EB4Full) ^ (quint64(quint32(stream)) * 0x165667B19E3779F9ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// Uniform in (0, 1).
double NoiseUnit(quint64 h)
{
    return (double(h >> 11) + 0.5) / 9007199254740992.0;
}

class NoiseRows : public VLRegionProcessor
{
public:
    NoiseRows(VLImageRGBA32& image, const QRect& rect, const KTAddNoiseProcessing::Params& params)
        : VLRegionProcessor(image, rect, false), m_params(params)
    {
    }

    void ProcessRun(KTRGBA32i*, int) const override {}

    void ProcessRunAt(KTRGBA32i* pixels, int count, int x, int y) const override
    {
        for (int i = 0; i < count; ++i) {
            KTRGBA32i& p = pixels[i];
            const int px = x + i;
            int channels[3] = {p.r(), p.g(), p.b()};
            double mono = 0.0;
            if (m_params.monochromatic)
                mono = KTAddNoiseProcessing::Offset(m_params, px, y, 0);
            for (int c = 0; c < 3; ++c) {
                const double offset = m_params.monochromatic ? mono : KTAddNoiseProcessing::Offset(m_params, px, y, c);
                channels[c] = std::clamp(int(std::lround(channels[c] + offset)), 0, 255);
            }
            p = KTRGBA32i(channels[0], channels[1], channels[2], p.a());
        }
    }

private:
    KTAddNoiseProcessing::Params m_params;
};

} // namespace

double KTAddNoiseProcessing::Offset(const Params& params, int x, int y, int channel)
{
    const double amount = params.amount * 255.0 / 100.0;
    const double u1 = NoiseUnit(NoiseHash(params.seed, x, y, 2 * channel));
    if (params.distribution == Uniform)
        return (2.0 * u1 - 1.0) * amount;
    const double u2 = NoiseUnit(NoiseHash(params.seed, x, y, 2 * channel + 1));
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2) * amount;
}

bool KTAddNoiseProcessing::Apply(VLImageRGBA32& image, const QRect& rect, const Params& params,
                                 const std::atomic<int>* cancel, const std::function<void()>& rowDone)
{
    const QRect area = rect.intersected(image.GetImageRect());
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
    params.amount = std::clamp<int>(amount, KTAddNoiseProcessing::MinAmount, KTAddNoiseProcessing::MaxAmount);
    params.distribution =
        distribution == KTAddNoiseProcessing::Uniform ? KTAddNoiseProcessing::Uniform : KTAddNoiseProcessing::Gaussian;
    params.monochromatic = monochromatic;
    params.seed = seed;
    return stream;
}
