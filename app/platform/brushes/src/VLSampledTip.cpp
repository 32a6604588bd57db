/*
 * Turns an image into a brush tip of 8 bit coverage levels and draws that tip into a dab mask at
 * any size, angle and flip. FromImage and FromCoverage both end in the constructor, which stores
 * the full level and halves it down to one pixel. RenderRows picks the level that suits the dab
 * and samples it bilinearly. The other readers use the full level at the front of the pyramid,
 * which nothing here changes after construction. PaintedPart works on images alone and gives a
 * cropped one that FromImage can take.
 */
#include "VLSampledTip.h"

#include "VLBrushParams.h"
#include "VLDabGeometry.h"
#include "VLDabMask.h"
#include "VLUID.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Whether any pixel is less than opaque: only then does the alpha carry the
// shape.
bool HasRealAlpha(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        // Reads four bytes per pixel, so callers convert to a 32 bit format first.
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (qAlpha(row[x]) != 255)
                return true;
    }
    return false;
}

// An image made of a non-null one (a conversion, a scale, a crop) is null
// only when its memory could not be had: that is told as such, never taken
// for an image of nothing.
QImage MadeOrThrow(QImage image)
{
    if (image.isNull())
        throw std::bad_alloc();
    return image;
}

} // namespace

VLBrushTipPointer VLSampledTip::FromImage(const QImage& imageIn)
{
    if (imageIn.isNull())
        return nullptr;
    QImage image = MadeOrThrow(imageIn.convertToFormat(QImage::Format_ARGB32));
    if (image.width() > VLBrushLimits::MaximumSize || image.height() > VLBrushLimits::MaximumSize)
        image = MadeOrThrow(image.scaled(VLBrushLimits::MaximumSize, VLBrushLimits::MaximumSize, Qt::KeepAspectRatio,
                                  Qt::SmoothTransformation));
    // One choice for the whole image: a single pixel of alpha 254 makes alpha the shape and colour
    // is ignored. In a fully opaque image darkness is the shape, so black gives 255 and white 0.
    const bool alpha = HasRealAlpha(image);
    Level base;
    base.width = image.width();
    base.height = image.height();
    base.levels.resize(std::size_t(base.width) * base.height);
    for (int y = 0; y < base.height; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        quint8* out = base.levels.data() + std::size_t(y) * base.width;
        for (int x = 0; x < base.width; ++x)
            out[x] = quint8(alpha ? qAlpha(in[x]) : 255 - qGray(in[x]));
    }
    return VLBrushTipPointer(new VLSampledTip(std::move(base)));
}

VLBrushTipPointer VLSampledTip::FromCoverage(const QImage& coverageIn)
{
    if (coverageIn.isNull())
        return nullptr;
    // Here grey is the coverage itself, white being full, so nothing is inverted as it is in
    // FromImage.
    QImage coverage = MadeOrThrow(coverageIn.convertToFormat(QImage::Format_Grayscale8));
    // Smooth scaling can hand back another pixel format, so the result is converted again; the
    // copy below needs one byte per pixel.
    if (coverage.width() > VLBrushLimits::MaximumSize || coverage.height() > VLBrushLimits::MaximumSize)
        coverage = MadeOrThrow(MadeOrThrow(coverage.scaled(VLBrushLimits::MaximumSize, VLBrushLimits::MaximumSize,
                                             Qt::KeepAspectRatio, Qt::SmoothTransformation))
                            .convertToFormat(QImage::Format_Grayscale8));
    Level base;
    base.width = coverage.width();
    base.height = coverage.height();
    base.levels.resize(std::size_t(base.width) * base.height);
    // Copied row by row because QImage pads its rows to four bytes and the levels are packed: a
    // row 5 wide takes 8 bytes there and 5 here.
    for (int y = 0; y < base.height; ++y)
        std::memcpy(base.levels.data() + std::size_t(y) * base.width, coverage.constScanLine(y),
                    std::size_t(base.width));
    return VLBrushTipPointer(new VLSampledTip(std::move(base)));
}

// A null result means a null input or an image with nothing painted; running out of memory throws
// instead.
QImage VLSampledTip::PaintedPart(const QImage& imageIn)
{
    if (imageIn.isNull())
        return QImage();
    const QImage image = MadeOrThrow(imageIn.convertToFormat(QImage::Format_ARGB32));
    const bool alpha = HasRealAlpha(image);
    QImage coverage = MadeOrThrow(QImage(image.size(), QImage::Format_ARGB32));
    const int width = image.width(), height = image.height();
    // The box starts inside out, so the first painted pixel sets all four sides, and right stays
    // -1 when there is none.
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(coverage.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int level = alpha ? qAlpha(in[x]) : 255 - qGray(in[x]);
            // Level in alpha over black. Black matters when every pixel is opaque: FromImage then
            // reads darkness and still gets 255.
            out[x] = quint32(level) << 24;
            if (level != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return QImage();
    // A QRect made of two corner points includes both, so left = right = 3 is one pixel wide.
    // Cropping comes before the size limit, so a small mark on a large canvas keeps its
    // resolution.
    coverage = MadeOrThrow(coverage.copy(QRect(QPoint(left, top), QPoint(right, bottom))));
    if (coverage.width() > VLBrushLimits::MaximumSize || coverage.height() > VLBrushLimits::MaximumSize)
        coverage = MadeOrThrow(coverage.scaled(VLBrushLimits::MaximumSize, VLBrushLimits::MaximumSize,
                                        Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return coverage;
}

VLSampledTip::VLSampledTip(Level base)
{
    m_pyramid.push_back(std::move(base));
    // Box filter down, each level half the last, to a level of one pixel.
    while (m_pyramid.back().width > 1 || m_pyramid.back().height > 1) {
        // This reference points into the vector and may dangle after the push_back below, so it is
        // fetched anew in each pass.
        const Level& fine = m_pyramid.back();
        Level coarse;
        // Rounds up so that an odd last column or row is kept: 5 x 3 becomes 3 x 2, then 2 x 1,
        // then 1 x 1.
        coarse.width = std::max(1, (fine.width + 1) / 2);
        coarse.height = std::max(1, (fine.height + 1) / 2);
        coarse.levels.resize(std::size_t(coarse.width) * coarse.height);
        for (int y = 0; y < coarse.height; ++y) {
            for (int x = 0; x < coarse.width; ++x) {
                int sum = 0, count = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int fx = 2 * x + dx, fy = 2 * y + dy;
                        // At an odd edge only the one or two pixels that exist are averaged;
                        // counting missing ones as zero would fade the edge at each level.
                        if (fx < fine.width && fy < fine.height) {
                            sum += fine.levels[std::size_t(fy) * fine.width + fx];
                            ++count;
                        }
                    }
                // Rounded mean: a sum of 102 over 4 pixels gives 104 / 4 = 26. The count is at
                // least 1, since pixel (2x, 2y) lies inside the finer level.
                coarse.levels[std::size_t(y) * coarse.width + x] = quint8((sum + count / 2) / count);
            }
        }
        m_pyramid.push_back(std::move(coarse));
    }
}

QImage VLSampledTip::SourceImage() const
{
    const Level& base = m_pyramid.front();
    QImage source(base.width, base.height, QImage::Format_ARGB32);
    for (int y = 0; y < base.height; ++y) {
        const quint8* in = base.levels.data() + std::size_t(y) * base.width;
        QRgb* out = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < base.width; ++x)
            out[x] = quint32(in[x]) << 24;
    }
    return source;
}

QSize VLSampledTip::CoverageSize() const
{
    return QSize(m_pyramid.front().width, m_pyramid.front().height);
}

QImage VLSampledTip::Coverage() const
{
    const Level& base = m_pyramid.front();
    QImage coverage(base.width, base.height, QImage::Format_Grayscale8);
    for (int y = 0; y < base.height; ++y)
        std::memcpy(coverage.scanLine(y), base.levels.data() + std::size_t(y) * base.width, std::size_t(base.width));
    return coverage;
}

QString VLSampledTip::TypeID() const
{
    return VLUID::BRUSH_PIXMAP;
}

// The longer side is 1: a 40 x 20 tip gives 1 x 0.5.
QSizeF VLSampledTip::Proportions() const
{
    const Level& base = m_pyramid.front();
    const double side = std::max(base.width, base.height);
    return QSizeF(base.width / side, base.height / side);
}

int VLSampledTip::NaturalSize() const
{
    return std::max(m_pyramid.front().width, m_pyramid.front().height);
}

// Fills mask rows first to last, both included and counted from the top of the mask's rectangle.
// Each row is computed from its index alone, so a mask can be filled in separate bands.
void VLSampledTip::RenderRows(const VLDabGeometry& g, VLDabMask& mask, int first, int last) const
{
    if (mask.IsEmpty())
        return;
    const Level& base = m_pyramid.front();
    // The lower bound keeps the divisions below finite for a dab with no extent.
    const double width = std::max(g.longAxis, 1e-3), height = std::max(g.shortAxis, 1e-3);
    // The level whose pixels are just finer than the dab's.
    const double scale = std::max(base.width / width, base.height / height);
    int index = 0;
    // Level k is 2^k times coarser than the base. At 5 base pixels per dab pixel the loop passes 2
    // and 4 and stops before 8, giving level 2 with 1.25 pixels per dab pixel. Enlarged tips stay
    // on the base.
    while (index + 1 < int(m_pyramid.size()) && scale >= double(2 << index))
        ++index;
    const Level& level = m_pyramid[std::size_t(index)];
    const double sx = level.width / width, sy = level.height / height;
    double c, s;
    g.Rotation(&c, &s);
    // Flips act after the rotation into the tip frame, so they mirror the tip along its own axes,
    // not the canvas.
    const double fx = g.flipX ? -1.0 : 1.0, fy = g.flipY ? -1.0 : 1.0;
    const QRect& rect = mask.Rect();
    for (int y = first; y <= last; ++y) {
        quint8* out = mask.Row(y);
        const double py = rect.top() + y + 0.5 - g.centre.y();
        for (int x = 0; x < rect.width(); ++x) {
            const double px = rect.left() + x + 0.5 - g.centre.x();
            const double u = (px * c - py * s) * fx, v = (px * s + py * c) * fy;
            // Level coordinates of the sample, pixel centres at .5.
            const double lx = (u + width * 0.5) * sx - 0.5, ly = (v + height * 0.5) * sy - 0.5;
            // floor rather than a cast, which rounds towards zero: -0.5 must give cell -1 for the
            // weights below to stay in 0..1.
            const double x0 = std::floor(lx), y0 = std::floor(ly);
            const int ix = int(x0), iy = int(y0);
            // Cell -1 and the last cell still blend with an edge pixel, so they are drawn and
            // soften the border. At must therefore accept coordinates one step outside the level.
            if (ix < -1 || iy < -1 || ix >= level.width || iy >= level.height) {
                out[x] = 0;
                continue;
            }
            const double tx = lx - x0, ty = ly - y0;
            const double top = level.At(ix, iy) * (1 - tx) + level.At(ix + 1, iy) * tx;
            const double bottom = level.At(ix, iy + 1) * (1 - tx) + level.At(ix + 1, iy + 1) * tx;
            out[x] = quint8(int(top * (1 - ty) + bottom * ty + 0.5));
        }
    }
}
