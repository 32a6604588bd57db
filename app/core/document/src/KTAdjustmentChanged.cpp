/*
 * Turns an adjustment's change trigger into a signal that carries the layer's UID, and unregisters
 * itself on destruction.
 */
#include "KTAdjustmentChanged.h"

#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>

KTAdjustmentChanged::KTAdjustmentChanged(const QString& adjustmentID, const QString& session, const QString& layerUID, QObject* parent)
    : VLTrigger(parent)
    , m_adjustmentID(adjustmentID)
    , m_session(session)
    , m_layerUID(layerUID)
{
}

KTAdjustmentChanged::~KTAdjustmentChanged()
{
    // Looked up by ID rather than through a kept pointer, because the adjustment may have gone
    // first.
    if (VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance())
        if (VLAdjustment* adjustment = manager->GetAdjustment(m_adjustmentID))
            adjustment->RemoveChangeTrigger(m_session, this);
}

void KTAdjustmentChanged::Trigger()
{
    emit DataChanged(m_layerUID);
}
