#pragma once

// The process-wide file I/O thread. Reads and writes of managed files are
// queued in one of two lists: above-normal tasks get 99 of every 100 turns,
// normal tasks the remaining one, and a turn moves at most one block
// (64 KiB). The caller blocks until its task is finished.
//
// Also keeps the process-wide temporary folder, which the program sets at
// start-up and the tile store, undo data and file formats read.

#include <QList>
#include <QMutex>
#include <QPair>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QString>
#include <QThread>

class KTManagedFile;

class KTFileIOManager : public QThread
{
    Q_OBJECT

public:
    enum Priority
    {
        AboveNormal = 0,
        Normal = 1
    };

    struct ReadTaskData
    {
        KTManagedFile* file;
        qint64 position;
        qint64 remaining;
        qint64 done;
        char* data;
        QSemaphore* doneSignal;
    };

    struct WriteTaskData
    {
        KTManagedFile* file;
        qint64 position;
        qint64 remaining;
        qint64 done;
        const char* data;
        QSemaphore* doneSignal;
    };

    static void InitInstance();
    // The total of bytes moved; -1 when any block failed (nothing of a
    // failed transfer is reported as success). A transfer that ends short
    // returns the bytes moved.
    static qint64 Read(KTManagedFile* file, qint64 position, char* data, qint64 size, Priority priority);
    static qint64 Write(KTManagedFile* file, qint64 position, const char* data, qint64 size, Priority priority);
    // Ends the thread and destroys the manager. Tasks still queued then end
    // with -1 instead of leaving their callers waiting.
    static void Stop();

    // The folder of temporary files (page files, history data, backups
    // under way): the one chosen, else the system's temporary folder as it
    // is when asked. An empty path gives the choice back.
    static QString GetTemporaryPath();
    static void SetTemporaryPath(const QString& path);

    // Tasks queued and not yet finished (both lists); for diagnostics.
    static int QueuedTaskCount();

    ~KTFileIOManager() override;

protected:
    void run() override;

private:
    enum TaskKind
    {
        ReadTask = 0,
        WriteTask = 1
    };
    using TaskEntry = QPair<int, void*>;

    explicit KTFileIOManager(qint64 blockSize);

    // The instance, made and started when there is none; the caller holds
    // the instance mutex.
    static KTFileIOManager* InstanceLocked();
    // Queues a prepared task on the instance and waits for it.
    template <typename Task>
    static qint64 Transfer(Task& task, Priority priority);

    qint64 PushReadTask(ReadTaskData* task, Priority priority);
    qint64 PushWriteTask(WriteTaskData* task, Priority priority);
    template <typename Task>
    qint64 PushTask(Task* task, Priority priority);
    void PushEntry(TaskKind kind, void* task, Priority priority);
    // Turns until the list chosen for a turn is empty.
    void DispatchTasks();
    // One turn on the head task of a list; false when the list is empty.
    bool ProcessTurn(QList<TaskEntry*>& list, QReadWriteLock& lock);
    // Moves one block of the task; true when the task is complete.
    template <typename Task>
    bool AdvanceTask(Task* task);
    bool IsStopping();
    void StopThread();
    void FailQueuedTasks();

    QReadWriteLock m_normalLock;
    QReadWriteLock m_aboveNormalLock;
    QList<TaskEntry*> m_aboveNormal;
    QList<TaskEntry*> m_normal;
    QSemaphore m_tasks{0};
    QMutex m_stopMutex;
    bool m_stop = false;
    int m_round = 0;
    qint64 m_blockSize;

    static KTFileIOManager* m_pINSTANCE;
    static QString m_temporaryDir;
};
