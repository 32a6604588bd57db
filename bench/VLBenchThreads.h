#pragma once

// The thread count of a measurement: VL_BENCH_THREADS when set (the cores a
// run is pinned to with taskset), given to the global pool, to the
// iterative tasks and to OpenCV, so both sides of a comparison use the same
// threads.

#include <VLIterativeProcess.h>

#include <QThreadPool>
#include <QtGlobal>

#include <opencv2/core.hpp>

inline void UseBenchThreads()
{
    bool ok = false;
    const int threads = qEnvironmentVariableIntValue("VL_BENCH_THREADS", &ok);
    if (!ok || threads <= 0)
        return;
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    VLSetIterativeTaskCount(threads);
    cv::setNumThreads(threads);
}
