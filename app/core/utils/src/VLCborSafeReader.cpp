#include "VLCborSafeReader.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>

namespace VLCborSafeReader {

bool ReadString(QCborStreamReader& reader, qint64 total, QByteArray* bytes)
{
    bytes->clear();
    for (;;) {
        const qsizetype size = reader.currentStringChunkSize();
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

bool ReadItem(QCborStreamReader& reader, qint64 total, int depth, QCborValue* value)
{
    if (depth > kMaximumDepth || reader.lastError() != QCborError::NoError)
        return false;
    switch (reader.type()) {
    case QCborStreamReader::UnsignedInteger:
    case QCborStreamReader::NegativeInteger:
        *value = QCborValue(reader.toInteger());
        return reader.next();
    case QCborStreamReader::ByteArray:
    case QCborStreamReader::String: {
        const bool text = reader.isString();
        QByteArray bytes;
        if (!ReadString(reader, total, &bytes))
            return false;
        *value = text ? QCborValue(QString::fromUtf8(bytes)) : QCborValue(bytes);
        return true;
    }
    case QCborStreamReader::Array:
    case QCborStreamReader::Map: {
        const bool map = reader.isMap();
        if (!reader.enterContainer())
            return false;
        QCborArray array;
        QCborMap entries;
        while (reader.lastError() == QCborError::NoError && reader.hasNext()) {
            QCborValue first;
            if (!ReadItem(reader, total, depth + 1, &first))
                return false;
            if (!map) {
                array.append(first);
                continue;
            }
            if (!reader.hasNext())
                return false;
            QCborValue second;
            if (!ReadItem(reader, total, depth + 1, &second))
                return false;
            entries.insert(first, second);
        }
        if (reader.lastError() != QCborError::NoError || !reader.leaveContainer())
            return false;
        *value = map ? QCborValue(entries) : QCborValue(array);
        return true;
    }
    case QCborStreamReader::Tag: {
        const QCborTag tag = reader.toTag();
        if (!reader.next())
            return false;
        QCborValue tagged;
        if (!ReadItem(reader, total, depth + 1, &tagged))
            return false;
        *value = QCborValue(tag, tagged);
        return true;
    }
    case QCborStreamReader::SimpleType:
        *value = QCborValue(reader.toSimpleType());
        return reader.next();
    case QCborStreamReader::Float16:
        *value = QCborValue(double(reader.toFloat16()));
        return reader.next();
    case QCborStreamReader::Float:
        *value = QCborValue(double(reader.toFloat()));
        return reader.next();
    case QCborStreamReader::Double:
        *value = QCborValue(reader.toDouble());
        return reader.next();
    case QCborStreamReader::Invalid:
        break;
    }
    return false;
}

} // namespace

bool Read(const QByteArray& bytes, QCborValue* value, QString* error)
{
    *value = QCborValue();
    QCborStreamReader reader(bytes);
    if (!ReadItem(reader, bytes.size(), 0, value) || reader.lastError() != QCborError::NoError) {
        *value = QCborValue();
        if (error)
            *error = QStringLiteral("The data is not well-formed CBOR (at byte %1).").arg(reader.currentOffset());
        return false;
    }
    if (reader.currentOffset() != bytes.size()) {
        *value = QCborValue();
        if (error)
            *error = QStringLiteral("Unexpected bytes after the CBOR document.");
        return false;
    }
    return true;
}

} // namespace VLCborSafeReader
