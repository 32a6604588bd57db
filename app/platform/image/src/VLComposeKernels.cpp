#include "VLComposeKernels_p.h"

#include "VLCompose.h"
#include "VLCompositionMode.h"

#include <atomic>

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

// Both builds of the loops, each made on first use and never changed, and
// the one in use. Switching only swaps the pointer, so a composition that
// already holds a table finishes with it.
const VLComposeRowTable& PlainTable()
{
    static const VLComposeRowTable table = [] {
        VLComposeRowTable t;
        VLComposeKernelsGeneric::FillTable(t);
        return t;
    }();
    return table;
}

const VLComposeRowTable& AVX2Table()
{
    static const VLComposeRowTable table = [] {
        VLComposeRowTable t;
        VLComposeKernelsAVX2::FillTable(t);
        return t;
    }();
    return table;
}

// VL_COMPOSE_PLAIN=1 forces the plain loops (to compare the builds).
bool AVX2Allowed()
{
    static const bool allowed = DetectAVX2() && qEnvironmentVariableIntValue("VL_COMPOSE_PLAIN") == 0;
    return allowed;
}

std::atomic<const VLComposeRowTable*>& Current()
{
    static std::atomic<const VLComposeRowTable*> current{AVX2Allowed() ? &AVX2Table() : &PlainTable()};
    return current;
}

} // namespace

const VLComposeRowTable& VLComposeRows()
{
    return *Current().load(std::memory_order_acquire);
}

bool VLComposeUsesAVX2()
{
    return &VLComposeRows() == &AVX2Table();
}

bool loadAVX2Functions(bool use)
{
    const bool avx2 = use && AVX2Allowed();
    Current().store(avx2 ? &AVX2Table() : &PlainTable(), std::memory_order_release);
    return avx2;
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
