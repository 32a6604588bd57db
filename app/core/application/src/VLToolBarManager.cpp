/*
 * Gives static access to a single tool bar content in which one registered widget is shown at a
 * time. The calls forward to the shared VLToolContentPrivate, which reports each switch back
 * through the callback that emits ContentChanged. Before InitInstance and after ReleaseInstance
 * the static calls do nothing and return false, an empty string or null, except that the content
 * then counts as empty.
 */
#include "VLToolBarManager.h"
#include "VLToolContent_p.h"

#include <QWidget>

namespace {
VLToolBarManager* s_toolBarManager = nullptr;
}

// The true makes a widget give up its focus child's focus before it is hidden.
VLToolBarManager::VLToolBarManager() : d(new VLToolContentPrivate(this, true, [this] { emit ContentChanged(); })) {}

VLToolBarManager::~VLToolBarManager()
{
    delete d;
}

void VLToolBarManager::InitInstance()
{
    if (!s_toolBarManager)
        s_toolBarManager = new VLToolBarManager();
}

VLToolBarManager* VLToolBarManager::GetInstance()
{
    return s_toolBarManager;
}

void VLToolBarManager::ReleaseInstance()
{
    // The pointer is cleared before the deletion, so static calls made while the manager is being
    // destroyed find no instance.
    VLToolBarManager* instance = s_toolBarManager;
    s_toolBarManager = nullptr;
    delete instance;
}

bool VLToolBarManager::Add(QWidget* widget, const QString& uid)
{
    return s_toolBarManager && s_toolBarManager->d->Add(widget, uid, kDestroyedSlot);
}

void VLToolBarManager::Activate(QWidget* widget)
{
    if (s_toolBarManager)
        s_toolBarManager->d->Activate(widget);
}

void VLToolBarManager::Remove(QWidget* widget)
{
    if (s_toolBarManager)
        s_toolBarManager->d->Remove(widget, kDestroyedSlot);
}

QString VLToolBarManager::CurrentUID()
{
    return s_toolBarManager ? s_toolBarManager->d->CurrentUID() : QString();
}

QWidget* VLToolBarManager::GeneralContent()
{
    return s_toolBarManager ? s_toolBarManager->d->EnsureContent() : nullptr;
}

// Empty means that no widget is active; widgets that are registered but not activated do not
// count.
bool VLToolBarManager::IsGeneralContentEmpty()
{
    return !s_toolBarManager || !s_toolBarManager->d->current;
}

void VLToolBarManager::OnContentDestroyed(QObject* object)
{
    d->OnDestroyed(object);
}
