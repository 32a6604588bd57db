#pragma once

// Seeded noise added to the colour channels of an RGBA image. The offset of
// every pixel comes from a hash of the seed and the pixel's position, so a
// result is the same on any number of threads and when the same record is
// applied again. Alpha is kept.

#include "KTRGBA32i.h"
#include "VLImage.h"

#include <QDataStream>
#include <QRect>

#include <atomic>
#include <functional>

class KTAddNoiseProcessing
{
public:
    enum Distribution
    {
        Uniform = 0,
        Gaussian = 1,
    };

    // Amount in percent of the channel range (1 to 100): the deviation of
    // the gaussian offsets, the half width of the uniform ones.
    struct Params
    {
        int amount = 10;
        int distribution = Gaussian;
        bool monochromatic = false;
        quint32 seed = 0;

        bool operator==(const Params& other) const
        {
            return amount == other.amount && distribution == other.distribution &&
                   monochromatic == other.monochromatic && seed == other.seed;
        }
        bool operator!=(const Params& other) const { return !(*this == other); }
    };

    static constexpr int MinAmount = 1;
    static constexpr int MaxAmount = 100;

    // The offset for one channel (0 to 2; monochromatic noise uses channel 0
    // for all three) at a position, in whole channel units: a hash of seed
    // and position picks one of 4096 equally likely levels of the
    // distribution for each channel.
    static double Offset(const Params& params, int x, int y, int channel);

    // Adds the noise to the rectangle of the image in place, rows shared on
    // the global pool. False when the cancel flag stopped it.
    static bool Apply(VLImageRGBA32& image, const QRect& rect, const Params& params,
                      const std::atomic<int>* cancel = nullptr, const std::function<void()>& rowDone = {});
};

// "KTAddNoise", version 1, amount, distribution, monochromatic, seed. An
// empty, short or foreign stream reads as the defaults; values are clamped
// to their ranges.
QDataStream& operator<<(QDataStream& stream, const KTAddNoiseProcessing::Params& params);
QDataStream& operator>>(QDataStream& stream, KTAddNoiseProcessing::Params& params);
