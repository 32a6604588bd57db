#pragma once

// A colour conversion between two RGB profiles for 32-bit pixels
// (0xAARRGGBB, straight alpha; alpha passes through unchanged). Values are
// implicitly shared and immutable, so copies are cheap and one transform may
// be used from several threads at once.
//
// The transform is empty (converts nothing) when it is default-constructed,
// when either profile is empty, when the profiles are equal, or when it
// cannot be made (a profile that is not RGB, or one the colour engine
// rejects); GetError() then tells why, if there was a failure.

#include "KTRGBA32i.h"
#include "VLCMSProfile.h"
#include "VLImage.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>
#include <QRgb>
#include <QSharedPointer>

class VLCMSTransformData;

class VLCMSTransform
{
public:
    // ICC rendering intents.
    enum Intent : int {
        Perceptual = 0,
        RelativeColorimetric = 1,
        Saturation = 2,
        AbsoluteColorimetric = 3,
    };

    VLCMSTransform();
    VLCMSTransform(const VLCMSProfile& source, const VLCMSProfile& target, int intent = Perceptual);
    VLCMSTransform(const VLCMSTransform& other);
    VLCMSTransform& operator=(const VLCMSTransform& other);
    ~VLCMSTransform();

    bool IsEmpty() const;
    QString GetError() const;
    VLCMSProfile GetSourceProfile() const;
    VLCMSProfile GetTargetProfile() const;

    // Pixels in place, or from one buffer to another of the same count.
    void Process(quint32* pixels, int count) const;
    void Process(const quint32* source, quint32* target, int count) const;
    // Premultiplied pixels (0xAARRGGBB with colours scaled by alpha).
    void ProcessPremultiplied(quint32* pixels, int count) const;

    // A colour in place (its alpha kept), one value, an image in place
    // (whole, or inside a rectangle).
    void operator()(QColor& color) const;
    QRgb operator()(QRgb pixel) const;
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

private:
    QSharedPointer<const VLCMSTransformData> d;
};
