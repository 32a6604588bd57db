#include "VLToolBarManager.h"
#include "VLToolContent_p.h"

#include <QWidget>

namespace {
VLToolBarManager* s_instance = nullptr;
const char* const kDestroyedSlot = SLOT(OnContentDestroyed(QObject*));
}

VLToolBarManager::VLToolBarManager() : d(new VLToolContentPrivate(this, true, [this] { emit ContentChanged(); })) {}

VLToolBarManager::~VLToolBarManager()
{
    delete d;
}

void VLToolBarManager::InitInstance()
{
    if (!s_instance)
        s_instance = new VLToolBarManager();
}

VLToolBarManager* VLToolBarManager::GetInstance()
{
    return s_instance;
}

void VLToolBarManager::ReleaseInstance()
{
    VLToolBarManager* instance = s_instance;
    s_instance = nullptr;
    delete instance;
}

bool VLToolBarManager::Add(QWidget* widget, const QString& uid)
{
    return s_instance && s_instance->d->Add(widget, uid, kDestroyedSlot);
}

void VLToolBarManager::Activate(QWidget* widget)
{
    if (s_instance)
        s_instance->d->Activate(widget);
}

void VLToolBarManager::Remove(QWidget* widget)
{
    if (s_instance)
        s_instance->d->Remove(widget, kDestroyedSlot);
}

QString VLToolBarManager::CurrentUID()
{
    return s_instance ? s_instance->d->CurrentUID() : QString();
}

QWidget* VLToolBarManager::GeneralContent()
{
    return s_instance ? s_instance->d->content : nullptr;
}

bool VLToolBarManager::IsGeneralContentEmpty()
{
    return !s_instance || !s_instance->d->current;
}

void VLToolBarManager::OnContentDestroyed(QObject* object)
{
    d->OnDestroyed(object);
}
