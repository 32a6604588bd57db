#pragma once

// Small files that claim pictures larger than documents may be: a PNG whose
// header (with its checksum) and chunks are whole, and a JPEG whose frame
// header names the size. Readers can tell their size from the first bytes;
// the pixels are not there.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include <algorithm>

namespace VLTest {

inline quint32 PngCrc(const QByteArray& bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        c ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

inline QByteArray PngChunk(const char* type, const QByteArray& data)
{
    char length[4];
    qToBigEndian(quint32(data.size()), length);
    const QByteArray body = QByteArray(type, 4) + data;
    char crc[4];
    qToBigEndian(PngCrc(body), crc);
    return QByteArray(length, 4) + body + QByteArray(crc, 4);
}

// A grey PNG of width x height whose image data is one compressed row.
inline QByteArray OversizedPng(quint32 width, quint32 height)
{
    char header[13];
    qToBigEndian(width, header);
    qToBigEndian(height, header + 4);
    const char rest[5] = {8, 0, 0, 0, 0};
    std::copy(rest, rest + 5, header + 8);
    // qCompress puts the length before the zlib stream.
    const QByteArray data = qCompress(QByteArray(64, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", QByteArray(header, 13)) + PngChunk("IDAT", data) +
           PngChunk("IEND", QByteArray());
}

// A baseline JPEG of 8 x 8 pixels whose frame header says width x height.
inline QByteArray OversizedJpeg(quint16 width, quint16 height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::gray);
    small.save(&buffer, "JPEG");
    const int frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return QByteArray();
    qToBigEndian(height, bytes.data() + frame + 5);
    qToBigEndian(width, bytes.data() + frame + 7);
    return bytes;
}

} // namespace VLTest
