#pragma once

// The row loops of the computed tips: a plain build and an AVX2 build, one of
// which the processor picks once. A row function fills n mask levels of a
// row whose first pixel centre lies at (u, v) in the tip frame, stepping by
// (du, dv); ia2 and ib2 are the inverse squared semi-axes, p0 and p1 the
// profile's constants (raised cosine: hardness, pi / 2 / (1 - hardness);
// bell: 4.6 / width^2).

#include <QtGlobal>

using VLTipRowFunction = void (*)(quint8* out, int n, float u, float v, float du, float dv, float ia2, float ib2,
                                  float shortRadius, float p0, float p1);

// A row of a tip under 8 px, 8 x 8 samples per pixel: (px, py) is the
// offset of the first pixel's centre from the dab centre, (c, s) the
// rotation.
using VLTipSmallRowFunction = void (*)(quint8* out, int n, double px, double py, double c, double s, float ia2,
                                       float ib2, bool antialias, float p0, float p1);

struct VLTipRowTable
{
    // [profile: 0 raised cosine, 1 bell][anti-aliasing]
    VLTipRowFunction rows[2][2];
    VLTipSmallRowFunction small[2];
};

// The table of the build in use: AVX2 when the processor has it, unless
// VL_SIMD_TARGET says "plain".
const VLTipRowTable& VLTipRows();
// A build's table: the vector one (null when the processor lacks AVX2) or
// the plain one, for the tests that compare them.
const VLTipRowTable* VLTipRowsOf(bool vector);

namespace VLTipRowsGeneric {
void FillTable(VLTipRowTable& table);
}
namespace VLTipRowsAVX2 {
void FillTable(VLTipRowTable& table);
}
