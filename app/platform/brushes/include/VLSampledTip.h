#pragma once

// A tip sampled from an image: the coverage is the image's alpha where the
// image has real transparency, else 255 minus its luminance (dark paints).
// Kept as a pyramid of 8-bit levels, each half the last (box filter), and
// nothing else: a tip of the largest side holds about 8 MB. A dab reads the
// level just finer than its own scale, bilinearly. No hardness, no
// anti-aliasing.
// The three makers throw std::bad_alloc when the memory of the images they
// make on the way cannot be had (a null image is never read as an image of
// nothing).

#include "VLBrushTip.h"

#include <QImage>

#include <vector>

class VLSampledTip : public VLBrushTip
{
public:
    // Null for a null image. Images larger than the largest brush are scaled
    // down to it first.
    static VLBrushTipPointer FromImage(const QImage& image);
    // The tip of a coverage image as it is (Format_Grayscale8, one level a
    // pixel; other formats are converted to it); null for a null image.
    // Larger than the largest brush, it is scaled down first.
    static VLBrushTipPointer FromCoverage(const QImage& coverage);
    // The coverage of an image by the rule above (Format_ARGB32, black,
    // alpha = coverage), cropped to its painted part and scaled down to the
    // largest brush; null when nothing is painted.
    static QImage PaintedPart(const QImage& image);

    QString TypeID() const override;
    bool HasHardness() const override { return false; }
    bool HasAntialiasing() const override { return false; }
    QSizeF Proportions() const override;
    bool IsRectangular() const override { return true; }
    void RenderRows(const VLDabGeometry& geometry, VLDabMask& mask, int first, int last) const override;

    // The natural size: the larger side of the image, in pixels.
    int NaturalSize() const;
    // The coverage image the tip was made from (Format_ARGB32, black,
    // alpha = coverage), made from the finest level on each call.
    QImage SourceImage() const;
    // The same as one level a pixel (Format_Grayscale8).
    QImage Coverage() const;
    // The size of that image, without making it.
    QSize CoverageSize() const;

private:
    struct Level
    {
        int width = 0;
        int height = 0;
        std::vector<quint8> levels;
        int At(int x, int y) const
        {
            return (x < 0 || y < 0 || x >= width || y >= height) ? 0 : levels[std::size_t(y) * width + x];
        }
    };
    // base: the finest level, filled in.
    explicit VLSampledTip(Level base);
    std::vector<Level> m_pyramid;
};
