#pragma once

// A hue, saturation, lightness pixel with alpha, 16 bits a channel (8 bytes,
// so a VLImage<KTHSLA,128,64> tile is 64 KiB). Hue 0 to 65535 covers 0 to
// 360 degrees (65536 would be 360 again); saturation, lightness and alpha run
// from 0 to 65535; alpha is straight. The 16 bits keep every 8-bit RGBA
// colour distinct, so RGBA -> HSLA -> RGBA gives back the same pixels.

#include <QtGlobal>

struct KTHSLA
{
    quint16 h = 0;
    quint16 s = 0;
    quint16 l = 0;
    quint16 a = 0;

    constexpr KTHSLA() = default;
    constexpr KTHSLA(int hue, int saturation, int lightness, int alpha)
        : h(quint16(hue)), s(quint16(saturation)), l(quint16(lightness)), a(quint16(alpha))
    {
    }
    constexpr bool operator==(const KTHSLA& o) const { return h == o.h && s == o.s && l == o.l && a == o.a; }
    constexpr bool operator!=(const KTHSLA& o) const { return !(*this == o); }
};

static_assert(sizeof(KTHSLA) == 8, "an HSLA pixel is 8 bytes");
