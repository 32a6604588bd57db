/*
 * Resizes and crops a picture for output, and composes it with margins, rotation, backdrop and
 * shadow. ApplyImageSize and ApplyCrop stand alone and return new images. ComposeTransformation
 * joins the other steps: it settles the scale between output and picture pixels, asks
 * CalculateOutputTransformation for the placement, then paints backdrop, blurred shadow and
 * picture in that order. The shadow blur passes its alpha through two planes that swap after each
 * pass.
 */
#include "VLOutputRendering.h"

#include "KTAlphaBlurAccumulator.h"
#include "VLConvertImage.h"
#include "VLParallel.h"
#include "VLTransformImage.h"

#include <QLineF>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The largest rectangle of ratio r inside w x h.
QSizeF FitRatio(double r, double w, double h)
{
    // Width w would need the height w / r; when that exceeds h, the height is the limit. Ratio 2
    // in 300 x 100 needs 150, so the result is 200 x 100.
    if (w / r > h)
        return QSizeF(h * r, h);
    return QSizeF(w, w / r);
}

// Distance from the origin to the nearest crossing of the line through the
// origin in direction `dir` with the edges of the box of half-sizes
// (xmax, ymax); infinite when no crossing lies on an edge.
double NearestEdgeCrossing(const QPointF& dir, double xmax, double ymax)
{
    double nearest = std::numeric_limits<double>::max();
    bool found = false;
    const auto keep = [&](double x, double y) {
        // A line parallel to an edge divides by zero; the infinity or NaN must not reach the
        // minimum.
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        found = true;
        nearest = std::min(nearest, std::hypot(x, y));
    };
    // The line is cut with all four edges, and a cut counts only where it falls within the edge's
    // own length. The range tests are false for NaN, so a parallel edge drops out here.
    for (const double y : { ymax, -ymax }) {
        const double x = y * dir.x() / dir.y();
        if (x >= -xmax && x <= xmax)
            keep(x, y);
    }
    for (const double x : { xmax, -xmax }) {
        const double y = x * dir.y() / dir.x();
        if (y >= -ymax && y <= ymax)
            keep(x, y);
    }
    Q_ASSERT(found);
    return nearest;
}

// The size of a picture of W x H when its width becomes g, and when its
// height does.
QSize WidthTo(int W, int H, int g)
{
    // Multiplying in double before dividing avoids integer overflow and early truncation; the
    // result is cut, not rounded: 300 x 200 at width 100 gives 66.67, so 66.
    return QSize(g, int(double(H) * g / W));
}

QSize HeightTo(int W, int H, int g)
{
    return QSize(int(double(g) * W / H), g);
}

int TargetLength(const KTOutputImageSize& s)
{
    switch (s.unit) {
    case 0:
        return int(s.value + 0.5);
    case 1:
        return int(s.resolution * s.value * 0.39370078740157477 + 0.5);
    case 2:
        return int(s.resolution * s.value * 0.03937007874015748 + 0.5);
    case 3:
        return int(s.resolution * s.value + 0.5);
    default:
        return 1;
    }
}

// Side 0 width, 1 height, 2 the longer, 3 the shorter, 4 both; the longer
// and shorter sides resolve to width (0) or height (1).
int ResolveSide(int side, int W, int H)
{
    // A square picture resolves to width for both the longer and the shorter side.
    if (side == 2)
        return W < H ? 1 : 0;
    if (side == 3)
        return W > H ? 1 : 0;
    return side;
}

// Restriction 1 only shrinks, 2 only enlarges and 3 sets the length either way; an unknown
// restriction or side leaves the size alone. The caller must pass nonzero W and H, since the ratio
// divides by H.
QSize NewSize(const KTOutputImageSize& s, int W, int H, double k)
{
    const QSize same(W, H);
    // The length is rounded before k applies and cut after it: 1181 at k = 0.5 becomes 590.
    const int g = int(TargetLength(s) * k);
    const int side = ResolveSide(s.side, W, H);
    const double ratio = double(W) / H;
    switch (s.restriction) {
    case 1:
        if (side == 0)
            return W > g ? WidthTo(W, H, g) : same;
        if (side == 1)
            return H > g ? HeightTo(W, H, g) : same;
        // For both sides the longer one is brought down to g, so the picture fits a g x g square:
        // 400 x 200 with g = 100 becomes 100 x 50.
        if (side == 4) {
            if (W >= H && W > g)
                return QSize(g, int(g / ratio));
            if (W < H && H > g)
                return HeightTo(W, H, g);
        }
        return same;
    case 2:
        if (side == 0)
            return W < g ? WidthTo(W, H, g) : same;
        if (side == 1)
            return H < g ? HeightTo(W, H, g) : same;
        // Here the shorter side is raised to g, so the picture covers the square: 400 x 200 with g
        // = 300 becomes 600 x 300.
        if (side == 4) {
            if (W > H && H < g)
                return HeightTo(W, H, g);
            if (W <= H && W < g)
                return QSize(g, int(g / ratio));
        }
        return same;
    case 3:
        if (side == 0)
            return W != g ? WidthTo(W, H, g) : same;
        if (side == 1)
            return H != g ? HeightTo(W, H, g) : same;
        // The one case that gives up the picture's ratio.
        if (side == 4)
            return QSize(g, g);
        return same;
    default:
        return same;
    }
}

QImage TransparentCanvas(const QSize& size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is blended onto
    // it.
    canvas.fill(Qt::transparent);
    return canvas;
}

// A negative position cuts the picture's left or top, a positive one leaves a transparent border;
// whatever passes the canvas is clipped.
QImage DrawnOnCanvas(const QImage& picture, const QSize& size, const QPointF& at)
{
    QImage canvas = TransparentCanvas(size);
    QPainter painter(&canvas);
    painter.translate(at);
    painter.drawImage(0, 0, picture);
    return canvas;
}

// A composition mode of the settings, which files may hold as any number;
// one the painter does not know draws normally.
QPainter::CompositionMode ModeOf(int mode)
{
    if (mode < 0 || mode > int(QPainter::RasterOp_NotDestination))
        return QPainter::CompositionMode_SourceOver;
    return QPainter::CompositionMode(mode);
}

void SetQualityHints(QPainter& painter)
{
    // (High-quality antialiasing is what plain antialiasing does in Qt 5.15.)
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
}

// The shadow blur works on the alpha plane: each pass reads one plane and
// writes the other. Averages come from a table of the window's possible sums.
struct AlphaPlanes
{
    int width;
    int height;
    // The current plane: each pass reads it, writes b and swaps, so the newest result is back here
    // for the next pass.
    std::vector<quint8> a;
    std::vector<quint8> b;
    // Indexed by a window's sum, 0 to 255 * (2r + 1), and so valid only for the radius it was
    // built for.
    std::vector<quint8> quotient;
};

// Rows in blocks of 16, each row read once and swept once.
void RowPass(AlphaPlanes& planes, int r)
{
    const int w = planes.width;
    const int h = planes.height;
    const quint8* from = planes.a.data();
    quint8* to = planes.b.data();
    const quint8* q = planes.quotient.data();
    const int blocks = (h + 15) / 16;
    VLParallelFor(blocks, [&](int block) {
        for (int y = block * 16; y < std::min(h, block * 16 + 16); ++y) {
            const quint8* in = from + std::size_t(y) * w;
            quint8* out = to + std::size_t(y) * w;
            // Beyond the ends the edge pixel repeats, so every window holds 2r + 1 values and one
            // table serves the whole row.
            const auto at = [&](int i) { return int(in[std::clamp(i, 0, w - 1)]); };
            int sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += at(i);
            // The window slides by adding the pixel that enters and dropping the one that leaves,
            // so the cost per pixel does not grow with r. For 0 255 0 0 and r = 1 the sums are
            // 255, 255, 255, 0.
            for (int x = 0; x < w; ++x) {
                out[x] = q[sum];
                sum += at(x + r + 1) - at(x - r);
            }
        }
    });
    // Only after all the blocks are done: they hold pointers into both planes.
    std::swap(planes.a, planes.b);
}

// Columns in blocks of 64 side by side, swept down together.
void ColumnPass(AlphaPlanes& planes, int r)
{
    const int w = planes.width;
    const int h = planes.height;
    const quint8* from = planes.a.data();
    quint8* to = planes.b.data();
    const quint8* q = planes.quotient.data();
    constexpr int kBlock = 64;
    const int blocks = (w + kBlock - 1) / kBlock;
    VLParallelFor(blocks, [&](int block) {
        const int x0 = block * kBlock;
        const int n = std::min(kBlock, w - x0);
        // One running sum per column of the block, so memory is walked along rows rather than down
        // single columns. The last block may use fewer than 64.
        int sums[kBlock] = {};
        const auto row = [&](int y) { return from + std::size_t(std::clamp(y, 0, h - 1)) * w + x0; };
        for (int y = -r; y <= r; ++y) {
            const quint8* in = row(y);
            for (int i = 0; i < n; ++i)
                sums[i] += in[i];
        }
        for (int y = 0; y < h; ++y) {
            quint8* out = to + std::size_t(y) * w + x0;
            const quint8* entering = row(y + r + 1);
            const quint8* leaving = row(y - r);
            for (int i = 0; i < n; ++i) {
                out[i] = q[sums[i]];
                sums[i] += int(entering[i]) - int(leaving[i]);
            }
        }
    });
    std::swap(planes.a, planes.b);
}

} // namespace

// Returns the map from picture to canvas coordinates and, if asked, the size the picture takes
// before turning. An empty size gives the identity. Margins that use up a whole side give the
// identity too, with the size (-1, -1), which ComposeTransformation reads as nothing to draw.
QTransform CalculateOutputTransformation(const QSize& size, int angle, const QMargins& margins, QSize* outputSize)
{
    if (size.isEmpty()) {
        if (outputSize)
            *outputSize = size;
        return QTransform();
    }
    if (margins.left() + margins.right() >= size.width() || margins.top() + margins.bottom() >= size.height()) {
        if (outputSize)
            *outputSize = QSize(-1, -1);
        return QTransform();
    }

    const double w = size.width();
    const double h = size.height();
    const double r = w / h;
    const QPointF c(w / 2, h / 2);
    const double aw = w - margins.left() - margins.right();
    const double ah = h - margins.top() - margins.bottom();

    // QTransform applies the last call to a point first: the centre moves to the origin, the turn
    // follows, then the centre moves back.
    QTransform turn;
    turn.translate(c.x(), c.y());
    turn.rotate(angle);
    turn.translate(-c.x(), -c.y());

    QSizeF scaled;
    const int turns = std::abs(angle);
    if (turns % 180 == 0) {
        scaled = FitRatio(r, aw, ah);
    } else if (turns % 90 == 0) {
        // A quarter turn lays the longer side along the other axis, so it takes that axis's free
        // length: 400 x 200 without margins becomes 200 x 100, standing 100 wide and 200 high.
        scaled = r >= 1 ? QSizeF(ah, ah / r) : QSizeF(aw * r, aw);
    } else {
        const QSizeF box = FitRatio(r, aw, ah);
        const double xmax = std::max(0.0, box.width() / 2);
        const double ymax = std::max(0.0, box.height() / 2);
        QTransform rotation;
        rotation.rotate(angle);
        double nearest = std::numeric_limits<double>::max();
        // Two corners are enough, since the other two lie opposite them through the centre. The
        // nearer crossing limits how long half the diagonal may be.
        for (const QPointF& halfDiagonal : { QPointF(xmax, ymax), QPointF(xmax, -ymax) }) {
            const QPointF dir = rotation.map(halfDiagonal);
            Q_ASSERT(std::abs(dir.x()) > 1e-12 || std::abs(dir.y()) > 1e-12);
            nearest = std::min(nearest, NearestEdgeCrossing(dir, xmax, ymax));
        }
        // The diagonal is 2 * nearest and also nh * sqrt(r * r + 1), which gives the height. A 100
        // x 100 picture at 45 degrees meets the edge at 50, so nh = 100 / 1.414 = 70.7.
        const double nh = 2 * nearest / std::sqrt(r * r + 1);
        scaled = QSizeF(nh * r, nh);
    }

    const QSize rounded(int(scaled.width() + 0.5), int(scaled.height() + 0.5));
    if (outputSize)
        *outputSize = rounded;
    if (rounded == size)
        return turn;

    // The scale comes from the unrounded size, so the drawn picture can differ from outputSize by
    // a fraction of a pixel.
    const double s = scaled.width() / w;
    const QPointF a = QRectF(0, 0, w, h).marginsRemoved(QMarginsF(margins)).center();
    QTransform result;
    // Read from the bottom up: centre to the origin, turn, scale, then on to the middle of the
    // area inside the margins. For 200 x 100 with a left margin of 50 and no turn, the scale is
    // 0.75 and the centre lands at (125, 50).
    result.translate(c.x(), c.y());
    result.translate(a.x() - c.x(), a.y() - c.y());
    result.scale(s, s);
    result.rotate(angle);
    result.translate(-c.x(), -c.y());
    return result;
}

// Every path returns an image of its own, the unchanged one as a deep copy. A target that comes
// out empty, such as a length cut to 0 by a small k, leaves the picture as it is.
QImage ApplyImageSize(const QImage& picture, const KTOutputImageSize& settings, double k)
{
    if (settings.restriction == 0 || picture.isNull())
        return picture.copy();
    const int W = picture.width();
    const int H = picture.height();
    const QSize size = NewSize(settings, W, H, k);
    if (size == QSize(W, H) || size.isEmpty())
        return picture.copy();
    return picture.transformed(QTransform::fromScale(double(size.width()) / W, double(size.height()) / H),
                               Qt::FastTransformation);
}

QImage ApplyCrop(const QImage& picture, const KTOutputCrop& crop, double k)
{
    // Type 5 is a size in pixels times k, types 1 to 4 pick a ratio, and any other type returns a
    // copy.
    const int W = picture.width();
    const int H = picture.height();
    if (picture.isNull())
        return picture.copy();
    if (crop.type == 5) {
        const int cw = int(crop.size.width() * k);
        const int ch = int(crop.size.height() * k);
        if (cw <= 0 || ch <= 0)
            return picture.copy();
        // No horizontal flag means left. Cutting a width of 800 to 500 shifts by -150 when centred
        // and by -300 when aligned right.
        double x = 0;
        if (crop.alignment & Qt::AlignHCenter)
            x = (cw - W) * 0.5;
        else if (crop.alignment & Qt::AlignRight)
            x = cw - W;
        double y = 0;
        if (crop.alignment & Qt::AlignVCenter)
            y = (ch - H) * 0.5;
        else if (crop.alignment & Qt::AlignBottom)
            y = ch - H;
        return DrawnOnCanvas(picture, QSize(cw, ch), QPointF(x, y));
    }
    static const double ratios[] = { 1.7777777777777777, 0.7142857142857143, 1.3333333333333333, 1.0 };
    if (crop.type < 1 || crop.type > 4)
        return picture.copy();
    const double ratio = ratios[crop.type - 1];
    QSize size;
    // A picture wider than the ratio keeps its height, otherwise its width: 800 x 600 at ratio 1
    // becomes 600 x 600, shifted by -100. The lower bound of 1 keeps very thin pictures from
    // vanishing.
    if (double(W) / H > ratio)
        size = QSize(int(std::max(1.0, std::min(H * ratio, double(W)))), H);
    else
        size = QSize(W, int(std::max(1.0, std::min(W / ratio, double(H)))));
    if (size.isEmpty())
        return picture.copy();
    return DrawnOnCanvas(picture, size, QPointF((size.width() - W) * 0.5, (size.height() - H) * 0.5));
}

QBrush MakePatternBrush(const QImage& pattern, const QPoint& offset, double f)
{
    if (pattern.isNull())
        return QBrush();
    const QSize size(int(pattern.width() * f), int(pattern.height() * f));
    if (size.isEmpty())
        return QBrush();
    QImage canvas = TransparentCanvas(size);
    {
        // The inner block ends the painter before the canvas goes into the brush.
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        QBrush texture(pattern);
        texture.setTransform(QTransform().translate(offset.x(), offset.y()).scale(f, f));
        painter.fillRect(pattern.rect(), texture);
    }
    return QBrush(canvas);
}

QImage StretchBackgroundImage(const VLImage<KTRGBA32i, 128, 128>& picture, const QSize& size)
{
    if (picture.IsEmpty() || size.isEmpty())
        return QImage();
    VLImage<KTRGBA32i, 128, 128> stretched(size.width(), size.height());
    // Each axis has its own factor, so the picture fills the size exactly and its ratio may
    // change.
    const QTransform scale = QTransform::fromScale(double(size.width()) / picture.Width(),
                                                   double(size.height()) / picture.Height());
    if (!BilinearTransformImage(picture, scale, stretched))
        return QImage();
    return ConvertImage(stretched);
}

// Replaces the image with its blurred alpha in one colour. With r at 0 or below it returns early
// and the original colours stay, so the caller has to rule that out.
void BlurShadow(VLImage<KTRGBA32i, 128, 128>& image, int r, QRgb color)
{
    if (image.IsEmpty() || r <= 0)
        return;
    const int w = image.Width();
    const int h = image.Height();
    AlphaPlanes planes { w, h, std::vector<quint8>(std::size_t(w) * h), std::vector<quint8>(std::size_t(w) * h), {} };
    const int count = 2 * r + 1;
    // One entry for every sum a window can have: r = 2 means 5 pixels, so sums 0 to 1275 and 1276
    // entries. The passes then need no division.
    planes.quotient.resize(std::size_t(255) * count + 1);
    for (std::size_t sum = 0; sum < planes.quotient.size(); ++sum)
        planes.quotient[sum] = quint8(KTAlphaBlurAccumulator::Average(int(sum), count));

    std::vector<KTRGBA32i> line(static_cast<std::size_t>(w));
    const int bytes = int(line.size() * sizeof(KTRGBA32i));
    for (int y = 0; y < h; ++y) {
        image.ReadLine(y, 0, line.data(), bytes);
        quint8* alpha = planes.a.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            alpha[x] = quint8(line[std::size_t(x)].value >> 24);
    }
    // Repeated box averages come close to a Gaussian; four passes of radius r let a pixel reach up
    // to 4r along each axis.
    for (int pass = 0; pass < 4; ++pass)
        RowPass(planes, r);
    for (int pass = 0; pass < 4; ++pass)
        ColumnPass(planes, r);
    // The column passes colour every pixel with the shadow colour.
    const KTAlphaBlurAccumulatorWithRGBColorize colorize(r, color);
    for (int y = 0; y < h; ++y) {
        const quint8* alpha = planes.a.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            line[std::size_t(x)] = colorize.Colour(alpha[x]);
        image.WriteLine(y, 0, line.data(), bytes);
    }
}

// Changes its arguments: with a fixed canvas, outputSize becomes the canvas size and picture may
// be replaced by a rescaled one, or by a null image when it shrinks to nothing.
QImage ComposeTransformation(QImage& picture, QSize& outputSize, const QSize& widgetSize,
                             const KTOutputTransformation& t, const KTOutputBackdrop& backdrop)
{
    if (picture.isNull() || outputSize.width() <= 0)
        return QImage();
    // Picture pixels per output pixel. Margins, shadow size and shadow distance are given in
    // output pixels and multiplied by it: a 500 wide picture for a 2000 wide output has f = 0.25,
    // so a margin of 40 becomes 10.
    double f = double(picture.width()) / outputSize.width();
    QImage target;
    if (t.fixedCanvas && !t.canvasSize.isEmpty()) {
        QSize s = t.canvasSize;
        s.scale(widgetSize, Qt::KeepAspectRatio);
        outputSize = t.canvasSize;
        target = QImage(s.isEmpty() ? QSize(1, 1) : s, QImage::Format_ARGB32_Premultiplied);
        // The canvas fitted to the widget sets a new scale, and the picture must follow it. With f
        // = 0.25, a canvas 1000 wide shown at 400 has f2 = 0.4, and a 500 wide picture grows to
        // 800.
        const double f2 = double(target.width()) / t.canvasSize.width();
        if (f2 != f) {
            const QSize rescaled(int(picture.width() * f2 / f), int(picture.height() * f2 / f));
            picture = rescaled.isEmpty() ? QImage()
                                         : picture.scaled(rescaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        f = f2;
    } else {
        target = QImage(picture.size(), QImage::Format_ARGB32_Premultiplied);
    }

    const QMargins margins(int(t.margins.left() * f + 0.5), int(t.margins.top() * f + 0.5),
                           int(t.margins.right() * f + 0.5), int(t.margins.bottom() * f + 0.5));
    QSize placed;
    // Qt turns clockwise for positive angles, so the negated setting counts counter-clockwise.
    const QTransform transform = CalculateOutputTransformation(picture.size(), -t.angle, margins, &placed);
    target.fill(Qt::transparent);

    if (t.backgroundOpacity != 0.0) {
        // Each painter on the target lives in its own block, as an image takes one active painter
        // at a time.
        QPainter painter(&target);
        if (t.backgroundType == 0) {
            QColor color = t.backgroundColor;
            // The opacity goes into the colour's alpha because the Source mode writes it straight
            // into the canvas; setAlphaF accepts only 0 to 1, hence the clamp.
            color.setAlphaF(std::clamp(t.backgroundOpacity, 0.0, 1.0));
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(target.rect(), color);
        } else if (t.backgroundType == 1) {
            const QBrush brush = MakePatternBrush(backdrop.pattern, t.backgroundPatternOffset, f);
            if (brush.style() != Qt::NoBrush) {
                painter.setOpacity(t.backgroundOpacity);
                painter.fillRect(target.rect(), brush);
            }
        } else if (t.backgroundType == 2) {
            const QImage background = StretchBackgroundImage(backdrop.background, target.size());
            if (!background.isNull()) {
                painter.setOpacity(t.backgroundOpacity);
                painter.drawImage(0, 0, background);
            }
        }
    }

    const int r = int(t.shadowSize * f + 0.5);
    // A radius that rounds to 0 drops the whole shadow, as BlurShadow would hand back the
    // silhouette in the picture's own colours. Size 1 at f = 0.4 gives int(0.9) = 0.
    if (t.shadowEnabled && r != 0 && !picture.isNull()) {
        QLineF line(0, 0, t.shadowDistance * f, 0);
        // The shadow falls away from the given angle. QLineF counts counter-clockwise from the
        // right, so 90 becomes -90 and the offset points straight down.
        line.setAngle(t.shadowAngle - 180);
        const QPoint offset = line.p2().toPoint();
        QImage silhouette = TransparentCanvas(target.size());
        {
            QPainter painter(&silhouette);
            SetQualityHints(painter);
            painter.translate(offset);
            // Combining keeps the translation set above, and the offset acts after the placement,
            // so it is neither turned nor scaled with the picture.
            painter.setTransform(transform, true);
            painter.drawImage(0, 0, picture);
        }
        VLImage<KTRGBA32i, 128, 128> shadow = ConvertImage(silhouette, false);
        BlurShadow(shadow, r, t.shadowColor.rgba());
        const QImage blurred = ConvertImage(shadow);
        QPainter painter(&target);
        SetQualityHints(painter);
        painter.setCompositionMode(ModeOf(t.shadowMode));
        painter.setOpacity(t.shadowOpacity);
        painter.drawImage(0, 0, blurred);
    }

    // Drawn last, over backdrop and shadow, so its composition mode blends with both.
    if (!placed.isEmpty() && !picture.isNull()) {
        QPainter painter(&target);
        painter.setCompositionMode(ModeOf(t.compositionMode));
        painter.setOpacity(t.opacity);
        SetQualityHints(painter);
        painter.setTransform(transform);
        painter.drawImage(0, 0, picture);
    }
    return target;
}
