/*
 * Gives static access to a single tool widget content, with the showing, hiding and bookkeeping
 * done by the shared VLToolContentPrivate. Widgets are registered with Add before Activate can
 * show them, and each switch comes back through the callback as ContentChanged. Without an
 * instance the calls have no effect and return false, empty or null values.
 */
#include "VLToolWidgetManager.h"
#include "VLToolContent_p.h"

#include <QWidget>

namespace {
VLToolWidgetManager* s_toolWidgetManager = nullptr;
}

// The false leaves the focus alone when a widget is hidden.
VLToolWidgetManager::VLToolWidgetManager() : d(new VLToolContentPrivate(this, false, [this] { emit ContentChanged(); })) {}

VLToolWidgetManager::~VLToolWidgetManager()
{
    delete d;
}

void VLToolWidgetManager::InitInstance()
{
    if (!s_toolWidgetManager)
        s_toolWidgetManager = new VLToolWidgetManager();
}

VLToolWidgetManager* VLToolWidgetManager::GetInstance()
{
    return s_toolWidgetManager;
}

void VLToolWidgetManager::ReleaseInstance()
{
    // Taken out of the static pointer first, so calls arriving during the deletion are ignored.
    VLToolWidgetManager* instance = s_toolWidgetManager;
    s_toolWidgetManager = nullptr;
    delete instance;
}

bool VLToolWidgetManager::Add(QWidget* widget, const QString& uid)
{
    return s_toolWidgetManager && s_toolWidgetManager->d->Add(widget, uid, kDestroyedSlot);
}

void VLToolWidgetManager::Activate(QWidget* widget)
{
    if (s_toolWidgetManager)
        s_toolWidgetManager->d->Activate(widget);
}

void VLToolWidgetManager::Remove(QWidget* widget)
{
    if (s_toolWidgetManager)
        s_toolWidgetManager->d->Remove(widget, kDestroyedSlot);
}

QString VLToolWidgetManager::CurrentUID()
{
    return s_toolWidgetManager ? s_toolWidgetManager->d->CurrentUID() : QString();
}

QWidget* VLToolWidgetManager::GeneralContent()
{
    return s_toolWidgetManager ? s_toolWidgetManager->d->EnsureContent() : nullptr;
}

// Also true without an instance, and while widgets are registered but none is active.
bool VLToolWidgetManager::IsGeneralContentEmpty()
{
    return !s_toolWidgetManager || !s_toolWidgetManager->d->current;
}

void VLToolWidgetManager::OnContentDestroyed(QObject* object)
{
    d->OnDestroyed(object);
}
