#pragma once

#include "VLImage.h"

#include <QImage>
#include <QRandomGenerator>

namespace VLGeometryTest {

using RGBA = VLImage<KTRGBA32i, 128, 128>;

inline RGBA Noise(int width, int height, bool tiled, quint32 seed, bool opaque = false)
{
    RGBA image(width, height, tiled);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, KTRGBA32i(random.generate() | (opaque ? 0xFF000000u : 0u)));
    return image;
}

// A smooth picture: colour ramps in x and y, alpha ramp, no two
// neighbours far apart, so interpolated values are predictable.
inline RGBA Ramps(int width, int height, bool tiled)
{
    RGBA image(width, height, tiled);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, KTRGBA32i(x % 256, y % 256, (x + y) / 2 % 256, 255));
    return image;
}

inline QImage AsQImage(const RGBA& image)
{
    QImage out(image.Width(), image.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            out.setPixel(x, y, quint32(image.GetPixel(x, y)));
    return out;
}

} // namespace VLGeometryTest
