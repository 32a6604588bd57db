#pragma once

// Threshold: its widget's record in role 1, the attached image handed to
// the widget's histogram (KTHistogramAdjustment.h).

#include "KTHistogramAdjustment.h"

#include <KTThresholdWidget.h>
#include <KTToneTransformations.h>

class QSignalMapper;

class KTThreshold : public KTHistogramAdjustment<KTThresholdRGB32, KTThresholdWidget>
{
    Q_OBJECT

public:
    explicit KTThreshold(QObject* parent = nullptr);
    ~KTThreshold() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    // One qint32: the level.
    bool SetValue(const QString& session, const QByteArray& value) override;
    void InitSession(const QString& session) override;
    void CreateActions() override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override { ReloadWidget(session, role); }
    KTThresholdRGB32 MakeTransformation(const QMap<int, QVariant>& roles) const override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }
    void OnAttachedImageChanged(QString sessionID, QRect) { AttachedImageChanged(sessionID); }
    void OnSessionAboutRelease(QString sessionID) { DetachImage(sessionID); }

private:
    QAction* m_action = nullptr;
    QSignalMapper* m_mapper = nullptr;
};
