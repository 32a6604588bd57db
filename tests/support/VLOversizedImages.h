#pragma once

// Small files that claim pictures larger than documents may be: a PNG whose
// header (with its checksum) and chunks are whole, and a JPEG whose frame
// header names the size. Readers can tell their size from the first bytes;
// the pixels are not there.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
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

// A baseline (or progressive) JPEG of 8 x 8 pixels whose frame header says
// width x height.
inline QByteArray OversizedJpeg(quint16 width, quint16 height, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(progressive);
    writer.write(small);
    const int frame = bytes.indexOf(QByteArray(progressive ? "\xFF\xC2" : "\xFF\xC0", 2));
    if (frame < 0)
        return QByteArray();
    qToBigEndian(height, bytes.data() + frame + 5);
    qToBigEndian(width, bytes.data() + frame + 7);
    return bytes;
}

// A little-endian TIFF of width x height in one strip of the given bytes
// (by default the start of a deflate stream), RGB or one sample a pixel
// (black is zero).
inline QByteArray OversizedTiff(quint32 width, quint32 height, quint16 compression = 8, quint16 bitsPerSample = 8,
                                quint16 samples = 3, QByteArray strip = QByteArray())
{
    if (strip.isEmpty())
        strip = qCompress(QByteArray(64, '\0')).mid(4);
    struct Entry
    {
        quint16 tag, type;
        quint32 count, value;
    };
    const quint16 kShort = 3, kLong = 4;
    const bool rgb = samples == 3;
    const quint32 entries = 11, bits = 8 + 2 + entries * 12 + 4, data = rgb ? bits + 6 : bits;
    const Entry table[] = {
        {256, kLong, 1, width},
        {257, kLong, 1, height},
        {258, kShort, samples, rgb ? bits : bitsPerSample},
        {259, kShort, 1, compression},
        {262, kShort, 1, rgb ? 2u : 1u},
        {273, kLong, 1, data},
        {277, kShort, 1, samples},
        {278, kLong, 1, height},
        {279, kLong, 1, quint32(strip.size())},
        {284, kShort, 1, 1},
        {317, kShort, 1, 1},
    };
    QByteArray bytes("II*\0\x08\0\0\0", 8);
    const auto put16 = [&bytes](quint16 v) { bytes.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto put32 = [&](quint32 v) { put16(quint16(v & 0xFFFF)); put16(quint16(v >> 16)); };
    put16(quint16(entries));
    for (const Entry& e : table) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        if (e.type == kShort && e.count == 1) {
            put16(quint16(e.value));
            put16(0);
        } else {
            put32(e.value);
        }
    }
    put32(0);
    if (rgb) {
        for (int i = 0; i < 3; ++i)
            put16(bitsPerSample);
    }
    return bytes + strip;
}

} // namespace VLTest
