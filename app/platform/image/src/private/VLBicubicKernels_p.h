#pragma once

// The bicubic sampler's arithmetic on many samples at once: the taps of each
// sample are gathered first (VLSampling::Source::Block4 with a step), then
// weighted and summed a vector of samples at a time in the best instruction
// set the processor has. Every build gives VLSampling::Bicubic's bits.

#include <QtGlobal>

namespace VLBicubicKernels {

// Samples staged for Resample: tap k (row-major in the 4 x 4 block) of
// sample i at taps[k * Capacity + i], its fractions at fx[i] and fy[i].
// Lanes past the count are read but their results never used, so the
// arrays are whole.
struct Stage
{
    static constexpr int Capacity = 128;
    alignas(64) quint32 taps[16 * Capacity];
    alignas(64) float fx[Capacity];
    alignas(64) float fy[Capacity];
    alignas(64) quint32 out[Capacity];
};

// The first count samples of the stage into stage->out.
void Resample(Stage* stage, int count);

// The same for the bilinear sampler: taps 0 to 3 of each sample are its
// 2 x 2 pixels (row-major), summed as VLSampling::Bilinear sums them.
void ResampleBilinear(Stage* stage, int count);

} // namespace VLBicubicKernels
