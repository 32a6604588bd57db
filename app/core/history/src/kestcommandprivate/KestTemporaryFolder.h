#pragma once

// The private folder of this process for undo temporary files under a
// temporary folder: "velmora-undo-XXXXXX", made with a random name and mode
// 0700 on first use, so no other user can see, plant or link the files in
// it. It is made again when it went missing (a cleaner of the temporary
// folder) and refused when it is no longer a folder of this user that only
// this user can enter. Each undo stack holds its temporary folder while it
// lives (AcquireFolder, ReleaseFolder): when the last one goes, the private
// folder goes with it if nothing but its lock is left, and at exit the
// process removes the other folders it made once they are empty. Each folder holds a lock file (".lock", flock) while its
// process lives, so the undo data that a crash left behind can be told from
// a running program's and removed at the next start.

#include <QString>

namespace KestTemporaryFolder {

// The private folder under `temporaryFolder`, made when needed; an empty
// string (logged) when it cannot be made.
QString PrivateFolder(const QString& temporaryFolder);

// The private folder under `temporaryFolder` when this process has made one,
// else an empty string; makes nothing.
QString ExistingPrivateFolder(const QString& temporaryFolder);

// Counts one more (one fewer) undo stack writing under `temporaryFolder`;
// the last release removes the private folder there when it holds nothing
// but its lock. A later PrivateFolder makes a new one.
void AcquireFolder(const QString& temporaryFolder);
void ReleaseFolder(const QString& temporaryFolder);

// Removes the undo folders of this user under `temporaryFolder` whose lock
// no process holds (left by a crash), with their files; the number removed.
// Folders of other users, links and folders without a lock stay.
int RemoveStaleFolders(const QString& temporaryFolder);

} // namespace KestTemporaryFolder
