#pragma once

// The row loops of the composition, one per operation code and variant: a
// plain build (the reference) and vector builds for each instruction set
// (SSE4, AVX2, AVX-512), one of which the processor picks once. Pixels are
// 0xAARRGGBB words with straight alpha.

#include <QtGlobal>

#include <vector>

// dst[i] = op(src[i], dst[i]) for n pixels. coverage: per-pixel coverage
// (0..1) or null for the uniform opacity.
using VLComposeRowFunction = void (*)(quint32* dst, const quint32* src, const float* coverage, int n, float opacity);

// The coverage loops of masks and clips, built with the row loops so they
// run vectorised: fill sets n values, scale multiplies them by a factor,
// multiplyAlpha multiplies each by the alpha (0..1) of its pixel, any tells
// whether one of them is above 0.
struct VLComposeCoverageOps
{
    void (*fill)(float* coverage, int n, float value);
    void (*scale)(float* coverage, int n, float factor);
    void (*multiplyAlpha)(float* coverage, const quint32* pixels, int n);
    bool (*any)(const float* coverage, int n);
};

// Other per-pixel loops that every interactive step runs, built and chosen
// with the composition loops (VLPixelRows.h says what each does).
struct VLPixelRowOps
{
    void (*premultiply)(quint32* pixels, int n);
    void (*addWeightedColumns)(const quint32* pixels, int n, quint32* alpha, quint32* c0, quint32* c1, quint32* c2);
    void (*sumChannelPairs)(const quint32* const* rows, int count, int n, quint32* low, quint32* high);
    bool (*allOpaque)(const quint32* pixels, int n);
};

struct VLComposeRowTable
{
    // [code][has coverage][keep transparency]
    VLComposeRowFunction rows[64][2][2];
    VLComposeCoverageOps coverage;
    VLPixelRowOps pixels;
};

// The table for this processor, built on first use. Codes outside 0..63 and
// codes the library does not know use the row of code 0.
const VLComposeRowTable& VLComposeRows();

inline VLComposeRowFunction VLComposeRowFor(int mode, bool hasCoverage, bool keep)
{
    const int code = (mode >= 0 && mode < 64) ? mode : 0;
    return VLComposeRows().rows[code][hasCoverage ? 1 : 0][keep ? 1 : 0];
}

// Whether a fully transparent source leaves the destination as it is for
// this code (whole runs of absent source tiles are then skipped).
bool VLComposeTransparentSourceIsNoOp(int mode);

// Whether a vector build of the loops is in use.
bool VLComposeUsesVectorBuild();
// The name of the build in use: "plain", "SSE4", "AVX2" or "AVX3".
const char* VLComposeBuildName();

// The table builder of the plain build.
namespace VLComposeKernelsGeneric {
void FillTable(VLComposeRowTable& table);
}

// A vector build: its instruction set (a Highway target bit), its name and
// its table builder.
struct VLComposeBuild
{
    qint64 target;
    const char* name;
    void (*fill)(VLComposeRowTable& table);
};
// The vector builds compiled in, best first (none off x86).
std::vector<VLComposeBuild> VLComposeSimdBuilds();
// Whether this processor runs the build.
bool VLComposeBuildSupported(const VLComposeBuild& build);
