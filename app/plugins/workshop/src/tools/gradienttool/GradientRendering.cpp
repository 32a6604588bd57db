/*
 * Draws a gradient, given by a line, colour stops and options, into the technical layer of a layer
 * or mask and commits the result for display. Process picks the rectangle, holds the write lock
 * while drawing and then commits. Linear, circular and angle gradients become Qt brushes painted
 * by FillArea, while the diamond is computed per pixel. Both ways first list their tiles or bands
 * serially and then paint them in parallel without further locking, as no two jobs share a pixel.
 * Lines and brushes use canvas coordinates, images their own, and the technical layer's top-left
 * converts between them.
 */
#include "GradientRendering.h"

#include "KTDocumentInterface.h"
#include "VLDiagnostics.h"
#include "VLParallel.h"

#include <QConicalGradient>
#include <QImage>
#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace GradientRendering {

namespace {

// Keeps neighbouring repetitions from sharing a position, where the second colour would replace
// the first: with two runs of stops at 0 and 1 the joint at 0.5 becomes stops at 0.495 and 0.505.
// It also leaves 0 and 1 free for the transparent ends.
constexpr double kInset = 0.005;

// The transparent ends are set after the stops, so they replace a stop at exactly 0 or 1. The
// colour then fades out between 0.995 and 1, and Qt's default padding keeps everything beyond the
// end transparent. The diamond passes false, because its position 0 is the centre and not an outer
// edge.
QLinearGradient LinearOf(const ProcessingData& data, bool transparentStart)
{
    QLinearGradient gradient(data.start, data.end);
    SetGradientStops(&gradient, ToGradientStops(data.gradient), data.repeatCount, data.pingPong, data.reverse);
    if (!data.drawOutside) {
        if (transparentStart)
            gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(1, Qt::transparent);
    }
    return gradient;
}

// The colour the gradient reaches at its far end (the diamond's prefill
// with draw outside), as stored.
QRgb FarEndColour(const ProcessingData& data)
{
    const QList<VLGradientStop>& stops = data.gradient.stops;
    // Without stops the answer is transparent; first() and last() below need at least one entry.
    if (stops.isEmpty())
        return 0;
    const int m = std::max(1, data.repeatCount);
    // Tells whether the last repetition ends on the first stop. With ping-pong, two repetitions
    // and no reverse, the second runs backward, so the far end has the first stop's colour; with
    // three it has the last stop's.
    bool first = data.reverse;
    if (data.pingPong && m % 2 == 0)
        first = !data.reverse;
    const QVector<QPair<double, QColor>> resolved = ToGradientStops(data.gradient);
    return (first ? resolved.first().second : resolved.last().second).rgba();
}

// 1024 colours along a gradient from 0 to 1, as Qt's own table holds them.
std::vector<quint32> ColourTable(const QGradient& stopsOf)
{
    constexpr int N = 1024;
    // One unit of the line per pixel, so entry k holds the colour at (k + 0.5) / 1024.
    QLinearGradient line(0, 0, N, 0);
    line.setStops(stopsOf.stops());
    QImage strip(N, 1, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    // Source mode stores the gradient's alpha as it is instead of blending it with the strip.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(0, 0, N, 1), QBrush(line));
    // The painter has to be finished before the pixels are read.
    painter.end();
    const auto* row = reinterpret_cast<const quint32*>(strip.constScanLine(0));
    return std::vector<quint32>(row, row + N);
}

// One piece of parallel work. The pointer is to the first pixel of the whole tile, or of the whole
// image when it is not tiled, and not to the first pixel of the rectangle; tileOrigin turns image
// coordinates into offsets from it.
struct TileJob
{
    KTRGBA32i* pixels;
    QRect rect; // image pixels the job paints
    QPoint tileOrigin;
};

// The tiles of the image that meet the area, each made the image's own
// (serially: making and detaching tiles touches the image's table).
std::vector<TileJob> TileJobs(VLImageRGBA32& image, const QRect& area)
{
    std::vector<TileJob> jobs;
    // Clipping to the image keeps writes inside it and makes the coordinates non-negative, which
    // the tile divisions below need to round the right way.
    const QRect r = area.intersected(image.GetImageRect());
    if (r.isEmpty())
        return jobs;
    constexpr int TW = VLImageRGBA32::TileWidth;
    constexpr int TH = VLImageRGBA32::TileHeight;
    if (!image.IsTiled()) {
        // An untiled image is cut into full-width bands, the last one shortened. With a band
        // height of 100, rows 0 to 249 would give bands of 100, 100 and 50 rows.
        for (int y = r.top(); y <= r.bottom(); y += TH) {
            const QRect band(r.left(), y, r.width(), std::min(TH, r.bottom() + 1 - y));
            jobs.push_back({image.Bits(), band, QPoint(0, 0)});
        }
        return jobs;
    }
    for (int ty = r.top() / TH; ty <= r.bottom() / TH; ++ty) {
        for (int tx = r.left() / TW; tx <= r.right() / TW; ++tx) {
            KTRGBA32i* tile = image.TileForWrite(tx, ty);
            // A tile that cannot be had is left out, and its part of the area stays unpainted.
            if (!tile)
                continue;
            const QRect tileRect(tx * TW, ty * TH, TW, TH);
            jobs.push_back({tile, tileRect.intersected(r), tileRect.topLeft()});
        }
    }
    return jobs;
}

} // namespace

uint ComposeModeOfBlendMode(int blendMode)
{
    // Indexed by the bar's blend mode, so mode 4 gives 22. A new mode needs an entry here and a
    // higher limit in the test below.
    static const uint modes[13] = {0, 13, 14, 15, 22, 23, 17, 16, 21, 20, 18, 19, 12};
    return blendMode >= 0 && blendMode < 13 ? modes[blendMode] : 255;
}

void SetGradientStops(QGradient* gradient, const QVector<QPair<double, QColor>>& stops, int repeatCount,
                      int pingPong, bool reverse)
{
    const int s = stops.size();
    // At least one repetition, which also keeps the divisions below from dividing by zero.
    const int n = std::max(1, repeatCount);
    for (int i = 0; i < n; ++i) {
        // Ping-pong turns the odd repetitions, and reverse flips the whole pattern: forward,
        // backward, forward becomes backward, forward, backward.
        const bool backward = reverse != (pingPong && (i % 2) == 1);
        for (int j = 0; j < s; ++j) {
            // Backward runs go from the last stop to the first.
            const int k = backward ? s - 1 - j : j;
            const double p = stops[k].first;
            // Squeezes the stop into its share of 0 to 1. In the second of two repetitions a stop
            // at 0.25 lands at (0.25 + 1) / 2 = 0.625 forward and at (0.75 + 1) / 2 = 0.875
            // backward.
            double x = backward ? (1.0 - p + i) / n : (p + i) / n;
            // Backward, the first stop sits at the right edge of its run, so inward means left for
            // it and right for the last stop. A single stop counts as the first.
            if (k == 0)
                x += backward ? -kInset : kInset;
            else if (k == s - 1)
                x += backward ? kInset : -kInset;
            // Qt accepts only positions from 0 to 1.
            if (x >= 0.0 && x <= 1.0)
                gradient->setColorAt(x, stops[k].second);
        }
    }
}

void FillArea(VLImageRGBA32& image, const QRect& area, const QBrush& brush, const QPoint& origin)
{
    // The list is complete before the parallel part starts, so the workers write pixels but never
    // change the image's tile table.
    const std::vector<TileJob> jobs = TileJobs(image, area);
    constexpr int TW = VLImageRGBA32::TileWidth;
    const int stride = image.IsTiled() ? TW : image.Width();
    VLParallelFor(int(jobs.size()), [&](int index) {
        const TileJob& job = jobs[size_t(index)];
        // Each job wraps the memory in its own QImage without copying and has its own painter, so
        // the workers share no paint state.
        QImage view;
        if (image.IsTiled())
            view = QImage(reinterpret_cast<uchar*>(job.pixels), TW, VLImageRGBA32::TileHeight, stride * 4,
                          QImage::Format_ARGB32);
        else
            view = QImage(reinterpret_cast<uchar*>(job.pixels), image.Width(), image.Height(), stride * 4,
                          QImage::Format_ARGB32);
        QPainter painter(&view);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The brush stays in its own coordinates and the painter is shifted instead. With origin
        // (100, 50) and a tile at (256, 0), image pixel (300, 10) is filled at (400, 60) and lands
        // on tile pixel (44, 10).
        painter.translate(-job.tileOrigin - origin);
        painter.fillRect(QRectF(job.rect.translated(origin)), brush);
    });
}

void DrawDiamondInto(VLImageRGBA32& image, const QPoint& origin, const ProcessingData& data, const QRect& clip)
{
    const QLinearGradient stops = LinearOf(data, false);
    const std::vector<quint32> table = ColourTable(stops);
    const quint32 outside = data.drawOutside ? FarEndColour(data) : 0u;
    // The whole image is filled first, also outside the clip, because the loop below skips the
    // pixels beyond the diamond.
    image.FillTiles(KTRGBA32i{outside}, true);
    const double ux = data.end.x() - data.start.x();
    const double uy = data.end.y() - data.start.y();
    const double r2 = ux * ux + uy * uy;
    // A line without length has no diamond and would divide by zero; the image keeps the uniform
    // fill.
    if (r2 <= 0)
        return;
    // The square's bounds: its corners are the end turned about the start.
    const double reach = std::sqrt(r2) * std::sqrt(2.0);
    const QRect square = QRectF(data.start.x() - reach, data.start.y() - reach, 2 * reach, 2 * reach).toAlignedRect();
    // From canvas to image coordinates; TileJobs then clips to the image itself.
    const QRect area = square.intersected(clip).translated(-origin);
    const std::vector<TileJob> jobs = TileJobs(image, area);
    const int stride = image.IsTiled() ? VLImageRGBA32::TileWidth : image.Width();
    // The half pixel makes dx and dy run from the start to the pixel's centre instead of its
    // corner.
    const double sx = data.start.x() - origin.x() - 0.5;
    const double sy = data.start.y() - origin.y() - 0.5;
    VLParallelFor(int(jobs.size()), [&](int index) {
        const TileJob& job = jobs[size_t(index)];
        for (int y = job.rect.top(); y <= job.rect.bottom(); ++y) {
            auto* row = reinterpret_cast<quint32*>(job.pixels) + size_t(y - job.tileOrigin.y()) * stride;
            const double dy = y - sy;
            for (int x = job.rect.left(); x <= job.rect.right(); ++x) {
                const double dx = x - sx;
                // For a line from (0, 0) to (10, 0) and an offset of (3, 4) this is (30 + 40) /
                // 100 = 0.7, which picks table entry 716.
                const double t = (std::abs(dx * ux + dy * uy) + std::abs(dx * -uy + dy * ux)) / r2;
                if (t > 1.0)
                    continue;
                // At t = 1 the product is 1024, one past the table, so it is held at 1023.
                row[x - job.tileOrigin.x()] = table[std::min<size_t>(1023, size_t(t * 1024))];
            }
        }
    });
}

// Without a document there is nothing to draw. Otherwise it runs to the end even when the drawing
// fails, so the lock is released and a commit is made in each case.
QRect Process(const ProcessingData& data)
{
    KTDocumentInterface* document = data.document;
    if (!document)
        return QRect();
    const uint i = data.layerIndex;
    const QRect technical = data.maskTarget ? document->GetAdditionalMaskRect(i) : document->GetAdditionalLayerRect(i);
    QRect result = data.hasSelection ? data.selection : technical;
    // An unknown type gives an empty rectangle: nothing is drawn, but the steps after the drawing
    // still run.
    if (data.type < 0 || data.type > 3)
        result = QRect();
    if (data.maskTarget)
        document->LockAdditionalMaskForWrite(i);
    else
        document->LockAdditionalLayerForWrite(i);
    try {
        VLImageRGBA32* image = data.maskTarget ? document->GetAdditionalMaskImage(i) : document->GetAdditionalLayerImage(i);
        if (image && !result.isEmpty()) {
            // FillArea takes the area in image coordinates, while the diamond below gets the
            // canvas rectangle and converts it itself.
            const QRect area = result.translated(-technical.topLeft());
            const QVector<QPair<double, QColor>> stops = ToGradientStops(data.gradient);
            switch (data.type) {
            case 0:
                FillArea(*image, area, QBrush(LinearOf(data, true)), technical.topLeft());
                break;
            case 1: {
                // The radius is the length of the line, so the end point lies on the outermost
                // circle.
                QRadialGradient radial(data.start, QLineF(data.start, data.end).length());
                SetGradientStops(&radial, stops, data.repeatCount, data.pingPong, data.reverse);
                if (!data.drawOutside)
                    radial.setColorAt(1, Qt::transparent);
                FillArea(*image, area, QBrush(radial), technical.topLeft());
                break;
            }
            case 2:
                DrawDiamondInto(*image, technical.topLeft(), data, result);
                break;
            case 3: {
                const QLineF line(data.start, data.end);
                // The unsigned angle to the x axis, 0 to 180 degrees, cut to
                // whole degrees.
                const double length = line.length();
                // Rounding can push the quotient just past 1 or -1, where acos has no result, so
                // it is clamped first. A line without length counts as angle 0.
                const int a = length > 0
                                  ? int(std::acos(std::max(-1.0, std::min(1.0, line.dx() / length))) * 180.0 / M_PI)
                                  : 0;
                // Canvas y grows downward while Qt counts conical angles counterclockwise, so a
                // line going down is mirrored: straight down gives a = 90 and a start angle of
                // 270.
                const double startAngle = data.end.y() - data.start.y() > 0 ? 360 - a : a;
                QConicalGradient conical(data.start, startAngle);
                SetGradientStops(&conical, stops, data.repeatCount, data.pingPong, data.reverse);
                FillArea(*image, area, QBrush(conical), technical.topLeft());
                break;
            }
            default:
                break;
            }
        }
    } catch (const std::exception& error) {
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        VL_LOG(QStringLiteral("Unexpected unknown exception"));
    }
    if (data.maskTarget)
        document->UnlockAdditionalMask(i);
    else
        document->UnlockAdditionalLayer(i);

    // Percent to a fraction, 100 becoming 1.0. The compose mode is set for layers only; a mask
    // target skips it.
    document->SetAdditionalLayerOpacity(i, data.opacity * 0.01);
    if (!data.maskTarget)
        document->SetAdditionalLayerComposeMode(i, int(data.composeMode));
    if (data.maskTarget) {
        if (data.hasSelection)
            document->CommitAdditionalMaskToSelection(i, result);
        else
            document->CommitAdditionalMask(i, result);
    } else if (data.hasSelection) {
        document->CommitAdditionalLayerToSelection(i, result);
    } else {
        document->CommitAdditionalLayer(i, result);
    }
    document->BlendRect(result);
    return result;
}

} // namespace GradientRendering
