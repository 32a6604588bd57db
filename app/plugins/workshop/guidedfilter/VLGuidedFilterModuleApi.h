#pragma once

// The one routine of the guided filter module, looked up by name: filters
// a float image guided by an 8-bit BGR image of the same size (the target
// is written in place; it must not overlap the inputs). Returns 0 when it
// ran, non-zero on bad arguments or an error inside the filter.

#include <cstddef>

struct VLGuidedFilterCall
{
    const unsigned char* guide;
    std::size_t guideStep;
    const float* source;
    std::size_t sourceStep;
    float* target;
    std::size_t targetStep;
    int width;
    int height;
    int radius;
    double eps;
};

extern "C" {
typedef int (*VLGuidedFilterRoutine)(const VLGuidedFilterCall* call);
}

#define VL_GUIDED_FILTER_ROUTINE "vlGuidedFilterBgr8ToFloat"
#define VL_GUIDED_FILTER_MODULE "libguidedfilter.so"
