/*
 * Turns the stored settings of three filters into jobs, for a 32-bit QImage or for the tiled
 * RGBAImage. Each CreateJob reads the session's record, copies it with the image and rectangle
 * into the job's data, and MakeValuesJob wraps that data in the object the caller gets. Distances
 * pass through TonalScaledDistance where they must follow the reduction between the image's own
 * size and the size passed in. High pass and Vignette do this for a QImage alone and hand the
 * tiled image the stored values; Diffuse glow does it for both.
 */
#include "KTTonalFilters.h"

#include "KTRecordFilter_p.h"

#include <KTTonalFilterWidgets.h>
#include <VLUID.h>

#include <algorithm>
#include <cmath>

namespace {

// Job can't be deduced from a nested Data type, so each caller names it. The result is a new
// object that the caller receives as a plain pointer.
template <class Job>
VLAdjustmentJob* MakeValuesJob(typename Job::Data data)
{
    return new KTImageFilterJob<Job>(data);
}

// A stored distance at a reduction, truncated from value x scale + 0.5; a
// value that is not finite counts as 0.
double TonalScaledDistance(double value, const QSize& image, const QSize& target)
{
    // With a factor of 0.25, a value of 10 gives 2.5 + 0.5 = 3, while 1 gives 0.75 and is cut to
    // 0. Callers therefore lift the result to their own minimum.
    const double scaled = value * KTFilterReductionFactor(image, target) + 0.5;
    // The finite test has to come first, because clamp can't bring a NaN into range. The limits
    // keep the result inside int for the callers that convert it.
    return std::isfinite(scaled) ? std::trunc(std::clamp(scaled, -1e9, 1e9)) : 0.0;
}

} // namespace

// Explicit instantiation puts the members of these bases into this unit, where the widget types
// are complete; the header merely forward declares them.
template class KTRecordFilter<KTSeparableFilter, KTHighPassWidget, KTHighPassProcessing::Params>;
template class KTRecordFilter<KTSeparableFilter, KTVignetteWidget, KTVignetteProcessing::Params>;
template class KTRecordFilter<KTSeparableFilter, KTDiffuseGlowWidget, KTDiffuseGlowProcessing::Params>;

// ---- High pass --------------------------------------------------------------------------------------

KTHighPassFilter::KTHighPassFilter(QObject* parent)
    : KTRecordFilter(tr("High pass"), VLUID::FILTER_HIGH_PASS, SeparablePlacement(11, 10, false), parent)
{
}

double KTHighPassFilter::ScaledRadius(double radius, const QSize& image, const QSize& target)
{
    // A fraction is lost even at a factor of 1: 2.4 + 0.5 = 2.9 is cut to 2. A radius rounded down
    // to 0 leaves as MinRadius.
    const double scaled = std::min(TonalScaledDistance(radius, image, target), KTHighPassProcessing::MaxRadius);
    return scaled <= KTHighPassProcessing::MinRadius ? KTHighPassProcessing::MinRadius : scaled;
}

VLAdjustmentJob* KTHighPassFilter::CreateJob(const QString& session, QImage* image, const QRect& rect,
                                             const QSize& size)
{
    const KTHighPassProcessing::Params params = SessionParams(session);
    KTHighPassJob<QImage>::Data data;
    data.image = image;
    data.rect = rect;
    data.values.radius = ScaledRadius(params.radius, KTJobImageSize(image), size);
    // The stored mode is an index, and each image type has its own numbering for it. The lookup
    // here must match the one the QImage job blends with; the other overload uses the composition
    // mode lookup.
    data.values.mode = int(KTHighPassWidget::IndexHPToQPainterMode(params.mode));
    data.values.opacity = params.opacity;
    return MakeValuesJob<KTHighPassJob<QImage>>(data);
}

VLAdjustmentJob* KTHighPassFilter::CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                                             const QSize&)
{
    const KTHighPassProcessing::Params params = SessionParams(session);
    KTHighPassJob<RGBAImage>::Data data;
    data.image = image;
    data.rect = rect;
    data.values.radius = params.radius;
    data.values.mode = KTHighPassWidget::IndexHPToCompositionMode(params.mode);
    data.values.opacity = params.opacity;
    return MakeValuesJob<KTHighPassJob<RGBAImage>>(data);
}

// ---- Vignette ---------------------------------------------------------------------------------------

KTVignetteFilter::KTVignetteFilter(QObject* parent)
    : KTRecordFilter(tr("Vignette"), VLUID::FILTER_VIGNETTE, SeparablePlacement(12, -1, false), parent)
{
}

VLAdjustmentJob* KTVignetteFilter::CreateJob(const QString& session, QImage* image, const QRect& rect,
                                             const QSize& size)
{
    const KTVignetteProcessing::Params params = SessionParams(session);
    KTVignetteJob<QImage>::Data data;
    data.image = image;
    data.rect = rect;
    // Clamping happens on the double, before the conversion to int, so a size rounded down to 0
    // becomes MinSize and a large one stops at MaxSize.
    data.values.size = int(std::clamp(TonalScaledDistance(params.size, KTJobImageSize(image), size),
                                      double(KTVignetteProcessing::MinSize), double(KTVignetteProcessing::MaxSize)));
    data.values.amount = params.amount;
    data.values.falloff = params.falloff;
    data.values.color = params.color;
    return MakeValuesJob<KTVignetteJob<QImage>>(data);
}

VLAdjustmentJob* KTVignetteFilter::CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                                             const QSize&)
{
    const KTVignetteProcessing::Params params = SessionParams(session);
    KTVignetteJob<RGBAImage>::Data data;
    data.image = image;
    data.rect = rect;
    data.values.size = params.size;
    data.values.amount = params.amount;
    data.values.falloff = params.falloff;
    data.values.color = params.color;
    return MakeValuesJob<KTVignetteJob<RGBAImage>>(data);
}

// ---- Diffuse glow -------------------------------------------------------------------------------------

KTDiffuseGlowFilter::KTDiffuseGlowFilter(QObject* parent)
    : KTRecordFilter(tr("Diffuse glow"), VLUID::FILTER_DIFFUSE_GLOW, SeparablePlacement(13, -1, true), parent)
{
}

int KTDiffuseGlowFilter::ScaledRadius(int radius, const QSize& image, const QSize& target)
{
    // At a factor of 0.25 a radius of 1 is rounded down to 0 and then raised to 1, the lowest
    // radius allowed.
    return int(std::clamp(std::min(TonalScaledDistance(radius, image, target), double(KTDiffuseGlowProcessing::MaxRadius)),
                          double(KTDiffuseGlowProcessing::MinRadius), double(KTDiffuseGlowProcessing::MaxRadius)));
}

// One body serves both image types, since the glow's values have the same form for either.
template <class Image>
static VLAdjustmentJob* MakeGlowJob(const KTDiffuseGlowProcessing::Params& params, Image* image, const QRect& rect,
                                    const QSize& size)
{
    typename KTDiffuseGlowJob<Image>::Data data;
    data.image = image;
    data.rect = rect;
    data.values.behind = params.behind;
    data.values.amount = params.amount;
    data.values.radius = KTDiffuseGlowFilter::ScaledRadius(params.radius, KTJobImageSize(image), size);
    data.values.threshold = params.threshold;
    data.values.color = params.color;
    return MakeValuesJob<KTDiffuseGlowJob<Image>>(data);
}

VLAdjustmentJob* KTDiffuseGlowFilter::CreateJob(const QString& session, QImage* image, const QRect& rect,
                                                const QSize& size)
{
    return MakeGlowJob(SessionParams(session), image, rect, size);
}

VLAdjustmentJob* KTDiffuseGlowFilter::CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                                                const QSize& size)
{
    return MakeGlowJob(SessionParams(session), image, rect, size);
}
