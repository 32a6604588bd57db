#include "VLCMSManager.h"
#include "VLCMSManager_p.h"

#include <QDir>
#include <QMutexLocker>

namespace {

VLCMSManager* s_cmsManager = nullptr;

} // namespace

VLCMSManager::VLCMSManager() : d(new VLCMSManagerPrivate) {}

VLCMSManager::~VLCMSManager()
{
    delete d;
}

void VLCMSManager::InitInstance(const QString& folder)
{
    if (s_cmsManager)
        return;
    s_cmsManager = new VLCMSManager();
    s_cmsManager->LoadProfiles(folder);
}

VLCMSManager* VLCMSManager::GetInstance()
{
    return s_cmsManager;
}

void VLCMSManager::ReleaseInstance()
{
    VLCMSManager* instance = s_cmsManager;
    s_cmsManager = nullptr;
    delete instance;
}

void VLCMSManager::LoadProfiles(const QString& folder)
{
    QMutexLocker locker(&d->mutex);
    d->profiles.clear();
    QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.icc"), QStringLiteral("*.icm")}, QDir::Files,
                                            QDir::Name);
    for (const QString& name : names) {
        const QString path = folder + QDir::separator() + name;
        VLCMSProfile profile;
        if (profile.Load(path) && profile.GetColorSpace() == quint32(VLCMSProfile::RGBColorSpace))
            d->profiles.append(profile);
    }
}

int VLCMSManager::GetRGBProfileCount() const
{
    QMutexLocker locker(&d->mutex);
    return d->profiles.size();
}

VLCMSProfile VLCMSManager::GetRGBProfile(int index) const
{
    QMutexLocker locker(&d->mutex);
    if (index < 0 || index >= d->profiles.size())
        return VLCMSProfile();
    return d->profiles.at(index);
}

int VLCMSManager::GetWorkingRGBIndex() const
{
    QMutexLocker locker(&d->mutex);
    return d->workingRGBIndex;
}

void VLCMSManager::SetWorkingRGBIndex(int index)
{
    {
        QMutexLocker locker(&d->mutex);
        if (d->workingRGBIndex == index)
            return;
        d->workingRGBIndex = index;
    }
    emit WorkingRGBIndexChanged(index);
}
