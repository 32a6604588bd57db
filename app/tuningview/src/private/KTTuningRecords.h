#pragma once

// The byte form of the tone records: a fixed Latin-1 text without length or
// terminator, then 32-bit integers in the stream's byte order.

#include <QByteArray>
#include <QDataStream>

namespace KTTuningRecords {

inline bool WriteTag(QDataStream& stream, const char* tag)
{
    const int length = int(qstrlen(tag));
    return stream.writeRawData(tag, length) == length;
}

inline bool ReadTag(QDataStream& stream, const char* tag)
{
    const int length = int(qstrlen(tag));
    QByteArray bytes(length, '\0');
    return stream.readRawData(bytes.data(), length) == length && bytes == QByteArray(tag, length);
}

} // namespace KTTuningRecords
