#pragma once

// The histogram count of an image: for every level 0..255 the number of
// pixels of that level in red, green and blue and in the luminance
// (30 R + 59 G + 11 B) / 100, truncated (the luminance the threshold
// adjustment compares); the lowest and highest level present in each table,
// and the pixel count. Alpha is ignored; an absent tile counts as zero
// pixels.

#include "VLImage.h"

#include <QImage>

struct VLRGBHistogram
{
    // Table order: red, green, blue, luminance.
    int counts[4][256];
    int ranges[4][2];
    int pixels;

    static VLRGBHistogram Count(const VLImageRGBA32& image);
    static VLRGBHistogram Count(const QImage& image);
};
