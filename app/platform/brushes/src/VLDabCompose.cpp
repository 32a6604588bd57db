/*
 * Paints a dab's mask onto an image, and merges a second mask into a first. ComposeDabIntoImage
 * clips the mask to the image and splits the work by tile, on the pool when the dab is large; each
 * row is then trimmed to its covered span and handed to PaintDabRow. There the source words and
 * coverages are built in per-thread scratch rows and composed onto the pixels. CombineDualMask
 * works on masks alone and runs before painting if its result is to show.
 */
#include "VLDabCompose.h"

#include "VLBrushPixels.h"
#include "VLBrushTexture.h"
#include "VLDabMask.h"
#include "VLParallel.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Image = VLImageRGBA32;

// The dabs of this size and larger have their tiles painted on the pool.
constexpr int kParallelDabPixels = 512 * 512;

// Rows of one thread for the source words and coverages, grown once.
struct DabScratch
{
    std::vector<quint32> source;
    std::vector<float> coverage;
    // Both vectors grow together and never shrink, so testing one size is enough.
    void Reserve(int n)
    {
        if (source.size() < std::size_t(n)) {
            source.resize(std::size_t(n));
            coverage.resize(std::size_t(n));
        }
    }
};

// Shared by the painting threads and not changed once they start; the pointers are borrowed from
// the caller of ComposeDabIntoImage.
struct DabJob
{
    Image* image;
    const VLDabMask* mask;
    const VLDabPaint* paint;
    QRect work;
    int firstTileX, firstTileY, tilesAcross;
    VLCoverageRowFunction row;
};

// The first and last non-zero level of a run; false when all are 0.
bool CoveredSpan(const quint8* levels, int n, int* first, int* last)
{
    int a = 0;
    while (a < n && levels[a] == 0)
        ++a;
    if (a == n)
        return false;
    // Needs no lower bound: the level at a is known to be non-zero and stops the loop.
    int b = n - 1;
    while (levels[b] == 0)
        --b;
    *first = a;
    *last = b;
    return true;
}

// Paints n pixels from x0 on image row y. The span must lie within one tile, or within the row of
// a flat image, because the run length reported by RowForWrite is not consulted. The scratch must
// already hold n entries.
void PaintDabRow(const DabJob& job, int y, int x0, int n, const quint8* levels, DabScratch& scratch)
{
    const VLDabPaint& paint = *job.paint;
    int run = 0;
    quint32* dst = reinterpret_cast<quint32*>(job.image->RowForWrite(x0, y, &run));
    quint32* src = scratch.source.data();
    if (paint.texture) {
        // Along the pattern row, wrapping at its right edge.
        const int w = paint.texture->Width();
        const quint32* row = &paint.texture->At(0, y);
        // The pattern is anchored to image coordinates, not to the dab, so overlapping dabs
        // continue the same pattern. The remainder keeps the sign of x0: -3 with a width of 10
        // gives -3, then 7.
        int px = x0 % w;
        px += px < 0 ? w : 0;
        for (int i = 0; i < n; ++i) {
            src[i] = row[px];
            px = px + 1 == w ? 0 : px + 1;
        }
    } else {
        std::fill(src, src + n, paint.colour);
    }
    // A transfer state brings its own opacity, ceiling and flow and takes the raw levels;
    // paint.opacity, paint.flow and the row function chosen from the mode play no part on this
    // path.
    if (paint.transfer) {
        const VLTransferDabState& t = *paint.transfer;
        VLTransferRow(dst, src, levels, n, t.opacity, t.ceiling, t.flow);
        return;
    }
    float* cov = scratch.coverage.data();
    // Folds opacity, flow and the 0 to 255 range into one factor: with both at 0.5, level 255
    // gives a coverage of 0.25.
    const float k = float(std::min(1.0, std::max(0.0, paint.opacity)) * std::min(1.0, std::max(0.0, paint.flow)) /
                          255.0);
    for (int i = 0; i < n; ++i)
        cov[i] = float(levels[i]) * k;
    job.row(dst, src, cov, n, 1.0f);
}

// The index counts tiles row by row: with 3 tiles across, index 7 is column 1 of row 2, counted
// from the first tile.
void PaintDabTile(const DabJob& job, int index)
{
    thread_local DabScratch scratch;
    scratch.Reserve(Image::TileWidth);
    const int tx = job.firstTileX + index % job.tilesAcross;
    const int ty = job.firstTileY + index / job.tilesAcross;
    // Edge tiles are cut to the work area, which lies inside the mask, so the level pointers below
    // stay within its rows.
    const QRect cell =
        QRect(tx * Image::TileWidth, ty * Image::TileHeight, Image::TileWidth, Image::TileHeight).intersected(job.work);
    const QRect& m = job.mask->Rect();
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        const quint8* levels = job.mask->Row(y - m.top()) + (cell.left() - m.left());
        int first = 0, last = 0;
        if (!CoveredSpan(levels, cell.width(), &first, &last))
            continue;
        PaintDabRow(job, y, cell.left() + first, last - first + 1, levels + first, scratch);
    }
}

} // namespace

// Returns the clipped rectangle of the mask, or an empty one when nothing can be painted. It may
// be larger than the pixels really changed, since blank levels at its edges are skipped but not
// subtracted.
QRect ComposeDabIntoImage(Image& image, const VLDabMask& mask, const VLDabPaint& paint)
{
    if (mask.IsEmpty() || image.IsEmpty() || (paint.texture && (paint.texture->Width() <= 0)))
        return QRect();
    const QRect work = mask.Rect().intersected(image.GetImageRect());
    if (work.isEmpty())
        return QRect();
    DabJob job;
    job.image = &image;
    job.mask = &mask;
    job.paint = &paint;
    job.work = work;
    job.row = VLComposeCoverageRow(paint.mode, paint.keepTransparency);
    if (!image.IsTiled()) {
        // A flat image is one tile.
        thread_local DabScratch scratch;
        scratch.Reserve(work.width());
        for (int y = work.top(); y <= work.bottom(); ++y) {
            const quint8* levels = mask.Row(y - mask.Rect().top()) + (work.left() - mask.Rect().left());
            int first = 0, last = 0;
            if (CoveredSpan(levels, work.width(), &first, &last))
                PaintDabRow(job, y, work.left() + first, last - first + 1, levels + first, scratch);
        }
        return work;
    }
    job.firstTileX = work.left() / Image::TileWidth;
    job.firstTileY = work.top() / Image::TileHeight;
    // QRect's right and bottom are inclusive, hence the + 1. If tiles were 64 wide, a work area
    // from x 60 to 130 would touch columns 0 to 2, three across.
    job.tilesAcross = work.right() / Image::TileWidth - job.firstTileX + 1;
    const int tilesDown = work.bottom() / Image::TileHeight - job.firstTileY + 1;
    const int tiles = job.tilesAcross * tilesDown;
    // Tiles do not overlap, so the threads write separate pixels and need no lock.
    if (tiles > 1 && work.width() * work.height() >= kParallelDabPixels) {
        const DabJob* shared = &job;
        VLParallelFor(tiles, [shared](int i) { PaintDabTile(*shared, i); });
    } else {
        for (int i = 0; i < tiles; ++i)
            PaintDabTile(job, i);
    }
    return work;
}

// Rewrites the main mask in place. Where the dual mask does not reach, it counts as level 0, and
// those pixels still go through ComposeDualCoverage.
void CombineDualMask(VLDabMask& main, const VLDabMask& dual, int modeCode)
{
    if (main.IsEmpty())
        return;
    thread_local std::vector<quint8> row;
    if (row.size() < std::size_t(main.Width()))
        row.resize(std::size_t(main.Width()));
    const QRect& m = main.Rect();
    const QRect& d = dual.Rect();
    for (int y = 0; y < main.Height(); ++y) {
        const int cy = m.top() + y;
        // The buffer is reused between rows and calls, so old levels must be cleared before the
        // overlap is copied in.
        std::memset(row.data(), 0, std::size_t(main.Width()));
        if (!dual.IsEmpty() && cy >= d.top() && cy <= d.bottom()) {
            // With main from x 10 to 19 and dual from 15 to 30, the overlap is 15 to 19: five
            // levels, copied to offset 5.
            const int left = std::max(m.left(), d.left()), right = std::min(m.right(), d.right());
            if (left <= right)
                std::memcpy(row.data() + (left - m.left()), dual.Row(cy - d.top()) + (left - d.left()),
                            std::size_t(right - left + 1));
        }
        ComposeDualCoverage(main.Row(y), row.data(), main.Width(), modeCode);
    }
}
