#pragma once

// The user's private folders on this platform. Local sockets (the batch
// program's pipe, the single-instance channel, the watchdog's server) live in
// one private per-user runtime folder, so no other user can take their names
// or connect to them; page files live in a private folder of their own. Both
// are checked here, in one place, and both move to the user's cache folder
// when their name in a shared folder is taken by something not ours.
//
// Runtime folder, the first that serves:
//  1. $XDG_RUNTIME_DIR when it is set, absolute and private to this user;
//  2. "velmora-<uid>" in the temporary folder, made with mode 0700;
//  3. when that name is taken by something not ours (a link, not a folder,
//     another user's folder), "velmora-runtime-<host>" in the user's cache
//     folder in the home, made with mode 0700: no other user can claim a name
//     there. Why the shared name was passed over is logged.
// A folder that is a link, not a folder or not this user's is never used.

#include <QString>

#include <functional>

class VLRuntimeFolder
{
public:
    // The private runtime folder, made when missing; empty when none of the
    // places can be made private.
    static QString Path();
    // Logs why the runtime folder is not the shared name, when it is not
    // (Path() says so once per reason, which may be before a log is open).
    static void LogChoice();
    // The full path of the local socket `name` inside the runtime folder;
    // empty when there is no private runtime folder.
    static QString SocketPath(const QString& name);
    // `name` keyed by the desktop session this process belongs to (its X
    // display, else its Wayland display): the names of one instance per
    // user and display. Without a display, `name` itself.
    static QString PerDisplay(const QString& name);
    // The desktop session that these values of DISPLAY and WAYLAND_DISPLAY
    // name, as PerDisplay keys it: the X display without its screen number,
    // else the Wayland display; empty without either.
    static QString DisplayOf(const QString& x11, const QString& wayland);

    // A real folder (no link) of this user that no one else may enter.
    static bool IsPrivateFolder(const QString& path);
    // Makes the folder with mode 0700 when it is missing and tightens the
    // mode of an existing folder of this user. False when the path is a
    // link, not a folder, not this user's or cannot be made private.
    static bool MakePrivateFolder(const QString& path);

    // `shared`, a name in a folder other users may write, made private
    // (MakePrivateFolder); when that name is taken by something not ours (a
    // link, not a folder, another user's folder), "<fallbackName>-<host>" in
    // the user's cache folder, made with mode 0700. Why the shared name was
    // passed over is logged once (`what` names the folder there). Empty
    // when neither can be made private.
    static QString PrivateFolderOrFallback(const QString& shared, const QString& fallbackName, const QString& what);
    // The folder PrivateFolderOrFallback gives when it exists and is
    // private, else empty; makes nothing.
    static QString ExistingPrivateFolderOrFallback(const QString& shared, const QString& fallbackName);

    // Tests: the owner a folder is taken to have (a user id, or -1 for its
    // real owner), so a folder of another user can be planted without a
    // second account. An empty function restores the real owners.
    using OwnerOverride = std::function<qint64(const QString& path)>;
    static void SetOwnerOverrideForTesting(OwnerOverride owner);
};
