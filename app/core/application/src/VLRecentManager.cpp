#include "VLRecentManager.h"

#include "VLApplication.h"
#include "VLRecentManager_p.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>

namespace {

VLRecentManager* g_recentManager = nullptr;

constexpr int kRecentMaximum = 15;
constexpr int kFavoriteMaximum = 10;
// The stored recent list may be longer than the views show.
constexpr int kStoredRecentMaximum = 36;

const char* const kRecentLimitKey = "RecentLimit";
const char* const kRecentFilesKey = "RecentFiles";
const char* const kFavoriteLimitKey = "FavoriteLimit";
const char* const kFavoriteFilesKey = "FavoriteFiles";

} // namespace

// ---------------------------------------------------------------------------
// Private part

QByteArray VLRecentManagerPrivate::ToBytes(const QStringList& list)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(list.size());
    for (const QString& path : list)
        stream << path;
    return bytes;
}

QStringList VLRecentManagerPrivate::FromBytes(const QByteArray& bytes)
{
    QStringList list;
    QDataStream stream(bytes);
    qint32 count = 0;
    stream >> count;
    // A count larger than what follows ends with the data, not after it.
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok && !stream.atEnd(); ++i) {
        QString path;
        stream >> path;
        if (stream.status() != QDataStream::Ok)
            break;
        if (QFile::exists(path))
            list.append(path);
    }
    return list;
}

void VLRecentManagerPrivate::Load()
{
    recentsLimit = qBound(0, VLApplication::GetUserValue(QLatin1String(kRecentLimitKey), kRecentMaximum).toInt(), kRecentMaximum);
    recents = FromBytes(VLApplication::GetUserValue(QLatin1String(kRecentFilesKey), QByteArray()).toByteArray());
    favoritesLimit = qBound(0, VLApplication::GetUserValue(QLatin1String(kFavoriteLimitKey), kFavoriteMaximum).toInt(), kFavoriteMaximum);
    favorites = FromBytes(VLApplication::GetUserValue(QLatin1String(kFavoriteFilesKey), QByteArray()).toByteArray());
}

void VLRecentManagerPrivate::Save() const
{
    VLApplication::SetUserValue(QLatin1String(kFavoriteLimitKey), favoritesLimit);
    VLApplication::SetUserValue(QLatin1String(kRecentLimitKey), recentsLimit);
    VLApplication::SetUserValue(QLatin1String(kFavoriteFilesKey), ToBytes(favorites));
    VLApplication::SetUserValue(QLatin1String(kRecentFilesKey), ToBytes(recents));
}

void VLRecentManagerPrivate::DropOldestRecent()
{
    const QString last = recents.takeLast();
    itemData.remove(last);
    emit owner->RecentRemoved(last);
}

// ---------------------------------------------------------------------------
// Instance

VLRecentManager::VLRecentManager() : d(new VLRecentManagerPrivate(this)) {}

VLRecentManager::~VLRecentManager()
{
    delete d;
}

void VLRecentManager::InitInstance()
{
    if (g_recentManager)
        return;
    g_recentManager = new VLRecentManager;
    g_recentManager->d->Load();
}

VLRecentManager* VLRecentManager::GetInstance()
{
    return g_recentManager;
}

void VLRecentManager::ReleaseInstance()
{
    if (!g_recentManager)
        return;
    g_recentManager->d->Save();
    delete g_recentManager;
    g_recentManager = nullptr;
}

void VLRecentManager::Save() const
{
    d->Save();
}

int VLRecentManager::GetRecentMaximumNumber()
{
    return kRecentMaximum;
}

int VLRecentManager::GetFavoriteMaximumNumber()
{
    return kFavoriteMaximum;
}

// ---------------------------------------------------------------------------
// Lists

void VLRecentManager::PushRecent(const QString& path)
{
    if (d->favorites.contains(path) && d->recentsLimit > 0) {
        emit FavoriteUpdated(path);
        return;
    }
    if (d->recents.contains(path)) {
        d->recents.removeAll(path);
        emit RecentRemoved(path);
        d->recents.prepend(path);
        emit RecentInserted(path);
        return;
    }
    while (d->recents.size() >= kStoredRecentMaximum)
        d->DropOldestRecent();
    if (!d->itemData.contains(path))
        d->itemData.insert(path, {});
    d->recents.prepend(path);
    emit RecentInserted(path);
}

void VLRecentManager::PushFavorite(const QString& path)
{
    if (d->favorites.contains(path)) {
        d->favorites.removeAll(path);
        emit FavoriteRemoved(path);
        d->favorites.prepend(path);
        emit FavoriteInserted(path);
        return;
    }
    if (d->favorites.size() >= d->favoritesLimit)
        return;
    if (d->recents.contains(path)) {
        d->recents.removeAll(path);
        emit RecentMovedToFavorite(path);
        d->favorites.prepend(path);
        emit FavoriteInserted(path);
        return;
    }
    if (!d->itemData.contains(path))
        d->itemData.insert(path, {});
    d->favorites.prepend(path);
    emit FavoriteInserted(path);
}

void VLRecentManager::Remove(const QString& path)
{
    if (d->favorites.contains(path)) {
        d->favorites.removeAll(path);
        emit FavoriteRemoved(path);
        while (d->recentsLimit >= 1 && d->recents.size() >= d->recentsLimit)
            d->DropOldestRecent();
        d->recents.prepend(path);
        emit RecentInserted(path);
    } else if (d->recents.contains(path)) {
        d->recents.removeAll(path);
        d->itemData.remove(path);
        emit RecentRemoved(path);
    }
}

void VLRecentManager::RemoveFromRecent(const QString& path)
{
    if (d->favorites.contains(path)) {
        d->favorites.removeAll(path);
        emit FavoriteRemoved(path);
        emit FavoriteRemovedTotal(path);
    } else if (d->recents.contains(path)) {
        d->recents.removeAll(path);
        d->itemData.remove(path);
        emit RecentRemoved(path);
    }
}

void VLRecentManager::ContentUpdated(const QString& path)
{
    if (d->favorites.contains(path))
        emit FavoriteUpdated(path);
    else if (d->recents.contains(path))
        emit RecentUpdated(path);
}

QStringList VLRecentManager::GetRecents() const { return d->recents; }
QStringList VLRecentManager::GetFavorites() const { return d->favorites; }
int VLRecentManager::GetRecentCount() const { return d->recents.size(); }
int VLRecentManager::GetFavoriteCount() const { return d->favorites.size(); }
int VLRecentManager::GetRecentsNumber() const { return d->recentsLimit; }
int VLRecentManager::GetFavoritesNumber() const { return d->favoritesLimit; }
bool VLRecentManager::IsRecent(const QString& path) const { return d->recents.contains(path); }
bool VLRecentManager::IsFavorite(const QString& path) const { return d->favorites.contains(path); }

void VLRecentManager::SetRecentsNumber(int limit)
{
    d->recentsLimit = limit;
    emit RecentsLimitChanged(limit);
}

void VLRecentManager::SetFavoritesNumber(int limit)
{
    d->favoritesLimit = limit;
    emit FavoritesLimitChanged(limit);
}

// ---------------------------------------------------------------------------
// Item data

QVariant VLRecentManager::GetItemData(const QString& path, int role, const QVariant& defaultValue) const
{
    const auto entry = d->itemData.constFind(path);
    if (entry == d->itemData.constEnd())
        return defaultValue;
    return entry->value(role, defaultValue);
}

void VLRecentManager::SetItemData(const QString& path, int role, const QVariant& value)
{
    const auto entry = d->itemData.find(path);
    if (entry == d->itemData.end())
        return;
    entry->insert(role, value);
    if (d->recents.contains(path))
        emit RecentDataChanged(path, role);
    else if (d->favorites.contains(path))
        emit FavoriteDataChanged(path, role);
}
