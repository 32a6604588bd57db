#pragma once

// Rendering an RGBA image through a QTransform. The transform maps source
// pixel coordinates to target pixel coordinates. Each target pixel whose
// centre maps back inside the source takes the sampled source colour; target
// pixels that map outside the source keep their values. Only target pixels
// inside the clip rectangle are processed (a null rectangle: the whole
// target). Work runs tile by tile on the global thread pool and gives the
// same pixels whatever the tiling of source and target.
//
// Sampling: nearest neighbour copies source pixels unchanged; bilinear and
// bicubic interpolate with alpha weighting (transparent pixels lend no
// colour). When the transform shrinks the image to half or less, bilinear
// and bicubic first average the source over blocks of the shrink factor, so
// thumbnails and reductions do not alias.
//
// The answer is false when nothing could be drawn: an empty source or
// target, a transform that cannot be inverted, or no target pixel inside
// both the clip and the source's footprint.

#include "KTRGBA32i.h"
#include "VLImage.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTransform>

bool NearestNeighbourTransformImage(const VLImage<KTRGBA32i, 128, 128>& source, const QTransform& transform,
                                    VLImage<KTRGBA32i, 128, 128>& target, const QRect& clip = QRect());
bool NearestNeighbourTransformImage(const VLImage<KTRGBA32i, 128, 128>& source, const QTransform& transform,
                                    QImage& target, const QRect& clip = QRect());
bool BilinearTransformImage(const VLImage<KTRGBA32i, 128, 128>& source, const QTransform& transform,
                            VLImage<KTRGBA32i, 128, 128>& target, const QRect& clip = QRect());
bool BilinearTransformImage(const VLImage<KTRGBA32i, 128, 128>& source, const QTransform& transform,
                            QImage& target, const QRect& clip = QRect());
bool BicubicTransformImage(const VLImage<KTRGBA32i, 128, 128>& source, const QTransform& transform,
                           VLImage<KTRGBA32i, 128, 128>& target, const QRect& clip = QRect());
bool BicubicTransformImage(const VLImage<KTRGBA32i, 128, 128>& source, const QTransform& transform,
                           QImage& target, const QRect& clip = QRect());

// The general rendering of previews, thumbnails and scaled copies: bilinear.
bool TransformImage(const VLImage<KTRGBA32i, 128, 128>& source, const QTransform& transform,
                    VLImage<KTRGBA32i, 128, 128>& target, const QRect& clip = QRect());
bool TransformImage(const VLImage<KTRGBA32i, 128, 128>& source, const QTransform& transform, QImage& target,
                    const QRect& clip = QRect());

// As BilinearTransformImage, with source pixel (x, y) taken to lie at
// (x + offset.x, y + offset.y) before the transform.
bool TransformImageWithOffset(const VLImage<KTRGBA32i, 128, 128>& source, const QTransform& transform,
                              VLImage<KTRGBA32i, 128, 128>& target, const QPoint& offset);
bool TransformImageWithOffset(const VLImage<KTRGBA32i, 128, 128>& source, const QTransform& transform,
                              QImage& target, const QPoint& offset);
