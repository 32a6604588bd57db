#pragma once

// Sharpen's row loop in vectors: out[i] from left[i], centre[i] and
// right[i], the plain loop's formula in 32 bits (c x centre - (l + r) x
// side + 50, negative sums 0, a hundredth kept to 255, alpha kept), one
// pixel a lane; the hundredth is (sum / 4) / 25 as a float quotient, whose
// integer part is the integer quotient's for every sum the taps reach.
// One build per instruction set, chosen at run time like the composition
// loops (VL_SIMD_TARGET forces one by name, "plain" none). Answers false
// (and does nothing) where no vector build runs.

#include "KTRGBA32i.h"

namespace VLSharpenKernels {

bool Row(const KTRGBA32i* left, const KTRGBA32i* centre, const KTRGBA32i* right, KTRGBA32i* out, int count,
         qint32 centreTap, qint32 sideTap);

} // namespace VLSharpenKernels
