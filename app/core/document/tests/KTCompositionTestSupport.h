#pragma once

// Small stacks for the composition tests: patterned images that cross tile
// seams, layer records and a test adjustment.

#include "KTCompositionLayer.h"

#include <BaseTransformation.h>
#include <VLImage.h>

#include <QRect>
#include <QSize>
#include <QVector>

#include <atomic>

namespace KTCompositionTest {

// Canvas of 300 x 260: two tiles across and down, so every stack on it
// crosses tile seams.
inline const QSize Canvas(300, 260);
inline const QRect CanvasRect(QPoint(0, 0), Canvas);

// A tiled image whose pixels vary in colour and alpha with x and y.
inline VLImageRGBA32 Pattern(int w, int h, quint32 seed, bool varyAlpha = true)
{
    VLImageRGBA32 image(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const quint32 r = (x * 7 + seed * 31) & 0xFF;
            const quint32 g = (y * 5 + seed * 17) & 0xFF;
            const quint32 b = ((x + y) * 3 + seed * 11) & 0xFF;
            const quint32 a = varyAlpha ? (128 + ((x * 3 + y * 2 + seed) % 128)) : 255;
            image.SetPixel(x, y, KTRGBA32i(quint32((a << 24) | (r << 16) | (g << 8) | b)));
        }
    return image;
}

inline VLImageRGBA32 Solid(int w, int h, quint32 word)
{
    VLImageRGBA32 image(w, h, true);
    image.Fill(KTRGBA32i(word));
    return image;
}

// A mask whose alpha ramps across x (0 on the left, 255 on the right).
inline VLImageRGBA32 RampMask(int w, int h)
{
    VLImageRGBA32 mask(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask.SetPixel(x, y, KTRGBA32i(quint32((quint32(x * 255 / std::max(1, w - 1)) << 24) | 0xFFFFFF)));
    return mask;
}

inline KTCompositionLayer Pixels(const VLImageRGBA32& image, QPoint position, int blendMode = 0,
                                 double opacity = 1.0, int kind = KTCompositionLayer::Raster)
{
    KTCompositionLayer layer;
    layer.kind = kind;
    layer.image = image;
    layer.position = position;
    layer.blendMode = blendMode;
    layer.opacity = opacity;
    return layer;
}

inline KTCompositionLayer Group(bool passThrough, int blendMode = 0, double opacity = 1.0)
{
    KTCompositionLayer layer;
    layer.kind = KTCompositionLayer::Group;
    layer.passThrough = passThrough;
    layer.blendMode = blendMode;
    layer.opacity = opacity;
    return layer;
}

// The stack with record 0 standing for the cache layer.
inline QVector<KTCompositionLayer> Stack(std::initializer_list<KTCompositionLayer> topToBottom)
{
    QVector<KTCompositionLayer> layers;
    KTCompositionLayer cache;
    cache.kind = KTCompositionLayer::Raster;
    layers.append(cache);
    for (const KTCompositionLayer& l : topToBottom)
        layers.append(l);
    return layers;
}

// Inverts the colour channels, keeps alpha.
class InvertTransformation : public VLRowTransformation<InvertTransformation>
{
public:
    void Apply(KTRGBA32i& pixel) const { pixel.value ^= 0x00FFFFFFu; }
};

// The test adjustment: inverts colours, either through Process or as a
// transformation applied inside the composition (with pixelsAlone, one the
// pass may stack among the layers beneath); counts what it was told.
class InvertAdjustment : public KTCompositionAdjustment
{
public:
    explicit InvertAdjustment(bool asTransformation = false, bool pixelsAlone = false)
        : m_asTransformation(asTransformation)
        , m_pixelsAlone(pixelsAlone)
    {
    }
    void AttachTarget(const VLImageRGBA32& target) override { attached = target; }
    BaseTransformation* BeginTransformation(VLImageRGBA32&, const QRect&, const QSize&) override
    {
        // The document's adjustment holds one job: a second begin before
        // the end would lose the first.
        if (begun > ended)
            ++overlapping;
        ++begun;
        return m_asTransformation ? &m_transformation : nullptr;
    }
    void EndTransformation() override { ++ended; }
    bool TransformsPixelsAlone() const override { return m_pixelsAlone; }
    void Process(VLImageRGBA32& image, const QRect& rect, const QSize& jobSize) override
    {
        lastJobSize = jobSize;
        const QRect r = rect.intersected(image.GetImageRect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                KTRGBA32i p = image.GetPixel(x, y);
                p.value ^= 0x00FFFFFFu;
                image.SetPixel(x, y, p);
            }
    }
    void AttachedImageChanged(const QRect& rect) override
    {
        ++changes;
        lastChanged = rect;
    }

    VLImageRGBA32 attached;
    QSize lastJobSize;
    QRect lastChanged;
    std::atomic<int> changes{0};
    int begun = 0;
    int ended = 0;
    int overlapping = 0;

private:
    bool m_asTransformation;
    bool m_pixelsAlone;
    InvertTransformation m_transformation;
};

} // namespace KTCompositionTest
