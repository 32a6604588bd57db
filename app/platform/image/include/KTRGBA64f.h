#pragma once

// A 64-bit floating-point RGBA pixel: four half-precision floats, 0.0 to 1.0
// for the range of 8-bit pixels (values beyond it are allowed and clipped on
// conversion to 8 bits), straight alpha.

#include <QFloat16>

struct KTRGBA64f
{
    qfloat16 r = qfloat16(0.0f);
    qfloat16 g = qfloat16(0.0f);
    qfloat16 b = qfloat16(0.0f);
    qfloat16 a = qfloat16(0.0f);

    KTRGBA64f() = default;
    KTRGBA64f(float red, float green, float blue, float alpha)
        : r(red), g(green), b(blue), a(alpha)
    {
    }
    bool operator==(const KTRGBA64f& o) const
    {
        return float(r) == float(o.r) && float(g) == float(o.g) && float(b) == float(o.b) && float(a) == float(o.a);
    }
    bool operator!=(const KTRGBA64f& o) const { return !(*this == o); }
};

static_assert(sizeof(KTRGBA64f) == 8, "a 64-bit floating-point RGBA pixel is 8 bytes");
