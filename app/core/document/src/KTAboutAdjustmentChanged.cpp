/*
 * Turns an adjustment's about-to-change trigger into a signal that carries the layer's UID, and
 * unregisters itself on destruction.
 */
#include "KTAboutAdjustmentChanged.h"

#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>

KTAboutAdjustmentChanged::KTAboutAdjustmentChanged(const QString& adjustmentID, const QString& session, const QString& layerUID, QObject* parent)
    : VLTrigger(parent)
    , m_adjustmentID(adjustmentID)
    , m_session(session)
    , m_layerUID(layerUID)
{
}

KTAboutAdjustmentChanged::~KTAboutAdjustmentChanged()
{
    // The adjustment is looked up again by ID, as it or the manager may be gone by now.
    if (VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance())
        if (VLAdjustment* adjustment = manager->GetAdjustment(m_adjustmentID))
            adjustment->RemoveAboutChangeTrigger(m_session, this);
}

void KTAboutAdjustmentChanged::Trigger()
{
    emit AboutDataChanged(m_layerUID);
}
