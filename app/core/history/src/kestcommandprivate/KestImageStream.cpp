/*
 * Turns images into LZ4 blocks on a QDataStream and back. A tiled image moves in chunks: the pool
 * compresses or decompresses the tiles of a chunk in parallel, while the calling thread alone
 * touches the stream and keeps the blocks in order. A flat image goes row by row on the calling
 * thread. Reading checks each length against BytesLeft before using it and builds a separate
 * result, which replaces the caller's image only when complete; Corrupt is the common way out for
 * bad input.
 */
#include "KestImageStream.h"

#include <VLParallel.h>

#include <QDataStream>
#include <QIODevice>
#include <QVector>

#include <lz4.h>

#include <atomic>

qint64 KestImageStream::BytesLeft(QDataStream& stream)
{
    QIODevice* device = stream.device();
    return device ? device->bytesAvailable() : 0;
}

namespace {

constexpr int kTileBytes = int(VLImageRGBA32::TileBytes);
constexpr int kAcceleration = 100;
// Tiles compressed or decompressed together on the pool: 4 MiB of pixels.
constexpr int kChunkTiles = 64;

bool Corrupt(QDataStream& stream, VLImageRGBA32& image)
{
    // Drops whatever the caller's image held, so a failed read cannot pass for the old picture. A
    // status that is already set, such as ReadPastEnd, is kept.
    image = VLImageRGBA32();
    if (stream.status() == QDataStream::Ok)
        stream.setStatus(QDataStream::ReadCorruptData);
    return false;
}

// One compressed block: its size, then its bytes.
bool WriteBlock(QDataStream& stream, const char* raw, int rawBytes, QVector<char>& buffer)
{
    // LZ4 returns 0 when the result does not fit the buffer; callers size it with
    // LZ4_compressBound, which covers data that does not shrink.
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
        compressed > KestImageStream::BytesLeft(stream))
        return false;
    if (stream.readRawData(buffer.data(), compressed) != compressed)
        return false;
    // LZ4 never writes past rawBytes and answers a negative number for a malformed block; the
    // comparison also refuses a block that ends short.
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
        // Slots are numbered row by row: with 4 tiles across, tile (1, 2) becomes 2 * 4 + 1 = 9,
        // and 9 % 4 and 9 / 4 give 1 and 2 back.
        QVector<qint32> present;
        for (int ty = 0; ty < image.TilesDown(); ++ty)
            for (int tx = 0; tx < image.TilesAcross(); ++tx)
                if (image.HasTile(tx, ty))
                    present.append(ty * image.TilesAcross() + tx);
        stream << qint32(present.size());
        // Each chunk of tiles is compressed on the pool, then written in
        // order.
        const int bound = LZ4_compressBound(kTileBytes);
        QVector<char> arena(bound * std::min(kChunkTiles, present.size()));
        QVector<int> sizes(kChunkTiles);
        const int across = image.TilesAcross();
        // 150 tiles go as chunks of 64, 64 and 22; the arena is reused, so a chunk must be written
        // out before the next is compressed.
        for (int first = 0; first < present.size(); first += kChunkTiles) {
            const int count = std::min(kChunkTiles, present.size() - first);
            // Each call touches only its own arena slot and its own sizes entry, so no lock is
            // needed. The vectors must stay unshared, or data() and operator[] would detach them
            // inside the parallel part.
            VLParallelFor(count, [&](int i) {
                const qint32 index = present[first + i];
                const KTRGBA32i* tile = image.GetTile(index % across, index / across);
                sizes[i] = LZ4_compress_fast(reinterpret_cast<const char*>(tile), arena.data() + i * bound,
                                             kTileBytes, bound, kAcceleration);
            });
            for (int i = 0; i < count; ++i) {
                // Entries written before a failure remain in the stream, so after false its
                // content is not a usable image.
                if (sizes[i] <= 0)
                    return false;
                stream << present[first + i] << qint32(sizes[i]);
                if (stream.writeRawData(arena.constData() + i * bound, sizes[i]) != sizes[i])
                    return false;
            }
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
    // The side limit also keeps width * 4 within an int: 131072 * 4 is 524288.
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
        // Chunks of tiles are read in order, then decompressed on the pool
        // straight into blocks that the image adopts.
        const int bound = LZ4_compressBound(kTileBytes);
        QVector<char> arena(bound * std::min(kChunkTiles, int(count)));
        QVector<qint32> indexes(kChunkTiles);
        QVector<qint32> sizes(kChunkTiles);
        const int across = result.TilesAcross();
        for (qint32 first = 0; first < count; first += kChunkTiles) {
            const int chunk = std::min(kChunkTiles, int(count - first));
            // This part cannot run in parallel: where an entry starts is known only from the size
            // of the one before it.
            for (int i = 0; i < chunk; ++i) {
                stream >> indexes[i] >> sizes[i];
                if (stream.status() != QDataStream::Ok || indexes[i] < 0 || indexes[i] >= result.TileCount() ||
                    sizes[i] <= 0 || sizes[i] > bound || sizes[i] > BytesLeft(stream))
                    return Corrupt(stream, image);
                if (stream.readRawData(arena.data() + i * bound, sizes[i]) != sizes[i])
                    return Corrupt(stream, image);
            }
            // The parallel calls cannot return from Read, so they record a failure here for the
            // check after the loop.
            std::atomic<bool> failed{false};
            VLParallelFor(chunk, [&](int i) {
                VLImageBlock* block = VLImageBlocks::Allocate(VLImageRGBA32::TileBytes, false);
                const int n = LZ4_decompress_safe(arena.constData() + i * bound, static_cast<char*>(block->data),
                                                  sizes[i], kTileBytes);
                // An adopted block belongs to the image; one that decompressed badly or was
                // refused is given back here.
                if (n != kTileBytes || !result.AdoptTile(indexes[i] % across, indexes[i] / across, block)) {
                    VLImageBlocks::Unref(block);
                    failed.store(true);
                }
            });
            if (failed.load())
                return Corrupt(stream, image);
        }
        image = std::move(result);
        return true;
    }

    // Write stores nothing after the header for an empty side, so no block is expected and the
    // sides are kept.
    if (width == 0 || height == 0) {
        image = VLImageRGBA32(width, height, false);
        return true;
    }
    // Each row is at least its size and one byte, and LZ4 packs at most 255
    // bytes into one.
    const qint64 left = BytesLeft(stream);
    const int rowBytes = width * 4;
    // For 10 rows of 131072 pixels the first test asks for 50 bytes, the second for 20561 (5242880
    // / 255, rounded up), before the pixels are allocated.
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
