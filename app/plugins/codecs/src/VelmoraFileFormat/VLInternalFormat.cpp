// The fixed records of a velx file: their byte layouts, checksums and limits.

#include "VLInternalFormat.h"

#include "VLCodecsCommon.h"
#include "VLRecordIO.h"
#include "VLVersion.h"

#include <QIODevice>
#include <QTextCodec>

namespace {

// True when the bytes decode as UTF-8 from first to last. The codec's state counts both bad
// sequences and bytes left over, so a name cut inside a character, such as the lone bytes E2 82,
// fails through remainingChars. An empty array passes.
bool IsValidUtf8(const QByteArray& bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

namespace VLInternalFormat {

// Seven bytes, the same length the trailer reads and writes for its magic field.
const QByteArray Magic = QByteArrayLiteral("Velmora");
const QString AppVersion = QString::fromLatin1(VLVersion::kText);

// The limit counts bytes, not characters. Text that fits is returned whole; longer text is cut at
// a character boundary, so the result may be shorter than the limit but stays valid UTF-8. With a
// limit of 2, "aé" (61 C3 A9) has A9 at index 2, a continuation byte, so the cut moves back to
// index 1 and leaves "a".
QByteArray Utf8Within(const QString& text, quint32 limit)
{
    QByteArray bytes = text.toUtf8();
    if (quint32(bytes.size()) <= limit)
        return bytes;
    // Back to the first byte of the character the limit falls in (a
    // continuation byte is 10xxxxxx).
    int end = int(limit);
    // The byte at end is the first one to be dropped, and the early return above guarantees that
    // it exists. If it starts a character, the text before it is already complete and nothing
    // moves.
    while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

namespace {

quint32 CRCOf(const VLRecordWriter& writer)
{
    return writer.CRC();
}

// Sum of a single 64-bit field, shared by the records whose stored check value covers one number
// rather than the whole record: selection, channel, path and samples.
quint32 CRCOfU64(quint64 value)
{
    VLRecordWriter w;
    w.Put<quint64>(value);
    return w.CRC();
}

// Appends the sum to a copy of the fields and hands both to the device together. The crc is
// written as given and is not recalculated here, so the caller's StoreCRC must have run after the
// last change to a field it covers.
bool WriteRecord(QIODevice* device, const VLRecordWriter& fields, quint32 crc, const char* message, const char* file,
                 int line)
{
    VLRecordWriter all = fields;
    all.Put<quint32>(crc);
    if (all.WriteTo(device))
        return true;
    LogDebug(QString::fromLatin1(message), file, line);
    return false;
}

// A macro so that the logged file and line are those of the calling Write method. It takes device
// from the caller's scope, so it works only where a variable of that name exists.
#define VL_WRITE_RECORD(fields, crc, message) WriteRecord(device, (fields), (crc), (message), __FILE__, __LINE__)

} // namespace

// ---- file header ------------------------------------------------------

namespace {

// The order here is both the byte layout in the file and the input to the sum. FileHeader::Read
// must take the fields in the same order, and moving one changes the format. The crc is left out
// because it cannot cover itself.
VLRecordWriter HeaderFields(const FileHeader& h)
{
    VLRecordWriter w;
    w.Put(h.version)
        .Put(h.iccSize)
        .Put(h.iccOffset)
        .Put(h.exifSize)
        .Put(h.exifOffset)
        .Put(h.iptcSize)
        .Put(h.iptcOffset)
        .Put(h.thumbnailSize)
        .Put(h.thumbnailOffset)
        .Put(h.styleSize)
        .Put(h.styleOffset)
        .Put(h.width)
        .Put(h.height)
        .Put(h.resolution)
        .Put(h.blockOffset);
    return w;
}

} // namespace

// Lays the blobs end to end in argument order, with offsets counted from the start of the
// thumbnail. Sizes 100, 20, 0, 5 and 7 give offsets 0, 100, 120, 120 and 125, and blockOffset 132;
// an empty blob shares its offset with the next one. Call it before StoreCRC, since the sum covers
// these fields.
void FileHeader::SetBlobSizes(quint64 thumbnail, quint64 icc, quint64 exif, quint64 iptc, quint64 style)
{
    thumbnailOffset = 0;
    thumbnailSize = thumbnail;
    iccOffset = thumbnailOffset + thumbnailSize;
    iccSize = icc;
    exifOffset = iccOffset + iccSize;
    exifSize = exif;
    iptcOffset = exifOffset + exifSize;
    iptcSize = iptc;
    styleOffset = iptcOffset + iptcSize;
    styleSize = style;
    blockOffset = styleOffset + styleSize;
}

quint32 FileHeader::ComputeCRC() const
{
    return CRCOf(HeaderFields(*this));
}

quint32 FileHeader::StoreCRC()
{
    crc = ComputeCRC();
    return crc;
}

bool FileHeader::Write(QIODevice* device) const
{
    return VL_WRITE_RECORD(HeaderFields(*this), crc, "Write file header error.");
}

// A wrong headerSize is refused before the device is touched. After any false result the members
// may be partly overwritten, so they are usable only when this returns true.
bool FileHeader::Read(QIODevice* device, quint64 headerSize)
{
    if (headerSize != FileHeaderSize)
        return false;
    VLRecordReader r(device);
    if (!r.Get(version)) {
        VL_CODECS_DEBUG(QStringLiteral("Read file header error."));
        return false;
    }
    // Checked before the rest is read, so that a record of another version is not interpreted with
    // this layout.
    if (version != 1)
        return false;
    if (!r.Get(iccSize) || !r.Get(iccOffset) || !r.Get(exifSize) || !r.Get(exifOffset) || !r.Get(iptcSize) ||
        !r.Get(iptcOffset) || !r.Get(thumbnailSize) || !r.Get(thumbnailOffset) || !r.Get(styleSize) ||
        !r.Get(styleOffset) || !r.Get(width) || !r.Get(height) || !r.Get(resolution) || !r.Get(blockOffset) ||
        !r.Get(crc)) {
        VL_CODECS_DEBUG(QStringLiteral("Read file header error."));
        return false;
    }
    // The sum is taken over the fields serialised again, not over the raw input, so HeaderFields
    // must reproduce exactly the bytes that were read.
    return crc == ComputeCRC();
}

// ---- layer header -----------------------------------------------------

namespace {

// The name makes this record variable in length. As with the file header, this sequence serves
// writing, summing and checking, so it must stay in step with LayerHeader::Read.
VLRecordWriter LayerFields(const LayerHeader& h)
{
    VLRecordWriter w;
    w.Put(h.kind)
        .Put(h.maskHeaderSize)
        .Put(h.maskHeaderOffset)
        .Put(h.contentHeaderSize)
        .Put(h.contentHeaderOffset)
        .Put(h.payloadSize)
        .PutBytes(h.name)
        .PutDouble(h.opacity)
        .Put(h.blendMode)
        .Put(h.locks)
        .Put(h.visible);
    return w;
}

} // namespace

void LayerHeader::StoreCRC()
{
    crc = CRCOf(LayerFields(*this));
}

bool LayerHeader::Write(QIODevice* device) const
{
    return VL_WRITE_RECORD(LayerFields(*this), crc, "Write layer header error.");
}

// The chain of reads stops at the first failure, and its order is the file order. The name is read
// with MaxNameLength as its bound.
bool LayerHeader::Read(QIODevice* device)
{
    VLRecordReader r(device);
    if (!r.Get(kind) || !r.Get(maskHeaderSize) || !r.Get(maskHeaderOffset) || !r.Get(contentHeaderSize) ||
        !r.Get(contentHeaderOffset) || !r.Get(payloadSize) || !r.GetBytes(name, MaxNameLength) ||
        !r.GetDouble(opacity) || !r.Get(blendMode) || !r.Get(locks) || !r.Get(visible) || !r.Get(crc)) {
        VL_CODECS_DEBUG(QStringLiteral("Read layer header error."));
        return false;
    }
    return crc == CRCOf(LayerFields(*this));
}

// Tells whether a text layer's payload has room for a raster header after its text header. The
// first test also refuses an offset and size whose sum would wrap past 64 bits.
bool LayerHeader::HasTextPixels() const
{
    if (kind != TextKind || contentHeaderSize == 0 || contentHeaderOffset > ~quint64(0) - contentHeaderSize)
        return false;
    // The pixels end where the mask header begins or, without a mask, at the end of the payload.
    const quint64 end = maskHeaderSize != 0 ? maskHeaderOffset : payloadSize;
    // The first comparison keeps the unsigned subtraction from wrapping. If the pixels would start
    // at 300, an end of 300 plus RasterHeader::Size is just enough, and one byte less gives false.
    return end >= TextPixelsOffset() && end - TextPixelsOffset() >= RasterHeader::Size;
}

// ---- raster header ----------------------------------------------------

namespace {

VLRecordWriter RasterFields(const RasterHeader& h)
{
    VLRecordWriter w;
    w.Put(h.x).Put(h.y).Put(h.dataSize).Put(h.dataOffset);
    return w;
}

} // namespace

// Covers position, data size and data offset, so all four must be final before this is called;
// Write stores whatever crc holds.
void RasterHeader::StoreCRC()
{
    crc = CRCOf(RasterFields(*this));
}

bool RasterHeader::Write(QIODevice* device) const
{
    return VL_WRITE_RECORD(RasterFields(*this), crc, "Write raster header error.");
}

bool RasterHeader::Read(QIODevice* device)
{
    VLRecordReader r(device);
    if (!r.Get(x) || !r.Get(y) || !r.Get(dataSize) || !r.Get(dataOffset) || !r.Get(crc)) {
        VL_CODECS_DEBUG(QStringLiteral("Read raster header error."));
        return false;
    }
    return crc == CRCOf(RasterFields(*this));
}

// ---- mask header ------------------------------------------------------

namespace {

VLRecordWriter MaskFields(const MaskHeader& h)
{
    VLRecordWriter w;
    w.Put(h.maskType).Put(h.enabled).Put(h.linked).Put(h.x).Put(h.y).Put(h.dataSize).Put(h.dataOffset);
    return w;
}

} // namespace

// The sum covers the type and the two flags as well as position and data location, so toggling
// enabled or linked calls for a new StoreCRC before writing.
void MaskHeader::StoreCRC()
{
    crc = CRCOf(MaskFields(*this));
}

bool MaskHeader::Write(QIODevice* device) const
{
    return VL_WRITE_RECORD(MaskFields(*this), crc, "Write mask header error.");
}

bool MaskHeader::Read(QIODevice* device)
{
    VLRecordReader r(device);
    if (!r.Get(maskType) || !r.Get(enabled) || !r.Get(linked) || !r.Get(x) || !r.Get(y) || !r.Get(dataSize) ||
        !r.Get(dataOffset) || !r.Get(crc)) {
        VL_CODECS_DEBUG(QStringLiteral("Read mask header error."));
        return false;
    }
    return crc == CRCOf(MaskFields(*this));
}

// ---- adjustment header ------------------------------------------------

namespace {

VLRecordWriter AdjustmentFields(const AdjustmentHeader& h)
{
    VLRecordWriter w;
    w.PutBytes(h.id).PutBytes(h.blob);
    return w;
}

} // namespace

// The record's own sum covers the blob alone; the id enters only RunningCRC. Read repeats this
// same calculation, so the two must change together.
void AdjustmentHeader::StoreCRC()
{
    VLRecordWriter w;
    w.PutBytes(blob);
    crc = w.CRC();
}

// Covers id and blob, unlike the stored crc, so the two values are not interchangeable.
quint32 AdjustmentHeader::RunningCRC() const
{
    return CRCOf(AdjustmentFields(*this));
}

bool AdjustmentHeader::Write(QIODevice* device) const
{
    return VL_WRITE_RECORD(AdjustmentFields(*this), crc, "Write adjustment header error.");
}

bool AdjustmentHeader::Read(QIODevice* device)
{
    VLRecordReader r(device);
    if (!r.GetBytes(id, 0xFFFFFFFFu, 1) || !r.GetBytes(blob) || !r.Get(crc)) {
        VL_CODECS_DEBUG(QStringLiteral("Read adjustment header error."));
        return false;
    }
    VLRecordWriter w;
    w.PutBytes(blob);
    return crc == w.CRC();
}

// ---- text header ------------------------------------------------------

namespace {

VLRecordWriter TextFields(const TextHeader& h)
{
    VLRecordWriter w;
    w.Put(h.x)
        .Put(h.y)
        .PutBytes(h.fontFamily)
        .Put(h.fontStyle)
        .Put(h.weight)
        .Put(h.pointSize)
        .Put(h.renderMode)
        .Put(h.color)
        .Put(h.deformationStyle)
        .Put(h.deformationOrientation)
        .PutDouble(h.bend)
        .PutDouble(h.hDistortion)
        .PutDouble(h.vDistortion)
        .PutBytes(h.text);
    for (double value : h.matrix)
        w.PutDouble(value);
    w.Put(h.positionX).Put(h.positionY);
    return w;
}

} // namespace

// Stores the matrix row by row: the element at row 1, column 3 goes to index 7.
void TextHeader::SetMatrix(const QMatrix4x4& value)
{
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            matrix[row * 4 + column] = double(value(row, column));
    }
}

// The QMatrix4x4 constructor takes its values row by row, matching SetMatrix. Those values began
// as floats, so narrowing them back from double loses nothing.
QMatrix4x4 TextHeader::GetMatrix() const
{
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = float(matrix[i]);
    return QMatrix4x4(values);
}

void TextHeader::StoreCRC()
{
    crc = CRCOf(TextFields(*this));
}

bool TextHeader::Write(QIODevice* device) const
{
    return VL_WRITE_RECORD(TextFields(*this), crc, "Write text header error.");
}

bool TextHeader::Read(QIODevice* device)
{
    VLRecordReader r(device);
    bool ok = r.Get(x) && r.Get(y) && r.GetBytes(fontFamily, MaxFamilyLength) && r.Get(fontStyle) && r.Get(weight) &&
              r.Get(pointSize) && r.Get(renderMode) && r.Get(color) && r.Get(deformationStyle) &&
              r.Get(deformationOrientation) && r.GetDouble(bend) && r.GetDouble(hDistortion) &&
              r.GetDouble(vDistortion) && r.GetBytes(text, MaxTextLength);
    // The ok test in the loop condition stops at the first failed element, and the reads after the
    // loop are then skipped too.
    for (int i = 0; ok && i < 16; ++i)
        ok = r.GetDouble(matrix[i]);
    ok = ok && r.Get(positionX) && r.Get(positionY) && r.Get(crc);
    if (!ok) {
        VL_CODECS_DEBUG(QStringLiteral("Read text header error."));
        return false;
    }
    return crc == CRCOf(TextFields(*this));
}

// ---- selection header -------------------------------------------------

namespace {

VLRecordWriter SelectionFields(const SelectionHeader& h)
{
    VLRecordWriter w;
    w.Put(h.x).Put(h.y).Put(h.dataSize).Put(h.dataOffset).Put(h.bytesFollowing);
    return w;
}

} // namespace

// Only bytesFollowing goes into the stored sum, so it must be set first. Position and data
// location are covered by RunningCRC instead.
void SelectionHeader::StoreCRC()
{
    crc = CRCOfU64(bytesFollowing);
}

quint32 SelectionHeader::RunningCRC() const
{
    return CRCOf(SelectionFields(*this));
}

bool SelectionHeader::Write(QIODevice* device) const
{
    return VL_WRITE_RECORD(SelectionFields(*this), crc, "Write selection header error.");
}

bool SelectionHeader::Read(QIODevice* device)
{
    VLRecordReader r(device);
    if (!r.Get(x) || !r.Get(y) || !r.Get(dataSize) || !r.Get(dataOffset) || !r.Get(bytesFollowing) || !r.Get(crc)) {
        VL_CODECS_DEBUG(QStringLiteral("Read selection header error."));
        return false;
    }
    return crc == CRCOfU64(bytesFollowing);
}

// ---- channel header ---------------------------------------------------

namespace {

VLRecordWriter ChannelFields(const ChannelHeader& h)
{
    VLRecordWriter w;
    w.Put(h.x).Put(h.y).PutBytes(h.name).Put(h.dataSize).Put(h.reserved).Put(h.bytesFollowing);
    return w;
}

} // namespace

void ChannelHeader::StoreCRC()
{
    crc = CRCOfU64(bytesFollowing);
}

// Lists the fields by hand instead of using ChannelFields, because the name is left out. A field
// added to the record has to be considered here separately.
quint32 ChannelHeader::RunningCRC() const
{
    VLRecordWriter w;
    w.Put(x).Put(y).Put(dataSize).Put(reserved).Put(bytesFollowing);
    return w.CRC();
}

bool ChannelHeader::Write(QIODevice* device) const
{
    return VL_WRITE_RECORD(ChannelFields(*this), crc, "Write channel header error.");
}

bool ChannelHeader::Read(QIODevice* device)
{
    VLRecordReader r(device);
    if (!r.Get(x) || !r.Get(y) || !r.GetBytes(name, MaxNameLength) || !r.Get(dataSize) || !r.Get(reserved) ||
        !r.Get(bytesFollowing) || !r.Get(crc)) {
        VL_CODECS_DEBUG(QStringLiteral("Read channel header error."));
        return false;
    }
    // The name has no check sum of its own: a name the writer could not
    // have written (it writes UTF-8) is damage, as a wrong sum is, rather
    // than a wrong name shown as if it were whole.
    if (!IsValidUtf8(name)) {
        VL_CODECS_DEBUG(QStringLiteral("The channel name is not valid text."));
        return false;
    }
    return crc == CRCOfU64(bytesFollowing);
}

// ---- path header ------------------------------------------------------

namespace {

VLRecordWriter PathFields(const PathHeader& h)
{
    VLRecordWriter w;
    w.PutBytes(h.data).PutBytes(h.name).Put(h.bytesFollowing);
    return w;
}

} // namespace

// As for selections and channels, the stored sum depends on bytesFollowing alone, and Read
// compares against that.
void PathHeader::StoreCRC()
{
    crc = CRCOfU64(bytesFollowing);
}

// Covers the path data and bytesFollowing but not the name, so renaming a path leaves this value
// unchanged.
quint32 PathHeader::RunningCRC() const
{
    VLRecordWriter w;
    w.PutBytes(data).Put(bytesFollowing);
    return w.CRC();
}

bool PathHeader::Write(QIODevice* device) const
{
    return VL_WRITE_RECORD(PathFields(*this), crc, "Write path header error.");
}

bool PathHeader::Read(QIODevice* device)
{
    VLRecordReader r(device);
    if (!r.GetBytes(data) || !r.GetBytes(name, MaxNameLength) || !r.Get(bytesFollowing) || !r.Get(crc)) {
        VL_CODECS_DEBUG(QStringLiteral("Read path header error."));
        return false;
    }
    return crc == CRCOfU64(bytesFollowing);
}

// ---- samples header ---------------------------------------------------

namespace {

VLRecordWriter SamplesFields(const SamplesHeader& h)
{
    VLRecordWriter w;
    w.PutBytes(h.data).Put(h.reserved);
    return w;
}

} // namespace

// Here the single summed field is reserved; the sample data itself is covered by RunningCRC.
void SamplesHeader::StoreCRC()
{
    crc = CRCOfU64(reserved);
}

quint32 SamplesHeader::RunningCRC() const
{
    return CRCOf(SamplesFields(*this));
}

bool SamplesHeader::Write(QIODevice* device) const
{
    return VL_WRITE_RECORD(SamplesFields(*this), crc, "Write samples header error.");
}

bool SamplesHeader::Read(QIODevice* device)
{
    VLRecordReader r(device);
    if (!r.GetBytes(data) || !r.Get(reserved) || !r.Get(crc)) {
        VL_CODECS_DEBUG(QStringLiteral("Read samples header error."));
        return false;
    }
    return crc == CRCOfU64(reserved);
}

// ---- trailer ----------------------------------------------------------

bool Trailer::Write(QIODevice* device) const
{
    // The trailer carries no sum of its own and does not go through WriteRecord, so a failure is
    // reported only by the return value.
    VLRecordWriter w;
    w.Put(jsonCrc).Put(runningSum).Put(cborPosition);
    QByteArray bytes = w.Bytes();
    // Forces the field to exactly seven bytes: a longer magic is cut and a shorter one is padded
    // with zeros, so "Vel" is followed by four zero bytes.
    bytes.append(magic.left(7).leftJustified(7, '\0'));
    return device && device->write(bytes) == bytes.size();
}

bool Trailer::Read(QIODevice* device)
{
    VLRecordReader r(device);
    if (!r.Get(jsonCrc) || !r.Get(runningSum) || !r.Get(cborPosition))
        return false;
    // Hands back the seven bytes without comparing them, so recognising the magic is left to the
    // caller.
    return r.GetRaw(magic, 7);
}

} // namespace VLInternalFormat
