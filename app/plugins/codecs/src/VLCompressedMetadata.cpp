#include "VLCompressedMetadata.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

namespace VLCompressedMetadata {

namespace {

quint64 BigEndian(const uchar* at, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | at[i];
    return value;
}

struct Piece
{
    const uchar* data;
    size_t size;
};

struct Inflated
{
    quint64 bytes = 0; // counted up to just past the limit
    bool whole = false; // the stream came to its end, undamaged
};

// What a zlib stream (its pieces one after the other) inflates to.
Inflated Inflate(const std::vector<Piece>& pieces, quint64 limit)
{
    Inflated inflated;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return inflated;
    std::vector<unsigned char> scratch(size_t(1) << 16);
    bool stopped = false;
    for (const Piece& piece : pieces) {
        stream.next_in = const_cast<Bytef*>(piece.data);
        size_t left = piece.size;
        while (!stopped && inflated.bytes <= limit && (left > 0 || stream.avail_in > 0)) {
            if (stream.avail_in == 0) {
                stream.avail_in = uInt(std::min<size_t>(left, 0x40000000u));
                left -= stream.avail_in;
            }
            stream.next_out = scratch.data();
            stream.avail_out = uInt(scratch.size());
            const int result = inflate(&stream, Z_NO_FLUSH);
            inflated.bytes += scratch.size() - stream.avail_out;
            if (result == Z_STREAM_END)
                inflated.whole = true;
            // The end, or damaged data: the libraries stop there too.
            if (result != Z_OK && (result != Z_BUF_ERROR || stream.avail_in > 0))
                stopped = true;
        }
        if (stopped || inflated.bytes > limit)
            break;
    }
    inflateEnd(&stream);
    return inflated;
}

// A copy of the blob's bytes to change, handed to the blob at the end.
class Copy
{
public:
    explicit Copy(Magick::Blob& blob) : m_blob(blob) {}
    ~Copy() { std::free(m_bytes); }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    // The copy's bytes, made on first use; null without the memory.
    uchar* Bytes()
    {
        if (!m_bytes && !m_failed) {
            m_bytes = static_cast<uchar*>(std::malloc(std::max<size_t>(m_blob.length(), 1)));
            if (m_bytes)
                std::memcpy(m_bytes, m_blob.data(), m_blob.length());
            m_failed = !m_bytes;
        }
        return m_bytes;
    }
    bool Failed() const { return m_failed; }
    // Hands the copy (of size bytes) over to the blob.
    void Commit(size_t size)
    {
        if (!m_bytes)
            return;
        m_blob.updateNoCopy(m_bytes, size, Magick::Blob::MallocAllocator);
        m_bytes = nullptr;
    }

private:
    Magick::Blob& m_blob;
    uchar* m_bytes = nullptr;
    bool m_failed = false;
};

// --- PNG ------------------------------------------------------------------

// Where a chunk's zlib stream starts within its data, or -1 for a chunk that
// holds none (an uncompressed iTXt) or is malformed (the decoder refuses it
// before it inflates anything).
qint64 StreamStart(const uchar* data, size_t length, const char* type)
{
    const auto endOf = [data, length](size_t from) -> qint64 {
        const void* zero = from < length ? std::memchr(data + from, 0, length - from) : nullptr;
        return zero ? qint64(static_cast<const uchar*>(zero) - data) : -1;
    };
    const qint64 keyword = endOf(0);
    if (keyword < 1)
        return -1;
    if (std::strcmp(type, "iTXt") != 0)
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

QStringList BoundPng(Magick::Blob& blob, quint64 bound, bool* ok)
{
    const auto* data = static_cast<const uchar*>(blob.data());
    const size_t size = blob.length();
    struct Range
    {
        size_t offset, size;
    };
    std::vector<Range> oversized;
    QStringList leftOut;
    quint64 left = bound;
    size_t offset = 8;
    while (offset + 12 <= size) {
        const size_t length = size_t(BigEndian(data + offset, 4));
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
                const quint64 inflated = Inflate({{body + start, length - size_t(start)}}, left).bytes;
                if (inflated > left) {
                    oversized.push_back({offset, length + 12});
                    leftOut.append(QStringLiteral("Its %1 chunk is left out: it inflates past %2 MB.")
                                       .arg(QString::fromLatin1(type))
                                       .arg(bound >> 20));
                } else {
                    left -= inflated;
                }
            }
        }
        offset += length + 12;
    }
    if (oversized.empty())
        return leftOut;
    Copy copy(blob);
    uchar* bytes = copy.Bytes();
    if (!bytes) {
        *ok = false;
        return {};
    }
    // The chunks that stay, moved together.
    size_t from = 0, to = 0;
    for (const Range& range : oversized) {
        std::memmove(bytes + to, bytes + from, range.offset - from);
        to += range.offset - from;
        from = range.offset + range.size;
    }
    std::memmove(bytes + to, bytes + from, size - from);
    copy.Commit(to + size - from);
    return leftOut;
}

// --- HEIF -----------------------------------------------------------------

struct Box
{
    char type[5] = {};
    size_t body = 0; // after the size and type
    size_t end = 0;
};

// The box at the offset, within end; false for none that fits.
bool ReadBox(const uchar* data, size_t end, size_t at, Box* box)
{
    if (at + 8 > end)
        return false;
    quint64 size = BigEndian(data + at, 4);
    size_t body = at + 8;
    if (size == 1) {
        if (at + 16 > end)
            return false;
        size = BigEndian(data + at + 8, 8);
        body = at + 16;
    } else if (size == 0) {
        size = end - at;
    }
    if (size < body - at || size > end - at)
        return false;
    std::memcpy(box->type, data + at + 4, 4);
    box->type[4] = 0;
    box->body = body;
    box->end = at + size_t(size);
    return true;
}

// The boxes inside [from, end), in order.
std::vector<Box> Children(const uchar* data, size_t from, size_t end)
{
    std::vector<Box> boxes;
    Box box;
    for (size_t at = from; ReadBox(data, end, at, &box); at = box.end)
        boxes.push_back(box);
    return boxes;
}

// A metadata item whose content encoding asks the library to inflate it.
struct Encoded
{
    quint32 item = 0;
    size_t encoding = 0; // where the encoding's name starts
    size_t length = 0;   // its characters
};

// The items of an item information box stored as "deflate".
std::vector<Encoded> EncodedItems(const uchar* data, const Box& information)
{
    std::vector<Encoded> items;
    if (information.body + 4 > information.end)
        return items;
    const size_t first = information.body + 4 + (data[information.body] == 0 ? 2 : 4);
    for (const Box& entry : Children(data, first, information.end)) {
        if (std::strcmp(entry.type, "infe") != 0 || entry.body + 4 > entry.end)
            continue;
        const int version = data[entry.body];
        if (version < 2)
            continue;
        size_t at = entry.body + 4;
        const int idBytes = version == 2 ? 2 : 4;
        if (at + size_t(idBytes) + 6 > entry.end)
            continue;
        const auto item = quint32(BigEndian(data + at, idBytes));
        at += size_t(idBytes) + 2; // the protection index
        const bool mime = std::memcmp(data + at, "mime", 4) == 0;
        at += 4;
        // The item's name, its content type, then the encoding.
        const auto string = [&](size_t from) -> size_t {
            const void* zero = from < entry.end ? std::memchr(data + from, 0, entry.end - from) : nullptr;
            return zero ? size_t(static_cast<const uchar*>(zero) - data) : entry.end;
        };
        if (!mime)
            continue;
        const size_t name = string(at);
        const size_t type = name < entry.end ? string(name + 1) : entry.end;
        if (type >= entry.end)
            continue;
        const size_t encoding = type + 1;
        const size_t stop = string(encoding);
        if (stop - encoding == 7 && std::memcmp(data + encoding, "deflate", 7) == 0)
            items.push_back({item, encoding, stop - encoding});
    }
    return items;
}

// The stored pieces of an item by the item location box; false where they
// cannot be told (another item's data, a location the file does not hold).
bool ItemPieces(const uchar* data, size_t size, const Box& location, const Box* itemData, quint32 item,
                std::vector<Piece>* pieces)
{
    size_t at = location.body;
    if (at + 8 > location.end)
        return false;
    const int version = data[at];
    at += 4;
    const int offsetBytes = data[at] >> 4, lengthBytes = data[at] & 15, baseBytes = data[at + 1] >> 4;
    const int indexBytes = version == 1 || version == 2 ? data[at + 1] & 15 : 0;
    at += 2;
    for (const int bytes : {offsetBytes, lengthBytes, baseBytes, indexBytes}) {
        if (bytes != 0 && bytes != 4 && bytes != 8)
            return false;
    }
    const int idBytes = version < 2 ? 2 : 4;
    if (at + size_t(idBytes) > location.end)
        return false;
    const quint64 count = BigEndian(data + at, idBytes);
    at += size_t(idBytes);
    const auto take = [&](int bytes, quint64* value) {
        if (at + size_t(bytes) > location.end)
            return false;
        *value = BigEndian(data + at, bytes);
        at += size_t(bytes);
        return true;
    };
    for (quint64 i = 0; i < count; ++i) {
        quint64 id = 0, method = 0, reference = 0, base = 0, extents = 0;
        if (!take(idBytes, &id))
            return false;
        if ((version == 1 || version == 2) && !take(2, &method))
            return false;
        if (!take(2, &reference) || !take(baseBytes, &base) || !take(2, &extents))
            return false;
        method &= 15;
        for (quint64 e = 0; e < extents; ++e) {
            quint64 index = 0, offset = 0, length = 0;
            if (!take(indexBytes, &index) || !take(offsetBytes, &offset) || !take(lengthBytes, &length))
                return false;
            if (id != item)
                continue;
            size_t start = 0, end = size;
            if (method == 1) {
                if (!itemData)
                    return false;
                start = itemData->body;
                end = itemData->end;
            } else if (method != 0) {
                return false;
            }
            if (base > end - start || offset > end - start - base)
                return false;
            start += size_t(base + offset);
            const size_t piece = length == 0 ? end - start : size_t(std::min<quint64>(length, end - start));
            pieces->push_back({data + start, piece});
        }
        if (id == item)
            return true;
    }
    return false;
}

QStringList BoundHeif(Magick::Blob& blob, quint64 bound, bool* ok)
{
    const auto* data = static_cast<const uchar*>(blob.data());
    const size_t size = blob.length();
    QStringList leftOut;
    for (const Box& top : Children(data, 0, size)) {
        if (std::strcmp(top.type, "meta") != 0 || top.body + 4 > top.end)
            continue;
        const std::vector<Box> inside = Children(data, top.body + 4, top.end);
        const Box* information = nullptr;
        const Box* location = nullptr;
        const Box* itemData = nullptr;
        for (const Box& box : inside) {
            if (std::strcmp(box.type, "iinf") == 0)
                information = &box;
            else if (std::strcmp(box.type, "iloc") == 0)
                location = &box;
            else if (std::strcmp(box.type, "idat") == 0)
                itemData = &box;
        }
        if (!information)
            continue;
        quint64 left = bound;
        Copy copy(blob);
        for (const Encoded& encoded : EncodedItems(data, *information)) {
            // An item that cannot be weighed, or whose stream is damaged or
            // cut short (the library inflates such a one without end), is
            // not inflated either.
            std::vector<Piece> pieces;
            Inflated inflated;
            if (location && ItemPieces(data, size, *location, itemData, encoded.item, &pieces))
                inflated = Inflate(pieces, left);
            if (inflated.whole && inflated.bytes <= left) {
                left -= inflated.bytes;
                continue;
            }
            uchar* bytes = copy.Bytes();
            if (!bytes) {
                *ok = false;
                return {};
            }
            std::memset(bytes + encoded.encoding, 0, encoded.length);
            const QString why = inflated.bytes > left
                                    ? QStringLiteral("it inflates past %1 MB.").arg(bound >> 20)
                                    : QStringLiteral("its compressed data is damaged or cut short.");
            leftOut.append(QStringLiteral("Its metadata item %1 is left compressed: %2").arg(encoded.item).arg(why));
        }
        copy.Commit(size);
        // One metadata box describes the file's items.
        break;
    }
    return leftOut;
}

} // namespace

QStringList Bound(const QString& coder, Magick::Blob& blob, quint64 bound, bool* ok)
{
    bool done = true;
    QStringList leftOut;
    if (blob.length() > 0) {
        if (coder == QLatin1String("PNG"))
            leftOut = BoundPng(blob, bound, &done);
        else if (coder == QLatin1String("HEIC"))
            leftOut = BoundHeif(blob, bound, &done);
    }
    if (ok)
        *ok = done;
    return leftOut;
}

} // namespace VLCompressedMetadata
