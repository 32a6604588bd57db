#include "VLComposeKernels_p.h"

#include "VLCompositionMode.h"

namespace {

bool DetectAVX2()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

struct Tables
{
    VLComposeRowTable table;
    bool avx2 = false;
    Tables()
    {
        // VL_COMPOSE_PLAIN=1 forces the plain loops (to compare the builds).
        avx2 = DetectAVX2() && qEnvironmentVariableIntValue("VL_COMPOSE_PLAIN") == 0;
        if (avx2)
            VLComposeKernelsAVX2::FillTable(table);
        else
            VLComposeKernelsGeneric::FillTable(table);
    }
};

const Tables& TheTables()
{
    static const Tables tables;
    return tables;
}

} // namespace

const VLComposeRowTable& VLComposeRows()
{
    return TheTables().table;
}

bool VLComposeUsesAVX2()
{
    return TheTables().avx2;
}

bool VLComposeTransparentSourceIsNoOp(int mode)
{
    switch (mode) {
    case VLCompositionMode_Clear:
    case VLCompositionMode_Source:
    case VLCompositionMode_SourceIn:
    case VLCompositionMode_DestinationIn:
    case VLCompositionMode_SourceOut:
    case VLCompositionMode_DestinationAtop:
    case VLCompositionMode_KeepInsideSelection:
    case VLCompositionMode_MaskToGrey:
    case VLCompositionMode_Copy:
    case VLCompositionMode_SelectionRestrictApply:
    case VLCompositionMode_SelectionRestrictPrepare:
    case VLCompositionMode_SelectionIntersect:
    case VLCompositionMode_SelectionWeigh:
        return false;
    default:
        return true;
    }
}
