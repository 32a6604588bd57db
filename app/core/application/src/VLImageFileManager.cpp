#include "VLImageFileManager.h"
#include "VLImageFileManager_p.h"

#include "VLDiagnostics.h"
#include "VLImageFilePlugin.h"
#include "VLImageFileReader.h"
#include "VLImageFileWriter.h"
#include "VLJpegFile.h"
#include "VLParallel.h"
#include "VLUID.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>

#include <algorithm>

namespace {

// The all-formats group: its list holds every format of its direction. A
// copy taken when the library loads (the utilities library is loaded first).
const QString kGroupFilesAll = VLUID::GROUP_FILES_ALL;

VLImageFileManager* s_fileManager = nullptr;

VLImageFilePlugin* AsFilePlugin(QObject* object)
{
    return qobject_cast<VLImageFilePlugin*>(object);
}

} // namespace

// ---------------------------------------------------------------------------
// Private object

VLImageFileManagerPrivate::VLImageFileManagerPrivate(VLImageFileManager* owner) : q(owner)
{
    groupNames.insert(kGroupFilesAll, QCoreApplication::translate("QObject", "All"));
}

VLImageFileManagerPrivate::~VLImageFileManagerPrivate()
{
    // Pools still present are freed; their readers stay with their plug-ins.
    qDeleteAll(pools);
}

VLImageFileManagerPrivate::Direction VLImageFileManagerPrivate::ReadDirection()
{
    return {VLImageFilePlugin::FormatReadable, &readGroups, &readPlugins, &readerUIDs,
            &VLImageFilePlugin::GetReaderUIDs};
}

VLImageFileManagerPrivate::Direction VLImageFileManagerPrivate::WriteDirection()
{
    return {VLImageFilePlugin::FormatWritable, &writeGroups, &writePlugins, &writerUIDs,
            &VLImageFilePlugin::GetWriterUIDs};
}

void VLImageFileManagerPrivate::RegisterDirection(VLImageFilePlugin* plugin, const Direction& direction)
{
    QMap<QString, QStringList>& groups = *direction.groups;
    QStringList all = groups.value(kGroupFilesAll);
    bool added = false;

    const QStringList uids = (plugin->*direction.uidList)();
    for (const QString& uid : uids) {
        if (direction.uids->contains(uid))
            VL_LOG(QStringLiteral("%1 uid is not unique.").arg(uid));
        else
            direction.uids->insert(uid, plugin);
    }

    const QStringList formats = plugin->GetFormats();
    for (const QString& format : formats) {
        if (!(plugin->GetFormatFlags(format) & direction.flagBit))
            continue;
        (*direction.pluginsByFormat)[format].prepend(plugin);
        if (!all.contains(format)) {
            all.append(format);
            added = true;
        }
    }
    if (added) {
        std::sort(all.begin(), all.end());
        groups.insert(kGroupFilesAll, all);
        emit q->SupportedGroupChanged(kGroupFilesAll);
    }

    const QStringList pluginGroups = plugin->GetGroups();
    for (const QString& group : pluginGroups) {
        const QStringList groupFormats = plugin->GetGroupFormats(group);
        if (groups.contains(group) && !groupFormats.isEmpty()) {
            QStringList list = groups.value(group);
            bool appended = false;
            for (const QString& format : groupFormats) {
                if ((plugin->GetFormatFlags(format) & direction.flagBit) && !list.contains(format)) {
                    list.append(format);
                    appended = true;
                }
            }
            if (appended) {
                groups.insert(group, list);
                emit q->SupportedGroupChanged(group);
            }
            continue;
        }
        QStringList collected;
        for (const QString& format : groupFormats) {
            if ((plugin->GetFormatFlags(format) & direction.flagBit) && !collected.contains(format))
                collected.append(format);
        }
        if (collected.isEmpty())
            continue;
        if (!groupNames.contains(group)) {
            groupNames.insert(group, plugin->GetGroupName(group));
            emit q->SupportedGroupsChanged();
        }
        groups.insert(group, collected);
        emit q->SupportedGroupChanged(group);
    }
}

void VLImageFileManagerPrivate::UnregisterDirection(QObject* plugin, const Direction& direction)
{
    for (auto it = direction.uids->begin(); it != direction.uids->end();) {
        if (it.value() == plugin)
            it = direction.uids->erase(it);
        else
            ++it;
    }

    QMap<QString, QStringList>& groups = *direction.groups;
    for (auto it = direction.pluginsByFormat->begin(); it != direction.pluginsByFormat->end(); ++it) {
        if (!it.value().contains(plugin))
            continue;
        it.value().removeAll(plugin);
        if (!it.value().isEmpty())
            continue;
        const QString format = it.key();
        const QStringList keys = groups.keys();
        for (const QString& group : keys) {
            QStringList& list = groups[group];
            if (!list.contains(format))
                continue;
            list.removeOne(format);
            if (list.isEmpty() && group != kGroupFilesAll)
                emit q->SupportedGroupsChanged();
            emit q->SupportedGroupChanged(group);
        }
    }
}

void VLImageFileManagerPrivate::ForgetObjectsOf(QObject* plugin)
{
    for (auto it = writerOwners.begin(); it != writerOwners.end();) {
        if (it.value() == plugin) {
            QObject::disconnect(it.key(), &QObject::destroyed, q, &VLImageFileManager::OnWriterDestroyed);
            it = writerOwners.erase(it);
        } else {
            ++it;
        }
    }
    const QList<QObject*> readers = readerOwners.keys(plugin);
    for (QObject* reader : readers) {
        if (poolOfReader.contains(reader))
            RemoveFromPool(static_cast<VLImageFileReader*>(reader));
        QObject::disconnect(reader, &QObject::destroyed, q, &VLImageFileManager::OnReaderDestroyed);
        readerOwners.remove(reader);
    }
}

VLImageFileReader* VLImageFileManagerPrivate::MakeReader(QObject* plugin, VLImageFileReader* reader)
{
    if (!reader)
        return nullptr;
    QObject::connect(reader, &QObject::destroyed, q, &VLImageFileManager::OnReaderDestroyed);
    readerOwners.insert(reader, plugin);
    return reader;
}

void VLImageFileManagerPrivate::InitReadersPool(int count)
{
    if (count < 1)
        count = VLProcessorCount();
    if (count < 1)
        count = 1;
    const QStringList formats = readGroups.value(kGroupFilesAll);
    for (const QString& format : formats) {
        if (poolsByFormat.contains(format))
            continue;
        auto* pool = new VLReaderPool(0);
        for (int i = 0; i < count; ++i) {
            VLImageFileReader* reader = q->CreateReader(format);
            if (!reader)
                break;
            pool->readers.append(reader);
            poolOfReader.insert(reader, pool);
        }
        // A plug-in that makes no reader for a format it claims gets no pool:
        // borrowing then answers null at once instead of waiting forever.
        if (pool->readers.isEmpty()) {
            delete pool;
            continue;
        }
        pool->readerCount = pool->readers.size();
        pool->freeCount.release(pool->readerCount);
        // The pool serves the format it was made for even when its reader
        // kind does not list it.
        poolsByFormat.insert(format, pool);
        const QStringList served = pool->readers.last()->GetExtensions();
        for (const QString& extension : served)
            poolsByFormat.insert(extension, pool);
        pools.append(pool);
    }
}

VLImageFileReader* VLImageFileManagerPrivate::TakeFromPool(VLReaderPool* pool)
{
    pool->freeCount.acquire();
    QMutexLocker locker(&pool->lock);
    return pool->readers.takeLast();
}

void VLImageFileManagerPrivate::RemoveFromPool(VLImageFileReader* reader)
{
    if (VLReaderPool* pool = poolOfReader.value(reader))
        RemoveFromPool(reader, pool);
}

void VLImageFileManagerPrivate::RemoveFromPool(VLImageFileReader* reader, VLReaderPool* pool)
{
    const int all = pool->readerCount;
    pool->freeCount.acquire(all);
    {
        QMutexLocker locker(&pool->lock);
        pool->readers.removeOne(reader);
        --pool->readerCount;
    }
    poolOfReader.remove(reader);
    pool->freeCount.release(pool->readerCount);
    // An emptied pool (its plug-in went away) would make every borrower wait
    // for ever: its formats have no pool any more.
    if (pool->readerCount == 0) {
        for (auto it = poolsByFormat.begin(); it != poolsByFormat.end();) {
            if (it.value() == pool)
                it = poolsByFormat.erase(it);
            else
                ++it;
        }
    }
}

void VLImageFileManagerPrivate::ReleaseReadersPool()
{
    const QList<VLReaderPool*> all = pools;
    for (VLReaderPool* pool : all) {
        while (pool->readerCount > 0) {
            VLImageFileReader* reader = TakeFromPool(pool);
            {
                QMutexLocker locker(&pool->lock);
                pool->readers.append(reader);
            }
            pool->freeCount.release();
            if (readerOwners.contains(reader)) {
                q->ReleaseReader(reader);
            } else {
                // Not made here any more (its plug-in is gone): only forget it.
                RemoveFromPool(reader, pool);
            }
        }
        for (auto it = poolsByFormat.begin(); it != poolsByFormat.end();) {
            if (it.value() == pool)
                it = poolsByFormat.erase(it);
            else
                ++it;
        }
        for (auto it = poolOfReader.begin(); it != poolOfReader.end();) {
            if (it.value() == pool)
                it = poolOfReader.erase(it);
            else
                ++it;
        }
        delete pool;
    }
    pools.clear();
}

// ---------------------------------------------------------------------------
// Instance

VLImageFileManager::VLImageFileManager() : d(new VLImageFileManagerPrivate(this)) {}

VLImageFileManager::~VLImageFileManager()
{
    delete d;
}

void VLImageFileManager::InitInstance()
{
    if (!s_fileManager)
        s_fileManager = new VLImageFileManager();
}

VLImageFileManager* VLImageFileManager::GetInstance()
{
    return s_fileManager;
}

void VLImageFileManager::ReleaseInstance()
{
    VLImageFileManager* instance = s_fileManager;
    s_fileManager = nullptr;
    delete instance;
}

// ---------------------------------------------------------------------------
// Registry

bool VLImageFileManager::Register(VLImageFilePlugin* plugin)
{
    if (!plugin)
        return false;
    if (d->plugins.contains(plugin))
        return true;
    d->RegisterDirection(plugin, d->ReadDirection());
    d->RegisterDirection(plugin, d->WriteDirection());
    connect(plugin, &QObject::destroyed, this, &VLImageFileManager::OnPluginDestroyed);
    d->plugins.insert(plugin);
    return true;
}

bool VLImageFileManager::Unregister(VLImageFilePlugin* plugin)
{
    if (!plugin || !d->plugins.contains(plugin))
        return false;
    d->UnregisterDirection(plugin, d->ReadDirection());
    d->UnregisterDirection(plugin, d->WriteDirection());
    disconnect(plugin, &QObject::destroyed, this, &VLImageFileManager::OnPluginDestroyed);
    d->plugins.remove(plugin);
    return true;
}

void VLImageFileManager::OnPluginDestroyed(QObject* object)
{
    if (!d->plugins.contains(object))
        return;
    d->plugins.remove(object);
    d->UnregisterDirection(object, d->WriteDirection());
    d->UnregisterDirection(object, d->ReadDirection());
    d->ForgetObjectsOf(object);
}

QStringList VLImageFileManager::GetSupportedReadFormats() const
{
    return d->readGroups.value(kGroupFilesAll);
}

QStringList VLImageFileManager::GetSupportedWriteFormats() const
{
    return d->writeGroups.value(kGroupFilesAll);
}

QStringList VLImageFileManager::GetSupportedReadGroups() const
{
    return d->readGroups.keys();
}

QStringList VLImageFileManager::GetSupportedWriteGroups() const
{
    QStringList groups = d->writeGroups.keys();
    groups.removeAll(kGroupFilesAll);
    return groups;
}

QString VLImageFileManager::GetGroupName(const QString& groupUID) const
{
    auto it = d->groupNames.constFind(groupUID);
    if (it != d->groupNames.constEnd())
        return it.value();
    return tr("Unknown");
}

QStringList VLImageFileManager::GetGroupReadFormats(const QString& groupUID) const
{
    return d->readGroups.value(groupUID);
}

QStringList VLImageFileManager::GetGroupWriteFormats(const QString& groupUID) const
{
    return d->writeGroups.value(groupUID);
}

QStringList VLImageFileManager::GetGroupFormats(const QString& groupUID) const
{
    if (d->readGroups.contains(groupUID))
        return d->readGroups.value(groupUID);
    return d->writeGroups.value(groupUID);
}

VLImageFilePlugin* VLImageFileManager::GetPluginForRead(const QString& extension) const
{
    const QList<QObject*> list = d->readPlugins.value(extension.toLower());
    return list.isEmpty() ? nullptr : AsFilePlugin(list.first());
}

VLImageFilePlugin* VLImageFileManager::GetPluginForWrite(const QString& extension) const
{
    const QList<QObject*> list = d->writePlugins.value(extension.toLower());
    return list.isEmpty() ? nullptr : AsFilePlugin(list.first());
}

// ---------------------------------------------------------------------------
// Filters

void VLImageFileManager::RemoveExcludedFormats(QStringList& formats, const QStringList& excludedGroups)
{
    if (!s_fileManager)
        return;
    for (const QString& group : excludedGroups) {
        const QStringList groupFormats = s_fileManager->GetGroupFormats(group);
        for (const QString& format : groupFormats)
            formats.removeOne(format);
    }
}

QString VLImageFileManager::BuildFilter(bool read, const QStringList& excludedGroups)
{
    if (!s_fileManager)
        return QString();
    QStringList groups = read ? s_fileManager->GetSupportedReadGroups() : s_fileManager->GetSupportedWriteGroups();
    for (const QString& excluded : excludedGroups)
        groups.removeOne(excluded);

    QStringList entries;
    for (const QString& group : groups) {
        QStringList formats = read ? s_fileManager->GetGroupReadFormats(group) : s_fileManager->GetGroupWriteFormats(group);
        if (group == kGroupFilesAll)
            RemoveExcludedFormats(formats, excludedGroups);
        // A group left without formats (its plug-in was unloaded, or all its
        // formats were excluded) has nothing a dialog could offer.
        if (formats.isEmpty())
            continue;
        QString entry = s_fileManager->GetGroupName(group) + tr(" (");
        for (const QString& format : formats)
            entry += QStringLiteral("*.%1 ").arg(format);
        entry.chop(1);
        entry += QLatin1Char(')');
        entries.append(entry);
    }
    return entries.join(QStringLiteral(";;"));
}

QString VLImageFileManager::GetFilterForRead(const QStringList& excludedGroups)
{
    return BuildFilter(true, excludedGroups);
}

QString VLImageFileManager::GetFilterForRead()
{
    return BuildFilter(true, QStringList());
}

QString VLImageFileManager::GetFilterForWrite(const QStringList& excludedGroups)
{
    return BuildFilter(false, excludedGroups);
}

QString VLImageFileManager::GetFilterForWrite()
{
    return BuildFilter(false, QStringList());
}

// ---------------------------------------------------------------------------
// Readers and writers

VLImageFileReader* VLImageFileManager::CreateReader(const QString& extension)
{
    const QList<QObject*> list = d->readPlugins.value(extension.toLower());
    if (list.isEmpty())
        return nullptr;
    VLImageFilePlugin* plugin = AsFilePlugin(list.first());
    if (!plugin)
        return nullptr;
    return d->MakeReader(plugin, plugin->CreateReader(extension.toLower()));
}

VLImageFileReader* VLImageFileManager::CreateReaderByUID(const QString& uid)
{
    VLImageFilePlugin* plugin = AsFilePlugin(d->readerUIDs.value(uid));
    if (!plugin)
        return nullptr;
    return d->MakeReader(plugin, plugin->CreateReaderByUID(uid));
}

VLImageFileWriter* VLImageFileManager::CreateWriter(const QString& extension)
{
    const QList<QObject*> list = d->writePlugins.value(extension.toLower());
    if (list.isEmpty())
        return nullptr;
    VLImageFilePlugin* plugin = AsFilePlugin(list.first());
    if (!plugin)
        return nullptr;
    VLImageFileWriter* writer = plugin->CreateWriter(extension.toLower());
    if (!writer)
        return nullptr;
    connect(writer, &QObject::destroyed, this, &VLImageFileManager::OnWriterDestroyed);
    d->writerOwners.insert(writer, plugin);
    return writer;
}

VLImageFileWriter* VLImageFileManager::CreateWriterByUID(const QString& uid)
{
    VLImageFilePlugin* plugin = AsFilePlugin(d->writerUIDs.value(uid));
    if (!plugin)
        return nullptr;
    VLImageFileWriter* writer = plugin->CreateWriterByUID(uid);
    if (!writer)
        return nullptr;
    connect(writer, &QObject::destroyed, this, &VLImageFileManager::OnWriterDestroyed);
    d->writerOwners.insert(writer, plugin);
    return writer;
}

void VLImageFileManager::ReleaseReader(VLImageFileReader* reader)
{
    if (!reader || !d->readerOwners.contains(reader))
        return;
    QObject* plugin = d->readerOwners.take(reader);
    disconnect(reader, &QObject::destroyed, this, &VLImageFileManager::OnReaderDestroyed);
    if (d->poolOfReader.contains(reader))
        d->RemoveFromPool(reader);
    if (VLImageFilePlugin* filePlugin = AsFilePlugin(plugin))
        filePlugin->ReleaseReader(reader);
}

void VLImageFileManager::ReleaseWriter(VLImageFileWriter* writer)
{
    if (!writer || !d->writerOwners.contains(writer))
        return;
    QObject* plugin = d->writerOwners.take(writer);
    disconnect(writer, &QObject::destroyed, this, &VLImageFileManager::OnWriterDestroyed);
    if (VLImageFilePlugin* filePlugin = AsFilePlugin(plugin))
        filePlugin->ReleaseWriter(writer);
}

void VLImageFileManager::OnReaderDestroyed(QObject* object)
{
    d->readerOwners.remove(object);
    if (d->poolOfReader.contains(object))
        d->RemoveFromPool(static_cast<VLImageFileReader*>(object));
}

void VLImageFileManager::OnWriterDestroyed(QObject* object)
{
    d->writerOwners.remove(object);
}

// ---------------------------------------------------------------------------
// Pools

void VLImageFileManager::InitReadersPool()
{
    if (s_fileManager)
        s_fileManager->d->InitReadersPool(0);
}

QImage VLImageFileManager::ReadFittedPreview(const QString& path, const QSize& box)
{
    VLImageFileManager* files = GetInstance();
    if (path.isEmpty() || !files)
        return QImage();
    // A JPEG shrinks while it decodes; every other file, and a JPEG too
    // large even at an eighth, goes to its reader.
    bool handled = false;
    const QImage fitted = VLReadFittedJpeg(path, box, &handled);
    if (handled)
        return fitted;
    VLImageFileReader* reader = files->AcquireReader(QFileInfo(path).suffix());
    if (!reader)
        return QImage();
    const QImage preview = reader->ReadPreview(path);
    files->ReleaseAcquiredReader(reader);
    if (preview.isNull())
        return QImage();
    return preview.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

VLImageFileReader* VLImageFileManager::AcquireReader(const QString& extension)
{
    VLReaderPool* pool = d->poolsByFormat.value(extension.toLower());
    if (!pool)
        return nullptr;
    return d->TakeFromPool(pool);
}

void VLImageFileManager::ReleaseAcquiredReader(VLImageFileReader* reader)
{
    VLReaderPool* pool = d->poolOfReader.value(reader);
    if (!pool)
        return;
    {
        QMutexLocker locker(&pool->lock);
        pool->readers.append(reader);
    }
    pool->freeCount.release();
}

void VLImageFileManager::ReleaseReadersPool()
{
    if (s_fileManager)
        s_fileManager->d->ReleaseReadersPool();
}

// ---------------------------------------------------------------------------
// Open and save

void VLImageFileManager::Register(OpenHandler handler, void* userData)
{
    d->openCallback = handler;
    d->openUserData = userData;
}

void VLImageFileManager::Register(SaveHandler handler, void* userData)
{
    d->saveCallback = handler;
    d->saveUserData = userData;
}

bool VLImageFileManager::HasOpenHandler() const
{
    return d->openCallback != nullptr;
}

bool VLImageFileManager::HasSaveHandler() const
{
    return d->saveCallback != nullptr;
}

bool VLImageFileManager::Open(const QString& fileName, bool* proceed)
{
    if (d->openCallback)
        return d->openCallback(fileName, proceed, d->openUserData);
    if (proceed)
        *proceed = false;
    return false;
}

bool VLImageFileManager::Open(const QStringList& fileNames)
{
    bool proceed = true;
    bool result = false;
    for (const QString& fileName : fileNames) {
        if (!proceed)
            break;
        if (d->openCallback) {
            result |= d->openCallback(fileName, &proceed, d->openUserData);
        } else {
            proceed = false;
        }
    }
    return result;
}

bool VLImageFileManager::Save(KTDocumentInterface* document)
{
    if (d->saveCallback)
        return d->saveCallback(document, d->saveUserData);
    return false;
}
