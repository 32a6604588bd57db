#include "VLCompressedMetadata.h"

#include "VLHeifBoxes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

namespace VLCompressedMetadata {

namespace {

using Piece = VLHeifBoxes::Piece;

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
        const size_t length = size_t(VLHeifBoxes::BigEndianField(data + offset, 4));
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

// Of boxes that repeat, the library reads the last metadata box and in it
// the first item information and location boxes, the first entry of an
// item; a damaged file may say anything, so an item is weighed as every
// metadata, information, location and item data box could give it, and its
// encoding is blanked where any of those readings would not inflate whole
// within the bound.
QStringList BoundHeif(Magick::Blob& blob, quint64 bound, bool* ok)
{
    const auto* data = static_cast<const uchar*>(blob.data());
    const size_t size = blob.length();
    QStringList leftOut;
    quint64 left = bound;
    Copy copy(blob);
    for (const VLHeifBoxes::Meta& meta : VLHeifBoxes::ReadMetas(data, size)) {
        for (const VLHeifBoxes::Box& information : meta.informations) {
            for (const VLHeifBoxes::Item& item : VLHeifBoxes::Items(data, information)) {
                if (item.encodingLength != 7 || std::memcmp(data + item.encoding, "deflate", 7) != 0)
                    continue;
                // An item that cannot be weighed, or whose stream is damaged
                // or cut short or stored in no bytes (the library inflates
                // such a one without end), is not inflated either. The
                // largest reading counts against the bound.
                std::vector<VLHeifBoxes::Reading> readings;
                bool whole = VLHeifBoxes::ItemReadings(data, size, meta, item.id, &readings);
                quint64 largest = 0;
                for (const VLHeifBoxes::Reading& reading : readings) {
                    if (!whole)
                        break;
                    const Inflated inflated = Inflate(reading.pieces, left);
                    largest = std::max(largest, inflated.bytes);
                    whole = inflated.whole && !reading.emptyExtent;
                }
                if (whole && largest <= left) {
                    left -= largest;
                    continue;
                }
                uchar* bytes = copy.Bytes();
                if (!bytes) {
                    *ok = false;
                    return {};
                }
                std::memset(bytes + item.encoding, 0, item.encodingLength);
                const QString why = largest > left ? QStringLiteral("it inflates past %1 MB.").arg(bound >> 20)
                                                   : QStringLiteral("its compressed data is damaged or cut short.");
                leftOut.append(QStringLiteral("Its metadata item %1 is left compressed: %2").arg(item.id).arg(why));
            }
        }
    }
    copy.Commit(size);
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
