#pragma once

// Softens the alpha of an image with the paint bucket's antialiasing
// kernel, 5 x 5, divided by its sum 60:
//
//   1  1  1  1  1
//   1  4  4  4  1
//   1  4 12  4  1
//   1  4  4  4  1
//   1  1  1  1  1
//
// Pixels beyond the image count as transparent, so a region touching the
// border fades there too. Colour bytes are kept; the new alpha is the
// weighted sum rounded to nearest. Bands of rows run on the global pool;
// the image is read once into an alpha plane of one byte a pixel.
// A null image is left alone.

#include "VLImage.h"

void KTImageConvoluteAlpha(VLImageRGBA32& image);
