// The guided filter of quick selection, in a module of its own. The filter
// comes from OpenCV's contributed image-processing module, whose closure
// (neural networks, image codecs and their libraries) is far larger than
// the rest of the program's; the workshop plug-in loads this module only
// when quick selection first refines a block with the guided filter, so
// none of it is opened at start.

#include "VLGuidedFilterModuleApi.h"

#include <opencv2/core.hpp>
#include <opencv2/ximgproc/edge_filter.hpp>

extern "C" __attribute__((visibility("default"))) int vlGuidedFilterBgr8ToFloat(const VLGuidedFilterCall* call)
{
    if (!call || !call->guide || !call->source || !call->target || call->width <= 0 || call->height <= 0)
        return 1;
    try {
        const cv::Mat guide(call->height, call->width, CV_8UC3, const_cast<unsigned char*>(call->guide),
                            call->guideStep);
        const cv::Mat source(call->height, call->width, CV_32F, const_cast<float*>(call->source), call->sourceStep);
        cv::Mat target(call->height, call->width, CV_32F, call->target, call->targetStep);
        cv::Mat filtered;
        cv::ximgproc::guidedFilter(guide, source, filtered, call->radius, call->eps, -1);
        filtered.copyTo(target);
        return 0;
    } catch (...) {
        return 2;
    }
}
