#include "VLPngMetadata.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

namespace VLPngMetadata {

namespace {

quint32 ChunkWord(const uchar* at)
{
    return quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | at[3];
}

// Where a chunk's zlib stream starts within its data, or -1 for a chunk that
// holds none (an uncompressed iTXt) or is malformed (which the decoder
// refuses before it inflates anything).
qint64 StreamStart(const uchar* data, size_t length, const char* type)
{
    const auto endOf = [data, length](size_t from) -> qint64 {
        const void* zero = from < length ? std::memchr(data + from, 0, length - from) : nullptr;
        return zero ? qint64(static_cast<const uchar*>(zero) - data) : -1;
    };
    const qint64 keyword = endOf(0);
    if (keyword < 1)
        return -1;
    if (std::strcmp(type, "zTXt") == 0 || std::strcmp(type, "iCCP") == 0)
        return size_t(keyword) + 2 <= length ? keyword + 2 : -1; // the method byte, then the stream
    // iTXt: a flag, the method, the language and the translated keyword.
    if (size_t(keyword) + 3 > length || data[keyword + 1] != 1)
        return -1;
    const qint64 language = endOf(size_t(keyword) + 3);
    if (language < 0)
        return -1;
    const qint64 translated = endOf(size_t(language) + 1);
    return translated < 0 ? -1 : translated + 1;
}

// The bytes a zlib stream inflates to, counted up to just past limit.
quint64 InflatedSize(const uchar* data, size_t size, quint64 limit)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return 0;
    std::vector<unsigned char> scratch(size_t(1) << 16);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = uInt(std::min<size_t>(size, 0x7FFFFFFFu));
    quint64 total = 0;
    while (total <= limit) {
        stream.next_out = scratch.data();
        stream.avail_out = uInt(scratch.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        total += scratch.size() - stream.avail_out;
        // The end, damaged data, or the input used up: the decoder stops
        // there as well.
        if (result != Z_OK)
            break;
    }
    inflateEnd(&stream);
    return total;
}

} // namespace

std::vector<Chunk> OversizedChunks(const uchar* data, size_t size, quint64 bound)
{
    std::vector<Chunk> oversized;
    quint64 left = bound;
    size_t offset = 8;
    while (offset + 12 <= size) {
        const size_t length = ChunkWord(data + offset);
        if (length > size - offset - 12)
            break;
        char type[5] = {};
        std::memcpy(type, data + offset + 4, 4);
        if (std::strcmp(type, "IEND") == 0)
            break;
        if (std::strcmp(type, "zTXt") == 0 || std::strcmp(type, "iTXt") == 0 || std::strcmp(type, "iCCP") == 0) {
            const uchar* body = data + offset + 8;
            const qint64 start = StreamStart(body, length, type);
            if (start >= 0) {
                const quint64 inflated = InflatedSize(body + start, length - size_t(start), left);
                if (inflated > left)
                    oversized.push_back({offset, length + 12, QByteArray(type, 4)});
                else
                    left -= inflated;
            }
        }
        offset += length + 12;
    }
    return oversized;
}

bool LeaveOut(Magick::Blob& blob, const std::vector<Chunk>& chunks)
{
    if (chunks.empty())
        return true;
    const auto* data = static_cast<const uchar*>(blob.data());
    const size_t size = blob.length();
    size_t kept = size;
    for (const Chunk& chunk : chunks)
        kept -= chunk.size;
    // The blob takes this buffer over without copying it.
    auto* bytes = static_cast<uchar*>(std::malloc(std::max<size_t>(kept, 1)));
    if (!bytes)
        return false;
    size_t from = 0, to = 0;
    for (const Chunk& chunk : chunks) {
        std::memcpy(bytes + to, data + from, chunk.offset - from);
        to += chunk.offset - from;
        from = chunk.offset + chunk.size;
    }
    std::memcpy(bytes + to, data + from, size - from);
    blob.updateNoCopy(bytes, kept, Magick::Blob::MallocAllocator);
    return true;
}

} // namespace VLPngMetadata
