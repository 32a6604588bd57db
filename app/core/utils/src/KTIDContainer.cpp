/*
 * Generates unique identifiers and keeps the set of registered ones, guarded by m_dataMutex. Lock
 * and Unlock use a second mutex, so a caller can hold a sequence of calls together without
 * blocking itself, but only against others that also use Lock.
 */
#include "KTIDContainer.h"

#include <QMutexLocker>
#include <QUuid>

KTIDContainer::KTIDContainer() = default;

KTIDContainer::~KTIDContainer() = default;

// The caller must hold m_dataMutex.
QString KTIDContainer::GenerateUnlocked() const
{
    QString id = QUuid::createUuid().toString();
    while (m_ids.contains(id))
        id = QUuid::createUuid().toString();
    return id;
}

// The identifier is not reserved: until RegisterID accepts it, another caller may register the
// same one.
QString KTIDContainer::GenerateID() const
{
    QMutexLocker locker(&m_dataMutex);
    return GenerateUnlocked();
}

bool KTIDContainer::RegisterID(const QString& id)
{
    QMutexLocker locker(&m_dataMutex);
    if (m_ids.contains(id))
        return false;
    m_ids.insert(id);
    return true;
}

QString KTIDContainer::CreateAndRegisterID()
{
    // Generating and registering under one lock: no other thread can take
    // the identifier in between, so registering cannot fail.
    QMutexLocker locker(&m_dataMutex);
    const QString id = GenerateUnlocked();
    m_ids.insert(id);
    return id;
}

bool KTIDContainer::IsRegisteredID(const QString& id) const
{
    QMutexLocker locker(&m_dataMutex);
    return m_ids.contains(id);
}

void KTIDContainer::UnregisterID(const QString& id)
{
    QMutexLocker locker(&m_dataMutex);
    m_ids.remove(id);
}

void KTIDContainer::Clear()
{
    QMutexLocker locker(&m_dataMutex);
    m_ids.clear();
}

void KTIDContainer::Lock()
{
    m_sequenceMutex.lock();
}

void KTIDContainer::Unlock()
{
    m_sequenceMutex.unlock();
}
