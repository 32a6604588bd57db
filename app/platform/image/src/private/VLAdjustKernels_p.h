#pragma once

// The row loops of the adjustments that carry their speed: the per-channel
// table map, the threshold and the desaturation. A plain build (the
// reference) and vector builds of one source per instruction set, chosen by
// the processor at run time like the composition loops (VL_SIMD_TARGET
// forces one by name); every build gives the plain build's bits.

#include <QtGlobal>

struct VLAdjustRowTable
{
    // Pixels 0xAARRGGBB in place. tables: three 256-entry words, red
    // entries already shifted to bits 16..23, green to 8..15, blue 0..7.
    void (*lookup)(quint32* pixels, int count, const quint32* tables);
    // White where 30 R + 59 G + 11 B >= limit (100 x the level), else black.
    void (*threshold)(quint32* pixels, int count, int limit);
    // Grey (max + min) / 2.
    void (*desaturate)(quint32* pixels, int count);
};

// The loops in use, and the plain ones (the tests compare them).
const VLAdjustRowTable& VLAdjustRows();
const VLAdjustRowTable& VLAdjustPlainRows();
const char* VLAdjustBuildName();

namespace VLAdjustKernelsGeneric {
void FillAdjustTable(VLAdjustRowTable& table);
}

struct VLAdjustBuild
{
    qint64 target;
    const char* name;
    void (*fill)(VLAdjustRowTable& table);
};
// The vector builds compiled in, best first, and whether this processor
// runs one.
int VLAdjustSimdBuildCount();
VLAdjustBuild VLAdjustSimdBuild(int index);
bool VLAdjustBuildSupported(const VLAdjustBuild& build);
