#include "VLTransformImage.h"

#include "VLBicubicKernels_p.h"
#include "VLParallelRows.h"
#include "VLSampling.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using RGBA = VLImage<KTRGBA32i, 128, 128>;
using VLSampling::Source;

enum class Filter { Nearest, Bilinear, Bicubic };

// Where target pixels come from: the inverse transform and, for strong
// reductions, a block-averaged copy of the source to sample instead.
struct Plan
{
    QTransform inverse;
    bool affine = true;
    int sourceWidth = 0;
    int sourceHeight = 0;
    Filter filter = Filter::Bilinear;
    int kx = 1, ky = 1;
    std::vector<quint32> reduced;
    int reducedWidth = 0, reducedHeight = 0;
    QRect area; // target pixels to visit
};

bool MakePlan(const RGBA& source, const QTransform& transform, const QSize& targetSize, const QRect& clip,
              Filter filter, Plan* plan)
{
    if (source.IsEmpty() || targetSize.isEmpty())
        return false;
    bool invertible = false;
    plan->inverse = transform.inverted(&invertible);
    if (!invertible)
        return false;
    plan->affine = transform.isAffine();
    plan->sourceWidth = source.Width();
    plan->sourceHeight = source.Height();
    plan->filter = filter;

    QRect area = QRect(QPoint(0, 0), targetSize);
    if (!clip.isNull())
        area &= clip;
    if (plan->affine) {
        // Only target pixels near the source's footprint can map inside it.
        const QRectF footprint = transform.mapRect(QRectF(0, 0, source.Width(), source.Height()));
        area &= footprint.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    if (area.isEmpty())
        return false;
    plan->area = area;

    if (filter != Filter::Nearest && plan->affine) {
        // Source pixels crossed per target pixel along each source axis.
        const double across = std::fabs(plan->inverse.m11()) + std::fabs(plan->inverse.m21());
        const double down = std::fabs(plan->inverse.m12()) + std::fabs(plan->inverse.m22());
        plan->kx = std::max(1, int(std::floor(across)));
        plan->ky = std::max(1, int(std::floor(down)));
        if (plan->kx > 1 || plan->ky > 1)
            plan->reduced = VLSampling::BlockAverage(source, plan->kx, plan->ky, &plan->reducedWidth,
                                                     &plan->reducedHeight);
        else
            plan->kx = plan->ky = 1;
    }
    return true;
}

// One stage, map and row of samples per task, made once per band.
struct SpanBuffers
{
    VLBicubicKernels::Stage stage{};
    VLBicubicKernels::SpanMap map{};
    quint32 values[VLBicubicKernels::Stage::Capacity];
    bool inside[VLBicubicKernels::Stage::Capacity];
};

// The value of one target pixel, or false when its centre maps outside.
struct Sampler
{
    const Plan& plan;
    Source source;
    Source reduced;

    VLBicubicKernels::MapParameters map;

    Sampler(const Plan& p, const RGBA& image)
        : plan(p)
        , source(image)
        , reduced(p.reduced.data(), p.reducedWidth, p.reducedHeight)
    {
        const QTransform& m = p.inverse;
        map.m11 = m.m11();
        map.m12 = m.m12();
        map.m13 = m.m13();
        map.m21 = m.m21();
        map.m22 = m.m22();
        map.m23 = m.m23();
        map.dx = m.dx();
        map.dy = m.dy();
        map.m33 = m.m33();
        map.affine = p.affine;
        map.width = p.sourceWidth;
        map.height = p.sourceHeight;
        map.kx = p.kx;
        map.ky = p.ky;
    }

    bool At(int x, int y, quint32* out) const
    {
        const double cx = x + 0.5, cy = y + 0.5;
        double u, v;
        if (plan.affine) {
            u = plan.inverse.m11() * cx + plan.inverse.m21() * cy + plan.inverse.dx();
            v = plan.inverse.m12() * cx + plan.inverse.m22() * cy + plan.inverse.dy();
        } else {
            const double w = plan.inverse.m13() * cx + plan.inverse.m23() * cy + plan.inverse.m33();
            if (!(w > 0.0))
                return false; // behind the viewer of a perspective
            u = (plan.inverse.m11() * cx + plan.inverse.m21() * cy + plan.inverse.dx()) / w;
            v = (plan.inverse.m12() * cx + plan.inverse.m22() * cy + plan.inverse.dy()) / w;
        }
        if (!(u >= 0.0 && v >= 0.0 && u < plan.sourceWidth && v < plan.sourceHeight))
            return false;
        const bool useReduced = plan.kx > 1 || plan.ky > 1;
        const Source& from = useReduced ? reduced : source;
        if (useReduced) {
            u /= plan.kx;
            v /= plan.ky;
        }
        switch (plan.filter) {
        case Filter::Nearest:
            *out = VLSampling::Nearest(from, u, v);
            break;
        case Filter::Bilinear:
            *out = VLSampling::Bilinear(from, u, v);
            break;
        case Filter::Bicubic:
            *out = VLSampling::Bicubic(from, u, v);
            break;
        }
        return true;
    }

    // The pixels x .. x + count - 1 of row y (count at most the stage's
    // capacity) into buffers->values and buffers->inside, as At gives them,
    // bit for bit. A bilinear or bicubic span maps its pixels a vector at a
    // time (the map in doubles, in At's operations and order), gathers the
    // taps of its samples into the stage and sums them a vector at a time;
    // no call, filter switch or division by a block size per pixel.
    void Span(int x, int count, int y, SpanBuffers* buffers) const
    {
        quint32* values = buffers->values;
        bool* inside = buffers->inside;
        if (plan.filter == Filter::Nearest) {
            for (int i = 0; i < count; ++i)
                inside[i] = At(x + i, y, &values[i]);
            return;
        }
        constexpr int capacity = VLBicubicKernels::Stage::Capacity;
        VLBicubicKernels::Stage* stage = &buffers->stage;
        const VLBicubicKernels::SpanMap& mapped = buffers->map;
        VLBicubicKernels::MapSpan(map, x, count, y, &buffers->map);
        const bool useReduced = plan.kx > 1 || plan.ky > 1;
        const bool bicubic = plan.filter == Filter::Bicubic;
        const Source& from = useReduced ? reduced : source;
        int staged = 0;
        int where[capacity];
        Source::TileCache tile;
        for (int i = 0; i < count; ++i) {
            inside[i] = mapped.inside[i] != 0;
            if (!inside[i])
                continue;
            // As VLSampling::Bilinear and VLSampling::Bicubic.
            const int x0 = mapped.x0[i], y0 = mapped.y0[i];
            const float ax = mapped.ax[i], ay = mapped.ay[i];
            if (ax == 0.0f && ay == 0.0f) {
                values[i] = from.Clamped(x0, y0);
                continue;
            }
            if (bicubic)
                from.Block4(x0 - 1, y0 - 1, stage->taps + staged, capacity);
            else
                from.Quad(x0, y0, stage->taps + staged, capacity, tile);
            stage->fx[staged] = ax;
            stage->fy[staged] = ay;
            where[staged++] = i;
        }
        if (staged == 0)
            return;
        if (bicubic)
            VLBicubicKernels::Resample(stage, staged);
        else
            VLBicubicKernels::ResampleBilinear(stage, staged);
        for (int k = 0; k < staged; ++k)
            values[where[k]] = stage->out[k];
    }
};

bool Render(const RGBA& source, const QTransform& transform, RGBA& target, const QRect& clip, Filter filter)
{
    Plan plan;
    if (!MakePlan(source, transform, target.Size(), clip, filter, &plan))
        return false;
    const Sampler sampler(plan, source);
    const QRect area = plan.area;
    QAtomicInt drawn(0);
    // Bands start at tile rows of the target so each tile has one writer;
    // rows run from 0 so the alignment is the target's own.
    VLParallelRows::Run(
        area.bottom() + 1, area.width(),
        [&](int first, int last) {
            bool any = false;
            auto buffers = std::make_unique<SpanBuffers>();
            constexpr int capacity = VLBicubicKernels::Stage::Capacity;
            // Columns of spans down the band: the source pixels a column
            // reads stay in the cache from one row to the next, where whole
            // rows at a slant would each cross the source's rows afresh.
            // Spans are at most one target tile's width, cut at the tiles'
            // seams; a tile is touched (and so made) only when a pixel of
            // its span maps inside.
            for (int column = area.left(); column <= area.right();) {
                const int seam = (column / RGBA::TileWidth + 1) * RGBA::TileWidth;
                const int end = std::min({area.right() + 1, column + capacity, target.IsTiled() ? seam : column + capacity});
                for (int y = std::max(first, area.top()); y < last; ++y) {
                    const int x = column;
                    const int count = end - x;
                    sampler.Span(x, count, y, buffers.get());
                    int i = 0;
                    while (i < count && !buffers->inside[i])
                        ++i;
                    if (i < count) {
                        int run = 0;
                        KTRGBA32i* out = target.RowForWrite(x + i, y, &run);
                        any = true;
                        for (int k = i; k < count; ++k)
                            if (buffers->inside[k])
                                out[k - i] = KTRGBA32i(buffers->values[k]);
                    }
                }
                column = end;
            }
            if (any)
                drawn.storeRelaxed(1);
        },
        target.IsTiled() ? RGBA::TileHeight : 1);
    return drawn.loadRelaxed() != 0;
}

bool Render(const RGBA& source, const QTransform& transform, QImage& target, const QRect& clip, Filter filter)
{
    Plan plan;
    if (target.isNull() || !MakePlan(source, transform, target.size(), clip, filter, &plan))
        return false;
    const QImage::Format original = target.format();
    if (original != QImage::Format_ARGB32)
        target = target.convertToFormat(QImage::Format_ARGB32);
    target.bits(); // detach once, before the rows are shared out
    const Sampler sampler(plan, source);
    const QRect area = plan.area;
    QAtomicInt drawn(0);
    QImage& image = target;
    VLParallelRows::Run(area.height(), area.width(), [&](int first, int last) {
        bool any = false;
        auto buffers = std::make_unique<SpanBuffers>();
        for (int row = first; row < last; ++row) {
            const int y = area.top() + row;
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = area.left(); x <= area.right(); x += VLBicubicKernels::Stage::Capacity) {
                const int count = std::min(VLBicubicKernels::Stage::Capacity, area.right() + 1 - x);
                sampler.Span(x, count, y, buffers.get());
                for (int i = 0; i < count; ++i)
                    if (buffers->inside[i]) {
                        line[x + i] = buffers->values[i];
                        any = true;
                    }
            }
        }
        if (any)
            drawn.storeRelaxed(1);
    });
    if (original != QImage::Format_ARGB32)
        target = target.convertToFormat(original);
    return drawn.loadRelaxed() != 0;
}

QTransform WithOffset(const QTransform& transform, const QPoint& offset)
{
    return QTransform::fromTranslate(offset.x(), offset.y()) * transform;
}

} // namespace

bool NearestNeighbourTransformImage(const RGBA& source, const QTransform& transform, RGBA& target, const QRect& clip)
{
    return Render(source, transform, target, clip, Filter::Nearest);
}

bool NearestNeighbourTransformImage(const RGBA& source, const QTransform& transform, QImage& target,
                                    const QRect& clip)
{
    return Render(source, transform, target, clip, Filter::Nearest);
}

bool BilinearTransformImage(const RGBA& source, const QTransform& transform, RGBA& target, const QRect& clip)
{
    return Render(source, transform, target, clip, Filter::Bilinear);
}

bool BilinearTransformImage(const RGBA& source, const QTransform& transform, QImage& target, const QRect& clip)
{
    return Render(source, transform, target, clip, Filter::Bilinear);
}

bool BicubicTransformImage(const RGBA& source, const QTransform& transform, RGBA& target, const QRect& clip)
{
    return Render(source, transform, target, clip, Filter::Bicubic);
}

bool BicubicTransformImage(const RGBA& source, const QTransform& transform, QImage& target, const QRect& clip)
{
    return Render(source, transform, target, clip, Filter::Bicubic);
}

bool TransformImage(const RGBA& source, const QTransform& transform, RGBA& target, const QRect& clip)
{
    return Render(source, transform, target, clip, Filter::Bilinear);
}

bool TransformImage(const RGBA& source, const QTransform& transform, QImage& target, const QRect& clip)
{
    return Render(source, transform, target, clip, Filter::Bilinear);
}

bool TransformImageWithOffset(const RGBA& source, const QTransform& transform, RGBA& target, const QPoint& offset)
{
    return Render(source, WithOffset(transform, offset), target, QRect(), Filter::Bilinear);
}

bool TransformImageWithOffset(const RGBA& source, const QTransform& transform, QImage& target,
                              const QPoint& offset)
{
    return Render(source, WithOffset(transform, offset), target, QRect(), Filter::Bilinear);
}
