#include "VLAdjustKernels_p.h"
#include "VLSimdChoice_p.h"

#include <vector>

namespace {

struct AdjustChoice
{
    const char* name = "plain";
    VLAdjustRowTable table;
};

// The build this processor runs, chosen once: the best it supports, or the
// one VL_SIMD_TARGET names ("plain", "SSE4", "AVX2", "AVX3"; a build the
// processor lacks is never chosen, and the plain loops run instead).
const AdjustChoice& ChosenAdjustBuild()
{
    static const AdjustChoice choice = [] {
        AdjustChoice c;
        VLAdjustKernelsGeneric::FillAdjustTable(c.table);
        std::vector<VLAdjustBuild> builds;
        for (int i = 0; i < VLAdjustSimdBuildCount(); ++i)
            builds.push_back(VLAdjustSimdBuild(i));
        if (const VLAdjustBuild* build = VLSimdChosenBuild(builds.data(), builds.data() + builds.size())) {
            c.name = build->name;
            build->fill(c.table);
        }
        return c;
    }();
    return choice;
}

} // namespace

const VLAdjustRowTable& VLAdjustRows()
{
    return ChosenAdjustBuild().table;
}

const VLAdjustRowTable& VLAdjustPlainRows()
{
    static const VLAdjustRowTable table = [] {
        VLAdjustRowTable t;
        VLAdjustKernelsGeneric::FillAdjustTable(t);
        return t;
    }();
    return table;
}

const char* VLAdjustBuildName()
{
    return ChosenAdjustBuild().name;
}
