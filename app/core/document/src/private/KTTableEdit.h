#pragma once

// The locks of an edit that changes a table of entries (the layer table, the
// channel list): the table's lock for writing and, while it is held, the lock
// of every entry the edit names, all for writing.
//
// Readers take them the other way round. A locker takes an entry's lock by
// its index under the table's read lock and lets the table go; the getters
// then ask for the table again while the entry stays locked. An edit that
// held the table and waited for such an entry would wait for a reader who
// waits for the edit, and both would wait forever. So an edit never waits
// with the table held: it tries each entry's lock, and when one is busy it
// lets go of everything, gives the holder a moment and starts again. The
// table itself is asked for with a bounded wait, because a writer waiting for
// it holds back new readers, the one a current reader may wait for among them.
//
// Edits that insert, move or delete entries lock every entry, so an index a
// locker holds keeps naming its entry until the locker lets go.

#include <QReadWriteLock>

#include <functional>
#include <vector>

class KTTableEdit
{
public:
    // Gives, with the table held, the entry locks the edit needs (each once).
    using Locks = std::function<std::vector<QReadWriteLock*>()>;

    // Returns with the table and every lock Locks gives held for writing.
    KTTableEdit(QReadWriteLock& table, const Locks& locks);
    ~KTTableEdit();
    KTTableEdit(const KTTableEdit&) = delete;
    KTTableEdit& operator=(const KTTableEdit&) = delete;

    // Lets go of one entry's lock, before the entry (and its lock) is deleted.
    void Release(QReadWriteLock* lock);
    // Lets go of every lock, the table's last.
    void Unlock();

private:
    bool TryEntries(const std::vector<QReadWriteLock*>& locks);
    void ReleaseEntries();

    QReadWriteLock& m_table;
    std::vector<QReadWriteLock*> m_held;
    bool m_tableHeld = false;
};
