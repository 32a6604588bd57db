#pragma once

// High pass (Filter menu order 11, a separator at 10), Vignette (12) and
// Diffuse glow (13, a separator after it in the layers panel's filters
// menu). Dialog filters and layer effects whose results keep the layer's
// size; their jobs run the image library's processing over the tiled image
// or a 32-bit QImage, the same processing as their widgets.

#include "KTBlurFilters.h"

#include <KTDiffuseGlowProcessing.h>
#include <KTHighPassProcessing.h>
#include <KTVignetteProcessing.h>

class KTDiffuseGlowWidget;
class KTHighPassWidget;
class KTVignetteWidget;

// A job over an image, a rectangle and the values handed to its processing;
// progress steps from any thread add to one counter.
template <class Image, class Values>
class KTValuesFilterJob : public KTFilterJobObject
{
public:
    struct Data
    {
        Image* image = nullptr;
        QRect rect;
        Values values{};
    };

    KTValuesFilterJob(VLAdjustmentJob* owner, const Data& data) : KTFilterJobObject(owner), m_data(data) {}
    const Data& GetData() const { return m_data; }

protected:
    QSize ImageSize() const { return KTJobImageSize(m_data.image); }
    KTBlurProgress Progress()
    {
        VLAdjustmentJob* owner = Owner();
        return [owner, this] { owner->SetProgressValue(m_steps.fetch_add(1) + 1); };
    }

    Data m_data;
    std::atomic<int> m_steps{0};
};

struct KTHighPassJobValues
{
    double radius = 10.0;
    int mode = 15; // the composition code of the image type
    int opacity = 100;
};

template <class Image>
class KTHighPassJob : public KTValuesFilterJob<Image, KTHighPassJobValues>
{
    using Base = KTValuesFilterJob<Image, KTHighPassJobValues>;

public:
    using Base::Base;
    QRect GetRect() const override
    {
        return KTHighPassProcessing::Area(this->ImageSize(), this->m_data.rect, this->m_data.values.radius);
    }
    bool Run() override
    {
        const KTHighPassJobValues& v = this->m_data.values;
        if (!this->m_data.image)
            return !this->IsCancelled();
        this->Owner()->SetRange(0, KTHighPassProcessing::ProgressRange(this->ImageSize(), this->m_data.rect, v.radius));
        KTHighPassProcessing::Apply(*this->m_data.image, this->m_data.rect, v.radius, v.mode, v.opacity,
                                    this->CancelFlag(), this->Progress());
        return !this->IsCancelled();
    }
};

struct KTVignetteJobValues
{
    int size = 300;
    int amount = 50;
    int falloff = 0;
    QColor color = Qt::black;
};

template <class Image>
class KTVignetteJob : public KTValuesFilterJob<Image, KTVignetteJobValues>
{
    using Base = KTValuesFilterJob<Image, KTVignetteJobValues>;

public:
    using Base::Base;
    QRect GetRect() const override { return this->m_data.rect; }
    bool Run() override
    {
        const KTVignetteJobValues& v = this->m_data.values;
        if (!this->m_data.image || (v.falloff != 0 && v.falloff != 1))
            return !this->IsCancelled();
        this->Owner()->SetRange(0, KTVignetteProcessing::Rows(this->ImageSize(), this->m_data.rect));
        KTVignetteProcessing::Apply(*this->m_data.image, this->m_data.rect, v.size, v.amount, v.falloff, v.color,
                                    this->CancelFlag(), this->Progress());
        return !this->IsCancelled();
    }
};

struct KTDiffuseGlowJobValues
{
    int behind = 0;
    int amount = 50;
    int radius = 10;
    int threshold = 128;
    QColor color = Qt::white;
};

template <class Image>
class KTDiffuseGlowJob : public KTValuesFilterJob<Image, KTDiffuseGlowJobValues>
{
    using Base = KTValuesFilterJob<Image, KTDiffuseGlowJobValues>;

public:
    using Base::Base;
    QRect GetRect() const override
    {
        return KTDiffuseGlowProcessing::Area(this->ImageSize(), this->m_data.rect, this->m_data.values.radius);
    }
    bool Run() override
    {
        const KTDiffuseGlowJobValues& v = this->m_data.values;
        if (!this->m_data.image)
            return !this->IsCancelled();
        this->Owner()->SetRange(
            0, KTDiffuseGlowProcessing::ProgressRange(this->ImageSize(), this->m_data.rect, v.radius));
        KTDiffuseGlowProcessing::Apply(*this->m_data.image, this->m_data.rect, v.radius, v.threshold, v.color,
                                       v.amount, v.behind, this->CancelFlag(), this->Progress());
        return !this->IsCancelled();
    }
};

class KTHighPassFilter : public KTRecordFilter<KTSeparableFilter, KTHighPassWidget, KTHighPassProcessing::Params>
{
    Q_OBJECT

public:
    explicit KTHighPassFilter(QObject* parent = nullptr);

    VLAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    VLAdjustmentJob* CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                               const QSize& size) override;

    // A stored radius at the reduction of image to target: whole pixels up
    // to 250, or 0.1 where that is not above 0.1.
    static double ScaledRadius(double radius, const QSize& image, const QSize& target);
};

class KTVignetteFilter : public KTRecordFilter<KTSeparableFilter, KTVignetteWidget, KTVignetteProcessing::Params>
{
    Q_OBJECT

public:
    explicit KTVignetteFilter(QObject* parent = nullptr);

    VLAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    VLAdjustmentJob* CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                               const QSize& size) override;
};

class KTDiffuseGlowFilter
    : public KTRecordFilter<KTSeparableFilter, KTDiffuseGlowWidget, KTDiffuseGlowProcessing::Params>
{
    Q_OBJECT

public:
    explicit KTDiffuseGlowFilter(QObject* parent = nullptr);

    VLAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    VLAdjustmentJob* CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                               const QSize& size) override;

    // A stored radius at the reduction of image to target, in 1..250.
    static int ScaledRadius(int radius, const QSize& image, const QSize& target);
};
