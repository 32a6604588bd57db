#pragma once

// The single-instance check: a lock file named by the program's fixed key in
// the user's private runtime folder, locked for as long as the first
// instance runs. The system drops the lock with its holder, so a crashed
// instance never blocks a later start, and each user has a lock of their
// own. The file is not inherited by programs this one starts.

#include <QString>

class VLSingleInstanceLock
{
public:
    enum State { Acquired, HeldByAnother, Unavailable };

    // The lock file "<folder>/<key>.lock"; an empty folder means the
    // private runtime folder.
    explicit VLSingleInstanceLock(const QString& key, const QString& folder = QString());
    ~VLSingleInstanceLock();

    VLSingleInstanceLock(const VLSingleInstanceLock&) = delete;
    VLSingleInstanceLock& operator=(const VLSingleInstanceLock&) = delete;

    // Tries to take the lock without waiting.
    State Acquire();
    QString FileName() const;

private:
    QString m_fileName;
    int m_fd = -1;
};
