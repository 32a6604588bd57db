/*
 * Lays a coloured glow, grown from an image's bright pixels, over or behind the image. On a copy,
 * pixels from a lightness threshold up take the glow colour with an alpha that grows with
 * lightness; that alpha is blurred, stretched by a second threshold and blurred again. Only alpha
 * needs blurring because the colour is the same throughout the thresholded area. The image itself
 * is written in the last step alone, so a cancel before it leaves the image as it was.
 */
#include "KTDiffuseGlowProcessing.h"

#include "KTBlend.h"
#include "KTFilterRows.h"

#include <algorithm>
#include <cmath>

// ---- the alpha Gaussian -------------------------------------------------------------------------

KTGaussianAlpha1D::KTGaussianAlpha1D(double radius)
{
    // A NaN or infinite radius becomes 1, since std::clamp would pass NaN on to the conversion to
    // int.
    const double bounded = std::isfinite(radius) ? std::clamp(radius, 1.0, double(VLBlur::MaxReach)) : 1.0;
    m_radius = int(bounded);
    // A third of the radius, so the window ends at three sigma, where the weights are about 1% of
    // the centre's.
    const double sigma = m_radius / 3.0;
    std::vector<double> weights(std::size_t(2 * m_radius + 1));
    double sum = 0.0;
    for (int i = -m_radius; i <= m_radius; ++i)
        sum += weights[std::size_t(i + m_radius)] = std::exp(-double(i) * i / (2.0 * sigma * sigma));
    m_taps.resize(weights.size());
    qint32 total = 0;
    for (std::size_t i = 0; i < weights.size(); ++i)
        total += m_taps[i] = qint32(std::lround(weights[i] / sum * 16384.0));
    // Rounding can leave the total a little off 16384; the centre tap takes the difference, so a
    // flat alpha comes out unchanged. Radius 1 gives 178, 16028 and 178, which needs no
    // correction.
    m_taps[std::size_t(m_radius)] += 16384 - total;
}

std::unique_ptr<KTKernelBase> KTGaussianAlpha1D::Clone() const
{
    return std::make_unique<KTGaussianAlpha1D>(*this);
}

// Copies all the alphas it needs before writing an output, so the sums do not depend on whether
// destination and source share memory.
void KTGaussianAlpha1D::ProcessLine()
{
    // The alphas of the outputs' window, the source's ends repeated.
    thread_local std::vector<qint32> alpha;
    const int r = m_radius;
    alpha.resize(std::size_t(m_destinationCount + 2 * r));
    for (int i = 0; i < m_destinationCount + 2 * r; ++i) {
        // With offset 0 and r = 2, the first two entries would be pixels -2 and -1 and read pixel
        // 0 instead. The source needs at least one pixel, or the clamp has no valid range.
        const int j = std::clamp(m_offset - r + i, 0, m_sourceCount - 1);
        alpha[std::size_t(i)] = qint32(m_source[j].value >> 24);
    }
    const qint32* taps = m_taps.data();
    const int count = 2 * r + 1;
    for (int i = 0; i < m_destinationCount; ++i) {
        const qint32* a = alpha.data() + i;
        // Half of 16384, so that the shift by 14 rounds to nearest.
        qint32 sum = 8192;
        for (int k = 0; k < count; ++k)
            sum += a[k] * taps[k];
        const quint32 value = quint32(std::clamp(sum >> 14, 0, 255));
        // The colour bits come from the source pixel at the same place; only the alpha is new.
        m_destination[i].value = (m_source[m_offset + i].value & 0x00FFFFFFu) | (value << 24);
    }
}

// ---- the thresholds ----------------------------------------------------------------------------

KTDiffuseGlowProcessing::KTColorizeThreshold::KTColorizeThreshold(int threshold, quint32 color)
    : m_threshold(std::clamp(threshold, 0, 256)), m_color(color & 0x00FFFFFFu)
{
    // The ramp starts just above 0 at the threshold and reaches 255 at lightness 255: for 200, the
    // entry at 200 is 255 / 56 = 4. With 256 no lightness reaches the threshold, so the zero
    // divisor is never used.
    for (int l = 0; l < 256; ++l)
        m_scale[l] = l >= m_threshold ? (l - m_threshold + 1) * 255 / (256 - m_threshold) : 0;
}

KTRGBA32i KTDiffuseGlowProcessing::KTColorizeThreshold::operator()(KTRGBA32i p) const
{
    // The weights add up to 1000, so white gives exactly 255 and the index stays within m_scale.
    const int l = (299 * p.r() + 587 * p.g() + 114 * p.b() + 500) / 1000;
    // Scaled by the pixel's own alpha, so transparent pixels do not glow.
    const int a = (m_scale[l] * p.a() + 127) / 255;
    return KTRGBA32i(m_color | (quint32(a) << 24));
}

void KTDiffuseGlowProcessing::KTColorizeThreshold::operator()(KTRGBA32i* pixels, int count, int, int) const
{
    for (int i = 0; i < count; ++i)
        pixels[i] = (*this)(pixels[i]);
}

KTDiffuseGlowProcessing::KTAlphaThreshold::KTAlphaThreshold(int threshold)
{
    for (int a = 0; a < 256; ++a) {
        // Without this case the ramp would divide by zero; here each alpha above 0 becomes opaque.
        // Otherwise alpha rises in a straight line to 255 at the threshold: with 100, an alpha of
        // 50 becomes 12800 / 100 = 128.
        if (threshold <= 0)
            m_map[a] = quint8(a > 0 ? 255 : 0);
        else
            m_map[a] = quint8(a >= threshold ? 255 : std::min(255, (a * 255 + threshold / 2) / threshold));
    }
}

void KTDiffuseGlowProcessing::KTAlphaThreshold::operator()(KTRGBA32i* pixels, int count, int, int) const
{
    for (int i = 0; i < count; ++i)
        pixels[i] = (*this)(pixels[i]);
}

// ---- the pipeline ----------------------------------------------------------------------------------

namespace {

QRect GlowArea(const QSize& image, const QRect& rect, const KTGaussianAlpha1D& kernel)
{
    if (!rect.isValid())
        return QRect();
    // Twice the kernel's reach, because the alpha is blurred twice and each blur draws on pixels
    // one reach further out.
    return rect.adjusted(-2 * kernel.Left(), -2 * kernel.Left(), 2 * kernel.Right(), 2 * kernel.Right())
        .intersected(QRect(QPoint(0, 0), image));
}

VLImageRGBA32 GlowCopy(const VLImageRGBA32& image)
{
    return image.Clone(image.IsTiled());
}

QImage GlowCopy(const QImage& image)
{
    return image;
}

int GlowLines(const QSize& image, const QRect& area)
{
    if (area.isEmpty())
        return 0;
    const QRect clipped = area.intersected(QRect(QPoint(0, 0), image));
    return clipped.isEmpty() ? 0 : clipped.width() + clipped.height();
}

QRect ThresholdRect(const QSize& image, const QRect& area)
{
    const QRect all(QPoint(0, 0), image);
    // An invalid area selects the whole image, not nothing.
    return area.isValid() ? all.intersected(area) : all;
}

template <class Image>
void GlowConvolve(Image& copy, const QRect& area, const KTGaussianAlpha1D& kernel, const std::atomic<int>* cancel,
                  const KTBlurProgress& progress)
{
    if (area.isEmpty() || !KTFilterRows::NotCancelled(cancel))
        return;
    KTKernelLinePass<Image, KTImageUtils::Horizontal>(kernel, copy, area).Run(cancel, progress);
    // The vertical pass works on the output of the horizontal one in the same copy, so it has to
    // come second.
    if (KTFilterRows::NotCancelled(cancel))
        KTKernelLinePass<Image, KTImageUtils::Vertical>(kernel, copy, area).Run(cancel, progress);
}

} // namespace

QRect KTDiffuseGlowProcessing::Area(const QSize& image, const QRect& rect, int radius)
{
    return GlowArea(image, rect, KTGaussianAlpha1D(BoundRadius(radius)));
}

int KTDiffuseGlowProcessing::ProgressRange(const QSize& image, const QRect& rect, int radius)
{
    const QRect area = Area(image, rect, radius);
    const QRect all(QPoint(0, 0), image);
    const int rows = rect.isValid() ? rect.intersected(all).height() : 0;
    const QRect t = ThresholdRect(image, area);
    const int thresholdRows = t.isValid() ? t.height() : 0;
    // Rows of the final compose, lines of the two blurs and rows of the two thresholds. A 10 x 10
    // rectangle whose area grows to 30 x 30 gives 10 + 2 * 60 + 2 * 30 = 190. A new step in Apply
    // that reports progress needs its term here.
    return rows + 2 * GlowLines(image, area) + 2 * thresholdRows;
}

template <class Image>
bool KTDiffuseGlowProcessing::Apply(Image& image, const QRect& rect, int radius, int threshold, const QColor& color,
                                    int amount, int behind, const std::atomic<int>* cancel,
                                    const KTBlurProgress& progress)
{
    const QSize size = KTFilterRows::ImageSize(image);
    if (!rect.isValid() || size.isEmpty())
        return KTFilterRows::NotCancelled(cancel);
    const KTGaussianAlpha1D kernel(BoundRadius(radius));
    const QRect area = GlowArea(size, rect, kernel);
    const QRect t = ThresholdRect(size, area);
    Image copy = GlowCopy(image);
    // A shared QImage copy detaches here, before the workers write into it.
    KTFilterRows::PrepareForRows(copy);
    // Covers the whole grown area, not just rect, since the blurs carry glow into rect from
    // outside it.
    KTFilterRows::ProcessRuns(copy, t, KTColorizeThreshold(threshold, color.rgba()), cancel, progress);
    GlowConvolve(copy, area, kernel, cancel, progress);
    // Uses the lightness threshold again, now on the blurred alpha, to harden the soft edge before
    // the second blur.
    if (KTFilterRows::NotCancelled(cancel))
        KTFilterRows::ProcessRuns(copy, t, KTAlphaThreshold(threshold), cancel, progress);
    GlowConvolve(copy, area, kernel, cancel, progress);
    // The last point at which a cancel leaves the image untouched; one during the compose below
    // can leave rect partly done.
    if (!KTFilterRows::NotCancelled(cancel))
        return false;
    const int opacity = Opacity(amount);
    // Over the image for 0; for other values the glow goes underneath and shows only where the
    // image is not opaque.
    if (behind == 0)
        KTFilterRows::ComposeRows(copy, rect, image, rect, KTBlend::KTSourceOver<1>(opacity), cancel, progress);
    else
        KTFilterRows::ComposeRows(copy, rect, image, rect, KTBlend::KTDestinationOver<0>(opacity), cancel, progress);
    return KTFilterRows::NotCancelled(cancel);
}

template bool KTDiffuseGlowProcessing::Apply(VLImageRGBA32&, const QRect&, int, int, const QColor&, int, int,
                                             const std::atomic<int>*, const KTBlurProgress&);
template bool KTDiffuseGlowProcessing::Apply(QImage&, const QRect&, int, int, const QColor&, int, int,
                                             const std::atomic<int>*, const KTBlurProgress&);

QDataStream& operator<<(QDataStream& stream, const KTDiffuseGlowProcessing::Params& params)
{
    KTFilterRecord::WriteHead(stream, "KTDiffuseGlow");
    // The reader takes the fields in this same order, so the two must change together.
    return stream << params.amount << params.radius << params.threshold << params.color << params.behind;
}

QDataStream& operator>>(QDataStream& stream, KTDiffuseGlowProcessing::Params& params)
{
    params = KTDiffuseGlowProcessing::Params();
    if (!KTFilterRecord::ReadHead(stream, "KTDiffuseGlow"))
        return stream;
    // Read into a separate object, so a stream that ends midway leaves the defaults and not a mix
    // of both.
    KTDiffuseGlowProcessing::Params read;
    stream >> read.amount >> read.radius >> read.threshold >> read.color >> read.behind;
    if (stream.status() == QDataStream::Ok)
        params = read;
    return stream;
}
