/*
 * Pixel work for brushes: combines two coverage rows, lays a dab on a layer, and thins or
 * recolours an image in place. Coverage blending is handed to row functions picked by
 * VLComposeRowFor, while the image functions walk ARGB32 scan lines and convert other formats
 * first. BlendTransferDab then restores the layer's format; ApplyAirbrushNoise and ColorizeTexture
 * leave the image as ARGB32.
 */
#include "VLBrushPixels.h"

#include "VLComposeKernels_p.h"
#include "VLCompositionMode.h"

#include <algorithm>
#include <vector>

VLCoverageRowFunction VLComposeCoverageRow(int mode, bool keepTransparency)
{
    return VLComposeRowFor(mode, true, keepTransparency);
}

namespace {

bool IsDualSeparable(int mode)
{
    // A range test on the codes, so it relies on their numeric order: a mode inserted between
    // Multiply and Exclusion would be accepted here.
    return (mode >= VLCompositionMode_Multiply && mode <= VLCompositionMode_Exclusion) ||
           mode == VLCompositionMode_LinearBurn || mode == VLCompositionMode_HardMix ||
           mode == VLCompositionMode_BrushColorDodge;
}

// Scratch rows of one thread, grown as needed and kept: a brush stroke
// combines thousands of rows and allocates for none of them.
struct DualScratch
{
    std::vector<quint32> source;
    std::vector<quint32> dest;
};

} // namespace

void ComposeDualCoverage(quint8* target, const quint8* dual, int n, int mode)
{
    if (n <= 0)
        return;
    thread_local DualScratch scratch;
    // Both rows are resized together, so the size of one stands for both.
    if (scratch.source.size() < std::size_t(n)) {
        scratch.source.resize(std::size_t(n));
        scratch.dest.resize(std::size_t(n));
    }
    quint32* s = scratch.source.data();
    quint32* d = scratch.dest.data();
    // The coverages go through the blend loop as opaque grey pixels over an
    // opaque grey destination: each channel of the result is then
    // B(target, dual).
    for (int x = 0; x < n; ++x) {
        // The multiplication copies the byte into all three colour channels: 0x80 becomes
        // 0x808080.
        s[x] = 0xFF000000u | (quint32(dual[x]) * 0x010101u);
        d[x] = 0xFF000000u | (quint32(target[x]) * 0x010101u);
    }
    // Other modes fall back to SourceOver, where an opaque source at full opacity replaces the
    // target with the dual coverage.
    const VLComposeRowFunction row =
        VLComposeRowFor(IsDualSeparable(mode) ? mode : VLCompositionMode_SourceOver, false, false);
    row(d, s, nullptr, n, 1.0f);
    for (int x = 0; x < n; ++x)
        target[x] = quint8(d[x] & 0xFFu);
}

int VLDualBrushModeCode(int index)
{
    // The position is the index, so reordering changes what an index selects: 0 is Multiply, 6
    // HardMix, and 7 or a negative index gives -1.
    static const int codes[] = {VLCompositionMode_Multiply,       VLCompositionMode_Darken,
                                VLCompositionMode_Overlay,        VLCompositionMode_BrushColorDodge,
                                VLCompositionMode_ColorBurn,      VLCompositionMode_LinearBurn,
                                VLCompositionMode_HardMix};
    return index >= 0 && index < int(sizeof(codes) / sizeof(codes[0])) ? codes[index] : -1;
}

void BlendTransferDab(QImage& layer, const QImage& dabIn, const QPoint& p, const QRect& area, double opacity,
                      double ceiling, double flow)
{
    if (layer.isNull() || dabIn.isNull())
        return;
    const QImage dab = dabIn.format() == QImage::Format_ARGB32 ? dabIn : dabIn.convertToFormat(QImage::Format_ARGB32);
    const QImage::Format original = layer.format();
    if (original != QImage::Format_ARGB32)
        layer = layer.convertToFormat(QImage::Format_ARGB32);
    // Layer coordinates, with the dab's top left at p: for p = (10, 5), layer pixel (12, 5) reads
    // dab pixel (2, 0). The clipping keeps both scan line lookups in range, and an empty result
    // skips the loop.
    const QRect work = area.intersected(layer.rect()).intersected(dab.rect().translated(p));
    for (int y = work.top(); y <= work.bottom(); ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(layer.scanLine(y));
        const QRgb* in = reinterpret_cast<const QRgb*>(dab.constScanLine(y - p.y()));
        for (int x = work.left(); x <= work.right(); ++x)
            out[x] = VLTransferPixel(out[x], in[x - p.x()], opacity, ceiling, flow);
    }
    if (original != QImage::Format_ARGB32)
        layer = layer.convertToFormat(original);
}

void ApplyAirbrushNoise(QImage& image, double fraction, std::mt19937* generator)
{
    // At 1.0 the limit below would be 0 and a draw of 0 would still clear its pixel, so full
    // coverage returns early, without advancing the generator.
    if (fraction == 1.0 || image.isNull())
        return;
    std::mt19937 own;
    if (!generator) {
        std::random_device device;
        own.seed(device());
        generator = &own;
    }
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    std::uniform_int_distribution<int> draw(0, 1000);
    // The fraction is the share of pixels kept: 0.25 clears about three quarters of them, and 0
    // clears all, since the largest draw gives 1.0.
    const double limit = 1.0 - fraction;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (double(draw(*generator)) * 0.001 <= limit)
                row[x] = 0;
        }
    }
}

void ColorizeTexture(QImage& image, const QColor& colour)
{
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    // A grey colour has hue -1, which fromHsl accepts.
    const int hue = colour.hslHue();
    const int saturation = std::min(255, std::max(0, colour.hslSaturation()));
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            // QColor(p) drops the alpha, so it is carried over separately below.
            const int lightness = std::min(255, std::max(0, QColor(p).lightness()));
            row[x] = QColor::fromHsl(hue, saturation, lightness, qAlpha(p)).rgba();
        }
    }
}
