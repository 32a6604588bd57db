#include "KTImageAdjustmentJob.h"

#include <KTAdjustmentProcessing.h>
#include <VLIterativeProcess.h>

#include <algorithm>

namespace {

QRect JobArea(const QRect& image, const QRect& rect)
{
    return rect.isValid() ? image.intersected(rect) : image;
}

// The transformation's row loop on each run.
class RowsProcessor : public VLRegionProcessor
{
public:
    RowsProcessor(VLImageRGBA32& image, const QRect& area, const BaseTransformation& transformation)
        : VLRegionProcessor(image, area, false), m_transformation(transformation)
    {
    }
    void ProcessRun(KTRGBA32i* pixels, int count) const override { m_transformation.ProcessRow(pixels, count); }

private:
    const BaseTransformation& m_transformation;
};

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
    // In place, tile by tile: a tile the layer copy shares is read from its
    // block and written into a fresh one (no copy first); a tile without
    // data stays absent, it is not made for the pass.
    RowsProcessor processor(*image, area, transformation);
    processor.SetSource(image, true);
    std::atomic<int> progress{std::max(progressStart, 0)};
    const bool done =
        VLIterativeProcess(processor, &cancelled, [&] { job->SetProgressValue(progress.fetch_add(1) + 1); });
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
