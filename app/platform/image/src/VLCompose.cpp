/*
 * Blends one image onto another with a mode, an opacity and up to three alpha levels: clip, clip
 * mask and mask. The public calls gather their arguments for ComposeImpl, which clips the
 * rectangles and fills a Job. Run then splits the destination into cells along the tile grid and
 * works on them in parallel, sharing whole tiles where a plain copy allows it. ComposeStack builds
 * a list of jobs instead and runs them in order within each cell. Inputs that are also the
 * destination are read from snapshots or row by row, so workers do not read pixels another cell is
 * changing.
 */
#include "VLCompose.h"

#include "VLBrushPixels.h"

#include "VLComposeKernels_p.h"
#include "VLParallel_p.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The side of a cell in pixels. It has to equal the tile size, because RunCell takes a destination
// row of a cell to lie in one tile.
constexpr int Cell = 128;
using Image = VLImageRGBA32;
static_assert(Image::TileWidth == Cell && Image::TileHeight == Cell, "cells follow the tile grid");

// A mask, clip or clip mask: its level at a destination pixel p is the alpha
// of its image at p + shift, or `outside` beyond the image.
struct LevelSource
{
    // The pointer is not owned; the image, or its snapshot, has to outlive the run.
    const Image* image = nullptr;
    QPoint shift;
    float outside = 0.0f;
};

// One composition, reduced to what the row loop needs. It holds plain pointers, so the images it
// names must stay in place until the cells are done.
struct Job
{
    const Image* source = nullptr;
    QPoint sourceShift; // source pixel = destination pixel + shift
    Image* dest = nullptr;
    QRect region;       // destination pixels to work on
    int mode = 0;
    float opacity = 1.0f;
    // Passed on when the row function is chosen; it carries the caller's keepTransparency.
    bool keep = false;
    // Three places are enough for a clip, its mask and the layer's mask. Nothing checks for a
    // fourth, so a new kind of level needs a larger array.
    LevelSource levels[3];
    int levelCount = 0;
    const BaseTransformation* transformation = nullptr;
    bool copyOnly = false;     // ComposeSource: pixels replaced unchanged
    bool sourceIsDest = false; // read the source row before writing
    Image* capture = nullptr;  // receives the source rows as read (source is dest)
};

QRect WholeIfNull(const QRect& rect, const Image& image)
{
    return rect.isNull() ? image.GetImageRect() : rect;
}

// Reads n source pixels of row y from x into buf (absent tiles and pixels
// beyond the image as 0).
void GatherRow(const Image& image, int x, int y, int n, quint32* buf)
{
    // A row above or below the image reads as transparent.
    if (y < 0 || y >= image.Height()) {
        std::memset(buf, 0, std::size_t(n) * 4);
        return;
    }
    // Goes forward in runs that end at an image edge or where ConstRow's run ends. With x = -10
    // and n = 128, the first run clears 10 values and the next starts at image column 0 with 118
    // still to read.
    int i = 0;
    while (i < n) {
        const int px = x + i;
        int run;
        if (px < 0) {
            run = std::min(n - i, -px);
            std::memset(buf + i, 0, std::size_t(run) * 4);
        } else if (px >= image.Width()) {
            run = n - i;
            std::memset(buf + i, 0, std::size_t(run) * 4);
        } else {
            const KTRGBA32i* p = image.ConstRow(px, y, &run);
            run = std::min(run, n - i);
            if (p)
                std::memcpy(buf + i, p, std::size_t(run) * 4);
            else
                std::memset(buf + i, 0, std::size_t(run) * 4);
        }
        i += run;
    }
}

// Multiplies n coverage values by the level's alpha. Beyond the image the factor is `outside`, but
// a missing tile within it counts as alpha 0 even when `outside` is 1.
void MultiplyLevel(float* cov, const LevelSource& level, int x, int y, int n, const VLComposeCoverageOps& ops)
{
    const Image& image = *level.image;
    const int iy = y + level.shift.y();
    const int ix = x + level.shift.x();
    auto scale = [&](int from, int count, float factor) {
        if (factor != 1.0f)
            ops.scale(cov + from, count, factor);
    };
    // An empty image has no inside, so the whole row takes the outside level: a revealing mask
    // then changes nothing and a hiding one blanks the row.
    if (image.IsEmpty() || iy < 0 || iy >= image.Height()) {
        scale(0, n, level.outside);
        return;
    }
    int i = 0;
    while (i < n) {
        const int px = ix + i;
        int run;
        if (px < 0) {
            run = std::min(n - i, -px);
            scale(i, run, level.outside);
        } else if (px >= image.Width()) {
            run = n - i;
            scale(i, run, level.outside);
        } else {
            const KTRGBA32i* p = image.ConstRow(px, iy, &run);
            run = std::min(run, n - i);
            if (!p)
                ops.fill(cov + i, run, 0.0f);
            else
                ops.multiplyAlpha(cov + i, reinterpret_cast<const quint32*>(p), run);
        }
        i += run;
    }
}

// The work of one destination cell (part of one tile).
void RunCell(const Job& job, const QRect& cell)
{
    // ComposeStack hands over cells cut to a job's region, and these may be empty.
    if (cell.isEmpty())
        return;
    // Both buffers hold one cell row, so a cell must be no wider than Cell.
    alignas(64) quint32 sourceBuffer[Cell];
    alignas(64) float coverage[Cell];
    const int n = cell.width();
    const bool hasLevels = job.levelCount > 0;
    // The row function is chosen once per cell, by mode, by whether a coverage array exists and by
    // the transparency flag. A plain copy has none and must leave the loop before the call below.
    const VLComposeRowFunction row = job.copyOnly ? nullptr : VLComposeRowFor(job.mode, hasLevels, job.keep);
    const VLComposeCoverageOps& ops = VLComposeRows().coverage;
    // A missing source tile may be skipped only if blending transparent pixels changes nothing.
    // With a transformation this does not hold, as it may turn transparent pixels into something
    // else.
    const bool transparentIsNoOp = !job.copyOnly && !job.transformation && VLComposeTransparentSourceIsNoOp(job.mode);
    // These two modes have to run even where the coverage is 0, so their rows are not skipped.
    const bool zeroCoverageIsNoOp =
        job.mode != VLCompositionMode_KeepInsideSelection && job.mode != VLCompositionMode_SelectionWeigh;
    const Image& source = *job.source;
    // A tile the destination does not hold stays absent in the capture.
    Image* const capture =
        job.capture && (!job.dest->IsTiled() || job.dest->HasTile(cell.left() / Cell, cell.top() / Cell))
            ? job.capture
            : nullptr;

    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        const int sx = cell.left() + job.sourceShift.x();
        const int sy = y + job.sourceShift.y();

        // The source run: straight from the tile when it lies in one, else
        // gathered (and always gathered when it is about to be transformed or
        // overwritten).
        const quint32* src = nullptr;
        bool absent = false;
        int run = 0;
        const bool direct = !job.transformation && !job.sourceIsDest && sx >= 0 && sy >= 0 &&
                            sx < source.Width() && sy < source.Height();
        if (direct) {
            const KTRGBA32i* p = source.ConstRow(sx, sy, &run);
            // The tile's own memory is used only if its run covers the whole cell row. A shifted
            // source often crosses a tile border: starting at column 100, a tile has 28 pixels
            // left, so a row of 128 is gathered.
            if (run >= n) {
                src = reinterpret_cast<const quint32*>(p);
                absent = (p == nullptr);
            }
        }
        // Leaving here means the destination row is not asked for writing, so no tile is made or
        // copied for nothing. If the mode does act on transparent pixels, src is still null and
        // the row is gathered as zeros.
        if (absent && transparentIsNoOp)
            continue;
        if (!src) {
            GatherRow(source, sx, sy, n, sourceBuffer);
            src = sourceBuffer;
            // The capture gets the row before the transformation changes it, which is why this
            // stands ahead of the ProcessRow call.
            if (capture) {
                int captureRun = 0;
                std::memcpy(capture->RowForWrite(cell.left(), y, &captureRun), sourceBuffer, std::size_t(n) * 4);
            }
        }

        // Coverage starts at the opacity and is multiplied by each level in turn. At opacity 0.5,
        // a pixel beyond a revealing mask keeps 0.5, and one beyond a clip drops to 0.
        if (hasLevels) {
            ops.fill(coverage, n, job.opacity);
            for (int l = 0; l < job.levelCount; ++l)
                MultiplyLevel(coverage, job.levels[l], cell.left(), y, n, ops);
            if (zeroCoverageIsNoOp && !ops.any(coverage, n))
                continue;
        }

        int dstRun = 0;
        // Asked for as late as possible, because a write request can copy a tile shared with a
        // snapshot.
        quint32* dst = reinterpret_cast<quint32*>(job.dest->RowForWrite(cell.left(), y, &dstRun));
        if (job.copyOnly) {
            std::memmove(dst, src, std::size_t(n) * 4);
            continue;
        }
        // The transformation works on the gathered copy, so the source image itself is not
        // altered.
        if (job.transformation) {
            // src is sourceBuffer here.
            job.transformation->ProcessRow(reinterpret_cast<KTRGBA32i*>(sourceBuffer), n);
        }
        row(dst, src, hasLevels ? coverage : nullptr, n, job.opacity);
    }
}

// ComposeSource between tile-aligned tiled images shares whole tiles.
bool TryShareCell(const Job& job, const QRect& cell)
{
    // A false result is no error: Run then copies the cell's pixels through RunCell.
    if (!job.copyOnly || !job.source->IsTiled() || !job.dest->IsTiled())
        return false;
    // The shift must be a whole number of tiles. A shift of -256 or 128 lines the grids up, while
    // 100 would make a target tile straddle two source tiles.
    if (job.sourceShift.x() % Cell != 0 || job.sourceShift.y() % Cell != 0)
        return false;
    // Cells cut by the region's edge fail here, since sharing would also replace the pixels of the
    // tile that lie outside the region.
    if (cell.width() != Cell || cell.height() != Cell || cell.left() % Cell != 0 || cell.top() % Cell != 0)
        return false;
    const QRect sourceCell = cell.translated(job.sourceShift);
    if (!job.source->GetImageRect().contains(sourceCell))
        return false;
    return job.dest->ShareTile(cell.left() / Cell, cell.top() / Cell, *job.source, sourceCell.left() / Cell,
                               sourceCell.top() / Cell);
}

// Splits a region along the tile grid. Columns 100 to 299 give cells 28, 128 and 44 pixels wide.
// The region must not reach below 0, as integer division rounds towards zero; callers clip it to
// the destination first.
std::vector<QRect> CellsOf(const QRect& region)
{
    std::vector<QRect> cells;
    if (region.isEmpty())
        return cells;
    for (int ty = region.top() / Cell; ty <= region.bottom() / Cell; ++ty)
        for (int tx = region.left() / Cell; tx <= region.right() / Cell; ++tx)
            cells.push_back(QRect(tx * Cell, ty * Cell, Cell, Cell).intersected(region));
    return cells;
}

void Run(const Job& job)
{
    const std::vector<QRect> cells = CellsOf(job.region);
    // Cells do not overlap and belong to different tiles, so two workers do not write the same
    // pixels.
    VLParallelFor(int(cells.size()), [&](int i) {
        if (!TryShareCell(job, cells[std::size_t(i)]))
            RunCell(job, cells[std::size_t(i)]);
    });
}

// A level as a public call gives it, before its rectangle is turned into a shift.
struct LevelArg
{
    const Image* image;
    QRect rect;
    bool reveal;   // level beyond the image: 255 when true
    bool isClip;   // a clip image: 0 beyond it, whatever the flag
    bool optional; // a null image means "no level" (a base without mask)
};

// The common entry of every composition call.
bool ComposeImpl(const Image& sourceIn, const QRect& sourceRectIn, int mode, Image& dest, const QRect& destRectIn,
                 double opacity, std::initializer_list<LevelArg> levels, const BaseTransformation* transformation,
                 bool keep, bool copyOnly = false)
{
    // False means that nothing was composed, be it for an empty image or for rectangles that do
    // not meet.
    if (sourceIn.IsEmpty() || dest.IsEmpty())
        return false;
    const QRect sourceRect = WholeIfNull(sourceRectIn, sourceIn);
    const QRect destRect = WholeIfNull(destRectIn, dest);
    QPoint sp, dp;
    QSize size;
    // Limits both rectangles to their images. Of the results, dp and size give the region to
    // write; the shift is taken from the unclipped corners.
    if (!Image::ClipCopyRegion(sourceIn.Size(), sourceRect, dest.Size(), destRect, &sp, &dp, &size))
        return false;

    Job job;
    job.dest = &dest;
    job.region = QRect(dp, size);
    // For a source rectangle at x = 10 and a destination at x = 30 the shift is -20, so
    // destination pixel 30 reads source pixel 10. Clipping does not change this distance.
    job.sourceShift = sourceRect.topLeft() - destRect.topLeft();
    job.mode = mode;
    job.opacity = float(std::min(1.0, std::max(0.0, opacity)));
    job.keep = keep;
    job.transformation = transformation;
    job.copyOnly = copyOnly;

    // Inputs that are the destination itself are read from a snapshot that
    // shares its tiles (the writes below copy the tiles they touch), unless
    // the source sits exactly on the destination, where each row is read
    // before it is written.
    std::vector<Image> snapshots;
    // Jobs keep pointers to elements, so the vector must not grow beyond this: one source and
    // three levels make four.
    snapshots.reserve(4);
    const Image* source = &sourceIn;
    if (&sourceIn == &dest) {
        if (job.sourceShift.isNull()) {
            job.sourceIsDest = true;
        } else {
            snapshots.emplace_back(sourceIn);
            source = &snapshots.back();
        }
    }
    job.source = source;

    for (const LevelArg& arg : levels) {
        if (!arg.image)
            continue;
        // An empty clip mask adds no level here. An empty mask or clip is not optional and counts
        // with its outside level.
        if (arg.optional && arg.image->IsEmpty())
            continue;
        LevelSource& level = job.levels[job.levelCount++];
        if (arg.image == &dest) {
            snapshots.emplace_back(*arg.image);
            level.image = &snapshots.back();
        } else {
            level.image = arg.image;
        }
        // The top left of the level's rectangle lies on that of the destination rectangle. The
        // rectangle's size is not used; the level ends where its image ends.
        level.shift = arg.rect.topLeft() - destRect.topLeft();
        level.outside = arg.isClip ? 0.0f : (arg.reveal ? 1.0f : 0.0f);
    }

    // The snapshots are locals, so the parallel work has to be finished before this function
    // returns.
    Run(job);
    return true;
}

} // namespace

bool Compose(const VLImageRGBA32& source, const QRect& sourceRect, int mode, VLImageRGBA32& dest,
             const QRect& destRect, double opacity, bool keepTransparency)
{
    return ComposeImpl(source, sourceRect, mode, dest, destRect, opacity, {}, nullptr, keepTransparency);
}

bool Compose(const VLImageRGBA32& source, const QRect& sourceRect, int mode, QImage& dest, const QRect& destRect,
             double opacity, bool keepTransparency)
{
    if (dest.isNull())
        return false;
    // Another format is converted for the blend and converted back afterwards, also when nothing
    // was composed.
    const QImage::Format original = dest.format();
    if (original != QImage::Format_ARGB32)
        dest = dest.convertToFormat(QImage::Format_ARGB32);
    // The QImage's own pixels, written in place through a flat image over
    // them (bits() first makes the QImage's buffer its own).
    VLImageRGBA32 view(dest.width(), dest.height(), reinterpret_cast<KTRGBA32i*>(dest.bits()));
    const bool done = Compose(source, sourceRect, mode, view, destRect, opacity, keepTransparency);
    if (original != QImage::Format_ARGB32)
        dest = dest.convertToFormat(original);
    return done;
}

bool ComposeSource(const VLImageRGBA32& source, const QRect& sourceRect, VLImageRGBA32& dest, const QRect& destRect)
{
    // The last argument selects the plain copy: pixels are replaced with their alpha, transparent
    // ones included, and the mode and opacity have no effect.
    return ComposeImpl(source, sourceRect, VLCompositionMode_Source, dest, destRect, 1.0, {}, nullptr, false, true);
}

bool ComposeMaskOn(const VLImageRGBA32& source, const QRect& sourceRect, int mode, VLImageRGBA32& dest,
                   const QRect& destRect, double opacity, const VLImageRGBA32& mask, const QRect& maskRect,
                   bool maskType, bool keepTransparency)
{
    // maskType decides what lies beyond the mask image: true leaves the source at full level
    // there, false hides it.
    return ComposeImpl(source, sourceRect, mode, dest, destRect, opacity, {{&mask, maskRect, maskType, false, false}},
                       nullptr, keepTransparency);
}

bool ComposeClippingMaskOn(const VLImageRGBA32& source, const QRect& sourceRect, int mode, VLImageRGBA32& dest,
                           const QRect& destRect, const VLImageRGBA32& clip, const QRect& clipRect,
                           const VLImageRGBA32& clipMask, const QRect& clipMaskRect, bool clipMaskType,
                           double opacity, bool keepTransparency)
{
    // The clip comes first and is 0 beyond its image; the clip mask follows and may be empty,
    // which means the base has no mask.
    return ComposeImpl(source, sourceRect, mode, dest, destRect, opacity,
                       {{&clip, clipRect, false, true, false}, {&clipMask, clipMaskRect, clipMaskType, false, true}},
                       nullptr, keepTransparency);
}

bool ComposeClippingMaskAndMaskOn(const VLImageRGBA32& source, const QRect& sourceRect, int mode, VLImageRGBA32& dest,
                                  const QRect& destRect, double opacity, const VLImageRGBA32& clip,
                                  const QRect& clipRect, const VLImageRGBA32& clipMask, const QRect& clipMaskRect,
                                  bool clipMaskType, const VLImageRGBA32& mask, const QRect& maskRect, bool maskType,
                                  bool keepTransparency)
{
    // Three levels, the most a Job has room for. They are multiplied, so a pixel hidden by one of
    // them stays hidden.
    return ComposeImpl(source, sourceRect, mode, dest, destRect, opacity,
                       {{&clip, clipRect, false, true, false},
                        {&clipMask, clipMaskRect, clipMaskType, false, true},
                        {&mask, maskRect, maskType, false, false}},
                       nullptr, keepTransparency);
}

bool ComposeWithTransformation(const VLImageRGBA32& source, const QRect& sourceRect, int mode, VLImageRGBA32& dest,
                               const QRect& destRect, const BaseTransformation* transformation, double opacity,
                               bool keepTransparency)
{
    // A null transformation makes this the same as Compose. With the destination as its own source
    // and no shift, the rows are adjusted in place.
    return ComposeImpl(source, sourceRect, mode, dest, destRect, opacity, {}, transformation, keepTransparency);
}

bool ComposeWithTransformationMaskOn(const VLImageRGBA32& source, const QRect& sourceRect, int mode,
                                     VLImageRGBA32& dest, const QRect& destRect, double opacity,
                                     const VLImageRGBA32& mask, const QRect& maskRect, bool maskType,
                                     const BaseTransformation* transformation, bool keepTransparency)
{
    return ComposeImpl(source, sourceRect, mode, dest, destRect, opacity, {{&mask, maskRect, maskType, false, false}},
                       transformation, keepTransparency);
}

bool ComposeWithTransformationClippingMaskOn(const VLImageRGBA32& source, const QRect& sourceRect, int mode,
                                             VLImageRGBA32& dest, const QRect& destRect, const VLImageRGBA32& clip,
                                             const QRect& clipRect, const VLImageRGBA32& clipMask,
                                             const QRect& clipMaskRect, bool clipMaskType, double opacity,
                                             const BaseTransformation* transformation, bool keepTransparency)
{
    return ComposeImpl(source, sourceRect, mode, dest, destRect, opacity,
                       {{&clip, clipRect, false, true, false}, {&clipMask, clipMaskRect, clipMaskType, false, true}},
                       transformation, keepTransparency);
}

bool ComposeWithTransformationClippingMaskAndMaskOn(const VLImageRGBA32& source, const QRect& sourceRect, int mode,
                                                    VLImageRGBA32& dest, const QRect& destRect, double opacity,
                                                    const VLImageRGBA32& clip, const QRect& clipRect,
                                                    const VLImageRGBA32& clipMask, const QRect& clipMaskRect,
                                                    bool clipMaskType, const VLImageRGBA32& mask,
                                                    const QRect& maskRect, bool maskType,
                                                    const BaseTransformation* transformation, bool keepTransparency)
{
    return ComposeImpl(source, sourceRect, mode, dest, destRect, opacity,
                       {{&clip, clipRect, false, true, false},
                        {&clipMask, clipMaskRect, clipMaskType, false, true},
                        {&mask, maskRect, maskType, false, false}},
                       transformation, keepTransparency);
}

bool DrawImage(VLImageRGBA32& target, int mode, const QPoint& offset, const VLImageRGBA32& source, double opacity,
               bool keepTransparency)
{
    // The offset may be negative or reach past the target; the parts outside are clipped away, and
    // false comes back if nothing is left.
    return Compose(source, source.GetImageRect(), mode, target, QRect(offset, source.Size()), opacity,
                   keepTransparency);
}

bool CopyFlatImageData(const VLImageRGBA32& source, VLImageRGBA32& target)
{
    if (source.Size() != target.Size())
        return false;
    // Two empty images count as copied. This has to be settled here, as ComposeSource returns
    // false for an empty image.
    if (source.IsEmpty())
        return true;
    return ComposeSource(source, source.GetImageRect(), target, target.GetImageRect());
}

bool ComposeStack(const VLComposeLayer* layers, int count, VLImageRGBA32& dest, bool keepTransparency)
{
    // Gathers the jobs first and runs them afterwards. Layers that cannot be used are skipped
    // without stopping the rest, so true means that at least one job was run.
    if (dest.IsEmpty() || !layers || count <= 0)
        return false;
    std::vector<Job> jobs;
    std::vector<Image> snapshots;
    // Room for every input of every layer: the jobs point into it.
    snapshots.reserve(std::size_t(count) * 4);
    // Snapshots are taken while the jobs are being gathered, so a layer that uses the destination
    // as image, clip or mask sees it as it was before the whole stack.
    auto input = [&](const Image* image) -> const Image* {
        if (image != &dest)
            return image;
        snapshots.emplace_back(dest);
        return &snapshots.back();
    };
    QRect all;
    for (int i = 0; i < count; ++i) {
        const VLComposeLayer& layer = layers[i];
        if (!layer.image || layer.image->IsEmpty())
            continue;
        // A transformation layer must cover the destination exactly. Reading a shifted place would
        // reach into other cells, which may be at another step by then.
        if (layer.transformation) {
            // The step reads each tile as the jobs before it in the same
            // cell left it: the destination itself, row by row.
            if (layer.image != &dest || !layer.destOffset.isNull() ||
                (!layer.sourceRect.isNull() && layer.sourceRect != dest.GetImageRect()))
                continue;
            // Rows are written to the capture at destination coordinates, so the sizes have to
            // agree.
            if (layer.capture && layer.capture->Size() != dest.Size())
                continue;
            Job job;
            job.source = &dest;
            job.dest = &dest;
            job.region = dest.GetImageRect();
            job.mode = layer.mode;
            job.opacity = float(std::min(1.0, std::max(0.0, layer.opacity)));
            job.keep = keepTransparency || layer.keepTransparency;
            job.transformation = layer.transformation;
            job.sourceIsDest = true;
            job.capture = layer.capture;
            if (layer.mask) {
                LevelSource& level = job.levels[job.levelCount++];
                level.image = input(layer.mask);
                // The destination corner is (0, 0) for this job, so the shift is simply the mask
                // rectangle's corner.
                level.shift = layer.maskRect.topLeft();
                level.outside = layer.maskType ? 1.0f : 0.0f;
            }
            jobs.push_back(job);
            all = all.united(job.region);
            continue;
        }
        const QRect sourceRect = WholeIfNull(layer.sourceRect, *layer.image);
        // A layer is not placed by a destination rectangle but by its offset, with the size of the
        // source rectangle.
        const QRect destRect(layer.destOffset, sourceRect.size());
        QPoint sp, dp;
        QSize size;
        if (!Image::ClipCopyRegion(layer.image->Size(), sourceRect, dest.Size(), destRect, &sp, &dp, &size))
            continue;
        Job job;
        job.source = input(layer.image);
        job.dest = &dest;
        job.region = QRect(dp, size);
        job.sourceShift = sourceRect.topLeft() - destRect.topLeft();
        job.mode = layer.mode;
        job.opacity = float(std::min(1.0, std::max(0.0, layer.opacity)));
        job.keep = keepTransparency || layer.keepTransparency;
        // The levels in the order the single calls multiply them: clip,
        // clip mask, mask.
        auto addLevel = [&](const Image* image, const QRect& rect, float outside) {
            LevelSource& level = job.levels[job.levelCount++];
            level.image = input(image);
            level.shift = rect.topLeft() - destRect.topLeft();
            level.outside = outside;
        };
        // A clip mask has an effect only together with a clip; without one it is ignored.
        if (layer.clip) {
            addLevel(layer.clip, layer.clipRect, 0.0f);
            if (layer.clipMask && !layer.clipMask->IsEmpty())
                addLevel(layer.clipMask, layer.clipMaskRect, layer.clipMaskType ? 1.0f : 0.0f);
        }
        if (layer.mask)
            addLevel(layer.mask, layer.maskRect, layer.maskType ? 1.0f : 0.0f);
        jobs.push_back(job);
        all = all.united(job.region);
    }
    if (jobs.empty())
        return false;
    // The united rectangle may hold cells that some jobs do not touch; RunCell returns at once for
    // those.
    const std::vector<QRect> cells = CellsOf(all);
    VLParallelFor(int(cells.size()), [&](int i) {
        const QRect& cell = cells[std::size_t(i)];
        // Within a cell the jobs run from first to last, so a later layer blends over the result
        // of the earlier ones. The order between cells is free.
        for (const Job& job : jobs)
            RunCell(job, cell.intersected(job.region));
    });
    return true;
}

// Combines the alpha of two brush images and writes it to the target, whose colour bits stay as
// they are.
bool ComposeDualBrush(const QImage& dual, const QRect& dualRect, QImage& target, const QRect& targetRect, int mode)
{
    if (dual.isNull() || target.isNull())
        return false;
    // The local QImage keeps its own hold on the pixels, so the input remains unchanged even if
    // dual and target are the same image.
    const QImage source = dual.format() == QImage::Format_ARGB32 ? dual : dual.convertToFormat(QImage::Format_ARGB32);
    const QImage::Format original = target.format();
    if (original != QImage::Format_ARGB32)
        target = target.convertToFormat(QImage::Format_ARGB32);
    const QRect sr = dualRect.isNull() ? source.rect() : dualRect;
    const QRect dr = targetRect.isNull() ? target.rect() : targetRect;
    QPoint sp, dp;
    QSize size;
    bool done = false;
    if (Image::ClipCopyRegion(source.size(), sr, target.size(), dr, &sp, &dp, &size)) {
        // One set of blend rows for strokes and previews: the coverages
        // combine as the brush engine combines them.
        std::vector<quint8> s(static_cast<std::size_t>(size.width())), d(static_cast<std::size_t>(size.width()));
        for (int y = 0; y < size.height(); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(sp.y() + y)) + sp.x();
            QRgb* out = reinterpret_cast<QRgb*>(target.scanLine(dp.y() + y)) + dp.x();
            for (int x = 0; x < size.width(); ++x) {
                s[std::size_t(x)] = quint8(qAlpha(in[x]));
                d[std::size_t(x)] = quint8(qAlpha(out[x]));
            }
            // The result is left in d, which also supplied the target's alpha.
            ComposeDualCoverage(d.data(), s.data(), size.width(), mode);
            for (int x = 0; x < size.width(); ++x)
                out[x] = (out[x] & 0x00FFFFFFu) | (quint32(d[std::size_t(x)]) << 24);
        }
        done = true;
    }
    // The format is restored even if the rectangles did not meet and the result is false.
    if (original != QImage::Format_ARGB32)
        target = target.convertToFormat(original);
    return done;
}
