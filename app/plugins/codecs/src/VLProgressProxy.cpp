/*
 * Passes a job's progress on as signals and drops repeats. The Change methods store the new state
 * first and then send through SendUnlessSilenced, so a value held back by a cancel still counts as
 * the last one.
 */
#include "VLProgressProxy.h"

#include <QReadLocker>
#include <QReadWriteLock>

VLProgressProxy::VLProgressProxy(QReadWriteLock* lock, const bool* cancelled, QObject* parent)
    : QObject(parent), m_lock(lock), m_cancelled(cancelled)
{
}

VLProgressProxy::~VLProgressProxy() = default;

void VLProgressProxy::SetSilentOnceCancelled()
{
    m_silentOnceCancelled = true;
}

template <typename Send>
void VLProgressProxy::SendUnlessSilenced(Send send)
{
    if (!m_silentOnceCancelled || !m_lock || !m_cancelled) {
        send();
        return;
    }
    // The lock stays held while the signal is sent, so the flag can't be set under the write lock
    // in between. A directly connected slot runs inside it and must not take that lock for
    // writing.
    QReadLocker locker(m_lock);
    if (!*m_cancelled)
        send();
}

void VLProgressProxy::ChangeRange(int minimum, int maximum)
{
    if (minimum == m_minimum && maximum == m_maximum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    SendUnlessSilenced([&] { emit RangeChanged(minimum, maximum); });
}

void VLProgressProxy::ChangeStage(const QString& name, int stage)
{
    if (stage != -1 && stage == m_stage)
        return;
    m_stage = stage;
    SendUnlessSilenced([&] { emit StageChanged(name); });
}

void VLProgressProxy::ChangeValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    SendUnlessSilenced([&] { emit ValueChanged(value); });
}

bool VLProgressProxy::IsCanceled() const
{
    // Without a lock or a flag the job can't be cancelled.
    if (!m_lock || !m_cancelled)
        return false;
    QReadLocker locker(m_lock);
    return *m_cancelled;
}
