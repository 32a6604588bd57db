#pragma once

// A file whose data transfers run on the process-wide file I/O thread
// (KTFileIOManager). Every read or write is queued with the file's priority
// and the caller waits until the thread has moved the bytes. The device is
// always opened unbuffered, so each read or write reaches the thread at once
// and the file's position is exactly the logical position kept here.

#include <QFile>

class KTFileIOManager;

class KTManagedFile : public QFile
{
    Q_OBJECT

public:
    enum Priority
    {
        AboveNormal = 0,
        Normal = 1
    };

    KTManagedFile(const QString& name, Priority priority);
    explicit KTManagedFile(Priority priority = Normal);

    Priority GetPriority() const { return m_priority; }

    // Opens as QFile does, always unbuffered. The logical position starts
    // at 0 (at the end for Append); over an open descriptor or stream it
    // starts at that handle's offset.
    bool open(OpenMode mode) override;
    bool open(FILE* stream, OpenMode mode, FileHandleFlags handleFlags = DontCloseHandle);
    bool open(int fd, OpenMode mode, FileHandleFlags handleFlags = DontCloseHandle);

    // Records the position for the next transfer; the file itself is not
    // moved (transfers are positioned). False only for a negative position.
    bool seek(qint64 pos) override;
    qint64 pos() const override;

    // Transfers at an explicit position; the logical position then lies
    // after the bytes moved. -1 on failure.
    qint64 read(char* data, qint64 length, qint64 position);
    qint64 write(const char* data, qint64 length, qint64 position);
    using QFile::read;
    using QFile::write;

protected:
    qint64 readData(char* data, qint64 maxLength) override;
    qint64 writeData(const char* data, qint64 length) override;

    // The transfers of one block, run on the I/O thread: positioned reads
    // and writes on the open file, so no shared file offset is touched from
    // that thread. They return the bytes moved, or -1 on an error. Virtual so
    // that tests can stand in for a device.
    virtual qint64 CallReadData(qint64 position, char* data, qint64 length);
    virtual qint64 CallWriteData(qint64 position, const char* data, qint64 length);

private:
    friend class KTFileIOManager;

    // Keeps the device's own position in line with the logical one.
    void SyncDevicePosition();

    Priority m_priority;
    qint64 m_position = 0;
};
