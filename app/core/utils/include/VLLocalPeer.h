#pragma once

// Who is at the other end of a connected local socket, as the kernel tells
// it (SO_PEERCRED): the peer's process and user. Local sockets of the
// program admit peers of the same user only.

#include <QtGlobal>

class VLLocalPeer
{
public:
    // False when the descriptor tells no peer.
    static bool Credentials(qintptr descriptor, qint64* pid, quint32* uid);
    // True when the peer runs as this user and, when `expectedPid` is
    // positive, is that process.
    static bool IsTrusted(qintptr descriptor, qint64 expectedPid = -1);
};
