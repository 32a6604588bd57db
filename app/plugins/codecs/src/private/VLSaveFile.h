#pragma once

// The file a writer of the plug-in writes through: a QSaveFile, which puts
// the new file in place only when it is whole, and tells a full disk apart
// from other write errors. The system reports a write that found no room
// (ENOSPC) as the device's resource error; the writers then report the
// insufficient-space status, whatever step of theirs met it.

#include <QSaveFile>

#include <atomic>

class VLSaveFile : public QSaveFile
{
public:
    explicit VLSaveFile(const QString& name);

    // Whether a write, a flush or the commit failed for lack of space (read
    // before the file is given up, which clears its error).
    bool OutOfSpace() const { return m_outOfSpace || IsNoSpaceError(*this); }

    // Whether the device's last error is the system's report of a write into
    // a full disk.
    static bool IsNoSpaceError(const QFileDevice& file) { return file.error() == QFileDevice::ResourceError; }

    // For tests: every file opened after this call fails as on a full disk
    // once `bytes` bytes were written to it (the write that would pass the
    // count and all after it); a negative count lifts it.
    static void SetSpaceLimit(qint64 bytes);

protected:
    qint64 writeData(const char* data, qint64 length) override;

private:
    qint64 m_limit;
    qint64 m_written = 0;
    bool m_outOfSpace = false;
};
