#pragma once

// The geometry of the whole-canvas commands of the Image menu: where the
// canvas goes when it is resized about an anchor, turned a quarter, flipped
// or widened to every layer, and which rectangle an auto crop keeps. Pure
// functions of sizes and pixels; the commands hand their answers to the crop
// command factory.

#include <QRect>
#include <QSize>
#include <QTransform>

#include <VLImage.h>

class KTDocumentInterface;

namespace VLCanvasTransforms {

enum Turn
{
    Rotate90CCW = 0,
    Rotate90CW = 1,
    FlipVertical = 2,
    FlipHorizontal = 3
};

// The translation that keeps the anchor (0 to 8, row by row from the top
// left) in place from the old size to the new one; a centre offset is
// truncated toward zero, any other anchor gives no shift.
QTransform AnchorTransform(const QSize& oldSize, const QSize& newSize, int anchor);

// A quarter turn or a flip of a canvas of the size; size answers the new one.
QTransform TurnTransform(Turn turn, const QSize& canvas, QSize* size);

// The canvas rectangle united with every layer's rectangle (layer-table
// indexes 1 and up).
QRect RevealAllRect(const KTDocumentInterface* document);

// The user values of auto crop, read back under their defaults when they
// are missing, of the wrong type or out of range (mode 0 to 3, area bits
// within 15, a tolerance not below 0).
struct AutoCropValues
{
    int mode = 3;
    int area = 15;
    int tolerance = 15;
};
AutoCropValues ReadAutoCropValues();
void WriteAutoCropValues(const AutoCropValues& values);

// The average colour (alpha 255) of the pixels of the chosen sides of the
// image (bits 1 left, 2 top, 4 right, 8 bottom; a corner counts once per
// side); false when no pixel is read.
bool BorderAverage(const VLImageRGBA32& image, int area, quint32* colour);

// The rectangle an auto crop keeps inside a canvas of the size, the search
// result taken only for the sides whose bit is set.
QRect KeepSides(const QRect& found, const QSize& canvas, int area);

} // namespace VLCanvasTransforms
