/*
 * Builds PSD files in memory as byte arrays. BE appends big-endian fields, and nested parts are
 * first built in a buffer of their own so that their length can be written ahead of them. Samples
 * go through EncodeChannel into the channels of a layer, LayerInfo joins layers into records and
 * channel data, and Write puts the header, resources, layer section and merged image around them.
 * The functions share no state, so parts can be made in any order before Write.
 */
#include "VLPsdTestWriter.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace VLPsdTest {

BE& BE::U8(int value)
{
    m_bytes.append(char(value));
    return *this;
}

BE& BE::U16(int value)
{
    // The cast keeps the low 16 bits, so negative values come out in two's complement: -1 becomes
    // FF FF, as the alpha channel id and negative layer counts need.
    char b[2];
    qToBigEndian(quint16(value), b);
    m_bytes.append(b, 2);
    return *this;
}

BE& BE::U32(quint32 value)
{
    char b[4];
    qToBigEndian(value, b);
    m_bytes.append(b, 4);
    return *this;
}

BE& BE::F64(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    char b[8];
    qToBigEndian(bits, b);
    m_bytes.append(b, 8);
    return *this;
}

BE& BE::F32(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    return U32(bits);
}

BE& BE::Raw(const QByteArray& bytes)
{
    m_bytes.append(bytes);
    return *this;
}

BE& BE::DKey(const QByteArray& key)
{
    // A four-byte key such as "warp" gets length 0, and "warpStyle" gets length 9 before its text.
    if (key.size() == 4)
        return U32(0).Raw(key);
    return U32(quint32(key.size())).Raw(key);
}

BE& BE::Unicode(const QString& text)
{
    // The count is in UTF-16 units, so a character outside the basic plane counts as two. No
    // terminator is added, and an empty string is just four zero bytes.
    U32(quint32(text.size()));
    for (QChar c : text)
        U16(c.unicode());
    return *this;
}

QByteArray Deflate(const QByteArray& bytes)
{
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(int(size), '\0');
    // compress() replaces size, the capacity on entry, with the bytes it wrote; the resize below
    // cuts the buffer to that.
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
             uLong(bytes.size()));
    out.resize(int(size));
    return out;
}

QByteArray DeflateZeros(qint64 count)
{
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    qint64 left = count;
    int result = Z_OK;
    do {
        const int piece = int(std::min<qint64>(left, zeros.size()));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = uInt(piece);
        left -= piece;
        // Z_FINISH goes only with the last piece, since it ends the stream. A count of 0 still
        // passes here once and gives a valid stream of no data.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean more is pending, so deflate runs again until it leaves
        // room in the buffer.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, flush);
            out.append(buffer, int(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (left > 0);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

QByteArray PackBitsRow(const QByteArray& row)
{
    QByteArray out;
    int i = 0;
    while (i < row.size()) {
        int run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 2) {
            // A run of 2 to 128 equal bytes is stored as 257 - run and the byte: three give 254,
            // 128 give 129. The value 128 is never written.
            out.append(char(257 - run));
            out.append(row[i]);
            i += run;
            continue;
        }
        // A literal stops before the next pair of equal bytes, leaving it to a run. A A A B C C
        // becomes FE A, 00 B, FF C. The first byte needs no test, because it was just found to
        // differ from its successor.
        int literal = 1;
        while (i + literal < row.size() && literal < 128 &&
               !(i + literal + 1 < row.size() && row[i + literal] == row[i + literal + 1]))
            ++literal;
        out.append(char(literal - 1));
        out.append(row.mid(i, literal));
        i += literal;
    }
    return out;
}

QByteArray EncodeChannel(const QByteArray& samples, int width, int height, int depth, int method)
{
    BE out;
    out.U16(method);
    const int rowBytes = width * depth / 8;
    switch (method) {
    case Raw:
        out.Raw(samples);
        break;
    case PackBits: {
        QList<QByteArray> rows;
        for (int y = 0; y < height; ++y)
            rows.append(PackBitsRow(samples.mid(y * rowBytes, rowBytes)));
        // The table of row lengths precedes all the packed data, so every row is packed before
        // anything is written.
        for (const QByteArray& row : rows)
            out.U16(row.size());
        for (const QByteArray& row : rows)
            out.Raw(row);
        break;
    }
    case Zip:
        out.Raw(Deflate(samples));
        break;
    case ZipPredicted: {
        QByteArray predicted = samples;
        if (depth == 8) {
            // Differences are read from the untouched samples, modulo 256, and the first sample of
            // a row stays as it is: 10, 13, 11 becomes 10, 3, 254.
            for (int y = 0; y < height; ++y)
                for (int x = width - 1; x > 0; --x)
                    predicted[y * rowBytes + x] = char(uchar(samples[y * rowBytes + x]) -
                                                       uchar(samples[y * rowBytes + x - 1]));
        } else if (depth == 16) {
            // Indexes count samples, not bytes. Subtracting whole 16-bit values lets the borrow
            // cross bytes: 0x0100 after 0x00FF gives 0x0001.
            const auto at = [&](int i) { return quint16(uchar(samples[2 * i]) << 8 | uchar(samples[2 * i + 1])); };
            for (int y = 0; y < height; ++y)
                for (int x = width - 1; x > 0; --x) {
                    const int i = y * width + x;
                    const quint16 d = quint16(at(i) - at(i - 1));
                    predicted[2 * i] = char(d >> 8);
                    predicted[2 * i + 1] = char(d);
                }
        } else {
            // Rows of four planes of bytes, most significant first, then
            // byte deltas along the row.
            for (int y = 0; y < height; ++y) {
                QByteArray row(rowBytes, '\0');
                // With two samples A and B the row becomes A0 B0 A1 B1 A2 B2 A3 B3. The deltas
                // then run over the whole row, across the plane borders too.
                for (int x = 0; x < width; ++x)
                    for (int b = 0; b < 4; ++b)
                        row[b * width + x] = samples[y * rowBytes + 4 * x + b];
                for (int i = rowBytes - 1; i > 0; --i)
                    predicted[y * rowBytes + i] = char(uchar(row[i]) - uchar(row[i - 1]));
                predicted[y * rowBytes] = row[0];
            }
        }
        out.Raw(Deflate(predicted));
        break;
    }
    // An unknown method number is kept in front of unpacked samples.
    default:
        out.Raw(samples);
        break;
    }
    return out.Bytes();
}

QByteArray Block(const char* key, const QByteArray& content)
{
    BE out;
    out.Key("8BIM").Key(key).U32(quint32(content.size())).Raw(content);
    // The pad byte is not counted: five bytes of content are stored with length 5 and take up six.
    if (content.size() & 1)
        out.U8(0);
    return out.Bytes();
}

QByteArray Resource(int id, const QByteArray& data)
{
    BE out;
    // The second U16 is an empty name: a zero length byte and its pad.
    out.Key("8BIM").U16(id).U16(0).U32(quint32(data.size())).Raw(data);
    if (data.size() & 1)
        out.U8(0);
    return out.Bytes();
}

namespace {

QByteArray MaskData(const Mask& mask)
{
    BE out;
    // Rectangles are stored as top, left, bottom, right with exclusive ends. QRect::bottom() is
    // top + height - 1, so the edges are summed here instead.
    out.I32(mask.rect.top()).I32(mask.rect.left()).I32(mask.rect.top() + mask.rect.height());
    out.I32(mask.rect.left() + mask.rect.width()).U8(mask.defaultColor).U8(mask.flags);
    if (mask.real) {
        // The real mask has its flags before its colour, the reverse of the first mask. This form
        // takes 36 bytes in all.
        out.U8(mask.realFlags).U8(mask.realDefaultColor);
        out.I32(mask.realRect.top()).I32(mask.realRect.left()).I32(mask.realRect.top() + mask.realRect.height());
        out.I32(mask.realRect.left() + mask.realRect.width());
    } else {
        out.U16(0); // padding to 20 bytes
    }
    return out.Bytes();
}

} // namespace

QByteArray LayerInfo(const QList<PsdLayer>& layers, bool negativeCount)
{
    BE out;
    // Two layers with negativeCount are written as FF FE.
    out.U16(negativeCount ? -layers.size() : layers.size());
    for (const PsdLayer& layer : layers) {
        out.I32(layer.rect.top()).I32(layer.rect.left()).I32(layer.rect.top() + layer.rect.height());
        out.I32(layer.rect.left() + layer.rect.width());
        out.U16(layer.channels.size());
        for (const Channel& channel : layer.channels)
            out.U16(channel.id).U32(quint32(channel.data.size()));
        out.Key("8BIM").Raw(layer.blendKey.leftJustified(4, ' ', true));
        out.U8(layer.opacity).U8(layer.clipping).U8(layer.visible ? 0 : 2).U8(0);
        BE extra;
        const QByteArray mask = layer.hasMask ? MaskData(layer.mask) : QByteArray();
        extra.U32(quint32(mask.size())).Raw(mask);
        extra.U32(0); // blending ranges
        BE name;
        name.U8(layer.name.size()).Raw(layer.name);
        // The length byte counts towards the multiple of four: "Box" needs no padding, "Plasma"
        // gets one zero. The length is a single byte, so names must stay within 255 bytes.
        while (name.Size() % 4)
            name.U8(0);
        extra.Raw(name.Bytes()).Raw(layer.blocks);
        out.U32(quint32(extra.Size())).Raw(extra.Bytes());
    }
    // Channel data carries no id of its own, so it must follow in exactly the order of the records
    // above.
    for (const PsdLayer& layer : layers)
        for (const Channel& channel : layer.channels)
            out.Raw(channel.data);
    QByteArray bytes = out.Bytes();
    // Unlike in Block, this pad becomes part of the content, and the length the caller writes
    // includes it.
    if (bytes.size() & 1)
        bytes.append('\0');
    return bytes;
}

QByteArray Write(const File& file)
{
    BE out;
    out.Key("8BPS").U16(file.version).Raw(file.reserved);
    out.U16(file.channels).U32(quint32(file.height)).U32(quint32(file.width)).U16(file.depth).U16(file.mode);
    out.U32(0); // colour mode data
    out.U32(quint32(file.resources.size())).Raw(file.resources);
    if (file.layerSection) {
        // Without layers the info is empty with length 0, not a count of zero, and globalBlocks
        // can still follow it.
        const QByteArray info = file.layers.isEmpty() ? QByteArray() : LayerInfo(file.layers, file.negativeCount);
        BE section;
        section.U32(quint32(info.size())).Raw(info);
        section.U32(0); // global layer mask info
        section.Raw(file.globalBlocks);
        out.U32(quint32(section.Size())).Raw(section.Bytes());
    } else {
        out.U32(0);
    }
    const int rowBytes = file.width * file.depth / 8;
    const QByteArray merged =
        file.merged.isEmpty() ? QByteArray(rowBytes * file.height * file.channels, '\0') : file.merged;
    if (file.mergedMethod == PackBits) {
        // Row lengths of every channel's rows, then the rows.
        QList<QByteArray> rows;
        // Rows are numbered through all the channels, plane after plane: with 3 channels of height
        // 4, row 5 is the second row of the second channel. One length table serves them all,
        // whereas EncodeChannel writes one per channel.
        for (int r = 0; r < file.height * file.channels; ++r)
            rows.append(PackBitsRow(merged.mid(r * rowBytes, rowBytes)));
        out.U16(PackBits);
        for (const QByteArray& row : rows)
            out.U16(row.size());
        for (const QByteArray& row : rows)
            out.Raw(row);
    } else {
        // Any mergedMethod other than PackBits is written as raw.
        out.U16(Raw).Raw(merged);
    }
    return out.Bytes();
}

PsdLayer PixelLayer(const QByteArray& name, const QRect& rect, int method, quint32 (*pixel)(int x, int y), bool alpha,
                 int depth)
{
    PsdLayer layer;
    layer.name = name;
    layer.rect = rect;
    // The pixel function returns 0xAARRGGBB; shifts picks red, green, blue and alpha in step with
    // ids. Its x and y count from the layer's own corner, not the canvas.
    const int shifts[] = {16, 8, 0, 24};
    const int ids[] = {0, 1, 2, -1};
    for (int c = 0; c < (alpha ? 4 : 3); ++c) {
        QByteArray samples;
        for (int y = 0; y < rect.height(); ++y)
            for (int x = 0; x < rect.width(); ++x) {
                const uchar v = uchar(pixel(x, y) >> shifts[c]);
                if (depth == 8) {
                    samples.append(char(v));
                } else if (depth == 16) {
                    samples.append(char(v)).append(char(0x5A)); // the low byte is dropped on import
                } else {
                    BE f;
                    f.F32(v / 255.0f);
                    samples.append(f.Bytes());
                }
            }
        layer.channels.append({ids[c], EncodeChannel(samples, rect.width(), rect.height(), depth, method)});
    }
    return layer;
}

QByteArray TypeToolBlock(const QString& text, const QByteArray& engineData, const QByteArray& warpStyle,
                         double warpValue, double perspective, double perspectiveOther, bool horizontal)
{
    BE out;
    out.U16(1);
    // An identity transform: 1, 0, 0, 1, 0, 0.
    for (int i = 0; i < 6; ++i)
        out.F64(i == 0 || i == 3 ? 1.0 : 0.0);
    out.U16(50).U32(16);
    // Text descriptor.
    out.Unicode(QString()).DKey("TxLr").U32(3);
    out.DKey("Txt ").Key("TEXT").Unicode(text);
    out.DKey("textGridding").Key("enum").DKey("textGridding").DKey("None");
    out.DKey("EngineData").Key("tdta").U32(quint32(engineData.size())).Raw(engineData);
    // Warp descriptor.
    out.U16(1).U32(16);
    out.Unicode(QString()).DKey("warp").U32(5);
    out.DKey("warpStyle").Key("enum").DKey("warpStyle").DKey(warpStyle);
    out.DKey("warpValue").Key("doub").F64(warpValue);
    out.DKey("warpPerspective").Key("doub").F64(perspective);
    out.DKey("warpPerspectiveOther").Key("doub").F64(perspectiveOther);
    out.DKey("warpRotate").Key("enum").DKey("Ornt").DKey(horizontal ? "Hrzn" : "Vrtc");
    // Bounds (left, top, right, bottom) follow in real files.
    out.F64(0).F64(0).F64(0).F64(0);
    return out.Bytes();
}

} // namespace VLPsdTest
