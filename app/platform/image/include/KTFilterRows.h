#pragma once

// Row walks of the filters that mix two images or change pixels by their
// place (high pass, diffuse glow, vignette), over the tiled image and a
// 32-bit QImage alike. The per-pixel work is a template argument, inlined
// into the row loop: no virtual call or allocation per pixel.
//
// KTComposeRows(source, sourceRect, dest, destRect, op): op(source pixel,
// destination pixel) for every pixel pair of the two rectangles laid
// top-left on top-left (an invalid rectangle means the whole image), cut
// to both images; rows go to the pool's tasks through one atomic counter
// and are worked in place, in the images' own memory.
//
// KTProcessRuns(image, rect, op): op(pixels, count, x, y) for the runs of
// every row of the rectangle clipped to the image (x, y the run's first
// pixel), in place; the tiled and flat image on the pool's tasks
// (VLIterativeRows), a QImage row by row on the calling thread.
//
// Both read the cancel flag before each row, call rowDone after each, and
// answer false when cancelled (rows done stay done) or when there was
// nothing to walk.

#include "KTRGBA32i.h"
#include "VLImage.h"
#include "VLIterativeProcess.h"

#include <QDataStream>
#include <QImage>
#include <QRect>
#include <QString>

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

namespace KTFilterRows {

inline QSize ImageSize(const VLImageRGBA32& image)
{
    return image.Size();
}

// The extent of the pixels a walk may address: none (an empty size) for a
// null QImage or one of another depth than 32 bits. Not QSize(): the
// rectangle of a negative size is not empty to QRect's intersection, which
// turns it into columns and rows -2..0, and a walk over them wrote before
// the image's first row (or at the null image's no address).
inline QSize ImageSize(const QImage& image)
{
    return image.depth() == 32 ? image.size() : QSize(0, 0);
}

inline bool NotCancelled(const std::atomic<int>* cancel)
{
    return !cancel || cancel->load(std::memory_order_relaxed) == 0;
}

// Makes a QImage's pixels its own before threads write rows into it.
inline void PrepareForRows(QImage& image)
{
    if (!image.isNull())
        image.bits();
}

inline void PrepareForRows(VLImageRGBA32&) {}

// The composed region of two rectangles: source and destination origins
// and the common size; empty when they miss the images.
struct RowRegion
{
    QPoint source;
    QPoint dest;
    QSize size;
};

inline RowRegion ComposedRegion(const QSize& sourceImage, QRect sourceRect, const QSize& destImage, QRect destRect)
{
    RowRegion region;
    const QRect sourceAll(QPoint(0, 0), sourceImage);
    const QRect destAll(QPoint(0, 0), destImage);
    if (!sourceRect.isValid())
        sourceRect = sourceAll;
    if (!destRect.isValid())
        destRect = destAll;
    const QSize common(std::min(sourceRect.width(), destRect.width()), std::min(sourceRect.height(), destRect.height()));
    sourceRect.setSize(common);
    destRect.setSize(common);
    QRect s = sourceAll.intersected(sourceRect);
    if (!s.isValid())
        return region;
    const QRect moved = s.translated(destRect.topLeft() - sourceRect.topLeft());
    const QRect d = moved.intersected(destAll);
    if (!d.isValid())
        return region;
    s.setTopLeft(s.topLeft() + (d.topLeft() - moved.topLeft()));
    s.setBottomRight(s.bottomRight() + (d.bottomRight() - moved.bottomRight()));
    region.source = s.topLeft();
    region.dest = d.topLeft();
    region.size = s.size();
    return region;
}

// The pixels of a row pair in place: op over runs of the source's and the
// destination's own memory (no row copies). A tiled destination makes or
// unshares its tile under the image's own lock (VLImage::RowForWrite), so
// rows of one tile may be written from several tasks.
template <class Op>
void ComposeRowInPlace(const VLImageRGBA32& source, QPoint s, VLImageRGBA32& dest, QPoint d, int width, const Op& op)
{
    static const KTRGBA32i zeros[128] = {};
    while (width > 0) {
        int sourceRun = 0;
        int destRun = 0;
        const KTRGBA32i* in = source.ConstRow(s.x(), s.y(), &sourceRun);
        KTRGBA32i* out = dest.RowForWrite(d.x(), d.y(), &destRun);
        int n = std::min({sourceRun, destRun, width});
        if (!in) {
            n = std::min(n, 128);
            in = zeros;
        }
        for (int x = 0; x < n; ++x)
            op(in[x], out[x]);
        s.rx() += n;
        d.rx() += n;
        width -= n;
    }
}

struct QImageRows
{
    const uchar* sourceBits;
    qsizetype sourceStride;
    uchar* destBits;
    qsizetype destStride;
};

template <class Op>
void ComposeRowInPlace(const QImageRows& rows, QPoint s, QPoint d, int width, const Op& op)
{
    const auto* in = reinterpret_cast<const KTRGBA32i*>(rows.sourceBits + s.y() * rows.sourceStride) + s.x();
    auto* out = reinterpret_cast<KTRGBA32i*>(rows.destBits + d.y() * rows.destStride) + d.x();
    for (int x = 0; x < width; ++x)
        op(in[x], out[x]);
}

template <class Op>
bool ComposeRows(const VLImageRGBA32& source, const QRect& sourceRect, VLImageRGBA32& dest, const QRect& destRect,
                 const Op& op, const std::atomic<int>* cancel, const std::function<void()>& rowDone)
{
    const RowRegion region = ComposedRegion(source.Size(), sourceRect, dest.Size(), destRect);
    const int width = region.size.width();
    const int rows = region.size.height();
    if (width <= 0 || rows <= 0)
        return false;
    return VLIterativeRows(
        rows, [cancel] { return !NotCancelled(cancel); },
        [&](int i) {
            ComposeRowInPlace(source, region.source + QPoint(0, i), dest, region.dest + QPoint(0, i), width, op);
        },
        rowDone ? rowDone : std::function<void()>([] {}));
}

template <class Op>
bool ComposeRows(const QImage& source, const QRect& sourceRect, QImage& dest, const QRect& destRect, const Op& op,
                 const std::atomic<int>* cancel, const std::function<void()>& rowDone)
{
    const RowRegion region = ComposedRegion(ImageSize(source), sourceRect, ImageSize(dest), destRect);
    const int width = region.size.width();
    const int rows = region.size.height();
    if (width <= 0 || rows <= 0)
        return false;
    // The destination's pixels become its own here, before any task writes.
    QImageRows bits{source.constBits(), source.bytesPerLine(), dest.bits(), dest.bytesPerLine()};
    if (source.constBits() == dest.constBits())
        bits.sourceBits = bits.destBits;
    return VLIterativeRows(
        rows, [cancel] { return !NotCancelled(cancel); },
        [&](int i) { ComposeRowInPlace(bits, region.source + QPoint(0, i), region.dest + QPoint(0, i), width, op); },
        rowDone ? rowDone : std::function<void()>([] {}));
}

// skipAbsent: runs in tiles the tiled image does not hold are left out, so
// those stay absent (transparent).
template <class Op>
bool ProcessRuns(VLImageRGBA32& image, const QRect& rect, const Op& op, const std::atomic<int>* cancel,
                 const std::function<void()>& rowDone, bool skipAbsent = false)
{
    const QRect area = rect.intersected(image.GetImageRect());
    if (area.isEmpty())
        return false;
    return VLIterativeRows(
        area.height(), [cancel] { return !NotCancelled(cancel); },
        [&](int i) {
            const int y = area.top() + i;
            int x = area.left();
            while (x <= area.right()) {
                int run = 0;
                const bool absent = skipAbsent && !image.ConstRow(x, y, &run);
                if (!absent) {
                    KTRGBA32i* pixels = image.RowForWrite(x, y, &run);
                    run = std::min(run, area.right() - x + 1);
                    op(pixels, run, x, y);
                }
                x += std::min(run, area.right() - x + 1);
            }
        },
        rowDone ? rowDone : std::function<void()>([] {}));
}

template <class Op>
bool ProcessRuns(QImage& image, const QRect& rect, const Op& op, const std::atomic<int>* cancel,
                 const std::function<void()>& rowDone, bool = false)
{
    const QRect area = rect.intersected(QRect(QPoint(0, 0), ImageSize(image)));
    if (!area.isValid())
        return false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (!NotCancelled(cancel))
            return false;
        op(reinterpret_cast<KTRGBA32i*>(image.scanLine(y)) + area.left(), area.width(), area.left(), y);
        if (rowDone)
            rowDone();
    }
    return NotCancelled(cancel);
}

} // namespace KTFilterRows

// The head of a filter record's byte form: QString tag, qint32 version.
namespace KTFilterRecord {

constexpr qint32 Version = 1;

inline void WriteHead(QDataStream& stream, const char* tag)
{
    stream << QString::fromLatin1(tag) << Version;
}

// False (the record stays default) for a foreign or short stream.
inline bool ReadHead(QDataStream& stream, const char* tag)
{
    QString name;
    qint32 version = 0;
    stream >> name >> version;
    return stream.status() == QDataStream::Ok && name == QLatin1String(tag) && version >= 1;
}

} // namespace KTFilterRecord
