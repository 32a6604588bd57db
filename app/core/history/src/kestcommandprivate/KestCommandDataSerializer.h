#pragma once

// The serializer of one undo stack: it owns the data objects of the pushed
// commands under numeric ids and keeps their payloads out of memory. After a
// command has run its id is queued; a worker on Qt's global thread pool
// writes the payload to a temporary file of its own ("~velxtmp.<address>_
// <hhmmsszzz>" in the process's private folder under the temporary folder),
// once, and frees it. Before the command runs again the GUI thread fetches
// the data, reading the payload back when it was freed.
//
// With a start delay the worker starts only once no id has been queued for
// that long (and at the latest after four times the delay since the first
// id waited): a step undone or redone soon after it ran then finds its
// payload still in memory, and the write does not take the processors from
// the work that follows the step (the blend, the thumbnails). WaitForIdle
// starts a waiting run at once. Without a delay (the default) the worker
// starts when an id is queued.
//
// A payload is freed only after its file was opened, written in full and
// closed. When any of that fails (a full disk, a folder that cannot be
// made, a Serialize that fails) the partial file is deleted, the payload
// stays in memory and the entry is tried again with the next queueing. A
// read-back that fails (a damaged or removed file) is logged as "Deserialize
// data error.", leaves the data without payload and is reported to the
// caller, whose step then fails; every later fetch tries the file again.
//
// A removal inside a deferring scope (the history's push, whose drop of the
// undone and the oldest steps would otherwise free their payloads and delete
// their files on the GUI thread, after waiting for a write in progress) only
// takes the entry out of the map: the worker, started for it at once (the
// writes keep their start delay), frees its payload and deletes its file
// before any write that waits, and the GUI thread
// deletes the emptied data object at its next call (at the latest in
// WaitForIdle), since only Serialize and ReleaseSerializeData may run on the
// worker. A dropped entry is never fetched again, so no payload that a step
// still needs goes; once the serializer is idle its file is gone. A removal
// outside such a scope deletes at once, as before.
//
// Threads and locks: every public operation runs on the GUI thread; one
// worker run at a time calls only Serialize and ReleaseSerializeData of the
// data objects. The map lock guards the entries and the id counter, the
// queue lock the queue, the retry list and the running flag (set by the GUI
// thread when it starts a run, cleared by the run when it finds the queue
// and the dropped entries empty), the dropped and emptied entries, and each
// entry
// has a mutex held while it is written, released, read back or deleted.
// Order: the map lock, then an entry's mutex, then the queue lock; the GUI
// thread never waits for an entry's mutex while it holds the queue lock. The
// worker keeps the map lock until it holds the entry's mutex (so a removal
// cannot delete the entry under it) and then takes the id off the queue: an
// id a fetch took off first is being used by its command and is left alone.

#include <QDir>
#include <QElapsedTimer>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QTimer>

#include <functional>

#include "KestReaderWriter.h"

class KestCommandData;

class KestCommandDataSerializer : public QObject
{
    Q_OBJECT

public:
    class WorkObject;

    explicit KestCommandDataSerializer(QObject* parent = nullptr);
    ~KestCommandDataSerializer() override;

    // Stores a data object (owned from now on, may be null) under a new id.
    int AddData(KestCommandData* data);
    // The data object with its payload in memory; null for an unknown id.
    // `readable` (when given) answers false when the payload was written out
    // and could not be read back: the data then holds none.
    KestCommandData* FetchData(int id, bool* readable = nullptr);
    // Asks for the payload to be written (once) and freed.
    void QueueData(int id);
    // Deletes the entry, its data object and its file (inside a deferring
    // scope: takes the entry out and leaves the deleting to the worker).
    void RemoveData(int id);
    // Opens and closes a scope in which removals are deferred (nested scopes
    // count); GUI thread.
    void BeginDeferredRemoval();
    void EndDeferredRemoval();
    // Taken only while no entry exists.
    bool SetTemporaryFolder(const QDir& folder);
    // Milliseconds of quiet before the worker starts (0: at once).
    void SetStartDelay(int milliseconds);

    // Starts a waiting run at once and waits until the worker has nothing
    // left to do; for shutdown, tests and measurements.
    void WaitForIdle();

    WorkObject* GetWorkObject() const { return m_work; }

private:
    WorkObject* m_work;
};

class KestCommandDataSerializer::WorkObject : public QObject
{
public:
    struct SerializeData
    {
        explicit SerializeData(KestCommandData* object, const QDir& entryFolder);
        ~SerializeData();

        KestCommandData* data;
        bool written = false;
        QMutex lock;
        KestReaderWriter file;
        bool released = false;
        QDir folder;
    };

    explicit WorkObject(QObject* parent);
    ~WorkObject() override;

    int AddData(KestCommandData* data);
    KestCommandData* FetchData(int id, bool* readable = nullptr);
    void QueueData(int id);
    void RemoveData(int id);
    void BeginDeferredRemoval();
    void EndDeferredRemoval();
    bool SetTemporaryFolder(const QDir& folder);
    QDir GetTemporaryFolder() const;
    void SetStartDelay(int milliseconds);
    void WaitForIdle();

    // Diagnostics and tests: the entry's file name (empty while it has none)
    // and whether its payload is out of memory.
    QString GetFileName(int id) const;
    bool IsReleased(int id) const;
    int GetEntryCount() const;

    // Test seam: called on the worker with each id it takes from the head of
    // the queue, before it looks the entry up.
    void SetPickHook(std::function<void(int)> hook) { m_pickHook = std::move(hook); }

private:
    // One run of the worker: writes and frees the queued payloads until the
    // queue is empty, then clears the running flag under the queue lock, so
    // an id queued later either is seen by this run or starts the next one.
    void RunQueue();
    // Whether a run has something to do; queue lock held.
    bool HasWorkLocked() const { return !m_queue.isEmpty() || !m_dropped.isEmpty(); }
    // On the worker: frees a dropped entry's payload and deletes its file,
    // then hands the entry back for the GUI thread to delete.
    void Drop(SerializeData* entry);
    // On the GUI thread: deletes the entries the worker has emptied.
    void DeleteDropped();
    // Starts a run when ids wait and none runs, or (with a start delay)
    // arms the timer that starts it; the caller holds the queue lock for
    // writing.
    void StartLocked();
    // Starts a run now when ids wait and none runs, and lets the run write;
    // queue lock held.
    void StartNowLocked();
    // Starts a run for the dropped entries alone when none runs; queue lock
    // held.
    void StartDropsLocked();
    // Writes (once) and frees the entry's payload; false when the write
    // failed and the payload stays. The caller holds the entry's mutex.
    bool Store(SerializeData* entry);
    bool WriteFile(SerializeData* entry);

    mutable QReadWriteLock m_mapLock;
    QMap<unsigned int, SerializeData*> m_entries;
    unsigned int m_nextId = 0;
    QDir m_folder;
    mutable QReadWriteLock m_queueLock;
    QFuture<void> m_run; // the latest run; GUI thread only
    QList<int> m_queue;
    QList<int> m_retry;
    // Entries out of the map: waiting for the worker to empty them, and
    // emptied, waiting for the GUI thread to delete them (queue lock).
    QList<SerializeData*> m_dropped;
    QList<SerializeData*> m_emptied;
    int m_deferRemovals = 0; // GUI thread only
    bool m_running = false;
    // Whether the running run writes the queued payloads (their start came),
    // or only empties dropped entries.
    bool m_writesDue = false;
    // The start delay and its timer (GUI thread only), and since when the
    // oldest id of a delayed start has waited.
    int m_startDelay = 0;
    QTimer* m_startTimer = nullptr;
    QElapsedTimer m_waitingSince;
    std::function<void(int)> m_pickHook;
};
