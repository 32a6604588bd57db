#pragma once

// A colour operation on 32-bit pixels with straight (not premultiplied)
// alpha, 0xAARRGGBB words as KTRGBA32i and QImage::Format_ARGB32 hold them.
// Subclasses convert whole rows, so no virtual call is made per pixel.
// Alpha is never changed by a colour transform unless its class says so.

#include "KTRGBA32i.h"
#include "VLImage.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <QRgb>

class KTColorTransformBase
{
public:
    virtual ~KTColorTransformBase();

    // Converts count pixels in place. Must be safe to call from several
    // threads at once on different pixels.
    virtual void Process(quint32* pixels, int count) const = 0;

    // True when Process changes nothing; callers may skip the work.
    virtual bool IsIdentity() const { return false; }

    // One value, or one pixel in place.
    QRgb operator()(QRgb pixel) const;
    void operator()(KTRGBA32i& pixel) const;

    // An image in place, whole or inside a rectangle (clipped to the image).
    // Premultiplied images are converted as their straight colours and
    // premultiplied again; formats without alpha keep their format.
    void operator()(QImage& image) const;
    void operator()(QImage& image, const QRect& rect) const;
    // An RGBA image in place, inside a rectangle (a null rectangle: the whole
    // image), tile by tile on the global thread pool. Absent tiles stay
    // absent.
    void operator()(VLImage<KTRGBA32i, 128, 128>& image, const QRect& rect = QRect()) const;
    // The same, calling progress(rows done, rows in all) after each row from
    // the worker threads (for progress bars of long conversions).
    void Apply(VLImage<KTRGBA32i, 128, 128>& image, const QRect& rect,
               const std::function<void(int done, int total)>& progress) const;

protected:
    KTColorTransformBase() = default;
    KTColorTransformBase(const KTColorTransformBase&) = default;
    KTColorTransformBase& operator=(const KTColorTransformBase&) = default;
};
