#pragma once

// How the program opens the settings and preset files it reads at start
// (brush presets, crop and gradient presets, document templates, and every
// settings file of the user's folders). Such a path is the user's to fill: a
// FIFO, a device or a folder placed there must not hold the start for ever
// (opening a FIFO for reading waits for a writer), so the file is opened
// without blocking and used only when it is a regular file (a link to one
// included). A file larger than any such file could be (a sparse file of
// gigabytes) is never read. And a file that does not read as it should is
// kept aside as "<file>.bad" before anything writes it again, so what the
// user had can still be mended.

#include <QString>
#include <QtGlobal>

#include <functional>

class QFile;
class QSettings;

namespace VLSettingsFileAccess {

// Far above any real settings or preset file: a file past it is not read.
constexpr qint64 kMaximumFileBytes = 64LL * 1024 * 1024;

// Opens file for reading on a descriptor of path (so file keeps no name:
// callers name the path themselves). False when the path names nothing
// (nothing is there, or a part of the path is no folder: *why then empty)
// or something that is not a regular file, holds more than maximumBytes or
// cannot be opened (*why then says so); true with *why empty.
bool OpenForReading(QFile& file, const QString& path, QString* why, qint64 maximumBytes = kMaximumFileBytes);

// "<path>.bad": where a damaged file is kept first.
QString KeptPath(const QString& path);

// Keeps the regular file at path aside under kept (KeptPath(path) when
// empty). An older copy is never replaced: when that name is taken, the
// first free numbered name is used ("x.bad", "x.2.bad", "x.3.bad", ...),
// unless one of the copies there holds the same bytes already, which then
// serves. A file larger than maximumBytes is moved there by renaming (never
// read, never copied), so path is free afterwards. False when nothing could
// be kept (a missing file and one that is no regular file included); *keptAs
// names the copy on success.
bool KeepAside(const QString& path, const QString& kept = QString(), QString* keptAs = nullptr,
               qint64 maximumBytes = kMaximumFileBytes);

// Makes every key of an INI file that settings holds readable: to be called
// on it, with no group begun, before its first lookup. Qt reads the sections
// of such a file as they are asked for, and looks a key "a/x" up only in the
// last section whose name sorts before it: beside a section "[a/b]" (which
// no setValue writes, but a hand or another program may) the keys of "[a]"
// are not found until something lists the file's groups, which reads every
// section. What a read found would then hang on what the process read of
// the file before.
void ReadAllSections(QSettings& settings);

// Whether path names a regular file (a link to one included).
bool IsRegularFile(const QString& path);

// The gate of every QSettings on a path of the user's: true when one may
// read and write the file there (nothing is there yet, or a readable
// regular file of at most kMaximumFileBytes). A larger file is kept aside
// first (renamed, see KeepAside) and the path is then free. Otherwise false,
// and the settings of that file keep their defaults: the caller neither
// reads nor writes it, so nothing replaces what is there. Each path that is
// passed over or kept aside is logged and told to the user once per process
// (see SetNoticePresenter). A path under something that is no folder names
// nothing: CheckFolderWritable tells of such a folder.
bool SettingsFileUsable(const QString& path);

// Whether a file can be made in folder (made first when it is missing): the
// program writes its settings there on the way and at the exit, when no
// window is left to tell of it, so a folder that takes nothing (read-only,
// on a read-only file system, under a file) is told at the start, once,
// and the files of it that later cannot be written are only logged. probe,
// for tests, stands for the attempt and answers its errno (0: written).
bool CheckFolderWritable(const QString& folder, const std::function<int(const QString&)>& probe = {});

// Tells the user once that the settings file at path could not be written
// (a folder of the user's made read-only, a full disk): what changed holds
// for this session only. Logged only for a file of a folder
// CheckFolderWritable told of.
void NotifyNotWritten(const QString& path);

// Tells the user once per key in the process: through the presenter once
// one is installed, queued until then. The log has it at once.
void Notify(const QString& key, const QString& title, const QString& text);

// The program's way of telling the user (a message box that does not wait);
// notices queued before it came are handed to it at once. An empty one
// queues again.
using NoticePresenter = std::function<void(const QString& key, const QString& title, const QString& text)>;
void SetNoticePresenter(NoticePresenter presenter);

// For tests that meet a fixed path more than once in a process: every key
// may be told again, and nothing queued stays.
void ForgetNoticesForTesting();

} // namespace VLSettingsFileAccess
