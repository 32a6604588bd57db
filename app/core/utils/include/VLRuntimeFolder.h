#pragma once

// The user's private folders on this platform. Local sockets (the batch
// program's pipe, the single-instance channel, the watchdog's server) live in
// one private per-user runtime folder, so no other user can take their names
// or connect to them; page files live in a private folder of their own. Both
// are checked here, in one place.
//
// Runtime folder: $XDG_RUNTIME_DIR when it is set, absolute and private to
// this user; otherwise "velmora-<uid>" in the temporary folder, made with
// mode 0700. A folder that is a link, not a folder or not this user's is
// refused (an empty path and a log line).

#include <QString>

class VLRuntimeFolder
{
public:
    // The private runtime folder, made when missing; empty when refused.
    static QString Path();
    // The full path of the local socket `name` inside the runtime folder;
    // empty when there is no private runtime folder.
    static QString SocketPath(const QString& name);

    // A real folder (no link) of this user that no one else may enter.
    static bool IsPrivateFolder(const QString& path);
    // Makes the folder with mode 0700 when it is missing and tightens the
    // mode of an existing folder of this user. False when the path is a
    // link, not a folder, not this user's or cannot be made private.
    static bool MakePrivateFolder(const QString& path);
};
