/*
 * Joins the menu action, the histogram panel and the threshold transformation into one concrete
 * adjustment. The slots only forward to handlers in the base templates, because moc does not
 * accept Q_OBJECT in a class template.
 */
#pragma once

// Threshold: its widget's record in role 1, the attached image handed to
// the widget's histogram (KTHistogramAdjustment.h).

#include "KTHistogramAdjustment.h"
#include "KTMenuAdjustment.h"

#include <KTThresholdWidget.h>
#include <KTToneTransformations.h>

class KTThreshold : public KTMenuAdjustment<KTHistogramAdjustment<KTThresholdRGB32, KTThresholdWidget>>
{
    Q_OBJECT

public:
    explicit KTThreshold(QObject* parent = nullptr);

    QWidget* CreateWidget(const QString& session) override;
    // One qint32: the level.
    bool SetValue(const QString& session, const QByteArray& value) override;
    void InitSession(const QString& session) override;
    void CreateActions() override;
    KTThresholdRGB32 MakeTransformation(const QMap<int, QVariant>& roles) const override;

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }
    // The changed rectangle is dropped: the handler receives just the session, whatever part of
    // the image was modified.
    void OnAttachedImageChanged(QString sessionID, QRect) { AttachedImageChanged(sessionID); }
    void OnSessionAboutRelease(QString sessionID) { DetachImage(sessionID); }
};
