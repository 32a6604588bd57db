#include "KTBatchSession.h"

#include "KTBatchManager_p.h"
#include "VLDiagnostics.h"

namespace {

KTBatchManager* Manager()
{
    KTBatchManager* manager = KTBatchManager::Instance();
    VL_ASSERT(manager);
    return manager;
}

} // namespace

KTBatchManager::KTBatchSession::KTBatchSession(const QString& id, QObject* parent)
    : QObject(parent)
    , d(new KTBatchSessionPrivate { this, id })
{
}

KTBatchManager::KTBatchSession::~KTBatchSession() = default;

bool KTBatchManager::KTBatchSession::Process(const QString& text)
{
    return Manager()->Process(d->id, text);
}

void KTBatchManager::KTBatchSession::Pause()
{
    Manager()->Pause(d->id);
}

void KTBatchManager::KTBatchSession::Resume()
{
    Manager()->Resume(d->id);
}

void KTBatchManager::KTBatchSession::Cancel()
{
    Manager()->Cancel(d->id);
}

void KTBatchManager::KTBatchSession::InputRespond(KTBatchManager::InputPolicy answer, bool apply)
{
    Manager()->InputRespond(d->id, answer, apply);
}

void KTBatchManager::KTBatchSession::OutputRespond(KTBatchManager::OutputPolicy answer, bool apply)
{
    Manager()->OutputRespond(d->id, answer, apply);
}

void KTBatchManager::KTBatchSession::ProcessingRespond(KTBatchManager::ProcessingPolicy answer, bool apply)
{
    Manager()->ProcessingRespond(d->id, answer, apply);
}

void KTBatchManager::KTBatchSession::NamingRespond(KTBatchManager::NamingPolicy answer, bool apply)
{
    Manager()->NamingRespond(d->id, answer, apply);
}

void KTBatchManager::KTBatchSession::WriteToFormatRespond(KTBatchManager::WriteToFormatPolicy answer, bool apply)
{
    Manager()->WriteToFormatRespond(d->id, answer, apply);
}
