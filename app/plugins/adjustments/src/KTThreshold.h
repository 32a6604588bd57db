#pragma once

// Threshold: its widget's record in role 1. The host of an adjustment layer
// or effect attaches the image the session adjusts; the class keeps it per
// session and hands it to the session's widget for the histogram, recounted
// when the host reports a change and dropped when the image is detached or
// the session released.

#include "KTTransformingAdjustment.h"

#include <KTToneTransformations.h>

#include <QHash>
#include <QMutex>

class QSignalMapper;

class KTThreshold : public KTTransformingAdjustment<KTThresholdRGB32>
{
    Q_OBJECT

public:
    explicit KTThreshold(QObject* parent = nullptr);
    ~KTThreshold() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    void AttachImage(const QString& session, KTSharedImage<QImage>* image) override;
    void AttachImage(const QString& session, KTSharedImage<RGBAImage>* image, KTSharedImage<RGBAImage>* mask,
                     const QPoint* maskOffset, bool maskReveal) override;
    void DetachImage(const QString& session) override;
    // One qint32: the level.
    bool SetValue(const QString& session, const QByteArray& value) override;
    void InitSession(const QString& session) override;
    void CreateActions() override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override;
    KTThresholdRGB32 MakeTransformation(const QMap<int, QVariant>& roles) const override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnParamChangedFromUser(QString sessionID);
    void OnAttachedImageChanged(QString sessionID, QRect rect);
    void OnSessionAboutRelease(QString sessionID);

private:
    struct Attached
    {
        // 1 for a QImage, 0 for a tiled image.
        int kind = 0;
        void* image = nullptr;
    };
    void HandToWidget(const QString& session, const Attached& attached);

    QAction* m_action = nullptr;
    QSignalMapper* m_mapper = nullptr;
    mutable QMutex m_attachedLock;
    QHash<QString, Attached> m_attached;
};
