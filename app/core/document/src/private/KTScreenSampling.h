#pragma once

// Samples a composite at a view's zoom for the document screen: nearest
// neighbour from 2 up, bilinear between 0.5 and 2, box averages of n x n
// pixels (n = 1 / zoom, truncated) at 0.5 and below. Sampling is corner
// aligned: source position = view position x (1 / zoom), no half-pixel
// shift. Rows are shared out over the global pool; each row goes through the
// colour transforms right after it is sampled.

#include <VLImage.h>

#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

class KTColorTransformBase;

namespace KTScreenSampling {

// The region v (scaled-canvas coordinates, the scaled canvas being S) of the
// image sampled at scale, as a QImage::Format_ARGB32 of v's size; pixels
// outside the scaled canvas or past the source are 0. A null image when the
// image, v or S is empty. transform may be null. premultiplied: the result
// is QImage::Format_ARGB32_Premultiplied, premultiplied after the transform.
QImage RenderRegion(const VLImageRGBA32& image, const QSize& S, const QRect& v, double scale,
                    const KTColorTransformBase* transform, bool premultiplied = false);

// The same pixels written straight into output (32 bits a pixel; the
// premultiplied form when output is QImage::Format_ARGB32_Premultiplied)
// with v's top-left at `at`, sparing a separate image and its copy. False,
// nothing written, when the region does not fit inside output or there is
// nothing to render. With rowsOpaque, it is filled with one entry a row of
// v: whether every pixel written in that row is opaque (told while the row
// is at hand, sparing the caller a second read).
bool RenderRegionInto(QImage& output, const QPoint& at, const VLImageRGBA32& image, const QSize& S, const QRect& v,
                      double scale, const KTColorTransformBase* transform,
                      std::vector<char>* rowsOpaque = nullptr);

} // namespace KTScreenSampling
