#include "KestCommandDataSerializer.h"

#include "KestCommandData.h"
#include "KestTemporaryFolder.h"
#include "LogDebug.h"

#include <KTFileIOManager.h>

#include <QReadLocker>
#include <QThread>
#include <QTime>
#include <QWriteLocker>
#include <QtConcurrentRun>

#include <algorithm>
#include <mutex>

// ---- the facade -------------------------------------------------------------

KestCommandDataSerializer::KestCommandDataSerializer(QObject* parent)
    : QObject(parent)
    , m_work(new WorkObject(this))
{
}

KestCommandDataSerializer::~KestCommandDataSerializer() = default;

int KestCommandDataSerializer::AddData(KestCommandData* data)
{
    return m_work ? m_work->AddData(data) : -1;
}

KestCommandData* KestCommandDataSerializer::FetchData(int id, bool* readable)
{
    return m_work ? m_work->FetchData(id, readable) : nullptr;
}

void KestCommandDataSerializer::QueueData(int id)
{
    if (m_work)
        m_work->QueueData(id);
}

void KestCommandDataSerializer::RemoveData(int id)
{
    if (m_work)
        m_work->RemoveData(id);
}

void KestCommandDataSerializer::BeginDeferredRemoval()
{
    if (m_work)
        m_work->BeginDeferredRemoval();
}

void KestCommandDataSerializer::EndDeferredRemoval()
{
    if (m_work)
        m_work->EndDeferredRemoval();
}

bool KestCommandDataSerializer::SetTemporaryFolder(const QDir& folder)
{
    return m_work && m_work->SetTemporaryFolder(folder);
}

void KestCommandDataSerializer::SetStartDelay(int milliseconds)
{
    if (m_work)
        m_work->SetStartDelay(milliseconds);
}

void KestCommandDataSerializer::WaitForIdle()
{
    if (m_work)
        m_work->WaitForIdle();
}

// ---- entries ----------------------------------------------------------------

KestCommandDataSerializer::WorkObject::SerializeData::SerializeData(KestCommandData* object, const QDir& entryFolder)
    : data(object)
    , folder(entryFolder)
{
}

KestCommandDataSerializer::WorkObject::SerializeData::~SerializeData()
{
    // The worker may still be writing this entry; the data goes only after.
    QMutexLocker locker(&lock);
    delete data;
    data = nullptr;
    // The file closes and leaves the disk with the file object.
}

// ---- the work object --------------------------------------------------------

KestCommandDataSerializer::WorkObject::WorkObject(QObject* parent)
    : QObject(parent)
    , m_folder(KTFileIOManager::GetTemporaryPath())
{
    KestTemporaryFolder::AcquireFolder(m_folder.path());
}

KestCommandDataSerializer::WorkObject::~WorkObject()
{
    {
        QWriteLocker locker(&m_queueLock);
        m_queue.clear();
        m_retry.clear();
    }
    // The dropped entries are emptied by the last run.
    WaitForIdle();
    for (SerializeData* entry : qAsConst(m_entries))
        delete entry;
    // The files went with the entries; the folder goes with the last stack.
    KestTemporaryFolder::ReleaseFolder(m_folder.path());
}

int KestCommandDataSerializer::WorkObject::AddData(KestCommandData* data)
{
    DeleteDropped();
    QWriteLocker locker(&m_mapLock);
    const unsigned int id = m_nextId++;
    m_entries.insert(id, new SerializeData(data, m_folder));
    return int(id);
}

KestCommandData* KestCommandDataSerializer::WorkObject::FetchData(int id, bool* readable)
{
    if (readable)
        *readable = true;
    QReadLocker mapLocker(&m_mapLock);
    SerializeData* entry = m_entries.value(unsigned(id), nullptr);
    if (!entry)
        return nullptr;
    {
        // The worker leaves an id alone once it is off the queue.
        QWriteLocker queueLocker(&m_queueLock);
        m_queue.removeAll(id);
    }
    QMutexLocker entryLocker(&entry->lock);
    // Only a payload that was written and freed is read back; one still in
    // memory is the current one.
    if (entry->written && entry->released && entry->data) {
        bool ok = false;
        try {
            ok = entry->file.Open(entry->file.GetFileName()) && entry->file.Seek(0) &&
                 entry->data->Deserialize(&entry->file);
        } catch (const std::exception& error) {
            KEST_LOG_EXCEPTION(error);
        } catch (...) {
            entry->file.Close();
            entry->data->ReleaseSerializeData();
            throw;
        }
        entry->file.Close();
        if (ok) {
            entry->released = false;
        } else {
            KEST_LOG_DEBUG(QStringLiteral("Deserialize data error."));
            // Half a payload must not reach the command, and the caller
            // learns that its step cannot run.
            entry->data->ReleaseSerializeData();
            if (readable)
                *readable = false;
        }
    }
    return entry->data;
}

void KestCommandDataSerializer::WorkObject::QueueData(int id)
{
    QWriteLocker locker(&m_queueLock);
    if (m_queue.contains(id))
        return;
    m_queue.append(id);
    // Payloads whose write failed get another try with this run.
    for (int failed : qAsConst(m_retry))
        if (!m_queue.contains(failed))
            m_queue.append(failed);
    m_retry.clear();
    StartLocked();
}

void KestCommandDataSerializer::WorkObject::RemoveData(int id)
{
    DeleteDropped();
    {
        QReadLocker mapLocker(&m_mapLock);
        if (!m_entries.contains(unsigned(id)))
            return;
        QWriteLocker queueLocker(&m_queueLock);
        m_queue.removeAll(id);
        m_retry.removeAll(id);
    }
    SerializeData* entry = nullptr;
    {
        QWriteLocker mapLocker(&m_mapLock);
        entry = m_entries.take(unsigned(id));
    }
    if (!entry)
        return;
    if (m_deferRemovals > 0) {
        // The worker empties it after what it is doing now (a write of this
        // very entry included), before the writes that wait.
        QWriteLocker queueLocker(&m_queueLock);
        m_dropped.append(entry);
        StartDropsLocked();
        return;
    }
    // Out of the map, so the worker cannot find it any more; the destructor
    // waits while the worker still writes it.
    delete entry;
}

void KestCommandDataSerializer::WorkObject::BeginDeferredRemoval()
{
    ++m_deferRemovals;
}

void KestCommandDataSerializer::WorkObject::EndDeferredRemoval()
{
    if (m_deferRemovals > 0)
        --m_deferRemovals;
}

void KestCommandDataSerializer::WorkObject::Drop(SerializeData* entry)
{
    {
        QMutexLocker entryLocker(&entry->lock);
        if (entry->data && !entry->released) {
            entry->data->ReleaseSerializeData();
            entry->released = true;
        }
        entry->file.Discard();
    }
    QWriteLocker queueLocker(&m_queueLock);
    m_emptied.append(entry);
}

void KestCommandDataSerializer::WorkObject::DeleteDropped()
{
    QList<SerializeData*> emptied;
    {
        QWriteLocker queueLocker(&m_queueLock);
        emptied.swap(m_emptied);
    }
    // Only the data objects' shells are left: what a payload held went on
    // the worker.
    qDeleteAll(emptied);
}

bool KestCommandDataSerializer::WorkObject::SetTemporaryFolder(const QDir& folder)
{
    QWriteLocker locker(&m_mapLock);
    if (!m_entries.isEmpty())
        return false;
    KestTemporaryFolder::AcquireFolder(folder.path());
    KestTemporaryFolder::ReleaseFolder(m_folder.path());
    m_folder = folder;
    return true;
}

QDir KestCommandDataSerializer::WorkObject::GetTemporaryFolder() const
{
    QReadLocker locker(&m_mapLock);
    return m_folder;
}

void KestCommandDataSerializer::WorkObject::SetStartDelay(int milliseconds)
{
    QWriteLocker locker(&m_queueLock);
    m_startDelay = std::max(0, milliseconds);
    if (m_startDelay > 0 && !m_startTimer) {
        m_startTimer = new QTimer(this);
        m_startTimer->setSingleShot(true);
        connect(m_startTimer, &QTimer::timeout, this, [this] {
            QWriteLocker queueLocker(&m_queueLock);
            StartNowLocked();
        });
    }
    if (m_startDelay == 0)
        StartNowLocked();
}

void KestCommandDataSerializer::WorkObject::StartLocked()
{
    // A run that only drops entries does not take the writes: they keep
    // their delay.
    if (m_queue.isEmpty() || (m_running && m_writesDue))
        return;
    // The timer lives on the interface thread: a queueing from any other
    // starts the worker at once.
    if (m_startDelay <= 0 || !m_startTimer || QThread::currentThread() != thread()) {
        StartNowLocked();
        return;
    }
    // Every queueing puts the start off again, up to four delays after the
    // first id began to wait.
    if (!m_startTimer->isActive())
        m_waitingSince.start();
    const qint64 left = qint64(m_startDelay) * 4 - m_waitingSince.elapsed();
    if (left <= 0) {
        StartNowLocked();
        return;
    }
    m_startTimer->start(int(std::min<qint64>(m_startDelay, left)));
}

void KestCommandDataSerializer::WorkObject::StartNowLocked()
{
    if (m_startTimer && QThread::currentThread() == thread())
        m_startTimer->stop();
    if (!m_queue.isEmpty())
        m_writesDue = true;
    if (m_running || !HasWorkLocked())
        return;
    m_running = true;
    m_run = QtConcurrent::run([this] { RunQueue(); });
}

void KestCommandDataSerializer::WorkObject::StartDropsLocked()
{
    if (m_running || m_dropped.isEmpty())
        return;
    m_running = true;
    m_run = QtConcurrent::run([this] { RunQueue(); });
}

void KestCommandDataSerializer::WorkObject::WaitForIdle()
{
    {
        QWriteLocker locker(&m_queueLock);
        StartNowLocked();
    }
    for (;;) {
        {
            QReadLocker locker(&m_queueLock);
            if (!m_running)
                break;
        }
        // The run clears the flag as its last step; a run started by this
        // thread meanwhile is waited for in the next round.
        m_run.waitForFinished();
    }
    m_run.waitForFinished();
    DeleteDropped();
}

void KestCommandDataSerializer::WorkObject::RunQueue()
{
    for (;;) {
        int id = -1;
        SerializeData* dropped = nullptr;
        {
            QWriteLocker locker(&m_queueLock);
            if (!m_dropped.isEmpty()) {
                dropped = m_dropped.takeFirst();
            } else if (m_queue.isEmpty() || !m_writesDue) {
                // Writes still waiting for their start stay for the run
                // that the start delay begins.
                if (m_queue.isEmpty())
                    m_writesDue = false;
                m_running = false;
                return;
            } else {
                id = m_queue.first();
            }
        }
        // Dropped entries first: their memory goes before new files are
        // written.
        if (dropped) {
            Drop(dropped);
            continue;
        }
        if (m_pickHook)
            m_pickHook(id);

        std::unique_lock<QMutex> entryLock;
        SerializeData* entry = nullptr;
        {
            QReadLocker mapLocker(&m_mapLock);
            entry = m_entries.value(unsigned(id), nullptr);
            if (entry)
                entryLock = std::unique_lock<QMutex>(entry->lock);
        }
        bool taken = false;
        {
            QWriteLocker queueLocker(&m_queueLock);
            taken = m_queue.removeAll(id) > 0;
        }
        // Not queued any more: a fetch took the id first and its command is
        // using the payload, or a removal is deleting the entry.
        if (!entry || !taken)
            continue;
        if (!Store(entry)) {
            QWriteLocker queueLocker(&m_queueLock);
            if (!m_retry.contains(id))
                m_retry.append(id);
        }
    }
}

bool KestCommandDataSerializer::WorkObject::Store(SerializeData* entry)
{
    if (!entry->data)
        return true;
    if (!entry->written) {
        if (!WriteFile(entry))
            return false;
        entry->written = true;
    }
    if (!entry->released) {
        entry->data->ReleaseSerializeData();
        entry->released = true;
    }
    return true;
}

bool KestCommandDataSerializer::WorkObject::WriteFile(SerializeData* entry)
{
    const QString folder = KestTemporaryFolder::PrivateFolder(entry->folder.path());
    if (folder.isEmpty())
        return false;
    const QString name = folder + QStringLiteral("/~velxtmp.%1_%2")
                                      .arg(quintptr(entry->data))
                                      .arg(QTime::currentTime().toString(QStringLiteral("hhmmsszzz")));
    bool serialized = false;
    bool opened = false;
    try {
        opened = entry->file.Open(name);
        serialized = opened && entry->data->Serialize(&entry->file);
    } catch (const std::exception& error) {
        KEST_LOG_EXCEPTION(error);
    } catch (...) {
        // Nothing may leave the worker: the pool would keep it for a
        // waitForFinished that then throws.
        KEST_LOG_UNKNOWN_EXCEPTION();
    }
    const bool closed = entry->file.Close();
    if (opened && serialized && closed)
        return true;
    if (opened)
        KEST_LOG_DEBUG(QStringLiteral("Serialize data error. Destination file:\"%1\"").arg(entry->file.GetFileName()));
    else
        KEST_LOG_DEBUG(QStringLiteral("Can't create the undo file \"%1\"").arg(name));
    entry->file.Discard();
    return false;
}

QString KestCommandDataSerializer::WorkObject::GetFileName(int id) const
{
    QReadLocker mapLocker(&m_mapLock);
    SerializeData* entry = m_entries.value(unsigned(id), nullptr);
    if (!entry)
        return QString();
    QMutexLocker entryLocker(&entry->lock);
    return entry->file.GetFileName();
}

bool KestCommandDataSerializer::WorkObject::IsReleased(int id) const
{
    QReadLocker mapLocker(&m_mapLock);
    SerializeData* entry = m_entries.value(unsigned(id), nullptr);
    if (!entry)
        return false;
    QMutexLocker entryLocker(&entry->lock);
    return entry->released;
}

int KestCommandDataSerializer::WorkObject::GetEntryCount() const
{
    QReadLocker locker(&m_mapLock);
    return m_entries.size();
}
