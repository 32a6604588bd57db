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

// Where the target pixels of a span fall in the source: pixel i of the span
// (centre x + i + 0.5, y + 0.5) maps through the inverse transform to
// (u, v), in doubles in the per-pixel sampler's order; inside[i] is 1 when
// (u, v) lies in the source (for a perspective, with a positive w), and then
// u and v are divided by the reduction's block size (when there is one) and
// the sample's top-left tap and fractions are x0[i] = floor(u - 0.5),
// ax[i] = float(u - 0.5 - x0[i]) (y0 and ay alike). Lanes past the count
// are written with values of no use.
struct SpanMap
{
    alignas(64) qint32 inside[Stage::Capacity];
    alignas(64) qint32 x0[Stage::Capacity];
    alignas(64) qint32 y0[Stage::Capacity];
    alignas(64) float ax[Stage::Capacity];
    alignas(64) float ay[Stage::Capacity];
};

// The inverse transform (QTransform's elements, a point (x, y) mapping to
// ((m11 x + m21 y + dx) / w, (m12 x + m22 y + dy) / w), w = m13 x + m23 y +
// m33 for a perspective, 1 for an affine map), the source's size and the
// reduction's block size (1 x 1 for none).
struct MapParameters
{
    double m11 = 1, m12 = 0, m13 = 0;
    double m21 = 0, m22 = 1, m23 = 0;
    double dx = 0, dy = 0, m33 = 1;
    bool affine = true;
    double width = 0, height = 0;
    int kx = 1, ky = 1;
};

// The map of count (at most Stage::Capacity) pixels from (x, y) on.
void MapSpan(const MapParameters& parameters, int x, int count, int y, SpanMap* map);

// The first count samples of the stage into stage->out.
void Resample(Stage* stage, int count);

// The same for the bilinear sampler: taps 0 to 3 of each sample are its
// 2 x 2 pixels (row-major), summed as VLSampling::Bilinear sums them.
void ResampleBilinear(Stage* stage, int count);

} // namespace VLBicubicKernels
