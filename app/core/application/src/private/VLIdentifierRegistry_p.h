#pragma once

// The registry rules that the adjustment and brush tool managers share:
// objects keyed by their own identifier (asked once, at registration), one
// identifier and one pointer at most once, registration order kept, and every
// change made under one plain mutex so that the map and the list always move
// together. The managers emit their signals after the mutex is released.

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

template <class T>
class VLIdentifierRegistry
{
public:
    enum class Outcome
    {
        Unchanged, // null or registered already: the caller answers true
        Added,
        Taken,     // another object holds the identifier
    };

    template <class IdOf>
    Outcome Register(T* object, IdOf idOf, QString* id)
    {
        QMutexLocker locker(&m_mutex);
        if (!object)
            return Outcome::Unchanged;
        for (auto it = m_map.cbegin(); it != m_map.cend(); ++it) {
            if (it.value() == object)
                return Outcome::Unchanged;
        }
        *id = idOf(object);
        if (m_map.contains(*id))
            return Outcome::Taken;
        m_map.insert(*id, object);
        m_order.append(*id);
        return Outcome::Added;
    }

    // The object removed, or null when the identifier is not registered.
    T* Unregister(const QString& id)
    {
        QMutexLocker locker(&m_mutex);
        auto it = m_map.find(id);
        if (it == m_map.end())
            return nullptr;
        T* object = it.value();
        m_map.erase(it);
        m_order.removeOne(id);
        return object;
    }

    T* Get(const QString& id) const
    {
        QMutexLocker locker(&m_mutex);
        return m_map.value(id, nullptr);
    }

    QString IdOf(T* object) const
    {
        QMutexLocker locker(&m_mutex);
        if (!object)
            return QString();
        for (auto it = m_map.cbegin(); it != m_map.cend(); ++it) {
            if (it.value() == object)
                return it.key();
        }
        return QString();
    }

    QStringList Registered() const
    {
        QMutexLocker locker(&m_mutex);
        return m_order;
    }

private:
    mutable QMutex m_mutex;
    QMap<QString, T*> m_map;
    QStringList m_order;
};
