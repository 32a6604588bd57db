/*
 * Stores typed values in one temporary file and reads them back. The values carry no type tags, so
 * reads must repeat the order and types of the writes. The Write and Read overloads pass a small
 * operation to Writing or Reading, which check the state, run it on a new QDataStream over the
 * device and record failure in m_failed; after that, calls of the same session are refused. The
 * first Open creates the file, and an Open after Close reads it, until Discard forgets the name.
 * The file is removed with the object.
 */
#include "KestReaderWriter.h"

#include "KestFileStreamDevice.h"
#include "KestImageStream.h"
#include "LogDebug.h"

#include <GuideItem.h>
#include <KTManagedFile.h>
#include <KTPathElement.h>

#include <QBrush>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QMatrix4x4>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A name taken by something else gets a suffix; past this many the write
// gives up.
constexpr int kNameAttempts = 100;

// A painter path's element: type (int32) and two doubles.
constexpr qint64 kPathElementBytes = 20;

// QDataStream keeps the first status that is not Ok, so an earlier ReadPastEnd is not replaced.
bool Corrupt(QDataStream& stream)
{
    stream.setStatus(QDataStream::ReadCorruptData);
    return false;
}

// Creating, reopening and unlinking all convert the name here, so they address the same file.
QByteArray NativeName(const QString& fileName)
{
    return QFile::encodeName(QDir::toNativeSeparators(fileName));
}

// QDataStream's byte-array framing: length (0xFFFFFFFF for a null array),
// then the bytes; a length the rest of the file cannot hold is refused.
bool ReadByteArray(QDataStream& stream, QByteArray& value)
{
    value = QByteArray();
    quint32 length = 0;
    stream >> length;
    if (stream.status() != QDataStream::Ok)
        return false;
    // Null and empty arrays stay distinct: this marker leaves the value null, while length 0 gives
    // an empty array that is not null.
    if (length == 0xFFFFFFFFu)
        return true;
    if (qint64(length) > KestImageStream::BytesLeft(stream))
        return Corrupt(stream);
    value.resize(int(length));
    if (length == 0)
        value = QByteArray("");
    return stream.readRawData(value.data(), int(length)) == int(length);
}

// A value written with Qt's own operator into a byte array of its own, which
// goes into the file with the byte-array framing.
template <typename T>
bool WriteNested(QDataStream& stream, const T& value)
{
    // The block's length bounds what Qt's operator can consume on reading, however the value is
    // built. A failure of the outer stream is left for Writing to notice.
    QByteArray bytes;
    QDataStream inner(&bytes, QIODevice::WriteOnly);
    inner << value;
    if (inner.status() != QDataStream::Ok)
        return false;
    stream << bytes;
    return true;
}

// The caller's value changes only after the inner stream ended Ok. Reading sees the outer stream
// alone, so an inner failure is carried over to it with Corrupt.
template <typename T>
bool ReadNested(QDataStream& stream, T& value)
{
    QByteArray bytes;
    if (!ReadByteArray(stream, bytes))
        return false;
    QDataStream inner(bytes);
    T result;
    inner >> result;
    if (inner.status() != QDataStream::Ok)
        return Corrupt(stream);
    value = result;
    return true;
}

bool WriteQImage(QDataStream& stream, const QImage& image)
{
    stream << qint32(image.width()) << qint32(image.height()) << qint32(image.format());
    const qint64 bytes = image.sizeInBytes();
    // The length is stored in 32 bits, and 0xFFFFFFFF is the mark of a null array. A null image
    // passes with length 0 and no pixel bytes.
    if (bytes > qint64(0xFFFFFFFEu))
        return false;
    stream.writeBytes(reinterpret_cast<const char*>(image.constBits()), uint(bytes));
    return true;
}

bool ReadQImage(QDataStream& stream, QImage& image)
{
    image = QImage();
    qint32 width = 0, height = 0, format = 0;
    quint32 length = 0;
    stream >> width >> height >> format >> length;
    if (stream.status() != QDataStream::Ok)
        return false;
    // The format must be in range before it is cast to QImage::Format and used to look up the
    // pixel depth.
    if (width < 0 || height < 0 || width > KestImageStream::kMaxSide || height > KestImageStream::kMaxSide ||
        format < 0 || format >= QImage::NImageFormats)
        return Corrupt(stream);
    if (width == 0 || height == 0)
        return length == 0 || Corrupt(stream);
    if (format == QImage::Format_Invalid)
        return Corrupt(stream);
    // Rows are padded to 32 bits: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 gives 8
    // words, so 32 bytes a row for 30 bytes of pixels.
    const qint64 depth = QImage::toPixelFormat(QImage::Format(format)).bitsPerPixel();
    const qint64 bytesPerLine = ((qint64(width) * depth + 31) / 32) * 4;
    if (qint64(length) != bytesPerLine * height || qint64(length) > KestImageStream::BytesLeft(stream))
        return Corrupt(stream);
    QImage result(width, height, QImage::Format(format));
    // A failed allocation gives a null image. The size is compared again because the read below
    // writes length bytes into memory that Qt laid out.
    if (result.isNull() || result.sizeInBytes() != qint64(length))
        return Corrupt(stream);
    if (stream.readRawData(reinterpret_cast<char*>(result.bits()), int(length)) != int(length))
        return false;
    image = result;
    return true;
}

// Qt's form of a painter path: element count, the elements (type, x, y),
// the start of the current contour and the fill rule. Qt's reader trusts the
// count, so the block is checked first and then handed to it whole.
bool ReadPainterPath(QDataStream& stream, QPainterPath& path)
{
    path = QPainterPath();
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return false;
    // Qt writes an empty path as the count alone, so no start index or fill rule follows.
    if (count == 0)
        return true;
    // The 8 bytes are the start index and the fill rule; a path of 3 elements needs 3 * 20 + 8 =
    // 68.
    if (count < 0 || qint64(count) * kPathElementBytes + 8 > KestImageStream::BytesLeft(stream))
        return Corrupt(stream);
    QByteArray block;
    {
        // Puts the count back in front, as Qt's reader expects it. The scope ends this stream
        // before the block it writes into is resized.
        QDataStream header(&block, QIODevice::WriteOnly);
        header << count;
    }
    const int rest = int(qint64(count) * kPathElementBytes + 8);
    block.resize(4 + rest);
    if (stream.readRawData(block.data() + 4, rest) != rest)
        return false;
    QDataStream check(block);
    // Skips the 4 bytes of the count; in the loop each type is checked and the 16 bytes of its two
    // doubles are passed over.
    check.skipRawData(4);
    for (qint32 i = 0; i < count; ++i) {
        qint32 type = -1;
        check >> type;
        if (type < QPainterPath::MoveToElement || type > QPainterPath::CurveToDataElement)
            return Corrupt(stream);
        check.skipRawData(16);
    }
    qint32 start = 0, fillRule = 0;
    check >> start >> fillRule;
    // The start is an index into the elements, so count itself is already out of range.
    if (start < 0 || start >= count || (fillRule != Qt::OddEvenFill && fillRule != Qt::WindingFill))
        return Corrupt(stream);
    QDataStream inner(block);
    inner >> path;
    return inner.status() == QDataStream::Ok || Corrupt(stream);
}

} // namespace

// The device keeps a plain pointer to the managed file; both are reused for writing and for later
// readings.
KestReaderWriter::KestReaderWriter()
    : m_file(new KTManagedFile(KTManagedFile::Normal))
    , m_device(new KestFileStreamDevice(m_file.get()))
{
}

KestReaderWriter::~KestReaderWriter()
{
    CloseFile();
    RemoveFile();
}

bool KestReaderWriter::Open(const QString& fileName)
{
    // The stored name decides the direction. After Open("a") and Close, Open("b") reads "a": the
    // argument counts only while no file exists.
    if (m_fileName.isEmpty())
        return CreateForWriting(fileName);
    if (IsOpen()) {
        KEST_LOG_DEBUG(QStringLiteral("Open fail. File already opened only for read."));
        return false;
    }
    return OpenForReading();
}

bool KestReaderWriter::CreateForWriting(const QString& fileName)
{
    CloseFile();
    if (fileName.isEmpty())
        return false;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate = attempt == 0 ? fileName : QStringLiteral("%1_%2").arg(fileName).arg(attempt);
        const QByteArray native = NativeName(candidate);
        // O_EXCL makes a taken name fail with EEXIST, also when it is a symbolic link, so nothing
        // existing is overwritten. The names tried are the plain one, then _1 up to _99. Mode 0600
        // limits access to the user.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // On success the managed file owns the descriptor and closes it. On failure it is closed
        // here, and the file this call has just created is deleted.
        if (!m_file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(native.constData());
            return false;
        }
        // Keeps the name that was really created, suffix included, for reading and removal. It is
        // set before the device opens, so the file is still removed if that fails.
        m_fileName = candidate;
        m_failed = false;
        return m_device->open(QIODevice::WriteOnly);
    }
    return false;
}

bool KestReaderWriter::OpenForReading()
{
    // Without O_CREAT a file that has gone makes this fail instead of yielding an empty one.
    const int fd = ::open(NativeName(m_fileName).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (!m_file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // A new opening starts at position 0 with the failure cleared, so data that could not be read
    // can be tried again after Close and Open.
    m_failed = false;
    return m_device->open(QIODevice::ReadOnly);
}

bool KestReaderWriter::Seek(qint64 position)
{
    return IsOpen() && m_device->seek(position);
}

bool KestReaderWriter::Close()
{
    if (!m_file->isOpen())
        return true;
    // Flushes separately because the device's close returns nothing and would lose the result.
    // This reports failed transfers; a value that could not be encoded was already reported by its
    // own Write.
    const bool flushed = m_device->Flush();
    CloseFile();
    return flushed;
}

void KestReaderWriter::Discard()
{
    CloseFile();
    RemoveFile();
    // With the name gone, the next Open creates a file again instead of reading.
    m_fileName.clear();
    m_failed = false;
}

bool KestReaderWriter::IsOpen() const
{
    return m_file->isOpen() && m_device->isOpen();
}

void KestReaderWriter::CloseFile()
{
    // The device goes first: its close writes gathered bytes into the managed file, which must
    // still be open.
    if (m_device->isOpen())
        m_device->close();
    if (m_file->isOpen())
        m_file->close();
}

void KestReaderWriter::RemoveFile()
{
    // The result is ignored, so a file that is already gone is no error.
    if (!m_fileName.isEmpty())
        ::unlink(NativeName(m_fileName).constData());
}

// Refuses once a read has been attempted or a write has failed. Exceptions derived from
// std::exception are logged and count as failure. True can mean that the bytes are merely
// gathered: a disk error may show only in a later Write or in Close, so the result of Close must
// be checked too.
template <typename Operation>
bool KestReaderWriter::Writing(Operation operation)
{
    if (!IsOpen() || !(m_device->openMode() & QIODevice::WriteOnly) || m_readMark || m_failed)
        return false;
    bool ok = false;
    try {
        QDataStream stream(m_device.get());
        ok = operation(stream) && stream.status() == QDataStream::Ok && !m_device->HasFailed();
    } catch (const std::exception& error) {
        KEST_LOG_EXCEPTION(error);
    }
    m_failed = !ok;
    return ok;
}

// The new stream starts with status Ok, while the position carries on in the device. After a
// failure the position no longer matches a value's start, so further reads are refused until the
// file is opened again.
template <typename Operation>
bool KestReaderWriter::Reading(Operation operation)
{
    if (!IsOpen() || !(m_device->openMode() & QIODevice::ReadOnly))
        return false;
    m_readMark = true;
    if (m_failed)
        return false;
    bool ok = false;
    try {
        QDataStream stream(m_device.get());
        ok = operation(stream) && stream.status() == QDataStream::Ok;
    } catch (const std::exception& error) {
        KEST_LOG_EXCEPTION(error);
    }
    m_failed = !ok;
    return ok;
}

// ---- writing ---------------------------------------------------------------

bool KestReaderWriter::Write(const QImage& value)
{
    return Writing([&](QDataStream& s) { return WriteQImage(s, value); });
}

bool KestReaderWriter::Write(int value)
{
    // Stored as 4 bytes whatever the type's name, which is also what ReadCount expects.
    return Writing([&](QDataStream& s) { s << qint32(value); return true; });
}

bool KestReaderWriter::Write(unsigned int value)
{
    return Writing([&](QDataStream& s) { s << quint32(value); return true; });
}

bool KestReaderWriter::Write(double value)
{
    return Writing([&](QDataStream& s) { s << value; return true; });
}

bool KestReaderWriter::Write(const QList<KTPathElement>& value)
{
    // The form is not passed to the reader by this class, so Read for this type must name the same
    // one.
    return Writing([&](QDataStream& s) { WriteElements(s, value, KTPathElement::FullForm); return true; });
}

bool KestReaderWriter::Write(const QList<QPair<QList<KTPathElement>, int>>& value)
{
    return Writing([&](QDataStream& s) { WritePath(s, value, KTPathElement::FullForm); return true; });
}

bool KestReaderWriter::Write(const QPainterPath& value)
{
    return Writing([&](QDataStream& s) { s << value; return true; });
}

bool KestReaderWriter::Write(const QPoint& value)
{
    return Writing([&](QDataStream& s) { s << value; return true; });
}

bool KestReaderWriter::Write(const QPointF& value)
{
    return Writing([&](QDataStream& s) { s << value; return true; });
}

int KestReaderWriter::Write(const char* data, int length)
{
    // Bad arguments answer -1 without setting m_failed, so later writes still work. The length is
    // not stored; the reader has to know it.
    if (length < 0 || (!data && length > 0))
        return -1;
    const bool ok = Writing([&](QDataStream& s) { return s.writeRawData(data, length) == length; });
    return ok ? length : -1;
}

bool KestReaderWriter::Write(const QRect& value)
{
    return Writing([&](QDataStream& s) { s << value; return true; });
}

bool KestReaderWriter::Write(const QSize& value)
{
    return Writing([&](QDataStream& s) { s << value; return true; });
}

bool KestReaderWriter::Write(const QString& value)
{
    return Writing([&](QDataStream& s) { s << value; return true; });
}

bool KestReaderWriter::Write(const QTransform& value)
{
    return Writing([&](QDataStream& s) { s << value; return true; });
}

bool KestReaderWriter::Write(const VLImage<KTRGBA32i, 128, 128>& value)
{
    return Writing([&](QDataStream& s) { return KestImageStream::Write(s, value); });
}

bool KestReaderWriter::Write(const QBrush& value)
{
    // A brush may carry a gradient or a texture of varying length, hence the nested block.
    return Writing([&](QDataStream& s) { return WriteNested(s, value); });
}

bool KestReaderWriter::Write(const QMatrix4x4& value)
{
    return Writing([&](QDataStream& s) { s << value; return true; });
}

bool KestReaderWriter::Write(const QFont& value)
{
    return Writing([&](QDataStream& s) { return WriteNested(s, value); });
}

bool KestReaderWriter::Write(const QByteArray& value)
{
    return Writing([&](QDataStream& s) { s << value; return true; });
}

bool KestReaderWriter::Write(const GuideItem& value)
{
    return Writing([&](QDataStream& s) { s << value; return true; });
}

bool KestReaderWriter::Write(const QLineF& value)
{
    return Writing([&](QDataStream& s) { s << value; return true; });
}

// ---- reading ---------------------------------------------------------------

bool KestReaderWriter::Read(QImage& value)
{
    return Reading([&](QDataStream& s) { return ReadQImage(s, value); });
}

bool KestReaderWriter::Read(int& value)
{
    return Reading([&](QDataStream& s) {
        qint32 v = 0;
        s >> v;
        // Assigned even when the stream failed; the value is then 0 and Reading returns false.
        value = v;
        return true;
    });
}

bool KestReaderWriter::Read(unsigned int& value)
{
    return Reading([&](QDataStream& s) {
        quint32 v = 0;
        s >> v;
        value = v;
        return true;
    });
}

bool KestReaderWriter::Read(double& value)
{
    return Reading([&](QDataStream& s) { s >> value; return true; });
}

bool KestReaderWriter::Read(QList<KTPathElement>& value)
{
    return Reading([&](QDataStream& s) { return ReadElements(s, value, KTPathElement::FullForm); });
}

bool KestReaderWriter::Read(QList<QPair<QList<KTPathElement>, int>>& value)
{
    return Reading([&](QDataStream& s) { return ReadPath(s, value, KTPathElement::FullForm); });
}

bool KestReaderWriter::Read(QPainterPath& value)
{
    return Reading([&](QDataStream& s) { return ReadPainterPath(s, value); });
}

bool KestReaderWriter::Read(QPoint& value)
{
    return Reading([&](QDataStream& s) { s >> value; return true; });
}

bool KestReaderWriter::Read(QPointF& value)
{
    return Reading([&](QDataStream& s) { s >> value; return true; });
}

int KestReaderWriter::Read(char* data, int length)
{
    if (length < 0 || (!data && length > 0))
        return -1;
    // A short read answers -1, never a partial length, though the start of data may already be
    // overwritten.
    const bool ok = Reading([&](QDataStream& s) { return s.readRawData(data, length) == length; });
    return ok ? length : -1;
}

bool KestReaderWriter::Read(QRect& value)
{
    return Reading([&](QDataStream& s) { s >> value; return true; });
}

bool KestReaderWriter::Read(QSize& value)
{
    return Reading([&](QDataStream& s) { s >> value; return true; });
}

bool KestReaderWriter::Read(QString& value)
{
    return Reading([&](QDataStream& s) {
        s >> value;
        // A failed read leaves an empty string; returning true is harmless because Reading checks
        // the status itself.
        if (s.status() != QDataStream::Ok)
            value.clear();
        return true;
    });
}

bool KestReaderWriter::Read(QTransform& value)
{
    return Reading([&](QDataStream& s) { s >> value; return true; });
}

bool KestReaderWriter::Read(VLImage<KTRGBA32i, 128, 128>& value)
{
    return Reading([&](QDataStream& s) { return KestImageStream::Read(s, value); });
}

bool KestReaderWriter::Read(QBrush& value)
{
    return Reading([&](QDataStream& s) { return ReadNested(s, value); });
}

bool KestReaderWriter::Read(QMatrix4x4& value)
{
    return Reading([&](QDataStream& s) { s >> value; return true; });
}

bool KestReaderWriter::Read(QFont& value)
{
    return Reading([&](QDataStream& s) { return ReadNested(s, value); });
}

bool KestReaderWriter::Read(QByteArray& value)
{
    return Reading([&](QDataStream& s) { return ReadByteArray(s, value); });
}

bool KestReaderWriter::Read(GuideItem& value)
{
    return Reading([&](QDataStream& s) { s >> value; return true; });
}

bool KestReaderWriter::Read(QLineF& value)
{
    return Reading([&](QDataStream& s) { s >> value; return true; });
}

bool KestReaderWriter::ReadCount(int& count, int bytesEach)
{
    // Cleared first, so a loop over count does nothing when the read is refused or fails.
    count = 0;
    return Reading([&](QDataStream& s) {
        qint32 value = 0;
        s >> value;
        if (s.status() != QDataStream::Ok)
            return false;
        // With 100 bytes left and 16 bytes each, a count of 6 passes (96) and 7 is refused (112).
        // A bytesEach below 1 counts as 1, and the 64-bit product cannot overflow.
        if (value < 0 || qint64(value) * std::max(bytesEach, 1) > KestImageStream::BytesLeft(s))
            return Corrupt(s);
        count = value;
        return true;
    });
}
