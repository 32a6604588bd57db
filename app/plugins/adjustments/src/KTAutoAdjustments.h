#pragma once

// Color temperature, White Balance and the colour enhancer: their widgets'
// records in role 1. White Balance is dialog-only; its jobs apply the
// correction of the record's mode alone (the dialog runs the widget's whole
// pipeline). The colour enhancer's job measures the histograms of the area
// it processes before it applies the levels they give.

#include "KTMenuAdjustment.h"
#include "KTRecordAdjustment.h"

#include <KTAutoCorrections.h>
#include <KTColorEnhancerWidget.h>
#include <KTTemperatureWidget.h>
#include <KTWBWidget.h>

class KTTemperature : public KTMenuAdjustment<KTRecordAdjustment<KTTemperatureCorrection, KTTemperatureWidget>>
{
    Q_OBJECT

public:
    explicit KTTemperature(QObject* parent = nullptr);

    QWidget* CreateWidget(const QString& session) override;
    void CreateActions() override;
    KTTemperatureCorrection MakeTransformation(const QMap<int, QVariant>& roles) const override;

public slots:
    void OnValueChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }
};

class VLWhiteBalance : public KTMenuAdjustment<KTRecordAdjustment<void, KTWBWidget>>
{
    Q_OBJECT

public:
    explicit VLWhiteBalance(QObject* parent = nullptr);

    int GetFlags() const override { return HasDialog; }
    QWidget* CreateWidget(const QString& session) override;
    void CreateActions() override;
    VLAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    VLAdjustmentJob* CreateJob(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size) override;

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }
};

class KTColorEnhancer : public KTMenuAdjustment<KTRecordAdjustment<void, KTColorEnhancerWidget>>
{
    Q_OBJECT

public:
    explicit KTColorEnhancer(QObject* parent = nullptr);

    int GetFlags() const override { return HasDialog | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    void CreateActions() override;
    VLAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    VLAdjustmentJob* CreateJob(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size) override;

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }
};

// The colour enhancer's job over one image kind: the histogram pass over
// the rectangle within the image (the whole image for an invalid
// rectangle), one progress step a row, then the enhancer over the same area
// continuing the count. False when cancelled (the image unchanged when it
// happens in the histogram pass).
template <class Image>
class KTColorEnhancerJob : public VLAdjustmentJob
{
public:
    struct Data
    {
        Image* image = nullptr;
        QRect rect;
        qint32 amount = 100;
        qint32 affected = 100;
        KTColorEnhancerTransformation transformation;
    };

    explicit KTColorEnhancerJob(const Data& data) : VLAdjustmentJob(nullptr), m_data(data) {}

    QRect GetRect() const override { return m_data.rect; }
    bool Run() override;
    void Cancel() override { Abort(); }
    void Abort() override { m_cancelled.store(true); }
    BaseTransformation* GetTransformation() override { return &m_data.transformation; }

private:
    Data m_data;
    std::atomic<bool> m_cancelled{false};
};
