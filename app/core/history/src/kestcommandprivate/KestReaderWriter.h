#pragma once

// The reader and writer of one undo temporary file (IReader and IWriter over
// one managed file of priority Normal, streamed through KestFileStreamDevice).
//
// The first Open creates the file for writing; every later Open reopens the
// same file for reading, whatever name it is given. The file is created
// exclusively with mode 0600 and never through a link: when the name is
// taken a suffix "_N" is added. Each value goes through a fresh QDataStream
// with Qt's defaults (big-endian, 64-bit doubles); the file position carries
// from one value to the next.
//
// Once a value has been read, nothing is written any more. A value that
// fails to write or read makes every later one fail until the next Open.
// Destroying the object closes the file and deletes it from disk. It is used
// by one thread at a time: the serializer's worker while it writes, the GUI
// thread while it reads back.

#include "IReader.h"
#include "IWriter.h"

#include <QString>

#include <memory>

class KTManagedFile;
class KestFileStreamDevice;
class QDataStream;

class KestReaderWriter : public IReader, public IWriter
{
public:
    KestReaderWriter();
    ~KestReaderWriter() override;

    KestReaderWriter(const KestReaderWriter&) = delete;
    KestReaderWriter& operator=(const KestReaderWriter&) = delete;

    // Without a file yet: creates `fileName` (or a free variant of it) and
    // opens it for writing. With one: reopens it for reading; false, logged
    // as "Open fail. File already opened only for read.", while it is open.
    bool Open(const QString& fileName);
    bool Seek(qint64 position);
    // Closes the file; false when what was written did not reach it in full.
    bool Close();
    // Closes and deletes the file; the next Open creates a new one.
    void Discard();

    bool IsOpen() const;
    // The file's name; empty before the first Open.
    QString GetFileName() const { return m_fileName; }

    bool Write(const QImage& value) override;
    bool Write(int value) override;
    bool Write(unsigned int value) override;
    bool Write(double value) override;
    bool Write(const QList<KTPathElement>& value) override;
    bool Write(const QList<QPair<QList<KTPathElement>, int>>& value) override;
    bool Write(const QPainterPath& value) override;
    bool Write(const QPoint& value) override;
    bool Write(const QPointF& value) override;
    int Write(const char* data, int length) override;
    bool Write(const QRect& value) override;
    bool Write(const QSize& value) override;
    bool Write(const QString& value) override;
    bool Write(const QTransform& value) override;
    bool Write(const VLImage<KTRGBA32i, 128, 128>& value) override;
    bool Write(const QBrush& value) override;
    bool Write(const QMatrix4x4& value) override;
    bool Write(const QFont& value) override;
    bool Write(const QByteArray& value) override;
    bool Write(const GuideItem& value) override;
    bool Write(const QLineF& value) override;

    bool Read(QImage& value) override;
    bool Read(int& value) override;
    bool Read(unsigned int& value) override;
    bool Read(double& value) override;
    bool Read(QList<KTPathElement>& value) override;
    bool Read(QList<QPair<QList<KTPathElement>, int>>& value) override;
    bool Read(QPainterPath& value) override;
    bool Read(QPoint& value) override;
    bool Read(QPointF& value) override;
    int Read(char* data, int length) override;
    bool Read(QRect& value) override;
    bool Read(QSize& value) override;
    bool Read(QString& value) override;
    bool Read(QTransform& value) override;
    bool Read(VLImage<KTRGBA32i, 128, 128>& value) override;
    bool Read(QBrush& value) override;
    bool Read(QMatrix4x4& value) override;
    bool Read(QFont& value) override;
    bool Read(QByteArray& value) override;
    bool Read(GuideItem& value) override;
    bool Read(QLineF& value) override;
    bool ReadCount(int& count, int bytesEach) override;

private:
    bool CreateForWriting(const QString& fileName);
    bool OpenForReading();
    void CloseFile();
    void RemoveFile();

    // Runs one write or read on a fresh stream over the file, guarded: false
    // when the object may not write or read now, when the stream fails, or
    // when the operation throws; a failure is remembered.
    template <typename Operation>
    bool Writing(Operation operation);
    template <typename Operation>
    bool Reading(Operation operation);

    std::unique_ptr<KTManagedFile> m_file;
    std::unique_ptr<KestFileStreamDevice> m_device;
    QString m_fileName;
    bool m_readMark = false;
    bool m_failed = false;
};
