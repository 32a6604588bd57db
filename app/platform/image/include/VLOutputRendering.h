#pragma once

// How a batch output is rendered from a picture: resized by the image-size
// settings, cropped, and composed onto a canvas with margins, rotation,
// background and a blurred drop shadow. The styled preview runs these at
// preview scale (settings in output pixels times the factor k or f, the
// preview's width over the output's), the batch program at full scale, so
// both show the same output. The settings are plain records; the batch
// document's records convert to them.
//
// The pattern and background pictures are handed in by the caller, who
// knows where they live; a null picture paints no background.
//
// Decisions:
// - A crop type outside 0 to 5 gives a copy, as type 0 does.
// - The shadow's line passes run through VLParallelFor: a pass started from
//   a pool task runs queued lines itself while it waits, so it never starves
//   a busy pool. Lines of one pass never overlap, so they need no lock.

#include "KTRGBA32i.h"
#include "VLImage.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTransform>

struct KTOutputImageSize
{
    int restriction = 0; // 0 original, 1 reduce only, 2 enlarge only, 3 always
    int unit = 0;        // 0 pixels, 1 centimetres, 2 millimetres, 3 inches
    int side = 2;        // 0 width, 1 height, 2 longer, 3 shorter, 4 both
    double value = 800.0;
    int resolution = 300;
};

struct KTOutputCrop
{
    int alignment = int(Qt::AlignHCenter | Qt::AlignVCenter);
    QSize size { 800, 600 };
    int type = 0; // 0 none, 1 16:9, 2 5:7, 3 4:3, 4 1:1, 5 custom size
};

struct KTOutputTransformation
{
    bool enabled = false;
    int angle = 0;
    QMargins margins { 5, 5, 5, 5 };
    int compositionMode = 0; // a QPainter::CompositionMode
    double opacity = 1.0;
    bool shadowEnabled = true;
    QColor shadowColor = Qt::black;
    int shadowMode = 0;
    double shadowOpacity = 0.75;
    int shadowAngle = 0;
    int shadowDistance = 5;
    int shadowSize = 5;
    int backgroundType = 0; // 0 colour, 1 pattern, 2 picture file
    double backgroundOpacity = 1.0;
    int backgroundPattern = 0;
    QPoint backgroundPatternOffset { 0, 0 };
    QString backgroundImage;
    QColor backgroundColor = Qt::black;
    bool fixedCanvas = false;
    QSize canvasSize { 800, 600 };
};

struct KTOutputSettings
{
    KTOutputImageSize imageSize;
    KTOutputCrop crop;
    KTOutputTransformation transformation;
};

// The pictures a transformation's background may need: the pattern picture
// of the pattern index (type 1) and the read background picture (type 2).
struct KTOutputBackdrop
{
    QImage pattern;
    VLImage<KTRGBA32i, 128, 128> background;
};

// The transform that turns an image of `size` by `angle` degrees about its
// centre and scales it into the canvas of the same size less `margins`;
// `outputSize` (may be null) receives the scaled size before turning,
// (-1, -1) when the margins leave no room.
QTransform CalculateOutputTransformation(const QSize& size, int angle, const QMargins& margins, QSize* outputSize);

QImage ApplyImageSize(const QImage& picture, const KTOutputImageSize& settings, double k);
QImage ApplyCrop(const QImage& picture, const KTOutputCrop& crop, double k);

// The composed canvas of an enabled transformation: the picture may be
// rescaled (fixed canvas) and the output size becomes the canvas size then.
QImage ComposeTransformation(QImage& picture, QSize& outputSize, const QSize& widgetSize,
                             const KTOutputTransformation& transformation, const KTOutputBackdrop& backdrop);

// The texture brush of a pattern picture at factor f, shifted by offset; an
// empty brush for a null pattern.
QBrush MakePatternBrush(const QImage& pattern, const QPoint& offset, double f);
// The picture stretched to size (its aspect ratio is not kept); the null
// QImage for an empty picture or size.
QImage StretchBackgroundImage(const VLImage<KTRGBA32i, 128, 128>& picture, const QSize& size);

// The drop shadow's blur: four row passes of the alpha accumulator, then
// four column passes of the colouring one, radius r, in place. Edges repeat
// their last pixel.
void BlurShadow(VLImage<KTRGBA32i, 128, 128>& image, int r, QRgb color);
