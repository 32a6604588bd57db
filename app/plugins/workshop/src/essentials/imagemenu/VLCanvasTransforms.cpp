/*
 * Computes canvas geometry as transforms and rectangles, averages border pixels for auto crop, and
 * keeps the auto crop settings as user values. Resizing and turning each answer a QTransform that
 * maps old canvas positions to new ones. Rectangles follow QRect, whose right and bottom are the
 * last pixel inside. Only the three user values outlive a call.
 */
#include "VLCanvasTransforms.h"

#include "KTDocumentInterface.h"
#include "VLApplication.h"

#include <KTRGBA32i.h>

namespace VLCanvasTransforms {

namespace {

const char kAutoCropModeKey[] = "AutoCropTool/mode";
const char kAutoCropAreaKey[] = "AutoCropTool/area";
const char kAutoCropToleranceKey[] = "AutoCropTool/tolerance";

// A stored whole number within [low, high], else the default.
int StoredAutoCropInt(const char* key, int def, int low, int high)
{
    const QVariant value = VLApplication::GetUserValue(QLatin1String(key), def);
    bool ok = false;
    const int number = value.toInt(&ok);
    // toInt would also turn a double or a bool into a number, so the type is checked as well; text
    // passes if it parses as a whole number.
    if (!ok || (value.type() != QVariant::Int && value.type() != QVariant::LongLong &&
                value.type() != QVariant::UInt && value.type() != QVariant::String))
        return def;
    return number >= low && number <= high ? number : def;
}

// 0 for the first column or row of anchors, 1 for the middle, 2 for the last.
int AnchorOffset(int oldLength, int newLength, int place)
{
    switch (place) {
    case 0:
        return 0;
    case 1:
        return int((oldLength - newLength) * 0.5);
    default:
        return oldLength - newLength;
    }
}

} // namespace

QTransform AnchorTransform(const QSize& oldSize, const QSize& newSize, int anchor)
{
    if (anchor < 0 || anchor > 8)
        return QTransform();
    // The remainder picks the column and the quotient the row: anchor 5 is column 2, row 1. Going
    // from 100 by 80 to 60 by 60 about it gives x 40 and y 10, so the picture shifts by -40, -10.
    // A growing canvas gives negative offsets.
    const int x = AnchorOffset(oldSize.width(), newSize.width(), anchor % 3);
    const int y = AnchorOffset(oldSize.height(), newSize.height(), anchor / 3);
    return QTransform::fromTranslate(-x, -y);
}

QTransform TurnTransform(Turn turn, const QSize& canvas, QSize* size)
{
    const int w = canvas.width();
    const int h = canvas.height();
    QTransform transform;
    switch (turn) {
    case Rotate90CCW:
        // QTransform applies the later call first, so a point is rotated and then shifted: (x, y)
        // becomes (y, w - x). On a 300 by 200 canvas the top right corner (300, 0) lands on (0,
        // 0).
        transform.translate(0, w).rotate(-90);
        *size = QSize(h, w);
        break;
    case Rotate90CW:
        transform.translate(h, 0).rotate(90);
        *size = QSize(h, w);
        break;
    case FlipVertical:
        transform.translate(0, h).scale(1, -1);
        *size = canvas;
        break;
    case FlipHorizontal:
        transform.translate(w, 0).scale(-1, 1);
        *size = canvas;
        break;
    }
    return transform;
}

QRect RevealAllRect(const KTDocumentInterface* document)
{
    QRect united(QPoint(0, 0), document->GetDocumentSize());
    const uint count = document->GetLayerCount();
    for (uint index = 1; index < count; ++index) {
        const QRect rect = document->GetLayerRect(index);
        // A layer reaching out to x -20 moves the left edge to -20, so the answer need not start
        // at the origin.
        if (rect.isValid())
            united |= rect;
    }
    return united;
}

AutoCropValues ReadAutoCropValues()
{
    AutoCropValues values;
    values.mode = StoredAutoCropInt(kAutoCropModeKey, 3, 0, 3);
    values.area = StoredAutoCropInt(kAutoCropAreaKey, 15, 0, 15);
    values.tolerance = StoredAutoCropInt(kAutoCropToleranceKey, 15, 0, INT_MAX);
    return values;
}

void WriteAutoCropValues(const AutoCropValues& values)
{
    VLApplication::SetUserValue(QLatin1String(kAutoCropModeKey), values.mode);
    VLApplication::SetUserValue(QLatin1String(kAutoCropAreaKey), values.area);
    VLApplication::SetUserValue(QLatin1String(kAutoCropToleranceKey), values.tolerance);
}

bool BorderAverage(const VLImageRGBA32& image, int area, quint32* colour)
{
    const int w = image.Width();
    const int h = image.Height();
    if (w <= 0 || h <= 0)
        return false;
    quint64 r = 0, g = 0, b = 0, n = 0;
    auto add = [&](int x, int y) {
        const KTRGBA32i pixel = image.GetPixel(x, y);
        r += quint64(pixel.r());
        g += quint64(pixel.g());
        b += quint64(pixel.b());
        ++n;
    };
    if (area & 1)
        for (int y = 0; y < h; ++y)
            add(0, y);
    if (area & 4)
        for (int y = 0; y < h; ++y)
            add(w - 1, y);
    if (area & 2)
        for (int x = 0; x < w; ++x)
            add(x, 0);
    if (area & 8)
        for (int x = 0; x < w; ++x)
            add(x, h - 1);
    // With no side bit set no pixel was added; leaving here avoids a division by zero and keeps
    // colour untouched.
    if (n == 0)
        return false;
    *colour = KTRGBA32i(int(r / n), int(g / n), int(b / n), 255).value;
    return true;
}

QRect KeepSides(const QRect& found, const QSize& canvas, int area)
{
    const QRect whole(QPoint(0, 0), canvas);
    QRect kept = found;
    // Each setter moves one edge and leaves the opposite one. With area 1, a canvas 100 wide and a
    // result from x 10 to 60, the left edge stays 10 and the right goes to 99.
    if (!(area & 1))
        kept.setLeft(whole.left());
    if (!(area & 4))
        kept.setRight(whole.right());
    if (!(area & 2))
        kept.setTop(whole.top());
    if (!(area & 8))
        kept.setBottom(whole.bottom());
    return kept;
}

} // namespace VLCanvasTransforms
