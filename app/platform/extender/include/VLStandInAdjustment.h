#pragma once

// Stands in for an adjustment that a file or a history record names but that
// is not installed. Its layers keep their session data exactly as stored (a
// save writes them back unchanged) and change no pixel: the processed copy
// is handed back without tiles, which every layer blend mode composes as
// nothing. One object per identifier, made on first need and kept for the
// life of the process, since layers and their copies in the history hold it
// by pointer. It is never registered with the adjustment manager, so lists
// of installed adjustments do not show it and the real adjustment may still
// register under its identifier.

#include "VLAdjustment.h"

#include <QMap>
#include <QMutex>

class VLStandInAdjustment : public VLAdjustment
{
    Q_OBJECT

public:
    // The stand-in of `id` (the same object for the same identifier).
    static VLAdjustment* For(const QString& id);

    QString GetPluginName() const override;
    QString GetPluginID() const override;
    // The identifier it stands in for: the only name known of it.
    QString GetName() const override;
    QString GetID() const override;
    int GetFlags() const override;

    QString CreateSession() override;
    bool ReleaseSession(const QString& session) override;
    QByteArray GetSessionBlob(const QString& session) const override;
    bool SetSessionBlob(const QString& session, const QByteArray& blob) override;
    bool Process(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size) override;

private:
    explicit VLStandInAdjustment(const QString& id);

    const QString m_id;
    mutable QMutex m_mutex;
    quint64 m_next = 0;
    QMap<QString, QByteArray> m_sessions;
};
