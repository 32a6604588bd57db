/*
 * Corrects red eyes in place within a rectangle, working row by row through VLIterativeRows, which
 * receives the cancel test, the row callback and the task count. The free function wraps the
 * object for a single call on the caller's image.
 */
#include "VLRedEyeReduction.h"

#include "VLIterativeProcess.h"

#include <algorithm>

VLRedEyeTransformation::VLRedEyeTransformation(double threshold) : m_threshold(threshold) {}

VLRedEyeTransformation::~VLRedEyeTransformation() = default;

bool VLRedEyeTransformation::Reduce(const QRect& rect, const std::function<void()>& rowDone,
                                    const std::atomic<bool>* cancel, int tasks) const
{
    // A missing target is reported as failure, whereas a rectangle that misses the image counts as
    // done.
    if (!m_target)
        return false;
    VLImageRGBA32& image = *m_target;
    const QRect area = rect.intersected(image.GetImageRect());
    if (area.isEmpty())
        return true;
    std::function<bool()> cancelled;
    if (cancel)
        cancelled = [cancel] { return cancel->load(std::memory_order_acquire); };
    const double threshold = m_threshold;
    return VLIterativeRows(
        area.height(), cancelled,
        [&image, &area, threshold](int index) {
            const int y = area.top() + index;
            for (int x = area.left(); x <= area.right();) {
                int run = 0;
                KTRGBA32i* pixels = image.RowForWrite(x, y, &run);
                // A run may reach past the area, so it is cut at right(), which is inclusive: from
                // x 10 to right 19 leaves 10 pixels.
                run = std::min(run, area.right() - x + 1);
                for (int i = 0; i < run; ++i)
                    Correct(pixels[i], threshold);
                x += run;
            }
        },
        rowDone, tasks);
}

bool VLRedEyeReduce(VLImageRGBA32& image, const QRect& rect, double threshold, const std::function<void()>& rowDone,
                    const std::atomic<bool>* cancel, int tasks)
{
    VLRedEyeTransformation transformation(threshold);
    transformation.SetTarget(&image);
    return transformation.Reduce(rect, rowDone, cancel, tasks);
}
