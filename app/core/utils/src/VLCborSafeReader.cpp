/*
 * Checks that bytes form one well-formed CBOR item before Qt decodes them into a value. Check
 * walks the whole input with a stream reader, comparing each string chunk's claimed size with the
 * bytes left before making room for it, and Read calls the decoder only when that walk succeeds.
 * ReadString and SkipItem do the same work for code that drives its own reader.
 */
#include "VLCborSafeReader.h"

#include <QCborStreamReader>

namespace VLCborSafeReader {

bool ReadString(QCborStreamReader& reader, qint64 total, QByteArray* bytes)
{
    // Emptied, not freed: a buffer with reserved room is used again.
    bytes->resize(0);
    for (;;) {
        const qsizetype size = reader.currentStringChunkSize();
        // With 10 bytes in total and the reader at offset 3, a chunk claiming 1000000 bytes is
        // refused here, before the buffer grows.
        if (size < 0 || size > total - reader.currentOffset())
            return false;
        const int old = bytes->size();
        bytes->resize(old + int(size));
        const auto result = reader.readStringChunk(bytes->data() + old, size);
        if (result.status == QCborStreamReader::Error || result.data != size)
            return false;
        if (result.status == QCborStreamReader::EndOfString)
            return true;
    }
}

namespace {

// Walks one item, checking every size before anything is allocated; the
// strings pass through one scratch buffer.
bool CheckItem(QCborStreamReader& reader, qint64 total, int depth, QByteArray& scratch)
{
    // The limit bounds the recursion below; tags count as a level just as arrays and maps do.
    if (depth > kMaximumDepth || reader.lastError() != QCborError::NoError)
        return false;
    switch (reader.type()) {
    case QCborStreamReader::ByteArray:
    case QCborStreamReader::String:
        return ReadString(reader, total, &scratch);
    case QCborStreamReader::Array:
    case QCborStreamReader::Map: {
        const bool map = reader.isMap();
        if (!reader.enterContainer())
            return false;
        while (reader.lastError() == QCborError::NoError && reader.hasNext()) {
            if (!CheckItem(reader, total, depth + 1, scratch))
                return false;
            // A map yields keys and values in turn, so a key without a value fails.
            if (map && (!reader.hasNext() || !CheckItem(reader, total, depth + 1, scratch)))
                return false;
        }
        // The loop also ends on a read error, which must not pass for the end of the container.
        return reader.lastError() == QCborError::NoError && reader.leaveContainer();
    }
    case QCborStreamReader::Tag:
        // next moves from the tag to the item it applies to, which is then checked too.
        return reader.next() && CheckItem(reader, total, depth + 1, scratch);
    case QCborStreamReader::Invalid:
        return false;
    default:
        return reader.next();
    }
}

} // namespace

// Leaves the reader after the item on success. A caller already inside containers passes its own
// depth so that the limit covers the whole nesting.
bool SkipItem(QCborStreamReader& reader, qint64 total, int depth)
{
    QByteArray scratch;
    scratch.reserve(256);
    return CheckItem(reader, total, depth, scratch) && reader.lastError() == QCborError::NoError;
}

bool Check(const QByteArray& bytes, QString* error)
{
    QCborStreamReader reader(bytes);
    if (!SkipItem(reader, bytes.size(), 0)) {
        if (error)
            *error = QStringLiteral("The data is not well-formed CBOR (at byte %1).").arg(reader.currentOffset());
        return false;
    }
    // The walk stops after one item, so anything left over is refused here.
    if (reader.currentOffset() != bytes.size()) {
        if (error)
            *error = QStringLiteral("Unexpected bytes after the CBOR document.");
        return false;
    }
    return true;
}

// value must not be null, while error may be; after a failure value is undefined, not partly
// filled.
bool Read(const QByteArray& bytes, QCborValue* value, QString* error)
{
    *value = QCborValue();
    if (!Check(bytes, error))
        return false;
    // Every size is known to fit the input now, so Qt's own decoder
    // allocates no more than the input holds.
    QCborParserError parsed;
    *value = QCborValue::fromCbor(bytes, &parsed);
    if (parsed.error != QCborError::NoError) {
        *value = QCborValue();
        if (error)
            *error = parsed.errorString();
        return false;
    }
    return true;
}

} // namespace VLCborSafeReader
