#pragma once

// Pixel rules that the brush engine and the brush stroke preview share, so
// that a stroke and its preview agree wherever both paint: the row loops of
// composition with a per-pixel coverage, the dual-brush combination of two
// coverages, the transfer build-up of a dab into a layer, the airbrush dots
// and the colouring of texture patterns. Pixels are 0xAARRGGBB words with
// straight alpha (Format_ARGB32).

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QtGlobal>

#include <cmath>
#include <random>

// dst[i] = op(src[i], dst[i]) for n pixels, src[i]'s alpha weighted by
// coverage[i] (0..1): the composition loops of the build the processor
// chose (loadAVX2Functions), so a brush dab and a layer composition give the
// same words for the same operation code.
using VLCoverageRowFunction = void (*)(quint32* dst, const quint32* src, const float* coverage, int n, float opacity);
VLCoverageRowFunction VLComposeCoverageRow(int mode, bool keepTransparency);

// The dual-brush combination on coverages: target[i] becomes
// B(target[i], dual[i]) with the separable blend of the mode, exactly as
// ComposeDualBrush combines alphas (13 multiply, 16 darken, 15 overlay, 19
// colour burn, 50 linear burn, 54 hard mix, 56 the brush colour dodge; any
// other code: the dual coverage).
void ComposeDualCoverage(quint8* target, const quint8* dual, int n, int mode);

// The composition code of a dual-brush mode index of the settings (0
// multiply, 1 darken, 2 overlay, 3 colour dodge, 4 colour burn, 5 linear
// burn, 6 hard mix); -1 for any other index.
int VLDualBrushModeCode(int index);

// The smoothed transfer ceiling after a dab whose transfer opacity is now:
// it follows a falling opacity slowly (a tenth per dab) and jumps to a rising
// one.
inline double VLTransferCeiling(double now, double ceiling)
{
    return ceiling >= now ? 0.1 * now + 0.9 * ceiling : now;
}

// One pixel of the transfer build-up: the layer pixel after a dab pixel with
// transfer opacity a, ceiling b and flow f. A stroke builds up towards the
// ceiling instead of adding up without limit; the flow slows the build-up.
inline quint32 VLTransferPixel(quint32 layer, quint32 dab, double a, double b, double f)
{
    constexpr double eps = 2.220446049250313e-16; // 2^-52
    const quint32 s = dab >> 24;
    if (s == 0)
        return layer;
    const double t = double(s) / 255.0;
    const double u = t * a;
    const double v = double(layer >> 24) / 255.0;
    const double w = (1.0 - u) * v + u;
    quint32 colour = layer & 0x00FFFFFFu;
    if (w > 0.0) {
        colour = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const double l = double((layer >> shift) & 0xFFu);
            const double d = double((dab >> shift) & 0xFFu);
            // The values are not negative: rounding half up is rounding.
            const double c = (l * v * (1.0 - u) + d * u) / w + 0.5;
            colour |= quint32(std::min(255.0, std::max(0.0, c))) << shift;
        }
    }
    const double A = v;
    double N;
    if (a < b + eps)
        // A ceiling of 0 only comes with an opacity of 0: nothing builds up
        // (the written rule would divide 0 by 0).
        N = b < eps ? A : (A < b + eps ? A / b * (b - u) + u : A);
    else
        N = A < a + eps ? (a - A) * t + A : A;
    if (f != 1.0) {
        const double a0 = double(float(A));
        N = a0 + (N - a0) * f;
    }
    const double alpha = std::min(255.0, std::max(0.0, N * 255.0 + 0.5));
    return (quint32(alpha) << 24) | colour;
}

// A row of a dab's transfer build-up: dst[i] becomes VLTransferPixel(dst[i],
// the colour of src[i] with alpha (levels[i] x src[i]'s alpha + 127) / 255,
// a, b, f). VLTransferRow runs the vector build this processor has (the
// one VL_SIMD_TARGET names; "plain" the plain loop), the same bits as
// VLTransferRowPlain, the plain loop.
void VLTransferRow(quint32* dst, const quint32* src, const quint8* levels, int n, double a, double b, double f);
void VLTransferRowPlain(quint32* dst, const quint32* src, const quint8* levels, int n, double a, double b, double f);

// The transfer build-up of a dab into a layer: every pixel of area (layer
// coordinates) takes VLTransferPixel with the dab pixel at the same place
// less p. Both images Format_ARGB32 (others are converted); pixels outside
// either image are skipped.
void BlendTransferDab(QImage& layer, const QImage& dab, const QPoint& p, const QRect& area, double opacity,
                      double ceiling, double flow);

// Airbrush dots: with fraction 1.0 the image is left alone; otherwise every
// pixel, row by row, draws a whole number r in 0..1000 from the generator
// (none: a standard 32-bit Mersenne Twister seeded from the random device)
// and becomes 0 (transparent) when r * 0.001 <= 1 - fraction.
void ApplyAirbrushNoise(QImage& image, double fraction, std::mt19937* generator = nullptr);

// Texture colouring: every pixel of the 32-bit image takes the hue and
// saturation of colour (saturation clamped to 0..255), keeps its own
// lightness and alpha. With black the result is the pixel's grey level.
void ColorizeTexture(QImage& image, const QColor& colour);
