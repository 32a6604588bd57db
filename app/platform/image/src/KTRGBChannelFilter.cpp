/*
 * Shows chosen colour channels by rewriting runs of pixels in place, with alpha kept. The choice
 * sits in one atomic integer, so a setter on one thread and Process on another need no lock. Two
 * channels stay in colour, while a single one is shown as grey.
 */
#include "KTRGBChannelFilter.h"

namespace {

int Checked(int filter)
{
    // A value outside the range becomes AllChannels, for which Process leaves the pixels as they
    // are.
    return (filter >= KTRGBChannelFilter::AllChannels && filter <= KTRGBChannelFilter::BlueOnly)
        ? filter
        : int(KTRGBChannelFilter::AllChannels);
}

template<typename Op>
void ForEach(quint32* pixels, int count, Op op)
{
    for (int i = 0; i < count; ++i)
        pixels[i] = op(pixels[i]);
}

// The grey of one channel: the channel's byte in all three colour bytes.
template<int Shift>
quint32 Grey(quint32 p)
{
    const quint32 v = (p >> Shift) & 0xFFu;
    // With Shift 16, 0x80112233 becomes 0x80111111.
    return (p & 0xFF000000u) | (v << 16) | (v << 8) | v;
}

} // namespace

KTRGBChannelFilter::KTRGBChannelFilter(int filter)
    : m_filter(Checked(filter))
{
}

KTRGBChannelFilter::KTRGBChannelFilter(const KTRGBChannelFilter& other)
    : KTColorTransformBase(other)
    , m_filter(other.GetChannelFilter())
{
}

KTRGBChannelFilter& KTRGBChannelFilter::operator=(const KTRGBChannelFilter& other)
{
    SetChannelFilter(other.GetChannelFilter());
    return *this;
}

KTRGBChannelFilter::~KTRGBChannelFilter() = default;

void KTRGBChannelFilter::SetChannelFilter(int filter)
{
    m_filter.storeRelease(Checked(filter));
}

int KTRGBChannelFilter::GetChannelFilter() const
{
    return m_filter.loadAcquire();
}

void KTRGBChannelFilter::Process(quint32* pixels, int count) const
{
    // The choice is read once for the run, so a change made meanwhile cannot split it between two
    // filters.
    switch (GetChannelFilter()) {
    case RedGreen:
        ForEach(pixels, count, [](quint32 p) { return p & 0xFFFFFF00u; });
        break;
    case RedBlue:
        ForEach(pixels, count, [](quint32 p) { return p & 0xFFFF00FFu; });
        break;
    case GreenBlue:
        ForEach(pixels, count, [](quint32 p) { return p & 0xFF00FFFFu; });
        break;
    case RedOnly:
        ForEach(pixels, count, Grey<16>);
        break;
    case GreenOnly:
        ForEach(pixels, count, Grey<8>);
        break;
    case BlueOnly:
        ForEach(pixels, count, Grey<0>);
        break;
    default:
        break;
    }
}
