#pragma once

// Diffuse glow: a soft glow of a colour made from the bright parts of an
// image, laid over the image or behind it. Five steps over a working copy:
// the colour threshold, the alpha Gaussian, the alpha threshold, the alpha
// Gaussian again, and the composition of the copy with the image inside the
// job rectangle (source-over, or destination-over for a non-zero Behind,
// at Amount x 256 / 100). The blurs cover the rectangle grown by twice the
// kernel's extents, clipped to the image; only the rectangle changes.
//
// Byte form (QDataStream): QString "KTDiffuseGlow", qint32 version 1,
// qint32 amount, qint32 radius, qint32 threshold, QColor colour, qint32
// behind. An empty, short or foreign stream reads as the defaults; values
// are kept as stored.

#include "KTBlurProcessing.h"
#include "KTRGBA32i.h"
#include "VLConvolution.h"

#include <QColor>

#include <algorithm>

// A Gaussian over the alpha channel alone (the colour of each output pixel
// is its own): 2 x radius + 1 Q14 taps of standard deviation radius / 3,
// summing to exactly 16384 (the remainder on the centre), so Left and Right
// are the radius. A radius below 1 counts as 1, above MaxReach as MaxReach.
class KTGaussianAlpha1D : public KTKernelBase
{
public:
    explicit KTGaussianAlpha1D(double radius);

    int Left() const { return m_radius; }
    int Right() const { return m_radius; }
    const std::vector<qint32>& Taps() const { return m_taps; }

    std::unique_ptr<KTKernelBase> Clone() const override;
    int GetRadius() const override { return m_radius; }
    bool IsIdentity() const override { return false; }
    void ProcessLine() override;

private:
    int m_radius = 1;
    std::vector<qint32> m_taps;
};

class KTDiffuseGlowProcessing
{
public:
    static constexpr int MinRadius = 1;
    static constexpr int MaxRadius = 250;

    struct Params
    {
        qint32 amount = 50;
        qint32 radius = 10;
        qint32 threshold = 128;
        QColor color = Qt::white;
        qint32 behind = 0;
    };

    // Luminance (299 R + 587 G + 114 B + 500) / 1000 at or above the
    // threshold (clamped to 0..255) gives the colour with alpha
    // (L - threshold + 1) x 255 / (256 - threshold) times the pixel's own
    // alpha / 255; below it the colour fully transparent.
    class KTColorizeThreshold
    {
    public:
        KTColorizeThreshold(int threshold, quint32 color);
        bool HasVectorForm() const { return false; }
        KTRGBA32i operator()(KTRGBA32i pixel) const;
        void operator()(KTRGBA32i* pixels, int count, int x, int y) const;

    private:
        int m_threshold;
        quint32 m_color;
        int m_scale[256];
    };

    // Cuts the blurred alpha at the threshold: alpha at or above it becomes
    // 255, below it a x 255 / threshold (rounded); threshold 0 or less makes
    // every non-zero alpha 255. Colour kept.
    class KTAlphaThreshold
    {
    public:
        explicit KTAlphaThreshold(int threshold);
        bool HasVectorForm() const { return false; }
        KTRGBA32i operator()(KTRGBA32i pixel) const { return KTRGBA32i((pixel.value & 0x00FFFFFFu) | (quint32(m_map[pixel.a()]) << 24)); }
        void operator()(KTRGBA32i* pixels, int count, int x, int y) const;

    private:
        quint8 m_map[256];
    };

    // The radius of a record in 1..250.
    static int BoundRadius(qint64 radius) { return int(std::clamp<qint64>(radius, MinRadius, MaxRadius)); }
    // Amount x 256 / 100, rounded towards zero, within 0..256.
    static int Opacity(int amount) { return int(std::clamp<qint64>(qint64(amount) * 256 / 100, 0, 256)); }
    // What a run reads: the rectangle grown by twice the kernel's extents.
    static QRect Area(const QSize& image, const QRect& rect, int radius);
    static int ProgressRange(const QSize& image, const QRect& rect, int radius);

    template <class Image>
    static bool Apply(Image& image, const QRect& rect, int radius, int threshold, const QColor& color, int amount,
                      int behind, const std::atomic<int>* cancel = nullptr, const KTBlurProgress& progress = {});
};

QDataStream& operator<<(QDataStream& stream, const KTDiffuseGlowProcessing::Params& params);
QDataStream& operator>>(QDataStream& stream, KTDiffuseGlowProcessing::Params& params);
