#pragma once

// Resizing an RGBA image to the size of a destination the caller has made:
// the whole source is resampled to the destination's width and height and
// every destination pixel is written (its tiling, profile and other
// attributes stay as the caller set them). Colours are weighed by alpha;
// the same size copies every pixel (a transparent one without colour).
//
//   VLResizeBox      averages the source area each destination pixel covers
//                    (the classic box filter of image size changes);
//   VLResizeLanczos  the Lanczos filter (8 x 8 taps), sharper, for
//                    reductions and enlargements alike.
//
// False, with the destination unchanged, for an empty source or
// destination, an unknown type, or when memory for the work runs out.

#include "KTRGBA32i.h"
#include "VLImage.h"

enum VLResizeType : int {
    VLResizeBox = 0,
    VLResizeLanczos = 1,
};

bool VLResizeImage(const VLImage<KTRGBA32i, 128, 128>& source, VLImage<KTRGBA32i, 128, 128>& destination,
                   VLResizeType type);
bool VLResizeImage(const VLImage<KTRGBA32i, 128, 128>& source, VLImage<KTRGBA32i, 128, 128>& destination,
                   int type);
