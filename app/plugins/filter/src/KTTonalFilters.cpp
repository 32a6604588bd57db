#include "KTTonalFilters.h"

#include <KTTonalFilterWidgets.h>
#include <VLUID.h>

#include <algorithm>
#include <cmath>

namespace {

template <class Job>
VLAdjustmentJob* MakeValuesJob(typename Job::Data data)
{
    return new KTImageFilterJob<Job>(data);
}

// A stored distance at a reduction, truncated from value x scale + 0.5; a
// value that is not finite counts as 0.
double TonalScaledDistance(double value, const QSize& image, const QSize& target)
{
    const double scaled = value * KTFilterReductionFactor(image, target) + 0.5;
    return std::isfinite(scaled) ? std::trunc(std::clamp(scaled, -1e9, 1e9)) : 0.0;
}

} // namespace

// ---- High pass --------------------------------------------------------------------------------------

KTHighPassFilter::KTHighPassFilter(QObject* parent)
    : KTSeparableFilter(tr("High pass"), VLUID::FILTER_HIGH_PASS, SeparablePlacement(11, 10, false), parent)
{
}

KTHighPassProcessing::Params KTHighPassFilter::SessionParams(const QString& session) const
{
    return SeparableRecordFrom<KTHighPassProcessing::Params>(GetSessionData(session, 0).toByteArray());
}

double KTHighPassFilter::ScaledRadius(double radius, const QSize& image, const QSize& target)
{
    const double scaled = std::min(TonalScaledDistance(radius, image, target), KTHighPassProcessing::MaxRadius);
    return scaled <= KTHighPassProcessing::MinRadius ? KTHighPassProcessing::MinRadius : scaled;
}

QWidget* KTHighPassFilter::CreateWidget(const QString& session)
{
    auto* widget = new KTHighPassWidget(session == BaseSession ? KTFilterWidgetBase::DialogForm
                                                               : KTFilterWidgetBase::PanelForm);
    widget->SetValue(SessionParams(session));
    AdoptWidget(session, widget);
    return widget;
}

void KTHighPassFilter::InitSession(const QString& session)
{
    SetSessionData(session, SeparableRecordBytes(KTHighPassProcessing::Params()), 0);
}

void KTHighPassFilter::UpdateWidgetFromSession(const QString& session, int role)
{
    if (role != 0)
        return;
    if (auto* widget = qobject_cast<KTHighPassWidget*>(GetSessionWidget(session)))
        widget->SetValue(SessionParams(session));
}

QByteArray KTHighPassFilter::WidgetRecord(QWidget* widget) const
{
    auto* highPass = qobject_cast<KTHighPassWidget*>(widget);
    return highPass ? SeparableRecordBytes(highPass->GetValue()) : QByteArray();
}

VLAdjustmentJob* KTHighPassFilter::CreateJob(const QString& session, QImage* image, const QRect& rect,
                                             const QSize& size)
{
    const KTHighPassProcessing::Params params = SessionParams(session);
    KTHighPassJob<QImage>::Data data;
    data.image = image;
    data.rect = rect;
    data.values.radius = ScaledRadius(params.radius, KTJobImageSize(image), size);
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
    : KTSeparableFilter(tr("Vignette"), VLUID::FILTER_VIGNETTE, SeparablePlacement(12, -1, false), parent)
{
}

KTVignetteProcessing::Params KTVignetteFilter::SessionParams(const QString& session) const
{
    return SeparableRecordFrom<KTVignetteProcessing::Params>(GetSessionData(session, 0).toByteArray());
}

QWidget* KTVignetteFilter::CreateWidget(const QString& session)
{
    auto* widget = new KTVignetteWidget(session == BaseSession ? KTFilterWidgetBase::DialogForm
                                                               : KTFilterWidgetBase::PanelForm);
    widget->SetValue(SessionParams(session));
    AdoptWidget(session, widget);
    return widget;
}

void KTVignetteFilter::InitSession(const QString& session)
{
    SetSessionData(session, SeparableRecordBytes(KTVignetteProcessing::Params()), 0);
}

void KTVignetteFilter::UpdateWidgetFromSession(const QString& session, int role)
{
    if (role != 0)
        return;
    if (auto* widget = qobject_cast<KTVignetteWidget*>(GetSessionWidget(session)))
        widget->SetValue(SessionParams(session));
}

QByteArray KTVignetteFilter::WidgetRecord(QWidget* widget) const
{
    auto* vignette = qobject_cast<KTVignetteWidget*>(widget);
    return vignette ? SeparableRecordBytes(vignette->GetValue()) : QByteArray();
}

VLAdjustmentJob* KTVignetteFilter::CreateJob(const QString& session, QImage* image, const QRect& rect,
                                             const QSize& size)
{
    const KTVignetteProcessing::Params params = SessionParams(session);
    KTVignetteJob<QImage>::Data data;
    data.image = image;
    data.rect = rect;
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
    : KTSeparableFilter(tr("Diffuse glow"), VLUID::FILTER_DIFFUSE_GLOW, SeparablePlacement(13, -1, true), parent)
{
}

KTDiffuseGlowProcessing::Params KTDiffuseGlowFilter::SessionParams(const QString& session) const
{
    return SeparableRecordFrom<KTDiffuseGlowProcessing::Params>(GetSessionData(session, 0).toByteArray());
}

int KTDiffuseGlowFilter::ScaledRadius(int radius, const QSize& image, const QSize& target)
{
    return int(std::clamp(std::min(TonalScaledDistance(radius, image, target), double(KTDiffuseGlowProcessing::MaxRadius)),
                          double(KTDiffuseGlowProcessing::MinRadius), double(KTDiffuseGlowProcessing::MaxRadius)));
}

QWidget* KTDiffuseGlowFilter::CreateWidget(const QString& session)
{
    auto* widget = new KTDiffuseGlowWidget(session == BaseSession ? KTFilterWidgetBase::DialogForm
                                                                  : KTFilterWidgetBase::PanelForm);
    widget->SetValue(SessionParams(session));
    AdoptWidget(session, widget);
    return widget;
}

void KTDiffuseGlowFilter::InitSession(const QString& session)
{
    SetSessionData(session, SeparableRecordBytes(KTDiffuseGlowProcessing::Params()), 0);
}

void KTDiffuseGlowFilter::UpdateWidgetFromSession(const QString& session, int role)
{
    if (role != 0)
        return;
    if (auto* widget = qobject_cast<KTDiffuseGlowWidget*>(GetSessionWidget(session)))
        widget->SetValue(SessionParams(session));
}

QByteArray KTDiffuseGlowFilter::WidgetRecord(QWidget* widget) const
{
    auto* glow = qobject_cast<KTDiffuseGlowWidget*>(widget);
    return glow ? SeparableRecordBytes(glow->GetValue()) : QByteArray();
}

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
