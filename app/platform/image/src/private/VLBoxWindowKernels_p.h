#pragma once

// The premultiplied box window's loops (KTRGBABlurAccumulatorPremul) in
// vectors: a pixel's four sums (blue, green, red, alpha; colour times alpha)
// side by side in the lanes of one vector, the stored pixel's four doubles
// made as the plain Store makes them (the same operations in the same
// order, no contraction), so every build gives the plain loops' bits. One
// build per instruction set, chosen by the processor at run time like the
// composition loops (VL_SIMD_TARGET forces one by name, "plain" none).

#include "KTRGBA32i.h"

#include <cstdint>
#include <vector>

namespace VLBoxWindowKernels {

struct Window
{
    int radius = 0;
    double inverseCount = 0.0;
    const double* reciprocals = nullptr; // 1.0 / a for every alpha sum a
    // Positions read (start .. end) and written (first .. last).
    int start = 0;
    int end = -1;
    int first = 0;
    int last = -1;
};

// Each answers false (and does nothing) where no vector build runs.
bool PremulLine(const KTRGBA32i* input, KTRGBA32i* output, const Window& window);
bool PremulColumns(const KTRGBA32i* band, int width, KTRGBA32i* output, const Window& window,
                   std::vector<int32_t>& sums);

} // namespace VLBoxWindowKernels
