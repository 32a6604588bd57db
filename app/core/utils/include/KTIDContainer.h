#pragma once

// Hands out unique string identifiers and remembers which are taken. Each
// document keeps one for its layers, the style store one for its styles and
// the plug-ins one per object for their sessions.
//
// Every operation is atomic on its own, so a container may be shared between
// threads without further care. Lock()/Unlock() remain for callers that need
// several operations to appear as one (check, then register); they guard a
// separate mutex, so the single operations may be called while it is held.

#include <QMutex>
#include <QSet>
#include <QString>

class KTIDContainer
{
public:
    KTIDContainer();
    ~KTIDContainer();

    KTIDContainer(const KTIDContainer&) = delete;
    KTIDContainer& operator=(const KTIDContainer&) = delete;

    // A fresh braced UUID text that is not registered at the time of the
    // call. It is not registered by this call.
    QString GenerateID() const;
    // False, and no change, when the identifier is already registered.
    bool RegisterID(const QString& id);
    // Generates and registers in one step; no other thread can take the
    // identifier in between.
    QString CreateAndRegisterID();
    bool IsRegisteredID(const QString& id) const;
    void UnregisterID(const QString& id);
    void Clear();

    void Lock();
    void Unlock();

private:
    QString GenerateUnlocked() const;

    QMutex m_sequenceMutex;       // Lock()/Unlock(), for callers' sequences
    mutable QMutex m_dataMutex;   // guards m_ids inside each operation
    QSet<QString> m_ids;
};
