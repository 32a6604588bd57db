/*
 * Asks the kernel who is at the other end of a local socket, and accepts a peer that runs under
 * this process's effective user. A positive expectedPid must match too; zero or less accepts any
 * process.
 */
#include "VLLocalPeer.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

bool VLLocalPeer::Credentials(qintptr descriptor, qint64* pid, quint32* uid)
{
    if (descriptor < 0)
        return false;
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof(credentials))
        return false;
    // Either output may be null, and neither is written on failure.
    if (pid)
        *pid = credentials.pid;
    if (uid)
        *uid = credentials.uid;
    return true;
}

bool VLLocalPeer::IsTrusted(qintptr descriptor, qint64 expectedPid)
{
    qint64 pid = -1;
    quint32 uid = 0;
    if (!Credentials(descriptor, &pid, &uid))
        return false;
    return uid == ::geteuid() && (expectedPid <= 0 || pid == expectedPid);
}
