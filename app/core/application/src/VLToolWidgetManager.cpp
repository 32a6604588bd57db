#include "VLToolWidgetManager.h"
#include "VLToolContent_p.h"

#include <QWidget>

namespace {
VLToolWidgetManager* s_instance = nullptr;
const char* const kDestroyedSlot = SLOT(OnContentDestroyed(QObject*));
}

VLToolWidgetManager::VLToolWidgetManager() : d(new VLToolContentPrivate(this, false, [this] { emit ContentChanged(); })) {}

VLToolWidgetManager::~VLToolWidgetManager()
{
    delete d;
}

void VLToolWidgetManager::InitInstance()
{
    if (!s_instance)
        s_instance = new VLToolWidgetManager();
}

VLToolWidgetManager* VLToolWidgetManager::GetInstance()
{
    return s_instance;
}

void VLToolWidgetManager::ReleaseInstance()
{
    VLToolWidgetManager* instance = s_instance;
    s_instance = nullptr;
    delete instance;
}

bool VLToolWidgetManager::Add(QWidget* widget, const QString& uid)
{
    return s_instance && s_instance->d->Add(widget, uid, kDestroyedSlot);
}

void VLToolWidgetManager::Activate(QWidget* widget)
{
    if (s_instance)
        s_instance->d->Activate(widget);
}

void VLToolWidgetManager::Remove(QWidget* widget)
{
    if (s_instance)
        s_instance->d->Remove(widget, kDestroyedSlot);
}

QString VLToolWidgetManager::CurrentUID()
{
    return s_instance ? s_instance->d->CurrentUID() : QString();
}

QWidget* VLToolWidgetManager::GeneralContent()
{
    return s_instance ? s_instance->d->content : nullptr;
}

bool VLToolWidgetManager::IsGeneralContentEmpty()
{
    return !s_instance || !s_instance->d->current;
}

void VLToolWidgetManager::OnContentDestroyed(QObject* object)
{
    d->OnDestroyed(object);
}
