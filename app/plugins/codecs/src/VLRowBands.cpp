/*
 * Gives row access to an image and runs work on bands of rows in parallel. The bands share three
 * atomics: two stop flags, which later bands check before they start, and a count of finished
 * rows.
 */
#include "VLRowBands.h"

#include <VLParallel.h>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <new>

namespace VLRowBands {

RowSource RowsOf(const VLImage<KTRGBA32i, 128, 128>& image)
{
    // The lambda holds its own image object. The row it returns may lie in the image's buffer
    // rather than in scratch, so callers must use the returned pointer.
    return [image](int y, KTRGBA32i* scratch) -> const KTRGBA32i* {
        const int width = image.Width();
        if (!image.IsTiled()) {
            // A flat image never written has no buffer yet: all zero.
            if (const KTRGBA32i* bits = image.ConstBits())
                return bits + size_t(y) * size_t(width);
            std::fill(scratch, scratch + width, KTRGBA32i(0u));
            return scratch;
        }
        image.ReadLine(y, 0, scratch, width * int(sizeof(KTRGBA32i)));
        return scratch;
    };
}

Result Run(int bands, int rowsPerBand, int height, const Callbacks& callbacks,
           const std::function<bool(int band)>& work)
{
    std::atomic<bool> failed{false};
    std::atomic<bool> cancelled{false};
    std::atomic<int> done{0};
    const QThread* caller = QThread::currentThread();
    try {
        VLParallelFor(bands, [&](int band) {
            if (failed.load() || cancelled.load())
                return;
            if (callbacks.cancelled && callbacks.cancelled()) {
                cancelled.store(true);
                return;
            }
            if (!work(band)) {
                failed.store(true);
                return;
            }
            // The last band may be short, hence the cap: with height 100 and 65 rows per band the
            // counts are 65, then 100 instead of 130.
            const int rows = std::min(height, done.fetch_add(rowsPerBand) + rowsPerBand);
            if (callbacks.progress && QThread::currentThread() == caller)
                callbacks.progress(rows);
        });
    } catch (const std::bad_alloc&) {
        failed.store(true);
    }
    // A cancel wins over a failure.
    if (cancelled.load())
        return Result::Cancelled;
    return failed.load() ? Result::Failed : Result::Ok;
}

} // namespace VLRowBands
