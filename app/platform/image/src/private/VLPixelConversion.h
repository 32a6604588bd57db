#pragma once

// Pixel formulas of the image conversions, one small function per direction,
// kept apart from the loops so each can be read and tested on its own.

#include "KTCMYKA.h"
#include "KTHSLA.h"
#include "KTRGBA32i.h"
#include "KTRGBA64f.h"
#include "KTRGBA64i.h"

#include <algorithm>
#include <cmath>

namespace VLPixelConversion {

// ---- CMYK: the ink-free model (no profile): K takes the darkness, C, M and
// Y the share of the remaining brightness each colour lacks.
inline KTCMYKA ToCMYKA(KTRGBA32i p)
{
    const int r = p.r(), g = p.g(), b = p.b();
    const int top = std::max(r, std::max(g, b));
    if (top == 0)
        return KTCMYKA(0, 0, 0, 255, p.a());
    auto ink = [top](int v) { return ((top - v) * 255 + top / 2) / top; };
    return KTCMYKA(ink(r), ink(g), ink(b), 255 - top, p.a());
}

inline KTRGBA32i FromCMYKA(const KTCMYKA& p)
{
    const int top = 255 - p.k;
    auto channel = [top](int ink) { return top - (ink * top + 127) / 255; };
    return KTRGBA32i(channel(p.c), channel(p.m), channel(p.y), p.a);
}

// ---- HSL with 16-bit channels.
inline KTHSLA ToHSLA(KTRGBA32i p)
{
    const double r = p.r() / 255.0, g = p.g() / 255.0, b = p.b() / 255.0;
    const double top = std::max(r, std::max(g, b));
    const double bottom = std::min(r, std::min(g, b));
    const double l = (top + bottom) / 2.0;
    double h = 0.0, s = 0.0;
    const double d = top - bottom;
    if (d > 0.0) {
        s = l > 0.5 ? d / (2.0 - top - bottom) : d / (top + bottom);
        if (top == r)
            h = (g - b) / d + (g < b ? 6.0 : 0.0);
        else if (top == g)
            h = (b - r) / d + 2.0;
        else
            h = (r - g) / d + 4.0;
        h /= 6.0;
    }
    const int hue = int(std::lround(h * 65536.0)) & 0xFFFF;
    return KTHSLA(hue, int(std::lround(s * 65535.0)), int(std::lround(l * 65535.0)), p.a() * 257);
}

inline double HueToChannel(double p, double q, double t)
{
    if (t < 0.0)
        t += 1.0;
    if (t > 1.0)
        t -= 1.0;
    if (t < 1.0 / 6.0)
        return p + (q - p) * 6.0 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3.0)
        return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

inline int To8(double v)
{
    return int(std::lround(std::min(1.0, std::max(0.0, v)) * 255.0));
}

inline KTRGBA32i FromHSLA(const KTHSLA& p)
{
    const double h = p.h / 65536.0, s = p.s / 65535.0, l = p.l / 65535.0;
    const int a = (p.a + 128) / 257;
    if (s <= 0.0) {
        const int v = To8(l);
        return KTRGBA32i(v, v, v, a);
    }
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double pp = 2.0 * l - q;
    return KTRGBA32i(To8(HueToChannel(pp, q, h + 1.0 / 3.0)), To8(HueToChannel(pp, q, h)),
                     To8(HueToChannel(pp, q, h - 1.0 / 3.0)), a);
}

// ---- 16 bits a channel.
inline KTRGBA64i ToRGBA64i(KTRGBA32i p)
{
    return KTRGBA64i(p.r() * 257, p.g() * 257, p.b() * 257, p.a() * 257);
}

inline KTRGBA32i FromRGBA64i(const KTRGBA64i& p)
{
    auto down = [](int v) { return (v * 255 + 32767) / 65535; };
    return KTRGBA32i(down(p.r), down(p.g), down(p.b), down(p.a));
}

// ---- half floats, 1.0 for 255.
inline KTRGBA64f ToRGBA64f(KTRGBA32i p)
{
    return KTRGBA64f(p.r() / 255.0f, p.g() / 255.0f, p.b() / 255.0f, p.a() / 255.0f);
}

inline KTRGBA32i FromRGBA64f(const KTRGBA64f& p)
{
    // NaN compares false both ways and ends at 0.
    auto down = [](float v) { return v > 0.0f ? (v < 1.0f ? int(std::lround(v * 255.0f)) : 255) : 0; };
    return KTRGBA32i(down(float(p.r)), down(float(p.g)), down(float(p.b)), down(float(p.a)));
}

} // namespace VLPixelConversion
