#pragma once

// Positioned transfers of a whole length: resumed after interruptions and
// partial transfers, never moving the descriptor's own position, so several
// threads may use one descriptor at once.

#include <QtGlobal>

// The bytes read from the descriptor at the position (fewer at the end of the
// file), or -1 on an error or an invalid descriptor or position.
qint64 VLReadAt(int fd, qint64 position, char* data, qint64 length);
// The bytes written at the position (fewer when the device takes nothing
// more), or -1 on an error or an invalid descriptor or position.
qint64 VLWriteAt(int fd, qint64 position, const char* data, qint64 length);
