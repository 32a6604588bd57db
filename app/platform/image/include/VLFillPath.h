#pragma once

// Filling a vector shape into an RGBA image, as QPainter fills it into a
// QImage of Format_ARGB32 (the image's own pixel layout): the path is in the
// image's pixel coordinates, the composition mode says how the brush meets
// the pixels there (CompositionMode_Source writes the brush as it is, a
// transparent brush included), and antialias smooths the shape's edge. Flat
// and tiled images give the same pixels; a tiled image is painted only in
// the tiles the shape's bounds meet.
//
// False when nothing could be painted: an empty image or an empty path.

#include "VLImage.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>

bool FillPath(VLImageRGBA32& image, const QPainterPath& path, QPainter::CompositionMode mode, const QBrush& brush,
              bool antialias = false);
