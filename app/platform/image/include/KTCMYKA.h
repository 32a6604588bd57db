#pragma once

// A CMYK pixel with alpha, 8 bits a channel, padded to 8 bytes so that a
// VLImage<KTCMYKA,128,64> tile is 64 KiB like the RGBA tiles. Ink values run
// from 0 (no ink) to 255 (full ink); alpha is straight. The three padding
// bytes are kept 0.

#include <QtGlobal>

struct KTCMYKA
{
    quint8 c = 0;
    quint8 m = 0;
    quint8 y = 0;
    quint8 k = 0;
    quint8 a = 0;
    quint8 reserved[3] = {0, 0, 0};

    constexpr KTCMYKA() = default;
    constexpr KTCMYKA(int cyan, int magenta, int yellow, int black, int alpha)
        : c(quint8(cyan)), m(quint8(magenta)), y(quint8(yellow)), k(quint8(black)), a(quint8(alpha))
    {
    }
    constexpr bool operator==(const KTCMYKA& o) const
    {
        return c == o.c && m == o.m && y == o.y && k == o.k && a == o.a;
    }
    constexpr bool operator!=(const KTCMYKA& o) const { return !(*this == o); }
};

static_assert(sizeof(KTCMYKA) == 8, "a CMYKA pixel is 8 bytes");
