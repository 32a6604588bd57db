/*
 * Blends an image towards a colour with growing distance from its centre, along ellipses that
 * follow the image's proportions. Apply checks the falloff kind, clips the rectangle and gives a
 * Falloff object to KTFilterRows::ProcessRuns, which takes the cancel flag and progress callback
 * too. Centre and radius come from the whole image even when only a rectangle is processed. The
 * stream operators store and restore the settings.
 */
#include "KTVignetteProcessing.h"

#include "KTFilterRows.h"

#include <algorithm>
#include <cmath>

template <int Curve>
KTVignetteProcessing::Falloff<Curve>::Falloff(double cx, double cy, double fraction, double size, quint32 color)
    : m_cx(cx), m_cy(cy), m_fraction(fraction), m_size(size), m_radius(std::min(cx, cy)), m_color(color)
{
    // A length beyond the radius would start the ramp before the centre and
    // tint the middle of the picture: the ramp then spans the whole radius.
    m_rampStart = std::max(0.0, m_radius - m_size);
    // With radius 100, size 40 starts the ramp at 60 with length 40; size 150 starts it at 0 with
    // length 100.
    m_ramp = m_radius - m_rampStart;
}

template <int Curve>
double KTVignetteProcessing::Falloff<Curve>::Weight(double dy2, int x) const
{
    // Measures from the pixel's centre in units of half the width, so the left and right edges lie
    // at distance 1 like the top and bottom ones. That makes the shape an ellipse.
    const double ex = m_cx > 0 ? (x + 0.5 - m_cx) / m_cx : 0.0;
    const double d = std::sqrt(ex * ex + dy2) * m_radius;
    double t = 0.0;
    // Without a ramp there is a hard edge at the radius, and the division by m_ramp is avoided.
    if (!(m_size > 0.0) || !(m_ramp > 0.0))
        t = d >= m_radius ? 1.0 : 0.0;
    else
        t = std::clamp((d - m_rampStart) / m_ramp, 0.0, 1.0);
    // Squaring makes the parabolic ramp start more gently: halfway along it the weight is 0.25 and
    // not 0.5.
    return Curve == 1 ? t * t : t;
}

template <int Curve>
double KTVignetteProcessing::Falloff<Curve>::Weight(int x, int y) const
{
    const double ey = m_cy > 0 ? (y + 0.5 - m_cy) / m_cy : 0.0;
    return Weight(ey * ey, x);
}

template <int Curve>
void KTVignetteProcessing::Falloff<Curve>::operator()(int x, int y, KTRGBA32i& pixel) const
{
    (*this)(&pixel, 1, x, y);
}

template <int Curve>
void KTVignetteProcessing::Falloff<Curve>::operator()(KTRGBA32i* pixels, int count, int x, int y) const
{
    // The vertical part is the same for the whole run, so it is computed once.
    const double ey = m_cy > 0 ? (y + 0.5 - m_cy) / m_cy : 0.0;
    const double dy2 = ey * ey;
    // The largest share of the target colour, reached where the weight is 1. Amount 30 arrives as
    // fraction 0.7 and gives 0.3, so a channel of 200 blended towards 0 ends at 140.
    const double keep = 1.0 - m_fraction;
    const int cr = m_color.r(), cg = m_color.g(), cb = m_color.b();
    for (int i = 0; i < count; ++i) {
        const double w = Weight(dy2, x + i) * keep;
        if (w == 0.0)
            continue;
        KTRGBA32i& p = pixels[i];
        const auto mix = [w](int c, int target) {
            // An amount outside 0..100 puts w outside 0..1, hence the clamp before narrowing.
            return int(std::lround(std::clamp(c + (target - c) * w, 0.0, 255.0)));
        };
        p = KTRGBA32i(mix(p.r(), cr), mix(p.g(), cg), mix(p.b(), cb), p.a());
    }
}

// The template bodies live in this source file, so a further curve needs its own instantiation
// here to link from elsewhere.
template class KTVignetteProcessing::Falloff<0>;
template class KTVignetteProcessing::Falloff<1>;

// Clips as Apply does: an invalid rectangle means the whole image, one wholly outside it gives 0.
int KTVignetteProcessing::Rows(const QSize& image, const QRect& rect)
{
    if (image.isEmpty())
        return 0;
    const QRect all(QPoint(0, 0), image);
    const QRect area = rect.isValid() ? all.intersected(rect) : all;
    return area.isValid() ? area.height() : 0;
}

template <class Image>
bool KTVignetteProcessing::Apply(Image& image, const QRect& rect, int size, int amount, int falloff,
                                 const QColor& color, const std::atomic<int>* cancel, const KTBlurProgress& progress)
{
    // Rejected before the image is touched. An empty image is no error; its result depends on the
    // cancel flag alone.
    if (falloff != 0 && falloff != 1)
        return false;
    const QSize extent = KTFilterRows::ImageSize(image);
    if (extent.isEmpty())
        return KTFilterRows::NotCancelled(cancel);
    const QRect all(QPoint(0, 0), extent);
    const QRect area = rect.isValid() ? all.intersected(rect) : all;
    const double cx = extent.width() * 0.5;
    const double cy = extent.height() * 0.5;
    const double fraction = (100.0 - amount) * 0.01;
    const quint32 rgba = color.rgba();
    if (falloff == 0) {
        const Linear linear(cx, cy, fraction, double(size), rgba);
        KTFilterRows::ProcessRuns(image, area, linear, cancel, progress, true);
    } else {
        const Parabolic parabolic(cx, cy, fraction, double(size), rgba);
        KTFilterRows::ProcessRuns(image, area, parabolic, cancel, progress, true);
    }
    return KTFilterRows::NotCancelled(cancel);
}

template bool KTVignetteProcessing::Apply(VLImageRGBA32&, const QRect&, int, int, int, const QColor&,
                                          const std::atomic<int>*, const KTBlurProgress&);
template bool KTVignetteProcessing::Apply(QImage&, const QRect&, int, int, int, const QColor&,
                                          const std::atomic<int>*, const KTBlurProgress&);

// The field order here must match the one in the reading operator.
QDataStream& operator<<(QDataStream& stream, const KTVignetteProcessing::Params& params)
{
    KTFilterRecord::WriteHead(stream, "KTVignette");
    return stream << params.size << params.amount << params.color << params.falloff;
}

QDataStream& operator>>(QDataStream& stream, KTVignetteProcessing::Params& params)
{
    // Resets first and assigns only a complete record, so a failed read leaves the defaults and
    // not a half-filled mix.
    params = KTVignetteProcessing::Params();
    if (!KTFilterRecord::ReadHead(stream, "KTVignette"))
        return stream;
    KTVignetteProcessing::Params read;
    stream >> read.size >> read.amount >> read.color >> read.falloff;
    if (stream.status() == QDataStream::Ok)
        params = read;
    return stream;
}
