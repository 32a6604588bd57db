/*
 * Chooses once, on first use, which build of the row loops serves the process, and hands out its
 * table.
 */
#include "VLTipRows_p.h"

#include <QByteArray>

namespace {

struct TipRowBuilds
{
    VLTipRowTable plain;
    VLTipRowTable vector;
    bool hasVector = false;
    bool useVector = false;
    TipRowBuilds()
    {
        VLTipRowsGeneric::FillTable(plain);
#if defined(__x86_64__) || defined(__i386__)
        hasVector = __builtin_cpu_supports("avx2");
#endif
        // The vector table stays unfilled without AVX2, so hasVector must guard each use of it.
        if (hasVector)
            VLTipRowsAVX2::FillTable(vector);
        // Read only once; later changes have no effect. Case and surrounding spaces do not matter.
        const QByteArray forced = qgetenv("VL_SIMD_TARGET").trimmed().toUpper();
        useVector = hasVector && forced != "PLAIN";
    }
};

const TipRowBuilds& Builds()
{
    static const TipRowBuilds builds;
    return builds;
}

} // namespace

const VLTipRowTable& VLTipRows()
{
    const TipRowBuilds& b = Builds();
    return b.useVector ? b.vector : b.plain;
}

const VLTipRowTable* VLTipRowsOf(bool vector)
{
    const TipRowBuilds& b = Builds();
    if (!vector)
        return &b.plain;
    return b.hasVector ? &b.vector : nullptr;
}
