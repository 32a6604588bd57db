#pragma once

#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include "VLImageFileManager.h"

class QObject;
class VLImageFileReader;

// Ready-made readers of one kind, lent to worker threads.
struct VLReaderPool
{
    explicit VLReaderPool(int count) : freeCount(0), readerCount(count) {}

    QVector<VLImageFileReader*> readers; // free ones; the last goes out first
    QSemaphore freeCount;                // one permit per free reader
    QMutex lock;                         // guards readers
    int readerCount;                     // free and lent out
};

class VLImageFileManagerPrivate
{
public:
    explicit VLImageFileManagerPrivate(VLImageFileManager* owner);
    ~VLImageFileManagerPrivate();

    // One direction of the registry: readers or writers.
    struct Direction
    {
        int flagBit;
        QMap<QString, QStringList>* groups;
        QMap<QString, QList<QObject*>>* pluginsByFormat;
        QMap<QString, QObject*>* uids;
        QStringList (VLImageFilePlugin::*uidList)() const;
    };

    Direction ReadDirection();
    Direction WriteDirection();
    void RegisterDirection(VLImageFilePlugin* plugin, const Direction& direction);
    void UnregisterDirection(QObject* plugin, const Direction& direction);
    void ForgetObjectsOf(QObject* plugin);

    void InitReadersPool(int count);
    void ReleaseReadersPool();
    void RemoveFromPool(VLImageFileReader* reader);
    void RemoveFromPool(VLImageFileReader* reader, VLReaderPool* pool);
    VLImageFileReader* TakeFromPool(VLReaderPool* pool);
    VLImageFileReader* MakeReader(QObject* plugin, VLImageFileReader* reader);

    VLImageFileManager* q;
    QMap<QString, QStringList> readGroups;
    QMap<QString, QStringList> writeGroups;
    QMap<QString, QString> groupNames;
    QSet<QObject*> plugins;
    QMap<QString, QList<QObject*>> readPlugins;
    QMap<QString, QList<QObject*>> writePlugins;
    QMap<QObject*, QObject*> readerOwners;
    QMap<QObject*, QObject*> writerOwners;
    QMap<QString, QObject*> readerUIDs;
    QMap<QString, QObject*> writerUIDs;
    QMap<QString, VLReaderPool*> poolsByFormat;
    QList<VLReaderPool*> pools;
    QMap<QObject*, VLReaderPool*> poolOfReader;
    VLImageFileManager::OpenHandler openCallback = nullptr;
    void* openUserData = nullptr;
    VLImageFileManager::SaveHandler saveCallback = nullptr;
    void* saveUserData = nullptr;
};
