#pragma once

// The check of the program's temporary folder before the first instance
// makes its managers: the folder's file system must have 7,486,832,640 bytes
// free for the user, the folder must exist or be creatable, and a file must
// be writable in it. When a test fails the user may choose another folder
// (VLTemporaryFolderSelection), and the whole check runs again on it, or end
// the program. Whatever happens, the folder stored in the end goes to the
// file I/O manager.
//
// The folder's root is the mount point of the file system that holds it
// (its nearest existing ancestor), and the free space is read there.

#include <QString>
#include <QtGlobal>

class KTMessageBox;

constexpr quint64 kRequiredTemporarySpace = 7486832640ULL;

bool CheckTemporaryFolder();
bool HasEnoughFreeSpace(const QString& folder);
QString GenerateRandomString(int length);

// The mount point of the file system holding the folder; empty for an empty
// path.
QString GetRootPath(const QString& folder);
// The folder itself when it exists, else its nearest existing ancestor.
QString NearestExistingFolder(const QString& folder);
// Bytes available to the user where the folder lies (0 when unknown).
quint64 AvailableSpaceOf(const QString& folder);

// The three questions of the check: the folder's root, the folder, nothing.
enum TemporaryFolderBox { InsufficientSpaceBox, CannotCreateBox, CannotWriteBox };
KTMessageBox* CreateTemporaryFolderBox(TemporaryFolderBox which, const QString& argument);

// The stored temporary folder ("ApplicationTemporaryPath"), or the system's.
QString StoredTemporaryFolder();

// Deletes what earlier runs of the program left behind when they ended
// without cleaning up: the tile store's page files and the undo data no
// running process holds, in the stored temporary folder and in the
// system's. Runs at start, before the check of the folder.
void RemoveStaleFilesOfEarlierRuns();

// At a clean end: the page folder in the temporary folder goes when it is
// empty. A page file loses its name once it is mapped, so only the file
// another running instance is making may be there, and then it stays.
void RemoveEmptyPageFolder();
