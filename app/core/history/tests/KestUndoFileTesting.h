#pragma once

// Command data through a real undo file, for the tests of damaged files,
// and a writer that fails from a chosen value on, as a full disk would.

#include "KestReaderWriter.h"

#include "KestCommandData.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

class KestUndoFile
{
public:
    // Writes the data's payload and closes the file.
    bool Write(KestCommandData& data)
    {
        m_io = std::make_unique<KestReaderWriter>();
        return m_io->Open(m_dir.filePath(QStringLiteral("~velxtmp.test"))) && data.Serialize(m_io.get()) &&
               m_io->Close();
    }
    QString FileName() const { return m_io ? m_io->GetFileName() : QString(); }
    qint64 Size() const { return QFile(FileName()).size(); }
    bool Truncate(qint64 size) { return QFile(FileName()).resize(size); }
    // Reads the file back into the data (any data object).
    bool ReadInto(KestCommandData& data)
    {
        if (!m_io || !m_io->Open(QString()))
            return false;
        const bool read = data.Deserialize(m_io.get());
        m_io->Close();
        return read;
    }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/undo-file-XXXXXX")};
    std::unique_ptr<KestReaderWriter> m_io;
};

// Accepts the first `good` values and refuses every one after them.
class KestFailingWriter : public IWriter
{
public:
    explicit KestFailingWriter(int good) : m_left(good) {}

    bool Write(const QImage&) override { return Next(); }
    bool Write(int) override { return Next(); }
    bool Write(unsigned int) override { return Next(); }
    bool Write(double) override { return Next(); }
    bool Write(const QList<KTPathElement>&) override { return Next(); }
    bool Write(const QList<QPair<QList<KTPathElement>, int>>&) override { return Next(); }
    bool Write(const QPainterPath&) override { return Next(); }
    bool Write(const QPoint&) override { return Next(); }
    bool Write(const QPointF&) override { return Next(); }
    int Write(const char*, int length) override { return Next() ? length : -1; }
    bool Write(const QRect&) override { return Next(); }
    bool Write(const QSize&) override { return Next(); }
    bool Write(const QString&) override { return Next(); }
    bool Write(const QTransform&) override { return Next(); }
    bool Write(const VLImage<KTRGBA32i, 128, 128>&) override { return Next(); }
    bool Write(const QBrush&) override { return Next(); }
    bool Write(const QMatrix4x4&) override { return Next(); }
    bool Write(const QFont&) override { return Next(); }
    bool Write(const QByteArray&) override { return Next(); }
    bool Write(const GuideItem&) override { return Next(); }
    bool Write(const QLineF&) override { return Next(); }

    // Values asked for after the first refusal.
    int AfterFailure() const { return m_after; }

private:
    bool Next()
    {
        if (m_left > 0) {
            --m_left;
            return true;
        }
        ++m_after;
        return false;
    }

    int m_left;
    int m_after = -1;
};
