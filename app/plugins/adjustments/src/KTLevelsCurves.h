#pragma once

// Levels and curves: their widgets' records in role 1, the attached image
// handed to the widgets' histograms (KTHistogramAdjustment.h).

#include "KTHistogramAdjustment.h"

#include <KTCurvesWidget.h>
#include <KTLevelsWidget.h>
#include <KTToneTransformations.h>

class QSignalMapper;

class KTLevels : public KTHistogramAdjustment<KTLevelsTransformation, KTLevelsWidget>
{
    Q_OBJECT

public:
    explicit KTLevels(QObject* parent = nullptr);
    ~KTLevels() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    // Per channel (composite, red, green, blue) five qint32: the gamma x 100,
    // the input low and high, the output low and high.
    bool SetValue(const QString& session, const QByteArray& value) override;
    void InitSession(const QString& session) override { InitRecordSession(session); }
    void CreateActions() override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override { ReloadWidget(session, role); }
    KTLevelsTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }
    void OnAttachedImageChanged(QString sessionID, QRect) { AttachedImageChanged(sessionID); }
    void OnSessionAboutRelease(QString sessionID) { DetachImage(sessionID); }

private:
    QAction* m_action = nullptr;
    QSignalMapper* m_mapper = nullptr;
};

class KTCurves : public KTHistogramAdjustment<KTCurvesTransformation, KTCurvesWidget>
{
    Q_OBJECT

public:
    explicit KTCurves(QObject* parent = nullptr);
    ~KTCurves() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    void InitSession(const QString& session) override { InitRecordSession(session); }
    void CreateActions() override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override { ReloadWidget(session, role); }
    KTCurvesTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }
    void OnAttachedImageChanged(QString sessionID, QRect) { AttachedImageChanged(sessionID); }
    void OnSessionAboutRelease(QString sessionID) { DetachImage(sessionID); }

private:
    QAction* m_action = nullptr;
    QSignalMapper* m_mapper = nullptr;
};
