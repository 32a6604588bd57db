#include "KestImageStream.h"

#include <QDataStream>
#include <QIODevice>
#include <QVector>

#include <lz4.h>

namespace {

constexpr int kTileBytes = int(VLImageRGBA32::TileBytes);
constexpr int kAcceleration = 100;

qint64 BytesLeft(QDataStream& stream)
{
    QIODevice* device = stream.device();
    return device ? device->bytesAvailable() : 0;
}

bool Corrupt(QDataStream& stream, VLImageRGBA32& image)
{
    image = VLImageRGBA32();
    if (stream.status() == QDataStream::Ok)
        stream.setStatus(QDataStream::ReadCorruptData);
    return false;
}

// One compressed block: its size, then its bytes.
bool WriteBlock(QDataStream& stream, const char* raw, int rawBytes, QVector<char>& buffer)
{
    const int compressed = LZ4_compress_fast(raw, buffer.data(), rawBytes, buffer.size(), kAcceleration);
    if (compressed <= 0)
        return false;
    stream << qint32(compressed);
    return stream.writeRawData(buffer.constData(), compressed) == compressed;
}

// Reads one block and decompresses it into `target`, which must come out
// exactly `rawBytes` long.
bool ReadBlock(QDataStream& stream, char* target, int rawBytes, QVector<char>& buffer)
{
    qint32 compressed = 0;
    stream >> compressed;
    if (stream.status() != QDataStream::Ok || compressed <= 0 || compressed > buffer.size() ||
        compressed > BytesLeft(stream))
        return false;
    if (stream.readRawData(buffer.data(), compressed) != compressed)
        return false;
    return LZ4_decompress_safe(buffer.constData(), target, compressed, rawBytes) == rawBytes;
}

} // namespace

namespace KestImageStream {

bool Write(QDataStream& stream, const VLImageRGBA32& image)
{
    const bool tiled = image.IsTiled();
    const int width = image.Width();
    const int height = image.Height();
    stream << qint32(tiled ? 1 : 0) << qint32(width) << qint32(height);
    if (tiled) {
        QVector<qint32> present;
        for (int ty = 0; ty < image.TilesDown(); ++ty)
            for (int tx = 0; tx < image.TilesAcross(); ++tx)
                if (image.HasTile(tx, ty))
                    present.append(ty * image.TilesAcross() + tx);
        stream << qint32(present.size());
        QVector<char> buffer(LZ4_compressBound(kTileBytes));
        for (qint32 index : present) {
            const int across = image.TilesAcross();
            const KTRGBA32i* tile = image.GetTile(index % across, index / across);
            stream << index;
            if (!WriteBlock(stream, reinterpret_cast<const char*>(tile), kTileBytes, buffer))
                return false;
        }
    } else if (width > 0 && height > 0) {
        const int rowBytes = width * 4;
        QVector<char> buffer(LZ4_compressBound(rowBytes));
        QVector<KTRGBA32i> row(width);
        for (int y = 0; y < height; ++y) {
            image.ReadLine(y, 0, row.data(), rowBytes);
            if (!WriteBlock(stream, reinterpret_cast<const char*>(row.constData()), rowBytes, buffer))
                return false;
        }
    }
    return stream.status() == QDataStream::Ok;
}

bool Read(QDataStream& stream, VLImageRGBA32& image)
{
    if (stream.status() != QDataStream::Ok)
        return false;
    qint32 tiled = 0, width = 0, height = 0;
    stream >> tiled >> width >> height;
    if (stream.status() != QDataStream::Ok)
        return Corrupt(stream, image);
    if ((tiled != 0 && tiled != 1) || width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        return Corrupt(stream, image);

    if (tiled) {
        VLImageRGBA32 result(width, height, true);
        qint32 count = 0;
        stream >> count;
        // Each tile entry is at least its index, its size and one byte.
        if (stream.status() != QDataStream::Ok || count < 0 || count > result.TileCount() ||
            qint64(count) * 9 > BytesLeft(stream))
            return Corrupt(stream, image);
        QVector<char> buffer(LZ4_compressBound(kTileBytes));
        const int across = result.TilesAcross();
        for (qint32 i = 0; i < count; ++i) {
            qint32 index = -1;
            stream >> index;
            if (stream.status() != QDataStream::Ok || index < 0 || index >= result.TileCount())
                return Corrupt(stream, image);
            KTRGBA32i* tile = result.TileForWrite(index % across, index / across);
            if (!ReadBlock(stream, reinterpret_cast<char*>(tile), kTileBytes, buffer))
                return Corrupt(stream, image);
        }
        image = std::move(result);
        return true;
    }

    if (width == 0 || height == 0) {
        image = VLImageRGBA32(width, height, false);
        return true;
    }
    // Each row is at least its size and one byte, and LZ4 packs at most 255
    // bytes into one.
    const qint64 left = BytesLeft(stream);
    const int rowBytes = width * 4;
    if (qint64(height) * 5 > left || qint64(rowBytes) * height > left * 255)
        return Corrupt(stream, image);
    VLImageRGBA32 result(width, height, false);
    QVector<char> buffer(LZ4_compressBound(rowBytes));
    for (int y = 0; y < height; ++y) {
        if (!ReadBlock(stream, reinterpret_cast<char*>(result.ScanLine(y)), rowBytes, buffer))
            return Corrupt(stream, image);
    }
    image = std::move(result);
    return true;
}

} // namespace KestImageStream
