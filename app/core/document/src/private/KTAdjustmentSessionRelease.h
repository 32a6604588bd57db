#pragma once

// Fired when an adjustment session is released: deletes the objects
// attached to it (the session's other triggers), then itself.

#include <VLTrigger.h>

#include <QList>
#include <QString>

class KTAdjustmentSessionRelease : public VLTrigger
{
    Q_OBJECT

public:
    KTAdjustmentSessionRelease(const QString& adjustmentID, const QString& session, QObject* parent = nullptr);
    // Takes itself out of the session's list; the objects still attached
    // stay alive.
    ~KTAdjustmentSessionRelease() override;

    void AddAttachment(QObject* object);
    void Trigger() override;

private slots:
    void OnAttachDestroyed(QObject* object);

private:
    QString m_adjustmentID;
    QString m_session;
    QList<QObject*> m_attached;
};
