#pragma once

// Levels and curves: their widgets' records in role 1, the attached image
// handed to the widgets' histograms (KTHistogramAdjustment.h).

#include "KTHistogramAdjustment.h"
#include "KTMenuAdjustment.h"

#include <KTCurvesWidget.h>
#include <KTLevelsWidget.h>
#include <KTToneTransformations.h>

class KTLevels : public KTMenuAdjustment<KTHistogramAdjustment<KTLevelsTransformation, KTLevelsWidget>>
{
    Q_OBJECT

public:
    explicit KTLevels(QObject* parent = nullptr);

    QWidget* CreateWidget(const QString& session) override;
    // Per channel (composite, red, green, blue) five qint32: the gamma x 100,
    // the input low and high, the output low and high.
    bool SetValue(const QString& session, const QByteArray& value) override;
    void CreateActions() override;
    KTLevelsTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }
    void OnAttachedImageChanged(QString sessionID, QRect) { AttachedImageChanged(sessionID); }
    void OnSessionAboutRelease(QString sessionID) { DetachImage(sessionID); }
};

class KTCurves : public KTMenuAdjustment<KTHistogramAdjustment<KTCurvesTransformation, KTCurvesWidget>>
{
    Q_OBJECT

public:
    explicit KTCurves(QObject* parent = nullptr);

    QWidget* CreateWidget(const QString& session) override;
    void CreateActions() override;
    KTCurvesTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }
    void OnAttachedImageChanged(QString sessionID, QRect) { AttachedImageChanged(sessionID); }
    void OnSessionAboutRelease(QString sessionID) { DetachImage(sessionID); }
};
