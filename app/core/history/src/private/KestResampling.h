#pragma once

// The resampling methods of the commands that scale or turn whole layers
// (image size, crop and straighten), by the index the image size dialog
// gives them, and the colour that a mask's uncovered pixels take.

#include <VLImage.h>
#include <VLResizeImage.h>
#include <VLTransformImage.h>

#include <QTransform>

enum KestResampleMethod : int
{
    KestResample_NearestNeighbor = 0,
    KestResample_Box = 1,
    KestResample_Bilinear = 2,
    KestResample_Bicubic = 3,
    KestResample_Lanczos = 4
};

// Fills target from source: the transform-based methods render source
// through t into target; box and Lanczos resize the whole source to the
// target's size (t is then only what made that size). Any other method
// leaves target as it is.
inline void KestResample(const VLImageRGBA32& source, const QTransform& t, VLImageRGBA32& target, int method)
{
    switch (method) {
    case KestResample_NearestNeighbor:
        NearestNeighbourTransformImage(source, t, target, QRect());
        break;
    case KestResample_Box:
        VLResizeImage(source, target, VLResizeBox);
        break;
    case KestResample_Bilinear:
        BilinearTransformImage(source, t, target, QRect());
        break;
    case KestResample_Bicubic:
        BicubicTransformImage(source, t, target, QRect());
        break;
    case KestResample_Lanczos:
        VLResizeImage(source, target, VLResizeLanczos);
        break;
    default:
        break;
    }
}

// What a mask shows where a transformed mask no longer covers: opaque black
// for one mask type, nothing for the other.
inline KTRGBA32i KestMaskBackground(bool maskType)
{
    return KTRGBA32i(maskType ? 0xFF000000u : 0x00000000u);
}
