#pragma once

// Relays a change of an adjustment session's parameters as a signal
// carrying the identifier it was made with (a layer's UID, or the session
// itself for the style model's effects).

#include <VLTrigger.h>

#include <QString>

class KTAdjustmentChanged : public VLTrigger
{
    Q_OBJECT

public:
    KTAdjustmentChanged(const QString& adjustmentID, const QString& session, const QString& layerUID, QObject* parent = nullptr);
    // Takes itself out of the session's list.
    ~KTAdjustmentChanged() override;

    void Trigger() override;

signals:
    void DataChanged(QString layerUID);

private:
    QString m_adjustmentID;
    QString m_session;
    QString m_layerUID;
};
