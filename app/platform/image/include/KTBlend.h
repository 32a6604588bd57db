#pragma once

// Per-pixel blend operators for code that walks pixels itself (filters and
// adjustments mixing their result back, tools with a composer of their own).
// Straight alpha, like every pixel of the library (KTRGBA32i.h). Whole
// images are composed with Compose and its kin (VLCompose.h), which are much
// faster than a loop over these.

#include "GenericRGBABlendFunction.h"
#include "KTRGBA32i.h"

namespace KTBlend {

namespace Detail {

// x * y / 255, rounded, for bytes.
inline int Mul255(int x, int y)
{
    const int t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Source over destination with the source alpha already weighted (0..255).
inline KTRGBA32i Over(const KTRGBA32i& s, int sa, const KTRGBA32i& d)
{
    if (sa <= 0)
        return d;
    const int da = d.a();
    const int outA = sa + Mul255(da, 255 - sa);
    if (outA <= 0)
        return d.a() == 0 ? d : KTRGBA32i(0u);
    const int w = Mul255(da, 255 - sa); // weight of the destination colour
    auto mix = [&](int cs, int cd) { return (cs * sa + cd * w + outA / 2) / outA; };
    return KTRGBA32i(mix(s.r(), d.r()), mix(s.g(), d.g()), mix(s.b(), d.b()), outA);
}

} // namespace Detail

// The source over the destination at an opacity where 256 stands for 100 %.
// The template argument only tells instances apart.
template <int Instance = 0>
class KTSourceOver
{
public:
    explicit KTSourceOver(int opacity = 256) : m_opacity(opacity < 0 ? 0 : (opacity > 256 ? 256 : opacity)) {}
    void operator()(const KTRGBA32i& source, KTRGBA32i& destination) const
    {
        destination = Detail::Over(source, (source.a() * m_opacity + 128) >> 8, destination);
    }
    int GetOpacity() const { return m_opacity; }

private:
    int m_opacity;
};

// The source behind the destination (it shows where the destination is
// transparent), at an opacity where 256 stands for 100 %.
template <int Instance = 0>
class KTDestinationOver
{
public:
    explicit KTDestinationOver(int opacity = 256) : m_opacity(opacity < 0 ? 0 : (opacity > 256 ? 256 : opacity)) {}
    void operator()(const KTRGBA32i& source, KTRGBA32i& destination) const
    {
        const KTRGBA32i weighted(source.r(), source.g(), source.b(), (source.a() * m_opacity + 128) >> 8);
        destination = Detail::Over(destination, destination.a(), weighted);
    }

private:
    int m_opacity;
};

// Mixes a processed pixel (source) into the unprocessed one (destination) by
// the selection level (the selection pixel's alpha): the source where the
// selection is full, the destination where it is empty, between them a mix
// of the premultiplied values.
class KTSourceBySelection
{
public:
    void operator()(const KTRGBA32i& source, KTRGBA32i& destination, const KTRGBA32i& selection) const
    {
        const int s = selection.a();
        if (s == 255) {
            destination = source;
            return;
        }
        if (s == 0)
            return;
        const int sa = Detail::Mul255(source.a(), s);
        const int da = Detail::Mul255(destination.a(), 255 - s);
        const int outA = sa + da;
        if (outA == 0) {
            destination = 0u;
            return;
        }
        auto mix = [&](int cs, int cd) { return (cs * sa + cd * da + outA / 2) / outA; };
        destination = KTRGBA32i(mix(source.r(), destination.r()), mix(source.g(), destination.g()),
                                mix(source.b(), destination.b()), outA);
    }
};

// Colour difference with an offset: each colour channel becomes
// clamp(source - destination + offset), so with the image's pixel as source
// and its blurred copy as destination offset 128 gives the high-pass result
// around mid-grey; the alpha stays the destination's.
class KTSubtractRGBSrcByDst
{
public:
    explicit KTSubtractRGBSrcByDst(int offset = 128) : m_offset(offset) {}
    void operator()(const KTRGBA32i& source, KTRGBA32i& destination) const
    {
        auto sub = [&](int cs, int cd) {
            const int v = cs - cd + m_offset;
            return v < 0 ? 0 : (v > 255 ? 255 : v);
        };
        destination = KTRGBA32i(sub(source.r(), destination.r()), sub(source.g(), destination.g()),
                                sub(source.b(), destination.b()), destination.a());
    }

private:
    int m_offset;
};

} // namespace KTBlend
