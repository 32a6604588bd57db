#pragma once

// Row walks of the filters that mix two images or change pixels by their
// place (high pass, diffuse glow, vignette), over the tiled image and a
// 32-bit QImage alike. The per-pixel work is a template argument, inlined
// into the row loop: no virtual call or allocation per pixel.
//
// KTComposeRows(source, sourceRect, dest, destRect, op): op(source pixel,
// destination pixel) for every pixel pair of the two rectangles laid
// top-left on top-left (an invalid rectangle means the whole image), cut
// to both images; rows go to the pool's tasks through one atomic counter.
// Row reads happen under the read side of one lock and row writes under
// its write side, since a row written into the tiled image may make tiles.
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
#include <QReadWriteLock>
#include <QRect>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <vector>

namespace KTFilterRows {

inline QSize ImageSize(const VLImageRGBA32& image)
{
    return image.Size();
}

inline QSize ImageSize(const QImage& image)
{
    return image.depth() == 32 ? image.size() : QSize();
}

inline bool NotCancelled(const std::atomic<int>* cancel)
{
    return !cancel || cancel->load(std::memory_order_relaxed) == 0;
}

inline bool ReadRow(const VLImageRGBA32& image, int row, int column, KTRGBA32i* buffer, int count)
{
    return image.ReadLine(row, column, buffer, count * int(sizeof(KTRGBA32i)));
}

inline bool WriteRow(VLImageRGBA32& image, int row, int column, const KTRGBA32i* buffer, int count)
{
    return image.WriteLine(row, column, buffer, count * int(sizeof(KTRGBA32i)));
}

// QImage rows only when the whole span lies inside the image.
inline bool RowFits(const QImage& image, int row, int column, int count)
{
    return image.depth() == 32 && row >= 0 && row < image.height() && column >= 0 && column < image.width() &&
           count >= 0 && count <= image.width() - column;
}

inline bool ReadRow(const QImage& image, int row, int column, KTRGBA32i* buffer, int count)
{
    if (!RowFits(image, row, column, count))
        return false;
    std::memcpy(static_cast<void*>(buffer), image.constScanLine(row) + std::size_t(column) * 4, std::size_t(count) * 4);
    return true;
}

inline bool WriteRow(QImage& image, int row, int column, const KTRGBA32i* buffer, int count)
{
    if (!RowFits(image, row, column, count))
        return false;
    std::memcpy(image.scanLine(row) + std::size_t(column) * 4, static_cast<const void*>(buffer), std::size_t(count) * 4);
    return true;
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

template <class Image, class Op>
bool ComposeRows(const Image& source, const QRect& sourceRect, Image& dest, const QRect& destRect, const Op& op,
                 const std::atomic<int>* cancel, const std::function<void()>& rowDone)
{
    const RowRegion region = ComposedRegion(ImageSize(source), sourceRect, ImageSize(dest), destRect);
    const int width = region.size.width();
    const int rows = region.size.height();
    if (width <= 0 || rows <= 0)
        return false;
    PrepareForRows(dest);
    QReadWriteLock lock;
    return VLIterativeRows(
        rows, [cancel] { return !NotCancelled(cancel); },
        [&](int i) {
            thread_local std::vector<KTRGBA32i> in;
            thread_local std::vector<KTRGBA32i> out;
            in.resize(std::size_t(width));
            out.resize(std::size_t(width));
            bool read = false;
            {
                QReadLocker reading(&lock);
                read = ReadRow(source, region.source.y() + i, region.source.x(), in.data(), width) &&
                       ReadRow(dest, region.dest.y() + i, region.dest.x(), out.data(), width);
            }
            if (!read)
                return;
            const KTRGBA32i* s = in.data();
            KTRGBA32i* d = out.data();
            for (int x = 0; x < width; ++x)
                op(s[x], d[x]);
            QWriteLocker writing(&lock);
            WriteRow(dest, region.dest.y() + i, region.dest.x(), out.data(), width);
        },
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
