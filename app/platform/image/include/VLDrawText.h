#pragma once

// Text drawn onto an RGBA image through QPainter: the text laid out by the
// option (alignment, wrapping) around the centre of rect, turned there by
// angle degrees (QPainter's sense: a positive angle turns clockwise on
// screen), filled with the brush and composed by the mode at the opacity.
// Pixels outside rect are left alone. False for an empty image, rect or text.

#include "KTRGBA32i.h"
#include "VLImage.h"

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextOption>

bool DrawTextW(VLImage<KTRGBA32i, 128, 128>& image, QPainter::CompositionMode mode, double opacity,
               const QRectF& rect, const QString& text, const QBrush& brush, const QFont& font, double angle,
               const QTextOption& option);
