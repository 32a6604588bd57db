#include "VLComposeKernels_p.h"

#include "VLCompose.h"
#include "VLCompositionMode.h"
#include "VLSimdChoice_p.h"

#include <atomic>
#include <vector>

namespace {

const VLComposeRowTable& PlainTable()
{
    static const VLComposeRowTable table = [] {
        VLComposeRowTable t;
        VLComposeKernelsGeneric::FillTable(t);
        return t;
    }();
    return table;
}

struct VectorBuild
{
    VLComposeBuild build;
    VLComposeRowTable table;
};

// The vector table this processor runs, made on first use and never
// changed; null when no vector build runs here. VL_SIMD_TARGET, read once,
// forces a build by name ("plain", "SSE4", "AVX2", "AVX3"), so that each can
// be tested on a processor that has better ones; a build the processor lacks
// is never chosen.
const VectorBuild* ChosenVectorBuild()
{
    static const VectorBuild* const chosen = []() -> const VectorBuild* {
        const std::vector<VLComposeBuild> builds = VLComposeSimdBuilds();
        const VLComposeBuild* build = VLSimdChosenBuild(builds.data(), builds.data() + builds.size());
        if (!build)
            return nullptr;
        static VectorBuild vector;
        vector.build = *build;
        build->fill(vector.table);
        return &vector;
    }();
    return chosen;
}

// The table in use. Switching only swaps the pointer, so a composition that
// already holds a table finishes with it.
std::atomic<const VLComposeRowTable*>& Current()
{
    static std::atomic<const VLComposeRowTable*> current{ChosenVectorBuild() ? &ChosenVectorBuild()->table
                                                                              : &PlainTable()};
    return current;
}

} // namespace

const VLComposeRowTable& VLComposeRows()
{
    return *Current().load(std::memory_order_acquire);
}

bool VLComposeUsesVectorBuild()
{
    return &VLComposeRows() != &PlainTable();
}

const char* VLComposeBuildName()
{
    return VLComposeUsesVectorBuild() ? ChosenVectorBuild()->build.name : "plain";
}

bool loadAVX2Functions(bool use)
{
    const VectorBuild* vector = use ? ChosenVectorBuild() : nullptr;
    Current().store(vector ? &vector->table : &PlainTable(), std::memory_order_release);
    return vector != nullptr;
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
