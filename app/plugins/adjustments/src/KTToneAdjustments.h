#pragma once

// The four tone adjustments: brightness/contrast (its widget's record in
// role 1), gamma correction (gamma, a real, in role 1), exposure (exposure
// and offset, reals, in roles 1 and 2) and posterize (the levels, an
// integer, in role 1). Each keeps one Adjust-menu action and maps its
// session widgets' change signals to the session they edit.

#include "KTMenuAdjustment.h"
#include "KTRecordAdjustment.h"

#include <KTBrightnessContrastWidget.h>
#include <KTToneTransformations.h>

class KTBrightnessContrast
    : public KTMenuAdjustment<KTRecordAdjustment<KTBrightnessContrastTransformation, KTBrightnessContrastWidget>>
{
    Q_OBJECT

public:
    explicit KTBrightnessContrast(QObject* parent = nullptr);

    QWidget* CreateWidget(const QString& session) override;
    // Two qint32: brightness and contrast.
    bool SetValue(const QString& session, const QByteArray& value) override;
    void CreateActions() override;
    KTBrightnessContrastTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;

public slots:
    void OnValueChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }
};

class KTGammaCorrection : public KTMenuAdjustment<KTTransformingAdjustment<KTGammaCorrectionTransformation>>
{
    Q_OBJECT

public:
    explicit KTGammaCorrection(QObject* parent = nullptr);

    QWidget* CreateWidget(const QString& session) override;
    void InitSession(const QString& session) override;
    void CreateActions() override;
    void UpdateWidgetFromSession(const QString& session, int role) override;
    KTGammaCorrectionTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;

public slots:
    void OnGammaChangedFromUser(QString sessionID);
};

class KTExposure : public KTMenuAdjustment<KTTransformingAdjustment<KTExposureTransformation>>
{
    Q_OBJECT

public:
    explicit KTExposure(QObject* parent = nullptr);

    QWidget* CreateWidget(const QString& session) override;
    // Two doubles: exposure and offset.
    bool SetValue(const QString& session, const QByteArray& value) override;
    void InitSession(const QString& session) override;
    void CreateActions() override;
    void UpdateWidgetFromSession(const QString& session, int role) override;
    KTExposureTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;

public slots:
    void OnExposureChangedFromUser(QString sessionID);
    void OnOffsetChangedFromUser(QString sessionID);

private:
    QSignalMapper* m_offsetMapper = nullptr;
};

class KTPosterize : public KTMenuAdjustment<KTTransformingAdjustment<KTPosterizeTransformation>>
{
    Q_OBJECT

public:
    explicit KTPosterize(QObject* parent = nullptr);

    QWidget* CreateWidget(const QString& session) override;
    // One qint32: the number of levels.
    bool SetValue(const QString& session, const QByteArray& value) override;
    void InitSession(const QString& session) override;
    void CreateActions() override;
    void UpdateWidgetFromSession(const QString& session, int role) override;
    KTPosterizeTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;

public slots:
    void OnPosterizeChangedFromUser(QString sessionID);
};
