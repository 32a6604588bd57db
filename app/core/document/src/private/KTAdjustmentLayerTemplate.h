#pragma once

#include "KTAdjustmentBridge.h"
#include "KTLayerTechLayers.h"
#include "VLLayerTemplate.h"

#include <QPoint>
#include <QReadLocker>
#include <QWriteLocker>

class VLAdjustment;

template <class TImage>
class KTAdjustmentLayerTemplate : public VLLayerTemplate<TImage>
{
public:
    KTAdjustmentLayerTemplate()
        : adjustmentLockHolder(new QReadWriteLock(QReadWriteLock::NonRecursive))
    {
    }
    // The copy opens its own session on the same adjustment with the same
    // session data; keepDetached leaves its image unattached (short-lived
    // snapshots).
    KTAdjustmentLayerTemplate(const KTAdjustmentLayerTemplate& other, bool keepDetached = false)
        : VLLayerTemplate<TImage>(other)
        , adjustment(other.adjustment)
        , adjustmentLockHolder(new QReadWriteLock(QReadWriteLock::NonRecursive))
        , maskPosition(other.maskPosition)
        , name(other.name)
        , maskType(other.maskType)
    {
        if (adjustment)
            session = KTAdjustmentBridge::CreateSession(adjustment);
        {
            QReadLocker locker(other.GetAdjustmentLock());
            image = other.image;
            maskImage = other.maskImage;
        }
        if (adjustment) {
            if (!keepDetached) {
                const bool hasMask = (this->flags & 0x20) != 0;
                KTAdjustmentBridge::AttachImage(adjustment, session, &imageHandle, hasMask ? &maskHandle : nullptr,
                                                hasMask ? &maskPosition : &s_origin, hasMask ? maskType : true);
            }
            KTAdjustmentBridge::SetSessionBlob(adjustment, session,
                                               KTAdjustmentBridge::GetSessionBlob(adjustment, other.session));
        }
        maskTechLayer = KTLayerTechLayers::Copy(other.maskTechLayer);
    }
    // Lets go of the session first, then waits for readers of the layer.
    ~KTAdjustmentLayerTemplate() override
    {
        if (adjustment) {
            if (this->flags & 0x20)
                KTAdjustmentBridge::DetachMask(adjustment, session);
            KTAdjustmentBridge::DetachImage(adjustment, session);
            KTAdjustmentBridge::ReleaseSession(adjustment, session);
        }
        QWriteLocker locker(this->GetLock());
        KTLayerTechLayers::Free(maskTechLayer);
    }

    // Guards the image and the mask; taken after the layer's lock.
    QReadWriteLock* GetAdjustmentLock() const { return adjustmentLockHolder.data(); }

    // Shared with copies; owned by its plug-in.
    VLAdjustment* adjustment = nullptr;
    QString session;
    QSharedPointer<QReadWriteLock> adjustmentLockHolder;
    TImage image;
    TImage maskImage;
    QPoint maskPosition;
    QString name;
    bool maskType = true;
    KTAdditionalLayer* maskTechLayer = nullptr;
    // What the adjustment session is given: views of the two images above
    // under the adjustment lock (never copied with the layer).
    KTSharedImage<TImage> imageHandle{&image, adjustmentLockHolder.data()};
    KTSharedImage<TImage> maskHandle{&maskImage, adjustmentLockHolder.data()};

private:
    static inline const QPoint s_origin = QPoint(0, 0);
};
