#include "KTImageAdjustmentJob.h"

#include <KTAdjustmentProcessing.h>
#include <VLIterativeProcess.h>

#include <algorithm>

namespace {

QRect JobArea(const QRect& image, const QRect& rect)
{
    return rect.isValid() ? image.intersected(rect) : image;
}

} // namespace

bool KTRunAdjustmentRows(VLAdjustmentJob* job, VLImageRGBA32* image, const QRect& rect,
                         const BaseTransformation& transformation, const std::atomic<bool>& cancelled,
                         int progressStart)
{
    const QRect area = image ? JobArea(image->GetImageRect(), rect) : QRect();
    if (progressStart < 0)
        job->SetRange(0, area.isEmpty() ? 0 : area.height());
    if (area.isEmpty())
        return !cancelled.load();
    // A layer copy shares its tiles: they get blocks of their own on the
    // pool at once, not one by one under the image's mutex as rows meet them.
    KTAdjustmentDetail::OwnTilesInParallel(*image, *image, area);
    std::atomic<int> progress{std::max(progressStart, 0)};
    const bool done = VLIterativeRows(
        area.height(), [&cancelled] { return cancelled.load(std::memory_order_acquire); },
        [&](int row) {
            const int y = area.top() + row;
            int x = area.left();
            while (x <= area.right()) {
                int run = 0;
                // A tile without data stays absent: it is not made for the pass.
                const bool present = image->ConstRow(x, y, &run) != nullptr;
                run = std::min(run, area.right() - x + 1);
                if (present) {
                    int writable = 0;
                    transformation.ProcessRow(image->RowForWrite(x, y, &writable), run);
                }
                x += run;
            }
        },
        [&] { job->SetProgressValue(progress.fetch_add(1) + 1); });
    return done && !cancelled.load();
}

bool KTRunAdjustmentRows(VLAdjustmentJob* job, QImage* image, const QRect& rect,
                         const BaseTransformation& transformation, const std::atomic<bool>& cancelled,
                         int progressStart)
{
    // Only images of four bytes a pixel hold the pixels the transformation reads.
    const bool usable = image && !image->isNull() && image->depth() == 32;
    const QRect area = usable ? JobArea(image->rect(), rect) : QRect();
    if (progressStart < 0)
        job->SetRange(0, area.isEmpty() ? 0 : area.height());
    if (area.isEmpty())
        return !cancelled.load();
    int progress = std::max(progressStart, 0);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (cancelled.load(std::memory_order_acquire))
            return false;
        auto* pixels = reinterpret_cast<KTRGBA32i*>(image->scanLine(y)) + area.left();
        transformation.ProcessRow(pixels, area.width());
        job->SetProgressValue(++progress);
    }
    return !cancelled.load();
}
