#pragma once

// Rendering an RGBA image at a scale into a QImage, as the canvas, the
// navigator and the previews show it. Target pixel (x, y) shows the point
// (x + offset.x, y + offset.y) of the scaled image, that is source point
// ((x + offset.x) / scale, (y + offset.y) / scale). Target pixels whose
// centre falls outside the source keep their values, so a caller fills the
// target first with what should show around the image.
//
// At a scale of 1 or more each target pixel takes the source pixel under its
// centre (pixels stay crisp when zoomed in, and scale 1 with a whole-pixel
// offset copies exactly); below 1 it takes the alpha-weighted average of the
// source area it covers. The target is converted to QImage::Format_ARGB32
// when it has another format. With a colour transform, the written pixels
// are converted through it. Rows are shared out on the global thread pool.
//
// False when nothing was drawn (empty source or target, a scale that is not
// a positive number, or a view that misses the image).

#include "KTColorTransformBase.h"
#include "KTRGBA32i.h"
#include "VLImage.h"

#include <QImage>
#include <QPointF>

bool ScaleImage(const VLImage<KTRGBA32i, 128, 128>& source, const QPointF& offset, double scale, QImage& target);
bool ScaleImage(const VLImage<KTRGBA32i, 128, 128>& source, const QPointF& offset, double scale, QImage& target,
                const KTColorTransformBase& transform);
// A null transform converts nothing.
bool ScaleImage(const VLImage<KTRGBA32i, 128, 128>& source, const QPointF& offset, double scale, QImage& target,
                const KTColorTransformBase* transform);
