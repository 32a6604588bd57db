#pragma once

// A 64-bit RGBA pixel: 16 bits a channel, 0 to 65535, straight alpha. An
// 8-bit value v is 257 v here, so 8-bit pixels pass through unchanged.

#include <QtGlobal>

struct KTRGBA64i
{
    quint16 r = 0;
    quint16 g = 0;
    quint16 b = 0;
    quint16 a = 0;

    constexpr KTRGBA64i() = default;
    constexpr KTRGBA64i(int red, int green, int blue, int alpha)
        : r(quint16(red)), g(quint16(green)), b(quint16(blue)), a(quint16(alpha))
    {
    }
    constexpr bool operator==(const KTRGBA64i& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const KTRGBA64i& o) const { return !(*this == o); }
};

static_assert(sizeof(KTRGBA64i) == 8, "a 64-bit RGBA pixel is 8 bytes");
