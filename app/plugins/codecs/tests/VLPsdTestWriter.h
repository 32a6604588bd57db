#pragma once

// A PSD writer for the tests, from the published format, for what no tool
// here writes: type layers, adjustment blocks, clipping, odd masks, missing
// planes, every compression method, high-depth layer blocks and broken
// headers. Independent of the parser: it states the layout byte by byte.

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

namespace VLPsdTest {

// Big-endian bytes, field by field.
class BE
{
public:
    BE& U8(int value);
    BE& U16(int value);
    BE& U32(quint32 value);
    BE& I32(qint32 value) { return U32(quint32(value)); }
    BE& F64(double value);
    BE& F32(float value);
    BE& Raw(const QByteArray& bytes);
    BE& Key(const char* fourCC) { return Raw(QByteArray(fourCC, 4)); }
    // A descriptor key or class: a length and its text, or 0 and a
    // four-character code.
    BE& DKey(const QByteArray& key);
    BE& Unicode(const QString& text);
    const QByteArray& Bytes() const { return m_bytes; }
    int Size() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
};

enum Compression
{
    Raw = 0,
    PackBits = 1,
    Zip = 2,
    ZipPredicted = 3,
};

// A plane of width x height samples (big-endian at 16 and 32 bits) as the
// bytes of a channel, the compression method included.
QByteArray EncodeChannel(const QByteArray& samples, int width, int height, int depth, int method);
// PackBits of one row.
QByteArray PackBitsRow(const QByteArray& row);
// zlib bytes.
QByteArray Deflate(const QByteArray& bytes);
// zlib bytes of count zero bytes, made piece by piece (a plane far larger
// than its few compressed bytes).
QByteArray DeflateZeros(qint64 count);

struct Channel
{
    int id = 0;
    // Encoded bytes, method included (EncodeChannel).
    QByteArray data;
};

struct Mask
{
    QRect rect;
    int defaultColor = 0;
    int flags = 0;
    // A second (real) mask after the first.
    bool real = false;
    QRect realRect;
    int realDefaultColor = 0;
    int realFlags = 0;
};

struct PsdLayer
{
    QByteArray name;
    QRect rect;
    QList<Channel> channels;
    QByteArray blendKey = "norm";
    int opacity = 255;
    int clipping = 0;
    bool visible = true;
    bool hasMask = false;
    Mask mask;
    // Additional information blocks, each "8BIM", key, length, content.
    QByteArray blocks;
};

struct File
{
    int width = 4;
    int height = 4;
    int depth = 8;
    int mode = 3;
    int channels = 3;
    int version = 1;
    QByteArray reserved = QByteArray(6, '\0');
    QByteArray resources;
    QList<PsdLayer> layers;
    bool layerSection = true;
    // Written as a negative count (a first alpha channel holds the merged
    // transparency).
    bool negativeCount = false;
    // Tagged blocks after the layer info (such as "Lr16").
    QByteArray globalBlocks;
    // The merged image: planar samples of every channel (big-endian at 16
    // and 32 bits), raw or PackBits; all zero when empty.
    QByteArray merged;
    int mergedMethod = Raw;
};

// A block of additional information.
QByteArray Block(const char* key, const QByteArray& content);
// An image resource.
QByteArray Resource(int id, const QByteArray& data);
// Layer info content (count, records, channel data) as it stands in the
// section or in an "Lr16" block.
QByteArray LayerInfo(const QList<PsdLayer>& layers, bool negativeCount = false);
QByteArray Write(const File& file);

// A layer of 8-bit planes red, green, blue (and alpha when given), filled
// by a function of x and y.
PsdLayer PixelLayer(const QByteArray& name, const QRect& rect, int method, quint32 (*pixel)(int x, int y),
                 bool alpha = true, int depth = 8);

// Type tool block content: text, the engine data and a warp.
QByteArray TypeToolBlock(const QString& text, const QByteArray& engineData, const QByteArray& warpStyle,
                         double warpValue, double perspective, double perspectiveOther, bool horizontal);

} // namespace VLPsdTest
