/*
 * Renders a tip's mask through RenderRows, in one call for a small mask and in bands of rows on
 * several threads for a large one. RenderRows must therefore be able to run concurrently on one
 * tip, writing only the rows it is given.
 */
#include "VLBrushTip.h"

#include "VLDabMask.h"
#include "VLParallel.h"

#include <algorithm>

#include <atomic>

namespace {
// Relaxed order is enough, as only the uniqueness of the number matters; VLDabRenderer puts it in
// its cache keys.
std::atomic<quint64> s_nextTipSerial{1};
// Masks of this many levels and more are rendered in bands on the pool.
constexpr std::size_t kBandedMaskLevels = 512 * 512;
constexpr int kBandRows = 64;
} // namespace

VLBrushTip::VLBrushTip() : m_serial(s_nextTipSerial.fetch_add(1, std::memory_order_relaxed)) {}

VLBrushTip::~VLBrushTip() = default;

void VLBrushTip::Render(const VLDabGeometry& geometry, VLDabMask& mask) const
{
    const int rows = mask.Height();
    if (rows <= 0)
        return;
    if (mask.Bytes() < kBandedMaskLevels) {
        RenderRows(geometry, mask, 0, rows - 1);
        return;
    }
    struct Band
    {
        const VLBrushTip* tip;
        const VLDabGeometry* geometry;
        VLDabMask* mask;
        int rows;
    } band{this, &geometry, &mask, rows};
    const Band* job = &band;
    // Row bounds are inclusive: 600 rows make 10 bands, the last being 576 to 599. The job lives
    // on this stack frame, so the loop has to finish before Render returns.
    VLParallelFor((rows + kBandRows - 1) / kBandRows, [job](int i) {
        job->tip->RenderRows(*job->geometry, *job->mask, i * kBandRows, std::min(job->rows, (i + 1) * kBandRows) - 1);
    });
}
