/*
 * Deletes the objects attached to an adjustment session, and then itself, when that session is
 * released.
 */
#include "KTAdjustmentSessionRelease.h"

#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>

KTAdjustmentSessionRelease::KTAdjustmentSessionRelease(const QString& adjustmentID, const QString& session,
                                                       QObject* parent)
    : VLTrigger(parent)
    , m_adjustmentID(adjustmentID)
    , m_session(session)
{
}

KTAdjustmentSessionRelease::~KTAdjustmentSessionRelease()
{
    if (VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance())
        if (VLAdjustment* adjustment = manager->GetAdjustment(m_adjustmentID))
            adjustment->RemoveReleaseTrigger(m_session, this);
    m_attached.clear();
}

void KTAdjustmentSessionRelease::AddAttachment(QObject* object)
{
    // Null and repeated objects are ignored, so Trigger() deletes each one once.
    if (!object || m_attached.contains(object))
        return;
    m_attached.append(object);
    connect(object, &QObject::destroyed, this, &KTAdjustmentSessionRelease::OnAttachDestroyed);
}

void KTAdjustmentSessionRelease::OnAttachDestroyed(QObject* object)
{
    // The object is already being destroyed, so its pointer serves only as a key.
    m_attached.removeOne(object);
}

void KTAdjustmentSessionRelease::Trigger()
{
    // Works on a copy and disconnects each object first, so that the deletes do not call back into
    // the list.
    const QList<QObject*> attached = m_attached;
    m_attached.clear();
    for (QObject* object : attached) {
        disconnect(object, &QObject::destroyed, this, &KTAdjustmentSessionRelease::OnAttachDestroyed);
        delete object;
    }
    // Deferred, because the caller of Trigger() may still be using this object.
    deleteLater();
}
