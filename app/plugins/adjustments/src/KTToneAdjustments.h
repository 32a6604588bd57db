#pragma once

// The four tone adjustments: brightness/contrast (its widget's record in
// role 1), gamma correction (gamma, a real, in role 1), exposure (exposure
// and offset, reals, in roles 1 and 2) and posterize (the levels, an
// integer, in role 1). Each keeps one Adjust-menu action and maps its
// session widgets' change signals to the session they edit.

#include "KTTransformingAdjustment.h"

#include <KTToneTransformations.h>

class QSignalMapper;

class KTBrightnessContrast : public KTTransformingAdjustment<KTBrightnessContrastTransformation>
{
    Q_OBJECT

public:
    explicit KTBrightnessContrast(QObject* parent = nullptr);
    ~KTBrightnessContrast() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    // Two qint32: brightness and contrast.
    bool SetValue(const QString& session, const QByteArray& value) override;
    void InitSession(const QString& session) override;
    void CreateActions() override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override;
    KTBrightnessContrastTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnValueChangedFromUser(QString sessionID);

private:
    QAction* m_action = nullptr;
    QSignalMapper* m_mapper = nullptr;
};

class KTGammaCorrection : public KTTransformingAdjustment<KTGammaCorrectionTransformation>
{
    Q_OBJECT

public:
    explicit KTGammaCorrection(QObject* parent = nullptr);
    ~KTGammaCorrection() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    void InitSession(const QString& session) override;
    void CreateActions() override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override;
    KTGammaCorrectionTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnGammaChangedFromUser(QString sessionID);

private:
    QAction* m_action = nullptr;
    QSignalMapper* m_mapper = nullptr;
};

class KTExposure : public KTTransformingAdjustment<KTExposureTransformation>
{
    Q_OBJECT

public:
    explicit KTExposure(QObject* parent = nullptr);
    ~KTExposure() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    // Two doubles: exposure and offset.
    bool SetValue(const QString& session, const QByteArray& value) override;
    void InitSession(const QString& session) override;
    void CreateActions() override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override;
    KTExposureTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnExposureChangedFromUser(QString sessionID);
    void OnOffsetChangedFromUser(QString sessionID);

private:
    QAction* m_action = nullptr;
    QSignalMapper* m_exposureMapper = nullptr;
    QSignalMapper* m_offsetMapper = nullptr;
};

class KTPosterize : public KTTransformingAdjustment<KTPosterizeTransformation>
{
    Q_OBJECT

public:
    explicit KTPosterize(QObject* parent = nullptr);
    ~KTPosterize() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    // One qint32: the number of levels.
    bool SetValue(const QString& session, const QByteArray& value) override;
    void InitSession(const QString& session) override;
    void CreateActions() override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override;
    KTPosterizeTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnPosterizeChangedFromUser(QString sessionID);

private:
    QAction* m_action = nullptr;
    QSignalMapper* m_mapper = nullptr;
};
