/*
 * Keeps one process-wide registry of adjustments by id and announces additions and removals by
 * signal. GetInstance gives null until InitInstance has run and again after ReleaseInstance; a
 * repeated InitInstance keeps the existing object.
 */
#include "VLAdjustmentManager.h"
#include "VLAdjustmentManager_p.h"

#include "VLAdjustment.h"
#include "VLDiagnostics.h"

namespace {
VLAdjustmentManager* s_adjustmentManager = nullptr;
}

VLAdjustmentManager::VLAdjustmentManager() : d(new VLAdjustmentManagerPrivate)
{
    // Listeners may connect across threads or record the signals.
    qRegisterMetaType<VLAdjustment*>();
}

VLAdjustmentManager::~VLAdjustmentManager()
{
    delete d;
}

void VLAdjustmentManager::InitInstance()
{
    if (!s_adjustmentManager)
        s_adjustmentManager = new VLAdjustmentManager();
}

VLAdjustmentManager* VLAdjustmentManager::GetInstance()
{
    return s_adjustmentManager;
}

void VLAdjustmentManager::ReleaseInstance()
{
    // The global is cleared before the delete, so code that runs during destruction and asks
    // GetInstance gets null, not a half-destroyed manager.
    VLAdjustmentManager* instance = s_adjustmentManager;
    s_adjustmentManager = nullptr;
    delete instance;
}

bool VLAdjustmentManager::Register(VLAdjustment* adjustment)
{
    QString id;
    // The same call fills id, which the log and the signal below use. Unchanged counts as success
    // but sends no second signal; Taken fails.
    switch (d->registry.Register(adjustment, [](VLAdjustment* a) { return a->GetID(); }, &id)) {
    case VLIdentifierRegistry<VLAdjustment>::Outcome::Unchanged:
        return true;
    case VLIdentifierRegistry<VLAdjustment>::Outcome::Taken:
        VL_LOG(QStringLiteral("id:%1 already registered.%2").arg(id, QStringLiteral("Tool is not registered.")));
        return false;
    case VLIdentifierRegistry<VLAdjustment>::Outcome::Added:
        break;
    }
    emit Registred(id, adjustment);
    return true;
}

bool VLAdjustmentManager::Unregister(const QString& id)
{
    VLAdjustment* adjustment = d->registry.Unregister(id);
    if (!adjustment)
        return false;
    // The entry is already out of the registry when listeners run, so they get the pointer as an
    // argument. An unknown id sends nothing.
    emit Unregistred(id, adjustment);
    return true;
}

VLAdjustment* VLAdjustmentManager::GetAdjustment(const QString& id)
{
    return d->registry.Get(id);
}

QString VLAdjustmentManager::GetID(VLAdjustment* adjustment) const
{
    return d->registry.IdOf(adjustment);
}

QStringList VLAdjustmentManager::GetRegistered() const
{
    return d->registry.Registered();
}
