#pragma once

// Sharpen's row loop in vectors: out[i] from left[i], centre[i] and
// right[i], the plain loop's formula (c + floor((s (al (c - l) + ar (c -
// r)) + 12750) / 25500), clamped to 0..255, alpha kept), one pixel a lane.
// For strengths up to 100 the sums stay below 2^24, so the float quotient's
// floor is the integer one (unless whole, the quotient lies at least
// 1/25500 from the next whole number, more than half a float's step below
// 512). One build per instruction set, chosen at run time like the
// composition loops (VL_SIMD_TARGET forces one by name, "plain" none).
// Answers false (and does nothing) where no vector build runs or the
// strength is above 100.

#include "KTRGBA32i.h"

namespace VLSharpenKernels {

constexpr qint64 MaxVectorSide = 100;

bool Row(const KTRGBA32i* left, const KTRGBA32i* centre, const KTRGBA32i* right, KTRGBA32i* out, int count,
         qint64 side);

} // namespace VLSharpenKernels
