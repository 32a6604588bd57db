#pragma once

// Conversions between the RGBA image, QImage and the CMYKA, HSLA and 64-bit
// RGBA images. Work runs tile by tile on the global thread pool. Images keep
// their colour profile, resolution and EXIF list across conversions between
// VLImages; a QImage takes and gives the resolution (dots per inch).
//
// QImage side: images come out as QImage::Format_ARGB32 (straight alpha, the
// same words as KTRGBA32i); any QImage format goes in (converted to ARGB32
// first). RGBA -> QImage -> RGBA gives back the same pixels.

#include "KTCMYKA.h"
#include "KTHSLA.h"
#include "KTRGBA32i.h"
#include "KTRGBA64f.h"
#include "KTRGBA64i.h"
#include "VLImage.h"

#include <QImage>
#include <QRect>

using VLImageCMYKA = VLImage<KTCMYKA, 128, 64>;
using VLImageHSLA = VLImage<KTHSLA, 128, 64>;
using VLImageRGBA64i = VLImage<KTRGBA64i, 128, 64>;
using VLImageRGBA64f = VLImage<KTRGBA64f, 128, 64>;

// The pixels as a QImage (ARGB32) of the image's size; the null QImage for an
// empty image. With a rectangle: only the part inside it, clipped to the
// image.
QImage ConvertImage(const VLImage<KTRGBA32i, 128, 128>& image);
QImage ConvertImage(const VLImage<KTRGBA32i, 128, 128>& image, const QRect& rect);
// A QImage as a new RGBA image (tiled unless asked otherwise).
VLImage<KTRGBA32i, 128, 128> ConvertImage(const QImage& image, bool tiled = true);

// Forms with a target: the target is replaced by a new image of the
// source's size (tiled when the source is; from a QImage, tiled). False, and
// a null target, when the source is empty.
bool ConvertImage(const QImage& source, VLImage<KTRGBA32i, 128, 128>& target);
bool ConvertImage(const VLImage<KTRGBA32i, 128, 128>& source, QImage& target);

bool ConvertImage(const VLImage<KTRGBA32i, 128, 128>& source, VLImageCMYKA& target);
bool ConvertImage(const VLImageCMYKA& source, VLImage<KTRGBA32i, 128, 128>& target);
bool ConvertImage(const VLImage<KTRGBA32i, 128, 128>& source, VLImageHSLA& target);
bool ConvertImage(const VLImageHSLA& source, VLImage<KTRGBA32i, 128, 128>& target);
bool ConvertImage(const VLImage<KTRGBA32i, 128, 128>& source, VLImageRGBA64i& target);
bool ConvertImage(const VLImageRGBA64i& source, VLImage<KTRGBA32i, 128, 128>& target);
bool ConvertImage(const VLImage<KTRGBA32i, 128, 128>& source, VLImageRGBA64f& target);
bool ConvertImage(const VLImageRGBA64f& source, VLImage<KTRGBA32i, 128, 128>& target);
