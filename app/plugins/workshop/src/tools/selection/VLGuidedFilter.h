#pragma once

// Quick selection's guided filter, run from its own module (see
// guidedfilter/VLGuidedFilterModule.cpp), which is loaded on first use by
// absolute path from the program's library folder and kept loaded. When
// the module cannot be loaded or run, Run answers false and Error says why;
// the reason is also logged once per failed load.

#include <QString>

#include <opencv2/core.hpp>

class VLGuidedFilter
{
public:
    // Filters `source` (CV_32F) guided by `guide` (CV_8UC3, same size) into
    // `target` (CV_32F, same size) with OpenCV's guided filter.
    static bool Run(const cv::Mat& guide, const cv::Mat& source, cv::Mat& target, int radius, double eps,
                    QString* error = nullptr);

    // Where the module is looked for.
    static QString ModulePath();

    // The same with the module at `path`, loaded for this call only (for
    // tests).
    static bool RunWithModule(const QString& path, const cv::Mat& guide, const cv::Mat& source, cv::Mat& target,
                              int radius, double eps, QString* error);
};
