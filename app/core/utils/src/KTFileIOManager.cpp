#include "KTFileIOManager.h"

#include "KTManagedFile.h"
#include "VLDiagnostics.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QMutexLocker>
#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>

KTFileIOManager* KTFileIOManager::m_pINSTANCE = nullptr;
QString KTFileIOManager::m_temporaryDir = QDir::tempPath();

namespace {

// Guards the instance pointer: the first Read/Write may come from several
// threads at once, and Stop must not destroy a manager while a task is being
// queued on it.
QMutex& InstanceMutex()
{
    static QMutex mutex;
    return mutex;
}

constexpr qint64 kBlockSize = 65536;
constexpr int kTurnsPerNormalTurn = 100;

} // namespace

KTFileIOManager::KTFileIOManager(qint64 blockSize)
    : m_blockSize(blockSize)
{
}

KTFileIOManager::~KTFileIOManager()
{
    VL_LOG("Destroy");
    if (!IsStopping())
        StopThread();
    FailQueuedTasks();
    VL_LOG("Destroyed");
}

void KTFileIOManager::InitInstance()
{
    QMutexLocker locker(&InstanceMutex());
    if (m_pINSTANCE)
        return;
    m_pINSTANCE = new KTFileIOManager(kBlockSize);
    m_pINSTANCE->start(QThread::InheritPriority);
}

qint64 KTFileIOManager::Read(KTManagedFile* file, qint64 position, char* data, qint64 size, Priority priority)
{
    if (!file || size < 0 || (size > 0 && !data))
        return -1;
    QSemaphore done(0);
    ReadTaskData task{file, position, size, 0, data, &done};
    {
        QMutexLocker locker(&InstanceMutex());
        if (!m_pINSTANCE) {
            m_pINSTANCE = new KTFileIOManager(kBlockSize);
            m_pINSTANCE->start(QThread::InheritPriority);
        }
        m_pINSTANCE->PushEntry(ReadTask, &task, priority);
    }
    done.acquire();
    return task.done;
}

qint64 KTFileIOManager::Write(KTManagedFile* file, qint64 position, const char* data, qint64 size, Priority priority)
{
    if (!file || size < 0 || (size > 0 && !data))
        return -1;
    QSemaphore done(0);
    WriteTaskData task{file, position, size, 0, data, &done};
    {
        QMutexLocker locker(&InstanceMutex());
        if (!m_pINSTANCE) {
            m_pINSTANCE = new KTFileIOManager(kBlockSize);
            m_pINSTANCE->start(QThread::InheritPriority);
        }
        m_pINSTANCE->PushEntry(WriteTask, &task, priority);
    }
    done.acquire();
    return task.done;
}

qint64 KTFileIOManager::PushReadTask(ReadTaskData* task, Priority priority)
{
    if (!task)
        return 0;
    PushEntry(ReadTask, task, priority);
    task->doneSignal->acquire();
    return task->done;
}

qint64 KTFileIOManager::PushWriteTask(WriteTaskData* task, Priority priority)
{
    if (!task)
        return 0;
    PushEntry(WriteTask, task, priority);
    task->doneSignal->acquire();
    return task->done;
}

void KTFileIOManager::PushEntry(TaskKind kind, void* task, Priority priority)
{
    const bool above = priority == AboveNormal;
    QReadWriteLock& lock = above ? m_aboveNormalLock : m_normalLock;
    QList<TaskEntry*>& list = above ? m_aboveNormal : m_normal;
    {
        QWriteLocker locker(&lock);
        list.append(new TaskEntry(kind, task));
    }
    m_tasks.release(1);
}

void KTFileIOManager::Stop()
{
    KTFileIOManager* manager = nullptr;
    {
        QMutexLocker locker(&InstanceMutex());
        manager = m_pINSTANCE;
        m_pINSTANCE = nullptr;
    }
    if (!manager)
        return;
    manager->StopThread();
    delete manager;
}

void KTFileIOManager::StopThread()
{
    // The flag first, then the wake-up, so the woken thread sees it.
    {
        QMutexLocker locker(&m_stopMutex);
        m_stop = true;
    }
    m_tasks.release(1);
    wait(QDeadlineTimer(QDeadlineTimer::Forever));
}

void KTFileIOManager::FailQueuedTasks()
{
    // Callers of tasks the thread never reached would otherwise wait forever.
    for (auto* list : {&m_aboveNormal, &m_normal}) {
        for (TaskEntry* entry : qAsConst(*list)) {
            if (entry->first == ReadTask) {
                auto* task = static_cast<ReadTaskData*>(entry->second);
                task->done = -1;
                task->doneSignal->release(1);
            } else {
                auto* task = static_cast<WriteTaskData*>(entry->second);
                task->done = -1;
                task->doneSignal->release(1);
            }
            delete entry;
        }
        list->clear();
    }
}

bool KTFileIOManager::IsStopping()
{
    QMutexLocker locker(&m_stopMutex);
    return m_stop;
}

QString KTFileIOManager::GetTemporaryPath()
{
    return m_temporaryDir;
}

void KTFileIOManager::SetTemporaryPath(const QString& path)
{
    m_temporaryDir = path;
}

int KTFileIOManager::QueuedTaskCount()
{
    QMutexLocker locker(&InstanceMutex());
    if (!m_pINSTANCE)
        return 0;
    int count = 0;
    {
        QReadLocker above(&m_pINSTANCE->m_aboveNormalLock);
        count += m_pINSTANCE->m_aboveNormal.size();
    }
    {
        QReadLocker normal(&m_pINSTANCE->m_normalLock);
        count += m_pINSTANCE->m_normal.size();
    }
    return count;
}

void KTFileIOManager::run()
{
    m_tasks.acquire(1);
    if (IsStopping())
        return;
    for (;;) {
        DispatchTasks();
        if (IsStopping())
            return;
    }
}

void KTFileIOManager::DispatchTasks()
{
    for (;;) {
        ++m_round;
        bool served;
        if (m_round % kTurnsPerNormalTurn != 0) {
            served = ProcessTurn(m_aboveNormal, m_aboveNormalLock);
        } else {
            m_round = 0;
            served = ProcessTurn(m_normal, m_normalLock);
        }
        if (!served)
            return;
    }
}

bool KTFileIOManager::ProcessTurn(QList<TaskEntry*>& list, QReadWriteLock& lock)
{
    TaskEntry* entry = nullptr;
    {
        QReadLocker locker(&lock);
        if (list.isEmpty())
            return false;
        entry = list.first();
    }

    bool complete = false;
    QSemaphore* doneSignal = nullptr;
    if (entry->first == ReadTask) {
        auto* task = static_cast<ReadTaskData*>(entry->second);
        const qint64 block = std::min(m_blockSize, task->remaining);
        const qint64 n = block > 0 ? task->file->CallReadData(task->position, task->data, block) : 0;
        if (n < 0) {
            task->done = -1;
            complete = true;
        } else {
            task->done += n;
            task->data += n;
            task->position += n;
            task->remaining -= n;
            task->file->m_position = task->position;
            complete = n != block || task->remaining == 0;
        }
        doneSignal = task->doneSignal;
    } else {
        auto* task = static_cast<WriteTaskData*>(entry->second);
        const qint64 block = std::min(m_blockSize, task->remaining);
        const qint64 n = block > 0 ? task->file->CallWriteData(task->position, task->data, block) : 0;
        if (n < 0) {
            task->done = -1;
            complete = true;
        } else {
            task->done += n;
            task->data += n;
            task->position += n;
            task->remaining -= n;
            task->file->m_position = task->position;
            complete = n != block || task->remaining == 0;
        }
        doneSignal = task->doneSignal;
    }

    if (complete) {
        {
            QWriteLocker locker(&lock);
            list.removeFirst();
            delete entry;
            doneSignal->release(1);
        }
        m_tasks.acquire(1);
    }
    return true;
}
