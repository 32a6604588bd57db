#pragma once

// The records of a velx file. Integers are little-endian and unpadded, text
// is UTF-8 behind a u32 length, and every record carries a CRC-32 of its own;
// the writer adds each record's running CRC to a sum that the trailer keeps.
// Records are written whole and read field by field: a read refuses a length
// beyond its limit or beyond the bytes the device has left before anything is
// allocated, so a crafted length never costs more memory than the file holds.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMatrix4x4>
#include <QString>

class GuideItem;
class KTDocumentInterface;
class QIODevice;

namespace VLInternalFormat {

// "Velmora", the first and the last seven bytes of a document file.
extern const QByteArray Magic;
constexpr quint64 FileHeaderSize = 106;
constexpr qint64 PreambleSize = 23;
constexpr qint64 TrailerSize = 23;
constexpr int MetaFormatVersion = 2;
extern const QString AppVersion;

// The UTF-8 form of a text, cut after the last whole character that fits
// in limit bytes: a reader refuses a longer name or text, and with it the
// whole file.
QByteArray Utf8Within(const QString& text, quint32 limit);

enum BlockType : quint16
{
    Layer = 0,
    Selection = 1,
    Channel = 2,
    Path = 3,
    Samples = 4,
};

enum LayerHeaderKind : quint16
{
    RasterKind = 0,
    TextKind = 1,
    AdjustmentKind = 2,
};

struct FileHeader
{
    quint16 version = 1;
    quint64 iccSize = 0;
    quint64 iccOffset = 0;
    quint64 exifSize = 0;
    quint64 exifOffset = 0;
    quint64 iptcSize = 0;
    quint64 iptcOffset = 0;
    quint64 thumbnailSize = 0;
    quint64 thumbnailOffset = 0;
    quint64 styleSize = 0;
    quint64 styleOffset = 0;
    quint32 width = 0;
    quint32 height = 0;
    quint32 resolution = 0;
    quint64 blockOffset = 0;
    quint32 crc = 0;

    // Lays the blobs back to back (thumbnail, ICC, EXIF, IPTC, style) and
    // puts the block stream after them.
    void SetBlobSizes(quint64 thumbnail, quint64 icc, quint64 exif, quint64 iptc, quint64 style);
    quint32 ComputeCRC() const;
    quint32 StoreCRC();
    bool Write(QIODevice* device) const;
    bool Read(QIODevice* device, quint64 headerSize);
};

struct LayerHeader
{
    quint16 kind = RasterKind;
    quint64 maskHeaderSize = 0;
    quint64 maskHeaderOffset = 0;
    quint64 contentHeaderSize = 0;
    quint64 contentHeaderOffset = 0;
    quint64 payloadSize = 0;
    QByteArray name;
    double opacity = 0.0;
    quint16 blendMode = 0;
    quint16 locks = 0;
    quint8 visible = 0;
    quint32 crc = 0;

    static constexpr quint32 MaxNameLength = 524287;

    void SetName(const QString& text) { name = Utf8Within(text, MaxNameLength); }
    QString GetName() const { return QString::fromUtf8(name); }
    quint64 GetSize() const { return 63 + quint64(name.size()); }
    void StoreCRC();
    quint32 RunningCRC() const { return crc; }
    bool Write(QIODevice* device) const;
    bool Read(QIODevice* device);

    // A text layer block keeps the pixels of its text as a raster block
    // keeps its layer's: a raster header right after the text header and
    // before the mask header, the layer's PNG before the mask's. A reader
    // that knows only the text header finds the mask by its offset and
    // steps over the rest by the payload size; the raster header stays out
    // of the running sum, which such a reader checks. Blocks written before
    // leave no room between the text header and the mask header (or the
    // block's end): their text is drawn again from its record.
    bool HasTextPixels() const;
    // Where that raster header starts, from the end of the layer header.
    quint64 TextPixelsOffset() const { return contentHeaderOffset + contentHeaderSize; }
};

struct RasterHeader
{
    qint32 x = 0;
    qint32 y = 0;
    quint64 dataSize = 0;
    quint64 dataOffset = 0;
    quint32 crc = 0;

    static constexpr quint64 Size = 28;
    quint64 GetSize() const { return Size; }
    void StoreCRC();
    quint32 RunningCRC() const { return crc; }
    bool Write(QIODevice* device) const;
    bool Read(QIODevice* device);
};

struct MaskHeader
{
    quint16 maskType = 0;
    quint8 enabled = 0;
    quint8 linked = 0;
    qint32 x = 0;
    qint32 y = 0;
    quint64 dataSize = 0;
    quint64 dataOffset = 0;
    quint32 crc = 0;

    static constexpr quint64 Size = 32;
    quint64 GetSize() const { return Size; }
    void StoreCRC();
    quint32 RunningCRC() const { return crc; }
    bool Write(QIODevice* device) const;
    bool Read(QIODevice* device);
};

struct AdjustmentHeader
{
    QByteArray id;
    QByteArray blob;
    quint32 crc = 0;

    void SetID(const QString& text) { id = text.toUtf8(); }
    QString GetID() const { return QString::fromUtf8(id); }
    quint64 GetSize() const { return 12 + quint64(id.size()) + quint64(blob.size()); }
    void StoreCRC();
    quint32 RunningCRC() const;
    bool Write(QIODevice* device) const;
    bool Read(QIODevice* device);
};

struct TextHeader
{
    qint32 x = 0;
    qint32 y = 0;
    QByteArray fontFamily;
    quint16 fontStyle = 0;
    qint32 weight = 0;
    qint32 pointSize = 0;
    quint8 renderMode = 0;
    quint32 color = 0;
    quint16 deformationStyle = 0;
    quint16 deformationOrientation = 0;
    double bend = 0.0;
    double hDistortion = 0.0;
    double vDistortion = 0.0;
    QByteArray text;
    double matrix[16] = {};
    qint32 positionX = 0;
    qint32 positionY = 0;
    quint32 crc = 0;

    enum FontStyleBits : quint16
    {
        StyleItalic = 1,
        StyleUnderline = 2,
    };
    static constexpr quint32 MaxFamilyLength = 1023;
    static constexpr quint32 MaxTextLength = 1048575;

    void SetFontFamily(const QString& value) { fontFamily = Utf8Within(value, MaxFamilyLength); }
    QString GetFontFamily() const { return QString::fromUtf8(fontFamily); }
    void SetText(const QString& value) { text = Utf8Within(value, MaxTextLength); }
    QString GetText() const { return QString::fromUtf8(text); }
    void SetMatrix(const QMatrix4x4& value);
    QMatrix4x4 GetMatrix() const;
    quint64 GetSize() const { return 199 + quint64(fontFamily.size()) + quint64(text.size()); }
    void StoreCRC();
    quint32 RunningCRC() const { return crc; }
    bool Write(QIODevice* device) const;
    bool Read(QIODevice* device);
};

struct SelectionHeader
{
    qint32 x = 0;
    qint32 y = 0;
    quint64 dataSize = 0;
    quint64 dataOffset = 0;
    quint64 bytesFollowing = 0;
    quint32 crc = 0;

    static constexpr quint64 Size = 36;
    quint64 GetSize() const { return Size; }
    void StoreCRC();
    quint32 RunningCRC() const;
    bool Write(QIODevice* device) const;
    bool Read(QIODevice* device);
};

struct ChannelHeader
{
    qint32 x = 0;
    qint32 y = 0;
    QByteArray name;
    quint64 dataSize = 0;
    quint64 reserved = 0;
    quint64 bytesFollowing = 0;
    quint32 crc = 0;

    static constexpr quint32 MaxNameLength = 1023;

    void SetName(const QString& text) { name = Utf8Within(text, MaxNameLength); }
    QString GetName() const { return QString::fromUtf8(name); }
    quint64 GetSize() const { return 40 + quint64(name.size()); }
    void StoreCRC();
    quint32 RunningCRC() const;
    bool Write(QIODevice* device) const;
    bool Read(QIODevice* device);
};

struct PathHeader
{
    QByteArray data;
    QByteArray name;
    quint64 bytesFollowing = 0;
    quint32 crc = 0;

    static constexpr quint32 MaxNameLength = 1023;

    void SetName(const QString& text) { name = Utf8Within(text, MaxNameLength); }
    QString GetName() const { return QString::fromUtf8(name); }
    quint64 GetSize() const { return 20 + quint64(data.size()) + quint64(name.size()); }
    void StoreCRC();
    quint32 RunningCRC() const;
    bool Write(QIODevice* device) const;
    bool Read(QIODevice* device);
};

struct SamplesHeader
{
    QByteArray data;
    quint64 reserved = 0;
    quint32 crc = 0;

    quint64 GetSize() const { return 16 + quint64(data.size()); }
    void StoreCRC();
    quint32 RunningCRC() const;
    bool Write(QIODevice* device) const;
    bool Read(QIODevice* device);
};

struct Trailer
{
    quint32 jsonCrc = 0;
    quint32 runningSum = 0;
    quint64 cborPosition = 0;
    QByteArray magic = Magic;

    bool Write(QIODevice* device) const;
    bool Read(QIODevice* device);
};

struct MetaData
{
    int formatVersion = 0;
    QString appVersion;
    quint32 jsonCrc = 0;
    QJsonArray layers;
};

// The meta text of a document: compact JSON, keys sorted; stores its CRC.
QByteArray BuildMetaJson(MetaData& meta, int formatVersion, QJsonDocument::JsonFormat format);
// False when the text has no object, no format version, no application
// version or no layers.
bool ParseMetaJson(MetaData& meta, const QByteArray& json);

// The CBOR frame around the meta text: an indefinite array holding one byte
// string.
QByteArray WrapMetaCbor(const QByteArray& json);
// The meta text out of the CBOR part: the last item of the array (or map)
// that opens it, empty when that item is no byte string. False when the frame
// is broken.
bool UnwrapMetaCbor(const QByteArray& cbor, QByteArray* json);

// Meta entries of layers and guides; each appends to meta.layers.
void AddLayerEntry(MetaData& meta, uint index, const KTDocumentInterface* document);
void AddTextLayerEntry(MetaData& meta, uint index, const KTDocumentInterface* document);
void AddGroupLayerEntry(MetaData& meta, uint index, const KTDocumentInterface* document, const MaskHeader& mask,
                        const QByteArray& maskPng);
void AddFillLayerEntry(MetaData& meta, uint index, const KTDocumentInterface* document, const MaskHeader& mask,
                       const QByteArray& maskPng);
void AddGuideEntry(MetaData& meta, const GuideItem& guide);
void AddCommonKeys(MetaData& meta, QJsonObject& entry, uint index, const KTDocumentInterface* document);

// "#aarrggbb" of a colour, as every colour of the meta text is written.
QString ColorText(const QColor& color);

} // namespace VLInternalFormat
