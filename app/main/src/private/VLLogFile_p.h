#pragma once

// What the crash handlers need of the log: its descriptor and a lock they
// can try without waiting, so a handler that runs while the log is being
// written (or crashed inside the writer) still gets its line out.

#include <QtGlobal>

namespace VLLogFilePrivate {

// The open log file's descriptor, or -1.
int Descriptor();
// Try-lock and unlock of the log lock, for signal handlers.
bool TryLock();
void Unlock();

// For tests: the size at which the log starts again (0: the program's own).
void SetSizeLimitForTesting(qint64 bytes);

// For tests: closes the log file and forgets its name and the remembered
// messages, with Qt's default handler back in place.
void ResetForTesting();

} // namespace VLLogFilePrivate
