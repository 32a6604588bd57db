// Shapes filled into flat and tiled images give QPainter's pixels on a
// QImage of the same size, across tile edges, with either composition mode
// the selection code uses.
#include "VLFillPath.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Sets every third pixel, shifted by one column per row, and leaves the rest zero. The remainder
// is taken before the OR and stays below 0xFFFFFF, so it fills only the colour bytes and alpha is
// exactly 0x80. Half-transparent pixels next to empty ones make blending mistakes visible.
VLImageRGBA32 Patterned(int width, int height, bool tiled)
{
    VLImageRGBA32 image(width, height, tiled);
    for (int y = 0; y < height; ++y)
        for (int x = (y % 3); x < width; x += 3)
            image.SetPixel(x, y, KTRGBA32i(quint32(0x80000000u | (x * 2654435761u + y) % 0xFFFFFFu)));
    return image;
}

// ReadLine copies straight into the scan line, so this needs KTRGBA32i to have the 32-bit layout
// of Format_ARGB32.
QImage ToQImage(const VLImageRGBA32& image)
{
    QImage out(image.Width(), image.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < image.Height(); ++y)
        image.ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(out.scanLine(y)), image.Width() * 4);
    return out;
}

TEST(VLFillPath, FlatAndTiledImagesMatchQPainter)
{
    // The ellipse spans about x 20 to 220 and y 90 to 160, so it crosses the tile borders at 128
    // both ways.
    QPainterPath shape;
    shape.addEllipse(QRectF(20.5, 90.25, 200.0, 70.0));
    shape.addRect(QRectF(-10, -10, 40, 30)); // beyond the top-left corner
    struct Case
    {
        QPainter::CompositionMode mode;
        QColor color;
        bool antialias;
    };
    // Source with a fully transparent colour erases what the shape covers; SourceOver with the
    // same colour would change nothing.
    const Case cases[] = {
        {QPainter::CompositionMode_Source, QColor(0, 0, 0, 255), false},
        {QPainter::CompositionMode_Source, QColor(0, 0, 0, 0), false},
        {QPainter::CompositionMode_SourceOver, QColor(10, 200, 30, 128), true},
    };
    for (const Case& c : cases) {
        QImage expected = ToQImage(Patterned(300, 200, false));
        {
            // The inner scope ends the painter before the image it paints on is compared.
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing, c.antialias);
            painter.setCompositionMode(c.mode);
            painter.fillPath(shape, c.color);
        }
        for (bool tiled : {false, true}) {
            VLImageRGBA32 image = Patterned(300, 200, tiled);
            ASSERT_TRUE(FillPath(image, shape, c.mode, c.color, c.antialias));
            EXPECT_EQ(ToQImage(image), expected) << "mode " << c.mode << " tiled " << tiled;
        }
    }
}

TEST(VLFillPath, NothingToPaint)
{
    VLImageRGBA32 empty;
    QPainterPath shape;
    shape.addRect(0, 0, 5, 5);
    EXPECT_FALSE(FillPath(empty, shape, QPainter::CompositionMode_Source, Qt::black));
    VLImageRGBA32 image(10, 10, true);
    EXPECT_FALSE(FillPath(image, QPainterPath(), QPainter::CompositionMode_Source, Qt::black));
    QPainterPath outside;
    outside.addRect(200, 200, 5, 5);
    // A shape that misses the image still returns true; false is for an empty image or an empty
    // path.
    EXPECT_TRUE(FillPath(image, outside, QPainter::CompositionMode_Source, Qt::black));
    EXPECT_FALSE(image.HasTile(0, 0)) << "no tile is made where the shape is not";
}

} // namespace
