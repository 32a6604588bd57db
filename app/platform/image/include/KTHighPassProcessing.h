#pragma once

// High pass: the fine detail of an image. A copy is blurred with the
// Gaussian (premultiplied colour, VLIterativeConvolutionFast2D), every pixel
// of the copy inside the rectangle becomes the source pixel minus the
// blurred one plus 128 (KTBlend::KTSubtractRGBSrcByDst, opaque), and that
// copy is composed onto the image inside the rectangle with a composition
// mode and an opacity as onto an opaque picture: every pixel keeps its
// alpha (a transparent one becomes all zero), its colour takes the
// composition's. Only the rectangle changes; the blur reads the rectangle
// grown by its reach, clipped to the image.
//
// The modes offered, in the order of both maps: Normal (0), Overlay (15),
// Soft light (21), Hard light (20), Multiply (13), Screen (14); the codes
// are those of VLCompositionMode and of QPainter::CompositionMode alike.
//
// Byte form (QDataStream): QString "KTHighPass", qint32 version 1, double
// radius, qint32 mode index, qint32 opacity. An empty, short or foreign
// stream reads as the defaults; values are kept as stored.

#include "KTBlurProcessing.h"

class KTHighPassProcessing
{
public:
    static constexpr double MinRadius = 0.1;
    static constexpr double MaxRadius = 250.0;
    static constexpr int ModeCount = 6;
    static constexpr int Offset = 128;

    struct Params
    {
        double radius = 10.0;
        qint32 mode = 1; // Overlay
        qint32 opacity = 100;
    };

    // The composition code of a mode index; an index outside the list
    // gives Overlay.
    static int ModeCode(int index);

    static int Reach(double radius);
    // The rectangle clipped to the image grown by the reach (what the blur reads).
    static QRect Area(const QSize& image, const QRect& rect, double radius);
    // Steps of a run: blur lines L + rows R + max(1, (L + R) / 100).
    static int ProgressRange(const QSize& image, const QRect& rect, double radius);

    // mode: the composition code (VLCompositionMode for the tiled image,
    // QPainter::CompositionMode for QImage); opacity in percent. progress
    // is called once a step, from any thread.
    template <class Image>
    static bool Apply(Image& image, const QRect& rect, double radius, int mode, int opacity,
                      const std::atomic<int>* cancel = nullptr, const KTBlurProgress& progress = {});
};

QDataStream& operator<<(QDataStream& stream, const KTHighPassProcessing::Params& params);
QDataStream& operator>>(QDataStream& stream, KTHighPassProcessing::Params& params);
