/*
 * Runs file transfers on one background thread while the calling thread waits. Read and Write put
 * a task record with its own semaphore on their stack, queue a pointer to it in the above-normal
 * or normal list and block; the thread takes turns between the lists, moves one block of the first
 * task per turn and releases that semaphore when the task ends. m_tasks gains one unit per queued
 * task and the thread takes one per task, so it sleeps when nothing is queued. Stop detaches the
 * instance, ends the thread and fails what is left.
 */
#include "KTFileIOManager.h"

#include "KTManagedFile.h"
#include "VLDiagnostics.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QMutexLocker>
#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>
#include <type_traits>

KTFileIOManager* KTFileIOManager::m_pINSTANCE = nullptr;
// Empty until a folder is chosen: the system's temporary folder is asked
// when the path is, not when the library loads (before the process could
// name another).
QString KTFileIOManager::m_temporaryDir;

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
// In 100 turns, 99 go to the above-normal list and one to the normal list, so urgent tasks slow
// normal ones without starving them.
constexpr int kTurnsPerNormalTurn = 100;

// Calls f with the entry's task record, typed by the entry's kind.
template <typename F>
auto VisitTask(const QPair<int, void*>& entry, F f)
{
    if (entry.first == 0)
        return f(static_cast<KTFileIOManager::ReadTaskData*>(entry.second));
    return f(static_cast<KTFileIOManager::WriteTaskData*>(entry.second));
}

template <typename Task>
constexpr int KindOf()
{
    // These values must agree with ReadTask and with the test for 0 in VisitTask, or a record
    // would be cast to the wrong type.
    return std::is_same<Task, KTFileIOManager::ReadTaskData>::value ? 0 : 1;
}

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
    // Only after the thread has ended, because the lists are walked without their locks.
    FailQueuedTasks();
    VL_LOG("Destroyed");
}

KTFileIOManager* KTFileIOManager::InstanceLocked()
{
    if (!m_pINSTANCE) {
        m_pINSTANCE = new KTFileIOManager(kBlockSize);
        m_pINSTANCE->start(QThread::InheritPriority);
    }
    return m_pINSTANCE;
}

void KTFileIOManager::InitInstance()
{
    QMutexLocker locker(&InstanceMutex());
    InstanceLocked();
}

// Must not be called on the manager's own thread: it would wait for a task that only that thread
// can finish.
template <typename Task>
qint64 KTFileIOManager::Transfer(Task& task, Priority priority)
{
    // Queued under the instance mutex, so Stop cannot destroy the manager
    // in between; waited for outside it.
    {
        QMutexLocker locker(&InstanceMutex());
        InstanceLocked()->PushEntry(TaskKind(KindOf<Task>()), &task, priority);
    }
    task.doneSignal->acquire();
    return task.done;
}

qint64 KTFileIOManager::Read(KTManagedFile* file, qint64 position, char* data, qint64 size, Priority priority)
{
    if (!file || size < 0 || (size > 0 && !data))
        return -1;
    QSemaphore done(0);
    ReadTaskData task{file, position, size, 0, data, &done};
    return Transfer(task, priority);
}

qint64 KTFileIOManager::Write(KTManagedFile* file, qint64 position, const char* data, qint64 size, Priority priority)
{
    if (!file || size < 0 || (size > 0 && !data))
        return -1;
    QSemaphore done(0);
    WriteTaskData task{file, position, size, 0, data, &done};
    return Transfer(task, priority);
}

template <typename Task>
qint64 KTFileIOManager::PushTask(Task* task, Priority priority)
{
    if (!task)
        return 0;
    PushEntry(TaskKind(KindOf<Task>()), task, priority);
    task->doneSignal->acquire();
    return task->done;
}

qint64 KTFileIOManager::PushReadTask(ReadTaskData* task, Priority priority)
{
    return PushTask(task, priority);
}

qint64 KTFileIOManager::PushWriteTask(WriteTaskData* task, Priority priority)
{
    return PushTask(task, priority);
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
        // With the pointer cleared, a later Read or Write starts a new manager instead of queuing
        // on this one.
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
            VisitTask(*entry, [](auto* task) {
                task->done = -1;
                task->doneSignal->release(1);
            });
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
    return m_temporaryDir.isEmpty() ? QDir::tempPath() : m_temporaryDir;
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
    // Takes the unit of the first task; ProcessTurn takes the next one after each completed task.
    // A stop releases a unit too, so either wait ends then.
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
        // An empty list ends the call so that run can look at the stop flag. m_round is kept, so
        // with only normal tasks queued the empty turns pass quickly until the hundredth moves a
        // normal block.
        if (!served)
            return;
    }
}

template <typename Task>
bool KTFileIOManager::AdvanceTask(Task* task)
{
    // 150000 bytes in blocks of 65536 take three turns: 65536, 65536 and 18928. A task of size 0
    // calls nothing and completes at once.
    const qint64 block = std::min(m_blockSize, task->remaining);
    qint64 n = 0;
    if (block > 0) {
        if constexpr (KindOf<Task>() == ReadTask)
            n = task->file->CallReadData(task->position, task->data, block);
        else
            n = task->file->CallWriteData(task->position, task->data, block);
    }
    // A failed block fails the whole transfer: -1, never the bytes moved
    // before it less one.
    if (n < 0) {
        task->done = -1;
        return true;
    }
    task->done += n;
    task->data += n;
    task->position += n;
    task->remaining -= n;
    task->file->m_position = task->position;
    // A short block, such as one at the end of the file, ends the task with the bytes moved so far
    // as its result.
    return n != block || task->remaining == 0;
}

bool KTFileIOManager::ProcessTurn(QList<TaskEntry*>& list, QReadWriteLock& lock)
{
    TaskEntry* entry = nullptr;
    {
        // The lock covers only the look-up, so callers can queue while the block is transferred.
        // The entry stays first meanwhile, because tasks are appended at the end and only this
        // thread removes them.
        QReadLocker locker(&lock);
        if (list.isEmpty())
            return false;
        entry = list.first();
    }

    const bool complete = VisitTask(*entry, [this](auto* task) { return AdvanceTask(task); });
    if (complete) {
        QSemaphore* doneSignal = VisitTask(*entry, [](auto* task) { return task->doneSignal; });
        {
            QWriteLocker locker(&lock);
            list.removeFirst();
            delete entry;
            // The caller may return as soon as this is released, taking the task record with it,
            // so nothing after it may touch the task.
            doneSignal->release(1);
        }
        m_tasks.acquire(1);
    }
    return true;
}
