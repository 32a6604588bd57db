#pragma once

// How the program opens the settings and preset files it reads at start
// (brush presets, crop and gradient presets, document templates). Such a
// path is the user's to fill: a FIFO, a device or a folder placed there must
// not hold the start for ever (opening a FIFO for reading waits for a
// writer), so the file is opened without blocking and used only when it is a
// regular file (a link to one included). And a file that does not read as it
// should is copied aside as "<file>.bad" before anything writes it again, so
// what the user had can still be mended.

#include <QString>

class QFile;

namespace VLSettingsFileAccess {

// Opens file for reading on a descriptor of path (so file keeps no name:
// callers name the path themselves). False when the path names nothing
// (*why then empty) or something that is not a regular file or cannot be
// opened (*why then says so); true with *why empty.
bool OpenForReading(QFile& file, const QString& path, QString* why);

// "<path>.bad": where a damaged file is kept.
QString KeptPath(const QString& path);

// Copies the regular file at path to kept (KeptPath(path) when empty), an
// older copy replaced; false when nothing could be copied (a missing file
// and one that is no regular file included).
bool KeepAside(const QString& path, const QString& kept = QString());

// Whether path names a regular file (a link to one included).
bool IsRegularFile(const QString& path);

} // namespace VLSettingsFileAccess
