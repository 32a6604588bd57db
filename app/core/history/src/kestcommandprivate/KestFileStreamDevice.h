#pragma once

// The device the undo temporary files are streamed through: a buffered view
// of one managed file. A payload is thousands of small values (a tile's
// index, its size, its bytes); the managed file hands every transfer to the
// file I/O thread and waits for it, so this device reads ahead and gathers
// writes into blocks of kBlockSize and moves them in single transfers.
//
// It opens for reading or for writing at position 0 of the open file. It is
// random access: size() is the file's size (with what is gathered) and
// bytesAvailable() what is left of it, which readers use to refuse counts the
// rest of the file cannot hold. A failed transfer fails this and every later
// write; Flush and close report it.

#include <QByteArray>
#include <QIODevice>

class KTManagedFile;

class KestFileStreamDevice : public QIODevice
{
public:
    static constexpr qint64 kBlockSize = 1 << 20;

    explicit KestFileStreamDevice(KTManagedFile* file);
    ~KestFileStreamDevice() override;

    // ReadOnly or WriteOnly, over the managed file, which must be open.
    bool open(OpenMode mode) override;
    void close() override;
    // Writes what is gathered; false when any write so far failed.
    bool Flush();
    bool HasFailed() const { return m_failed; }

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxLength) override;
    qint64 writeData(const char* data, qint64 length) override;

private:
    KTManagedFile* m_file;
    QByteArray m_buffer;
    qint64 m_bufferStart = 0; // file position of m_buffer's first byte
    qint64 m_position = 0;
    qint64 m_fileSize = 0;
    bool m_failed = false;
};
