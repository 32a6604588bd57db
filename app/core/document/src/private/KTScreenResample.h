#pragma once

// Nearest-neighbour resampling of a placed image (a selection mask, a layer
// mask) into a view region, in integer steps: view column x of the scaled
// canvas S shows document column floor(x * W / S.width) of a W x H canvas,
// and likewise for rows. Each source row is read once into a buffer covering
// the visible document columns (pre-filled with `outside`), and a view row
// that maps to the same source row as the one before is a copy of it. The
// colour of a source pixel is colorize(pixel) (inlined, no call per pixel
// through a pointer).

#include <VLImage.h>

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QVector>

#include <algorithm>
#include <cstring>

namespace KTScreenResample {

// The canvas at a zoom, in device pixels: each side rounded to the nearest
// whole pixel, and never below one for a side that has pixels, so a canvas
// one pixel wide (or a small one far zoomed out) still shows.
inline QSize ScaledCanvas(const QSize& canvas, double zoom)
{
    auto side = [zoom](int pixels) { return pixels <= 0 ? 0 : std::max(1, int(pixels * zoom + 0.5)); };
    return QSize(side(canvas.width()), side(canvas.height()));
}

// A document rectangle in scaled-canvas coordinates: left = r.left x
// S.width / canvas.width, right = (r.right + 1) x S.width / canvas.width - 1,
// likewise vertically (64-bit, truncating).
inline QRect MapToView(const QSize& canvas, const QSize& S, const QRect& r)
{
    if (canvas.isEmpty())
        return QRect();
    const qint64 left = qint64(r.left()) * S.width() / canvas.width();
    const qint64 top = qint64(r.top()) * S.height() / canvas.height();
    const qint64 right = qint64(r.right() + 1) * S.width() / canvas.width() - 1;
    const qint64 bottom = qint64(r.bottom() + 1) * S.height() / canvas.height() - 1;
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

// Moves a pixmap's pixels by a shift along one axis (dx or dy, the other 0)
// and answers the strip it uncovered, in pixmap coordinates.
inline QRect ScrollAxis(QPixmap& pixmap, int dx, int dy)
{
    pixmap.scroll(dx, dy, pixmap.rect());
    const int width = pixmap.width(), height = pixmap.height();
    if (dx != 0)
        return dx < 0 ? QRect(width + dx, 0, -dx, height) : QRect(0, 0, dx, height);
    return dy < 0 ? QRect(0, height + dy, width, -dy) : QRect(0, 0, width, dy);
}

// out: a QImage::Format_ARGB32 of v's size. source lies on the canvas with
// its pixel (0, 0) at origin. View pixels off the scaled canvas get
// offCanvas; on it but off the source, outside.
template <class Colorize>
void Resample(const VLImageRGBA32& source, const QPoint& origin, const QSize& canvas, const QSize& S, const QRect& v,
              quint32 outside, quint32 offCanvas, Colorize colorize, QImage& out)
{
    const int width = v.width();
    // Source column of every view column (-1: off the canvas), by integer
    // quotient and remainder.
    QVector<int> columns(width, -1);
    int firstDoc = canvas.width(), lastDoc = -1;
    for (int c = 0; c < width; ++c) {
        const int x = v.left() + c;
        if (x < 0 || x >= S.width())
            continue;
        columns[c] = int(qint64(x) * canvas.width() / S.width());
        firstDoc = std::min(firstDoc, columns[c]);
        lastDoc = std::max(lastDoc, columns[c]);
    }
    QVector<quint32> buffer(std::max(0, lastDoc - firstDoc + 1));
    int previousSource = -2;
    for (int row = 0; row < v.height(); ++row) {
        auto* line = reinterpret_cast<quint32*>(out.scanLine(row));
        const int y = v.top() + row;
        if (y < 0 || y >= S.height() || lastDoc < 0) {
            std::fill(line, line + width, offCanvas);
            previousSource = -2;
            continue;
        }
        const int docRow = int(qint64(y) * canvas.height() / S.height());
        if (docRow == previousSource && row > 0) {
            std::memcpy(line, out.constScanLine(row - 1), std::size_t(width) * sizeof(quint32));
            continue;
        }
        previousSource = docRow;
        // The source row over the visible document columns.
        std::fill(buffer.begin(), buffer.end(), outside);
        const int sy = docRow - origin.y();
        if (sy >= 0 && sy < source.Height()) {
            const int from = std::max(firstDoc, origin.x());
            const int to = std::min(lastDoc, origin.x() + source.Width() - 1);
            for (int x = from; x <= to;) {
                int run = 0;
                const KTRGBA32i* pixels = source.ConstRow(x - origin.x(), sy, &run);
                run = std::min(run, to - x + 1);
                for (int i = 0; i < run; ++i)
                    buffer[x - firstDoc + i] = colorize(pixels ? quint32(pixels[i]) : 0u);
                x += run;
            }
        }
        for (int c = 0; c < width; ++c)
            line[c] = columns[c] < 0 ? offCanvas : buffer[columns[c] - firstDoc];
    }
}

} // namespace KTScreenResample
