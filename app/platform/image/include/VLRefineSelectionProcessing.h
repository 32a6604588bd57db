#pragma once

// Refine selection: a selection mask (its pixels' alpha is the level)
// smoothed, feathered, given contrast and its edge shifted, in that order.
//
// - Smooth s (0..100): an opening, then a closing, with an elliptical
//   element of radius ceil(s / 2) pixels.
// - Feather f (0..250 px): a Gaussian of the levels, standard deviation
//   f / 3, reaching f pixels each side.
// - Contrast c (0..100 %): v becomes 128 + (v - 128) x 100 / (100 - c),
//   rounded and clamped; 100 % is a threshold at 128.
// - Shift edge e (-100..100 %): a dilation (e > 0) or erosion (e < 0) with
//   an elliptical element of radius round(|e| / 4) pixels.
//
// Everything outside the mask image counts as unselected, in every step.
// The mask grows by the feather's reach plus a positive shift's radius,
// clipped to the canvas; the result holds the levels in its alpha (colour
// 0), its rectangle in mask coordinates.
//
// Byte form (QDataStream): QString "VLRefineSelection", qint32 version 1,
// qint32 smooth, double feather, qint32 contrast, qint32 shift. An empty,
// short or foreign stream reads as the defaults; values are clamped to
// their ranges when used.

#include "VLImage.h"

#include <QDataStream>
#include <QPoint>
#include <QRect>

#include <atomic>

class VLRefineSelectionProcessing
{
public:
    static constexpr int MaxSmooth = 100;
    static constexpr double MaxFeather = 250.0;
    static constexpr int MaxContrast = 100;
    static constexpr int MaxShift = 100;

    struct Params
    {
        qint32 smooth = 0;
        double feather = 0.0;
        qint32 contrast = 0;
        qint32 shift = 0;
    };

    // The refined selection and its offset in canvas coordinates.
    struct VLRefineSelectionResult
    {
        VLImageRGBA32 image;
        QPoint offset;
    };

    // How far the result grows beyond the mask on each side.
    static int Growth(const Params& params);
    // Refines mask; canvas: the canvas in mask coordinates (invalid: no
    // clipping). The result's rectangle holds its top-left in mask
    // coordinates. Empty when cancelled.
    static VLImageRGBA32 Apply(const VLImageRGBA32& mask, const QRect& canvas, const Params& params,
                               const std::atomic<int>* cancel = nullptr);
};

QDataStream& operator<<(QDataStream& stream, const VLRefineSelectionProcessing::Params& params);
QDataStream& operator>>(QDataStream& stream, VLRefineSelectionProcessing::Params& params);
