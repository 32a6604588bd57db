/*
 * Builds a tint transformation from a black colour, a white colour, a percentage and a type, and
 * passes rows of averaged tint to the row loops picked for this processor.
 * KTMakeTintTransformation chooses the iterative or the plain wrapper, and MakeTintOfForm chooses
 * the pixel operation inside it. An unknown type gives a null pointer, which the caller has to
 * handle.
 */
#include "KTTintTransformation.h"

#include "VLAdjustKernels_p.h"

#include <atomic>

namespace {

std::atomic<KTAverageTintRoutine> g_averageTintRoutine{nullptr};

int TintPercent(int percent)
{
    return percent < 0 ? 0 : (percent > 100 ? 100 : percent);
}

template <template <class> class Form>
std::unique_ptr<BaseTransformation> MakeTintOfForm(QRgb black, QRgb white, int percent, int type)
{
    const KTRGBA32i k{quint32(black)}, w{quint32(white)};
    const int p = TintPercent(percent);
    switch (type) {
    case KTTintType_Average:
        // The average tints count their amount in 255000ths, so 40 percent becomes 102000 and 100
        // percent becomes 255000. KTTintRGB32 takes the bare percentage.
        return std::make_unique<Form<KTAverageTintAverage>>(k, w, p * 2550);
    case KTTintType_NTSC:
        return std::make_unique<Form<KTAverageTintNTSC>>(k, w, p * 2550);
    case KTTintType_LUMA:
        return std::make_unique<Form<KTAverageTintLUMA>>(k, w, p * 2550);
    case KTTintType_RGB:
        return std::make_unique<Form<KTTintRGB32>>(k, w, p);
    default:
        return nullptr;
    }
}

} // namespace

KTAverageTintRoutine KTGetAverageTintRoutine()
{
    // Pairs with the release store below: a thread that sees a new routine also sees what was
    // written before it was set.
    return g_averageTintRoutine.load(std::memory_order_acquire);
}

void KTSetAverageTintRoutine(KTAverageTintRoutine routine)
{
    g_averageTintRoutine.store(routine, std::memory_order_release);
}

// The weights must be non-negative and sum to at most 1000 and the amount must lie in 0..255000,
// since the plain row loop subtracts both from 255000 unsigned.
void KTAverageTintRow(KTRGBA32i* pixels, int count, int red, int green, int blue, const KTRGBA32i& black,
                      const KTRGBA32i& white, int amount)
{
    const VLAverageTintRow row = {{quint32(red), quint32(green), quint32(blue)},
                                  {quint32(black.r()), quint32(black.g()), quint32(black.b())},
                                  {quint32(white.r()), quint32(white.g()), quint32(white.b())},
                                  quint32(amount)};
    VLAdjustRows().averageTint(reinterpret_cast<quint32*>(pixels), count, row);
}

KTTintRGB32::KTTintRGB32(const KTRGBA32i& black, const KTRGBA32i& white, int percent)
    : m_black(black), m_white(white), m_percent(TintPercent(percent))
{
}

std::unique_ptr<BaseTransformation> KTMakeTintTransformation(QRgb black, QRgb white, int percent, int type,
                                                             bool iterative)
{
    return iterative ? MakeTintOfForm<KTIterativeTintTransformation>(black, white, percent, type)
                     : MakeTintOfForm<KTTintTransformation>(black, white, percent, type);
}
