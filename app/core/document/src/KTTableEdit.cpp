#include "KTTableEdit.h"

#include "KTModelTestHooks.h"

#include <VLDiagnostics.h>

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// How long one attempt waits for the table; readers queued behind the edit
// get through between attempts.
constexpr int TableWaitMs = 20;


// An edit still waiting after this long says so in the log once.
constexpr qint64 ReportAfterMs = 10000;

// The pause after a busy lock: 1, 2, 4, 8, then 16 ms; long holds (a filter
// over a large layer) are met a few times a second, short ones at once.
void Pause(int attempt)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1 << std::min(attempt, 4)));
}

} // namespace

KTTableEdit::KTTableEdit(QReadWriteLock& table, const Locks& locks)
    : m_table(table)
{
    QElapsedTimer waiting;
    waiting.start();
    bool reported = false;
    for (int attempt = 0;; ++attempt) {
        if (m_table.tryLockForWrite(TableWaitMs)) {
            m_tableHeld = true;
            if (TryEntries(locks()))
                return;
            m_tableHeld = false;
            m_table.unlock();
            KTModelTestHooks::EditRetried();
        }
        if (!reported && waiting.elapsed() > ReportAfterMs) {
            reported = true;
            VL_LOG(QStringLiteral("An edit of the layers or channels has waited %1 s for one in use")
                       .arg(waiting.elapsed() / 1000));
        }
        Pause(attempt);
    }
}

KTTableEdit::~KTTableEdit()
{
    Unlock();
}

bool KTTableEdit::TryEntries(const std::vector<QReadWriteLock*>& locks)
{
    m_held.reserve(locks.size());
    for (QReadWriteLock* lock : locks) {
        if (!lock->tryLockForWrite()) {
            ReleaseEntries();
            return false;
        }
        m_held.push_back(lock);
    }
    return true;
}

void KTTableEdit::ReleaseEntries()
{
    for (auto it = m_held.rbegin(); it != m_held.rend(); ++it)
        (*it)->unlock();
    m_held.clear();
}

void KTTableEdit::Release(QReadWriteLock* lock)
{
    const auto it = std::find(m_held.begin(), m_held.end(), lock);
    if (it == m_held.end())
        return;
    (*it)->unlock();
    m_held.erase(it);
}

void KTTableEdit::Unlock()
{
    ReleaseEntries();
    if (m_tableHeld) {
        m_tableHeld = false;
        m_table.unlock();
    }
}
