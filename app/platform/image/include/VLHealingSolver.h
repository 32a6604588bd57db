#pragma once

// The healing solve shared by the healing brush's preview and its dab
// kernel. Two equally sized rectangles of straight 0xAARRGGBB pixels, the
// source (texture) and the target (the place being healed), give healed
// pixels: the per-byte difference target - source is relaxed towards a
// harmonic surface with its border held fixed and added back to the
// source, so the border equals the target and the inside carries the
// source's texture shifted to match the surroundings. The solve works on
// colour times alpha (c x a / 255) and alpha alike, and the healed colour
// is made straight again by the healed alpha: a transparent pixel, whose
// colour is black, lends no colour to a patch that meets transparency (its
// straight black darkened every such edge), and an opaque patch heals as
// it did, level by level.
//
// The relaxation is red-black successive over-relaxation with factor 1.8
// (new = old + 0.45 x (neighbour sum - 4 old)); every cell of one colour
// reads only cells of the other, so the order within a pass does not
// change the result. A solve stops when a sweep's sum of squared changes
// falls below 0.001 or after 50 sweeps.

#include <QtGlobal>

#include <vector>

namespace VLHealing {

constexpr int MaxSweeps = 50;
constexpr double StopBelow = 0.001;

// One sweep over a grid of rows x columns cells of four floats: current
// grid a, next grid b (border cells copy a). The first pass updates the
// cells with row + column even from a, the second the odd cells with their
// neighbours read from b. Returns the sum of squared changes of b.
double RelaxStep(int rows, int columns, const float* a, float* b);

// The difference grid of target - source (four floats a cell: colour
// times alpha, then alpha).
void Difference(const quint32* source, int sourceStride, const quint32* target, int targetStride, int width,
                int height, std::vector<float>& grid);

// Relaxes grid in place until it settles (at most MaxSweeps sweeps); the
// number of sweeps made.
int Solve(int rows, int columns, std::vector<float>& grid, std::vector<float>& scratch);

// The source plus the solved difference, made straight by the solved alpha
// (no alpha: the all-zero pixel), rounded and clamped.
void AddBack(const quint32* source, int sourceStride, const std::vector<float>& grid, int width, int height,
             quint32* out, int outStride);

// The whole solve of a patch (strides in pixels); the number of sweeps.
int HealPatch(const quint32* source, int sourceStride, const quint32* target, int targetStride, int width,
              int height, quint32* out, int outStride);

} // namespace VLHealing
