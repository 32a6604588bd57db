#include "VLPackedBounds.h"

#include "VLHeifBoxes.h"
#include "VLTiffStrips.h"

#include <algorithm>
#include <cstring>

#include <tiffio.h>

namespace VLPackedBounds {

namespace {

// Decoded bytes (or pixels) one stored byte gives at most, by coding.
constexpr quint64 DeflateRatio = 1032;          // a 258-byte match in two one-bit codes
constexpr quint64 LzwRatio = 8 * 4096 / 12 + 1; // a 12-bit code of at most 4096 bytes, rounded up
constexpr quint64 PackBitsRatio = 64;           // a header and a byte for a run of 128
constexpr quint64 ZstdRatio = 32768;            // a four-byte run block of 128 KiB
constexpr quint64 TgaRunPixels = 128;           // a header and a pixel for a run of 128

quint32 Big16(const uchar* at)
{
    return quint32(at[0]) << 8 | at[1];
}

quint32 Big32(const uchar* at)
{
    return quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | at[3];
}

quint32 Little16(const uchar* at)
{
    return quint32(at[0]) | quint32(at[1]) << 8;
}

quint32 Little32(const uchar* at)
{
    return Little16(at) | Little16(at + 2) << 16;
}

// --- JPEG -----------------------------------------------------------------

enum class JpegCoding
{
    Unknown,     // no frame header, or one the bounds do not cover
    Sequential,  // Huffman-coded DCT, baseline or extended
    Progressive, // Huffman-coded DCT in successive scans
    Lossless,    // Huffman-coded differences, one a sample
};

struct JpegStream
{
    uchar frame = 0; // the frame header's marker, 0 without one
    JpegCoding coding = JpegCoding::Unknown;
    quint32 width = 0, height = 0;
    int components = 0;
    int horizontal[4] = {}, vertical[4] = {};
    quint64 entropyBytes = 0; // the bytes of every scan up to the end marker
};

JpegCoding CodingOf(uchar marker)
{
    switch (marker) {
    case 0xC0:
    case 0xC1: return JpegCoding::Sequential;
    case 0xC2: return JpegCoding::Progressive;
    case 0xC3: return JpegCoding::Lossless;
    default: return JpegCoding::Unknown; // hierarchical or arithmetic-coded
    }
}

bool IsFrameMarker(uchar marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the markers of a JPEG stream: the first frame header, and the
// entropy-coded bytes after each scan header up to the next marker. With
// frameOnly it stops at the frame header. segmentLimit bounds the marker
// segments read (0: no bound).
JpegStream ReadJpeg(const uchar* data, size_t size, bool frameOnly, int segmentLimit = 0)
{
    JpegStream stream;
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return stream;
    bool frameSeen = false;
    int segments = 0;
    size_t at = 2;
    while (at + 2 <= size) {
        if (data[at] != 0xFF) {
            ++at; // bytes between segments: skipped as the decoder skips them
            continue;
        }
        const uchar marker = data[at + 1];
        if (marker == 0xFF) {
            ++at; // fill
            continue;
        }
        at += 2;
        if (marker == 0xD9)
            break; // the end of the picture
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        if (at + 2 > size)
            break;
        const size_t length = Big16(data + at);
        if (length < 2 || at + length > size)
            break;
        if (segmentLimit > 0 && ++segments > segmentLimit)
            break;
        const uchar* segment = data + at + 2;
        if (IsFrameMarker(marker) && !frameSeen) {
            frameSeen = true;
            stream.frame = marker;
            if (length >= 8) {
                stream.coding = CodingOf(marker);
                stream.height = Big16(segment + 1);
                stream.width = Big16(segment + 3);
                const int count = segment[5];
                if (count >= 1 && count <= 4 && length >= size_t(8 + 3 * count)) {
                    stream.components = count;
                    for (int c = 0; c < count; ++c) {
                        stream.horizontal[c] = segment[6 + 3 * c + 1] >> 4;
                        stream.vertical[c] = segment[6 + 3 * c + 1] & 0x0F;
                    }
                }
            }
            if (frameOnly)
                return stream;
        }
        at += length;
        if (marker != 0xDA)
            continue;
        // The scan's coded bytes run to the next marker other than a restart
        // (a stuffed 0xFF is followed by 0): both are counted, which only
        // adds to what the file is taken to hold.
        const size_t start = at;
        while (at < size) {
            const void* next = std::memchr(data + at, 0xFF, size - at);
            if (!next) {
                at = size;
                break;
            }
            at = size_t(static_cast<const uchar*>(next) - data);
            if (at + 1 >= size) {
                at = size;
                break;
            }
            const uchar follower = data[at + 1];
            if (follower == 0x00 || (follower >= 0xD0 && follower <= 0xD7)) {
                at += 2;
                continue;
            }
            break;
        }
        stream.entropyBytes += at - start;
    }
    return stream;
}

quint64 DivideUp(quint64 value, quint64 by)
{
    return (value + by - 1) / by;
}

bool JpegHoldsTooLittle(const uchar* data, size_t size)
{
    const JpegStream stream = ReadJpeg(data, size, false);
    if (stream.coding == JpegCoding::Unknown || stream.components == 0 || stream.width == 0 ||
        stream.height == 0)
        return false;
    int maxH = 0, maxV = 0;
    for (int c = 0; c < stream.components; ++c) {
        // The decoder refuses other factors before it decodes anything.
        if (stream.horizontal[c] < 1 || stream.horizontal[c] > 4 || stream.vertical[c] < 1 ||
            stream.vertical[c] > 4)
            return false;
        maxH = std::max(maxH, stream.horizontal[c]);
        maxV = std::max(maxV, stream.vertical[c]);
    }
    // Each component at its own sampling, rounded up as the decoder does;
    // its blocks without the padding that interleaved scans add.
    quint64 bits = 0;
    for (int c = 0; c < stream.components; ++c) {
        const quint64 columns = DivideUp(quint64(stream.width) * quint64(stream.horizontal[c]), quint64(maxH));
        const quint64 rows = DivideUp(quint64(stream.height) * quint64(stream.vertical[c]), quint64(maxV));
        switch (stream.coding) {
        case JpegCoding::Sequential:
            bits += 2 * DivideUp(columns, 8) * DivideUp(rows, 8);
            break;
        case JpegCoding::Progressive:
            bits += DivideUp(columns, 8) * DivideUp(rows, 8);
            break;
        case JpegCoding::Lossless:
            bits += columns * rows;
            break;
        case JpegCoding::Unknown:
            return false;
        }
    }
    return stream.entropyBytes * 8 < bits;
}

// --- PNG ------------------------------------------------------------------

// The bytes of the filtered rows a PNG header declares, filter bytes
// included; 0 for a header the decoder refuses.
quint64 PngRowBytes(quint64 width, quint64 height, int depth, int colour, bool interlaced)
{
    int channels = 0;
    switch (colour) {
    case 0: channels = 1; break; // grey
    case 2: channels = 3; break; // RGB
    case 3: channels = 1; break; // palette
    case 4: channels = 2; break; // grey and alpha
    case 6: channels = 4; break; // RGBA
    default: return 0;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return 0;
    const quint64 bits = quint64(depth) * quint64(channels);
    const auto rows = [bits](quint64 columns, quint64 count) {
        return columns == 0 || count == 0 ? 0 : count * (1 + DivideUp(columns * bits, 8));
    };
    if (!interlaced)
        return rows(width, height);
    // The seven passes: first column and row, then steps.
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    quint64 total = 0;
    for (const auto& pass : passes) {
        const quint64 columns = width > quint64(pass[0]) ? DivideUp(width - quint64(pass[0]), quint64(pass[2])) : 0;
        const quint64 count = height > quint64(pass[1]) ? DivideUp(height - quint64(pass[1]), quint64(pass[3])) : 0;
        total += rows(columns, count);
    }
    return total;
}

bool PngHoldsTooLittle(const uchar* data, size_t size)
{
    if (size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    const quint64 decoded = PngRowBytes(Big32(data + 16), Big32(data + 20), data[24], data[25], data[28] == 1);
    quint64 stored = 0;
    size_t offset = 8;
    while (offset + 8 <= size) {
        const quint32 length = Big32(data + offset);
        if (std::memcmp(data + offset + 4, "IDAT", 4) == 0)
            stored += std::min<quint64>(length, size - offset - 8);
        if (std::memcmp(data + offset + 4, "IEND", 4) == 0 || size - offset < size_t(length) + 12)
            break;
        offset += size_t(length) + 12;
    }
    return stored * DeflateRatio < decoded;
}

// --- GIF ------------------------------------------------------------------

bool GifHoldsTooLittle(const uchar* data, size_t size)
{
    if (size < 13)
        return false;
    size_t at = 13;
    if (data[10] & 0x80)
        at += 3u << ((data[10] & 7) + 1);
    // Extensions up to the first frame: each is a label and sub-blocks.
    const auto skipBlocks = [data, size](size_t& at, quint64* total) {
        while (at < size) {
            const size_t length = data[at++];
            if (length == 0)
                return true;
            if (total)
                *total += std::min<size_t>(length, size - at);
            at += length;
        }
        return false;
    };
    while (at < size) {
        const uchar kind = data[at++];
        if (kind == 0x21) {
            if (at >= size)
                return false;
            ++at; // the label
            if (!skipBlocks(at, nullptr))
                return false;
            continue;
        }
        if (kind != 0x2C || at + 9 > size)
            return false; // the trailer, or bytes no decoder takes for a frame
        const quint64 pixels = quint64(Little16(data + at + 4)) * Little16(data + at + 6);
        const uchar flags = data[at + 8];
        at += 9;
        if (flags & 0x80)
            at += 3u << ((flags & 7) + 1);
        ++at; // the code size
        quint64 stored = 0;
        skipBlocks(at, &stored);
        return stored * LzwRatio < pixels;
    }
    return false;
}

// --- TIFF -----------------------------------------------------------------

bool TiffHoldsTooLittle(const uchar* data, size_t size)
{
    const VLTiffStrips::Declared declared = VLTiffStrips::ReadDeclared(data, size);
    if (!declared.valid)
        return false;
    switch (declared.compression) {
    case COMPRESSION_NONE:
        return declared.storedBytes * 2 < declared.decodedBytes;
    case COMPRESSION_PACKBITS:
        return declared.storedBytes * PackBitsRatio < declared.decodedBytes;
    case COMPRESSION_LZW:
        return declared.storedBytes * LzwRatio < declared.decodedBytes;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return declared.storedBytes * DeflateRatio < declared.decodedBytes;
    case COMPRESSION_ZSTD:
        return declared.storedBytes * ZstdRatio < declared.decodedBytes;
    case COMPRESSION_JPEG: {
        // Each strip or tile is a JPEG stream of its own; the TIFF library
        // takes arithmetic-coded ones too, which are not weighed. A block of
        // the full-size component takes a bit at least.
        if (declared.firstOffset < size) {
            const size_t length = size_t(std::min<quint64>(declared.firstCount, size - declared.firstOffset));
            const JpegStream first = ReadJpeg(data + declared.firstOffset, length, true, 64);
            if (first.frame != 0 && first.coding == JpegCoding::Unknown)
                return false;
        }
        return declared.storedBytes * 8 * 64 < declared.pixels;
    }
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_CCITTRLEW:
        // A row the same as the one before is one bit.
        return declared.storedBytes * 8 < declared.rows;
    default:
        return false;
    }
}

// --- BMP, TGA, XPM, XBM -----------------------------------------------------

bool BmpHoldsTooLittle(const uchar* data, size_t size)
{
    if (size < 26)
        return false;
    const quint32 header = Little32(data + 14);
    quint64 width = 0, height = 0;
    quint32 depth = 0, compression = 0;
    if (header == 12) {
        width = Little16(data + 18);
        height = Little16(data + 20);
        depth = Little16(data + 24);
    } else {
        if (header < 40 || size < 34)
            return false;
        const qint32 w = qint32(Little32(data + 18)), h = qint32(Little32(data + 22));
        width = quint64(w < 0 ? -qint64(w) : qint64(w));
        height = quint64(h < 0 ? -qint64(h) : qint64(h));
        depth = Little16(data + 28);
        compression = Little32(data + 30);
    }
    // Plain rows and bit fields hold every pixel; runs may end the picture
    // at any point.
    if (compression != 0 && compression != 3 && compression != 6)
        return false;
    const quint64 rowBytes = 4 * DivideUp(width * depth, 32);
    return size < rowBytes * height;
}

bool TgaHoldsTooLittle(const uchar* data, size_t size)
{
    if (size < 18)
        return false;
    const int kind = data[2];
    const quint64 pixels = quint64(Little16(data + 12)) * Little16(data + 14);
    const quint64 depth = data[16];
    if (depth == 0)
        return false;
    switch (kind) {
    case 1:
    case 2:
    case 3:
        return size < DivideUp(pixels * depth, 8);
    case 9:
    case 10:
    case 11:
        return size < DivideUp(pixels, TgaRunPixels) * (1 + DivideUp(depth, 8));
    default:
        return false;
    }
}

// The numbers of a text header: the first ones after the first occurrence of
// a mark, skipping anything that is not a digit.
bool ReadNumbers(const uchar* data, size_t size, size_t from, quint64* numbers, int count)
{
    size_t at = from;
    for (int i = 0; i < count; ++i) {
        while (at < size && (data[at] == ' ' || data[at] == '\t'))
            ++at;
        if (at >= size || data[at] < '0' || data[at] > '9')
            return false;
        quint64 value = 0;
        while (at < size && data[at] >= '0' && data[at] <= '9') {
            value = value * 10 + quint64(data[at] - '0');
            if (value > 0xFFFFFFFFu)
                return false;
            ++at;
        }
        numbers[i] = value;
    }
    return true;
}

size_t Find(const uchar* data, size_t size, const char* text, size_t from = 0)
{
    const size_t length = std::strlen(text);
    for (size_t at = from; at + length <= size; ++at) {
        if (std::memcmp(data + at, text, length) == 0)
            return at;
    }
    return size;
}

bool XpmHoldsTooLittle(const uchar* data, size_t size)
{
    // The values string: width, height, colours, characters a pixel. Every
    // pixel is that many characters of a row's string.
    const size_t quote = Find(data, size, "\"");
    quint64 values[4];
    if (quote >= size || !ReadNumbers(data, size, quote + 1, values, 4) || values[3] == 0)
        return false;
    return size < values[0] * values[1] * values[3];
}

bool XbmHoldsTooLittle(const uchar* data, size_t size)
{
    // "#define NAME_width W" and "_height H"; each byte of eight pixels (or
    // short of sixteen) is a number of at least a character and a comma.
    const size_t width = Find(data, size, "_width");
    const size_t height = Find(data, size, "_height");
    quint64 w = 0, h = 0;
    if (width >= size || height >= size || !ReadNumbers(data, size, width + 6, &w, 1) ||
        !ReadNumbers(data, size, height + 7, &h, 1))
        return false;
    return size < DivideUp(w, 8) * h;
}

// --- HEIF -------------------------------------------------------------------

// The size the library allocates for the primary picture is its spatial
// extent; the pixels come from HEVC streams whose parameter sets say what
// they code: a picture of its own that extent, a grid (its tiles in rows
// and columns, cropped) no more than its tiles cover. A 514-byte grid of one
// 64 x 64 tile declaring 20000 x 20000 took 6 GB.
bool HeifHoldsTooLittle(const uchar* data, size_t size)
{
    const VLHeifBoxes::Meta meta = VLHeifBoxes::ReadMeta(data, size);
    if (!meta.valid || meta.primary == 0)
        return false;
    QByteArray type;
    for (const VLHeifBoxes::Item& item : VLHeifBoxes::Items(data, meta)) {
        if (item.id == meta.primary)
            type = item.type;
    }
    quint32 width = 0, height = 0;
    if (!VLHeifBoxes::ItemExtent(data, meta, meta.primary, &width, &height))
        return false;
    quint32 codedWidth = 0, codedHeight = 0;
    if (type == "hvc1") {
        if (!VLHeifBoxes::CodedSize(data, meta, meta.primary, &codedWidth, &codedHeight))
            return false;
        return width > codedWidth || height > codedHeight;
    }
    if (type != "grid")
        return false;
    // The grid's own description: version, flags, rows and columns less
    // one, the output size (16 or 32 bits by the flags).
    std::vector<VLHeifBoxes::Piece> pieces;
    if (!VLHeifBoxes::ItemPieces(data, size, meta, meta.primary, &pieces))
        return false;
    QByteArray grid;
    for (const VLHeifBoxes::Piece& piece : pieces)
        grid.append(reinterpret_cast<const char*>(piece.data), int(std::min<size_t>(piece.size, 12)));
    const bool wide = grid.size() >= 2 && (grid[1] & 1);
    if (grid.size() < (wide ? 12 : 8))
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(grid.constData());
    const quint64 rows = quint64(bytes[2]) + 1, columns = quint64(bytes[3]) + 1;
    const quint64 outputWidth = wide ? Big32(bytes + 4) : Big16(bytes + 4);
    const quint64 outputHeight = wide ? Big32(bytes + 8) : Big16(bytes + 6);
    const std::vector<quint32> tiles = VLHeifBoxes::References(data, meta, meta.primary, "dimg");
    if (tiles.empty() || !VLHeifBoxes::CodedSize(data, meta, tiles.front(), &codedWidth, &codedHeight))
        return false;
    const quint64 coverWidth = columns * codedWidth, coverHeight = rows * codedHeight;
    return std::max<quint64>(width, outputWidth) > coverWidth || std::max<quint64>(height, outputHeight) > coverHeight;
}

} // namespace

bool HoldsTooLittle(const QString& coder, const uchar* data, size_t size)
{
    if (!data || size == 0)
        return false;
    if (coder == QLatin1String("JPEG"))
        return JpegHoldsTooLittle(data, size);
    if (coder == QLatin1String("PNG"))
        return PngHoldsTooLittle(data, size);
    if (coder == QLatin1String("GIF"))
        return GifHoldsTooLittle(data, size);
    if (coder == QLatin1String("TIFF"))
        return TiffHoldsTooLittle(data, size);
    if (coder == QLatin1String("BMP"))
        return BmpHoldsTooLittle(data, size);
    if (coder == QLatin1String("TGA"))
        return TgaHoldsTooLittle(data, size);
    if (coder == QLatin1String("XPM"))
        return XpmHoldsTooLittle(data, size);
    if (coder == QLatin1String("XBM"))
        return XbmHoldsTooLittle(data, size);
    if (coder == QLatin1String("HEIC"))
        return HeifHoldsTooLittle(data, size);
    return false;
}

} // namespace VLPackedBounds
