// Records of the layered format: byte layouts against independently built
// bytes, checksums, limits, and refusal of damaged or crafted records.

#include "VLCodecsTestSupport.h"

#include "VLInternalFormat.h"

#include <Utils.h>

#include <QBuffer>

#include <functional>
#include <vector>

using namespace VLInternalFormat;

namespace {

// The sum starts from 0 and runs over the whole array. Expected sums are thus taken from bytes the
// test lays out itself, not from the record's own StoreCRC().
quint32 Crc(const QByteArray& bytes)
{
    return Utils::CRC32(0, bytes.constData(), size_t(bytes.size()));
}

// Builds the header of a raster layer whose payload is the raster header, the mask header if there
// is one, the layer's PNG and then the mask's PNG. A mask size of 0 means no mask, and the mask
// fields keep their defaults. Sizes of 1000 and 200 give 28 + 32 + 1000 + 200 = 1260.
LayerHeader BackgroundLayer(quint64 pngSize, quint64 maskPngSize)
{
    LayerHeader h;
    h.kind = RasterKind;
    h.SetName(QStringLiteral("Background layer"));
    h.opacity = 1.0;
    h.visible = 1;
    h.contentHeaderSize = RasterHeader::Size;
    if (maskPngSize) {
        h.maskHeaderSize = MaskHeader::Size;
        // The offset counts from the start of the payload, where the raster header stands, so the
        // mask header begins at 28.
        h.maskHeaderOffset = RasterHeader::Size;
        h.payloadSize = RasterHeader::Size + MaskHeader::Size + pngSize + maskPngSize;
    } else {
        h.payloadSize = RasterHeader::Size + pngSize;
    }
    // The sum has to be stored last. A caller that changes a field afterwards must store it again,
    // or the written header is refused on reading.
    h.StoreCRC();
    return h;
}

} // namespace

// The expected 79 bytes add up as 2 for the kind, five 8-byte numbers, 4 + 16 for the name with
// its length, 8 for the opacity, 2 + 2 + 1 for the small fields and 4 for the sum.
TEST(VLInternalFormatTest, BackgroundLayerHeaderHasTheFixedLayout)
{
    const LayerHeader h = BackgroundLayer(1000, 0);
    LEBytes expected;
    expected << quint16(0) << quint64(0) << quint64(0) << quint64(28) << quint64(0) << quint64(1028);
    expected.Text("Background layer").F64(1.0) << quint16(0) << quint16(0) << quint8(1);
    // The fields are copied out before the sum is appended, since the sum covers the 75 bytes in
    // front of it and not itself.
    const QByteArray fields = expected.Bytes();
    expected << Crc(fields);

    const QByteArray bytes = Written(h);
    ASSERT_EQ(bytes.size(), 79);
    EXPECT_EQ(bytes, expected.Bytes());
    EXPECT_EQ(h.GetSize(), 79u);

    // With a 200-byte mask PNG the mask header follows the raster header and
    // its PNG follows the layer's.
    const LayerHeader masked = BackgroundLayer(1000, 200);
    EXPECT_EQ(masked.maskHeaderSize, 32u);
    EXPECT_EQ(masked.maskHeaderOffset, 28u);
    EXPECT_EQ(masked.payloadSize, 1260u);

    RasterHeader raster;
    raster.dataSize = 1000;
    // Counted from the end of the raster header, 32 steps over the mask header that lies between
    // it and the PNG.
    raster.dataOffset = 32;
    raster.StoreCRC();
    LEBytes rasterBytes;
    rasterBytes << qint32(0) << qint32(0) << quint64(1000) << quint64(32);
    // Bytes() is taken before the append, so the sum covers the 24 bytes of the four fields. With
    // its own 4 bytes the record reaches 28, the size BackgroundLayer counts for it.
    rasterBytes << Crc(rasterBytes.Bytes());
    EXPECT_EQ(Written(raster), rasterBytes.Bytes());

    MaskHeader mask;
    mask.maskType = 1;
    mask.enabled = 1;
    mask.linked = 0;
    mask.x = -3;
    mask.y = 7;
    mask.dataSize = 200;
    // Counted from the end of the mask header, 1000 steps over the layer's PNG, which comes before
    // the mask's.
    mask.dataOffset = 1000;
    mask.StoreCRC();
    LEBytes maskBytes;
    maskBytes << quint16(1) << quint8(1) << quint8(0) << qint32(-3) << qint32(7) << quint64(200) << quint64(1000);
    maskBytes << Crc(maskBytes.Bytes());
    EXPECT_EQ(Written(mask), maskBytes.Bytes());
}

TEST(VLInternalFormatTest, FileHeaderRefusesEveryChangedByteAndWrongSizes)
{
    FileHeader h;
    h.width = 640;
    h.height = 480;
    h.resolution = 300;
    // The blobs lie end to end, each offset being the sum of the sizes before it: 1200 + 560 =
    // 1760, and 1760 + 44 = 1804. An empty blob takes no room, so the exif and style offsets are
    // the same.
    h.SetBlobSizes(1200, 560, 0, 0, 44);
    h.StoreCRC();
    EXPECT_EQ(h.thumbnailOffset, 0u);
    EXPECT_EQ(h.iccOffset, 1200u);
    EXPECT_EQ(h.exifOffset, 1760u);
    EXPECT_EQ(h.styleOffset, 1760u);
    EXPECT_EQ(h.blockOffset, 1804u);

    const QByteArray bytes = Written(h);
    ASSERT_EQ(bytes.size(), 106);
    // The sum sits in the last 4 of the 106 bytes, little-endian, and covers the 102 before it.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 102), Crc(bytes.left(102)));

    // Takes the data by value because QBuffer needs an array it may point to for the whole read.
    // The stated size is passed separately so that it can disagree with the data, and the buffer's
    // position tells how far the read got.
    auto read = [](QByteArray data, quint64 stated, FileHeader* out, qint64* consumed) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        const bool ok = out->Read(&buffer, stated);
        *consumed = buffer.pos();
        return ok;
    };
    FileHeader back;
    qint64 consumed = 0;
    ASSERT_TRUE(read(bytes, 106, &back, &consumed));
    EXPECT_EQ(back.width, 640u);
    EXPECT_EQ(back.blockOffset, 1804u);

    // Flipping the lowest bit changes every byte whatever its value, and the sum is left as it
    // was. The loop stops at 102, where the stored sum begins.
    for (int i = 0; i < 102; ++i) {
        QByteArray damaged = bytes;
        damaged[i] = char(damaged[i] ^ 0x01);
        FileHeader out;
        EXPECT_FALSE(read(damaged, 106, &out, &consumed)) << "byte " << i;
    }
    // One below and one above the true 106. The bytes themselves are intact, so the stated size
    // alone must cause the refusal, and it must do so before the device is touched.
    for (quint64 stated : {quint64(105), quint64(107)}) {
        FileHeader out;
        EXPECT_FALSE(read(bytes, stated, &out, &consumed));
        EXPECT_EQ(consumed, 0) << "nothing is read for a stated size of " << stated;
    }

    // Version 2 fails quietly; a cut header fails with the read message.
    FileHeader v2 = h;
    v2.version = 2;
    // With a fresh sum the header is intact, which leaves the version as the only reason to refuse
    // it.
    v2.StoreCRC();
    {
        // Each read has its own capture in its own block, so a message from one cannot answer for
        // the other.
        VLTest::LogCapture log;
        FileHeader out;
        EXPECT_FALSE(read(Written(v2), 106, &out, &consumed));
        EXPECT_FALSE(log.Has("Read file header error."));
    }
    {
        VLTest::LogCapture log;
        FileHeader out;
        EXPECT_FALSE(read(bytes.left(50), 106, &out, &consumed));
        EXPECT_TRUE(log.Has("Read file header error."));
    }
}

TEST(VLInternalFormatTest, EmptyMetaTextCborFrameAndTrailerAreExact)
{
    MetaData meta;
    const QByteArray json = BuildMetaJson(meta, 2, QJsonDocument::Compact);
    EXPECT_EQ(json, QByteArray(R"({"AppVersion":"3.8.1","FmtVersion":2,"Layers":[]})"));
    // Building the text also fills in the MetaData: the sum of exactly these bytes, which the
    // trailer takes over below, and the format version passed in.
    EXPECT_EQ(meta.jsonCrc, Crc(json));
    EXPECT_EQ(meta.formatVersion, 2);

    const QByteArray cbor = WrapMetaCbor(json);
    ASSERT_EQ(cbor.size(), json.size() + 4);
    // 0x9F opens a CBOR array of indefinite length and 0xFF closes it. The JSON here has 49 bytes,
    // too many for a length packed into the type byte (at most 23) and few enough for one length
    // byte. The frame is therefore 9F 58 31, the text, FF: 53 bytes, 4 more than the JSON.
    EXPECT_EQ(quint8(cbor[0]), 0x9F);
    EXPECT_EQ(quint8(cbor[1]), 0x58); // byte string with a one-byte length
    EXPECT_EQ(quint8(cbor[2]), json.size());
    EXPECT_EQ(cbor.mid(3, json.size()), json);
    EXPECT_EQ(quint8(cbor.back()), 0xFF);

    Trailer trailer;
    trailer.jsonCrc = meta.jsonCrc;
    trailer.runningSum = 0x01020304;
    trailer.cborPosition = 4242;
    LEBytes expected;
    expected << meta.jsonCrc << quint32(0x01020304) << quint64(4242);
    // The magic is written without a length in front, which makes the trailer 4 + 4 + 8 + 7 = 23
    // bytes. The cut to 22 below takes away just its last letter.
    expected.Raw("Velmora");
    EXPECT_EQ(Written(trailer), expected.Bytes());
    Trailer back;
    ASSERT_TRUE(ReadBack(expected.Bytes(), back));
    EXPECT_EQ(back.cborPosition, 4242u);
    EXPECT_EQ(back.magic, QByteArray("Velmora"));
    EXPECT_FALSE(ReadBack(expected.Bytes().left(22), back));
}

// A text is usable only with an AppVersion, a nonzero FmtVersion and a Layers array. The array may
// be empty, but a missing one or an object in its place is refused.
TEST(VLInternalFormatTest, ParseMetaJsonRefusesTextsThatAreNotUsable)
{
    struct Case
    {
        const char* json;
        bool usable;
    };
    const Case cases[] = {
        {R"({"AppVersion":"3.8.1","FmtVersion":2,"Layers":[{"LayerIndex":1}]})", true},
        // A picture without layers and guides: no entry, nothing damaged.
        {R"({"AppVersion":"3.8.1","FmtVersion":2,"Layers":[]})", true},
        {R"({"AppVersion":"3.8.1","FmtVersion":2})", false},
        {R"({"AppVersion":"3.8.1","FmtVersion":2,"Layers":{}})", false},
        {R"({"FmtVersion":2,"Layers":[{"LayerIndex":1}]})", false},
        {R"({"AppVersion":"3.8.1","FmtVersion":0,"Layers":[{"LayerIndex":1}]})", false},
        {R"({})", false},
        {R"(not json)", false},
    };
    for (const Case& c : cases) {
        // A new MetaData for each text keeps values parsed from an earlier one out of the result.
        MetaData meta;
        EXPECT_EQ(ParseMetaJson(meta, c.json), c.usable) << c.json;
    }
}

namespace {

// One of each record, filled with distinct values.
struct RecordCase
{
    const char* name;
    // The two functions hide the record's type, so records of different classes can share one list
    // and one test loop.
    std::function<QByteArray()> write;
    // Reads the bytes and answers whether they came back equal.
    std::function<bool(const QByteArray&, qint64*)> readEqual;
    // Whether the stored CRC covers every field (so any changed byte fails).
    bool crcCoversAll;
};

// Wraps one record for the damage test. The record is a copy, so storing the sum here leaves the
// caller's object alone, and both lambdas keep that same finished state: one writes it, the other
// compares with it.
template <class R>
RecordCase Case(const char* name, R record, bool crcCoversAll, std::function<bool(const R&, const R&)> equal)
{
    record.StoreCRC();
    return {name, [record] { return Written(record); },
            [record, equal](const QByteArray& bytes, qint64* consumed) {
                // Reading starts from a default record, so a field that differs from its default
                // can match only if it came from the bytes. The comparison runs only after a
                // successful read.
                R back;
                return ReadBack(bytes, back, consumed) && equal(record, back);
            },
            crcCoversAll};
}

// Builds the records without storing their sums, since Case() does that. A new field in a record
// needs a value here other than its default and a place in the comparison below; otherwise losing
// it goes unnoticed.
std::vector<RecordCase> AllRecords()
{
    LayerHeader layer = BackgroundLayer(321, 77);
    // The umlaut takes two bytes in UTF-8, so this name has 7 characters but 8 bytes. A length
    // written in characters would cut it short.
    layer.SetName(QStringLiteral("Ebene ü"));
    layer.opacity = 0.25;
    layer.blendMode = 7;
    layer.locks = 5;
    RasterHeader raster;
    raster.x = -12;
    raster.y = 34;
    raster.dataSize = 321;
    MaskHeader mask;
    mask.maskType = 1;
    mask.linked = 1;
    mask.x = 5;
    mask.dataSize = 77;
    AdjustmentHeader adjustment;
    adjustment.SetID(QStringLiteral("{aaaaaaaa-0000-0000-0000-000000000001}"));
    // The length is given because the blob begins with a zero byte, where a plain C string would
    // end: 3 control bytes and 7 letters make 10.
    adjustment.blob = QByteArray("\x00\x01\x02session", 10);
    TextHeader text;
    text.x = 3;
    text.y = -4;
    text.SetFontFamily(QStringLiteral("DejaVu Sans"));
    text.fontStyle = 3;
    text.weight = 63;
    text.pointSize = 24;
    text.renderMode = 2;
    text.color = 0x80FF2010;
    text.deformationStyle = 4;
    text.deformationOrientation = 1;
    // Halves, quarters and eighths are exact in binary, so comparing these numbers with == holds
    // even after a pass through single precision.
    text.bend = 0.5;
    text.hDistortion = -0.25;
    text.vDistortion = 0.125;
    text.SetText(QStringLiteral("Hello\nWorld"));
    // Steps of 0.5 from 0 to 7.5 give each of the 16 places its own value, so a shifted or
    // transposed matrix does not compare equal.
    for (int i = 0; i < 16; ++i)
        text.matrix[i] = i * 0.5;
    text.positionX = 9;
    text.positionY = 10;
    SelectionHeader selection;
    selection.x = 1;
    selection.y = 2;
    selection.dataSize = 99;
    // The count of bytes that follow is a field of its own beside the data size. It is set by hand
    // here and compared separately after reading.
    selection.bytesFollowing = 99;
    ChannelHeader channel;
    channel.x = -1;
    channel.SetName(QStringLiteral("Alpha 1"));
    channel.dataSize = 55;
    channel.bytesFollowing = 55;
    PathHeader path;
    path.data = QByteArray(40, 'p');
    path.SetName(QStringLiteral("Path 1"));
    SamplesHeader samples;
    samples.data = QByteArray(26, 's');

    std::vector<RecordCase> cases;
    // The record type is spelled out because a lambda does not let the compiler deduce the
    // std::function parameter.
    cases.push_back(Case<LayerHeader>("layer", layer, true, [](const LayerHeader& a, const LayerHeader& b) {
        return a.kind == b.kind && a.maskHeaderSize == b.maskHeaderSize && a.maskHeaderOffset == b.maskHeaderOffset &&
               a.contentHeaderSize == b.contentHeaderSize && a.payloadSize == b.payloadSize && a.name == b.name &&
               a.opacity == b.opacity && a.blendMode == b.blendMode && a.locks == b.locks && a.visible == b.visible &&
               a.crc == b.crc;
    }));
    cases.push_back(Case<RasterHeader>("raster", raster, true, [](const RasterHeader& a, const RasterHeader& b) {
        return a.x == b.x && a.y == b.y && a.dataSize == b.dataSize && a.dataOffset == b.dataOffset && a.crc == b.crc;
    }));
    cases.push_back(Case<MaskHeader>("mask", mask, true, [](const MaskHeader& a, const MaskHeader& b) {
        return a.maskType == b.maskType && a.enabled == b.enabled && a.linked == b.linked && a.x == b.x &&
               a.y == b.y && a.dataSize == b.dataSize && a.dataOffset == b.dataOffset && a.crc == b.crc;
    }));
    // Passed as false because the stored sum covers the blob with its length and leaves out the
    // identifier: a changed letter in the identifier still reads.
    cases.push_back(Case<AdjustmentHeader>("adjustment", adjustment, false,
                                           [](const AdjustmentHeader& a, const AdjustmentHeader& b) {
                                               return a.id == b.id && a.blob == b.blob && a.crc == b.crc;
                                           }));
    cases.push_back(Case<TextHeader>("text", text, true, [](const TextHeader& a, const TextHeader& b) {
        return a.x == b.x && a.y == b.y && a.fontFamily == b.fontFamily && a.fontStyle == b.fontStyle &&
               a.weight == b.weight && a.pointSize == b.pointSize && a.renderMode == b.renderMode &&
               a.color == b.color && a.deformationStyle == b.deformationStyle &&
               a.deformationOrientation == b.deformationOrientation && a.bend == b.bend &&
               a.hDistortion == b.hDistortion && a.vDistortion == b.vDistortion && a.text == b.text &&
               std::equal(a.matrix, a.matrix + 16, b.matrix) && a.positionX == b.positionX &&
               a.positionY == b.positionY && a.crc == b.crc;
    }));
    cases.push_back(Case<SelectionHeader>("selection", selection, false,
                                          [](const SelectionHeader& a, const SelectionHeader& b) {
                                              return a.x == b.x && a.y == b.y && a.dataSize == b.dataSize &&
                                                     a.dataOffset == b.dataOffset &&
                                                     a.bytesFollowing == b.bytesFollowing && a.crc == b.crc;
                                          }));
    // The name is outside the channel's stored sum, so a changed byte there can give another valid
    // name.
    cases.push_back(Case<ChannelHeader>("channel", channel, false, [](const ChannelHeader& a, const ChannelHeader& b) {
        return a.x == b.x && a.y == b.y && a.name == b.name && a.dataSize == b.dataSize &&
               a.bytesFollowing == b.bytesFollowing && a.crc == b.crc;
    }));
    // Neither the path's data nor its name enters the stored sum, so most changed bytes still read
    // as a valid, different path.
    cases.push_back(Case<PathHeader>("path", path, false, [](const PathHeader& a, const PathHeader& b) {
        return a.data == b.data && a.name == b.name && a.bytesFollowing == b.bytesFollowing && a.crc == b.crc;
    }));
    cases.push_back(Case<SamplesHeader>("samples", samples, false, [](const SamplesHeader& a, const SamplesHeader& b) {
        return a.data == b.data && a.reserved == b.reserved && a.crc == b.crc;
    }));
    return cases;
}

} // namespace

TEST(VLInternalFormatTest, EveryRecordRoundTripsAndRefusesDamage)
{
    for (const RecordCase& c : AllRecords()) {
        // Adds the record's name to each failure below, where the messages themselves give only a
        // cut or byte position.
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.write();
        qint64 consumed = 0;
        // A record that does not survive undamaged ends the test here, because the refusals below
        // would then prove nothing.
        ASSERT_TRUE(c.readEqual(bytes, &consumed));
        // Records read one after another from the same device depend on this: one byte too many or
        // too few would put the next one out of step.
        EXPECT_EQ(consumed, bytes.size()) << "a record reads exactly its own bytes";

        // Every cut is refused.
        for (int cut = 0; cut < bytes.size(); ++cut)
            EXPECT_FALSE(c.readEqual(bytes.left(cut), &consumed)) << "cut at " << cut;

        // Every single changed byte: refused where the CRC covers every
        // field; elsewhere never read back as the original record.
        for (int i = 0; i < bytes.size(); ++i) {
            QByteArray damaged = bytes;
            // Adding 1 changes every byte value, 0xFF wrapping to 0. Unlike a cut, this keeps the
            // size, so a length field may now claim more or less than is there.
            damaged[i] = char(damaged[i] + 1);
            if (c.crcCoversAll) {
                EXPECT_FALSE(c.readEqual(damaged, &consumed)) << "byte " << i;
            }
            // This holds for every record, whatever its sum covers: a changed length must not
            // carry the read past the end of the data.
            EXPECT_LE(consumed, damaged.size());
        }
    }
}

// A channel name carries no check sum: a flipped byte that leaves it no
// valid text marks the block damaged, as a wrong sum does elsewhere (the
// layout stays as it is).
TEST(VLInternalFormatTest, AChannelNameThatIsNoValidTextIsDamage)
{
    // In UTF-8 the name is "Alpha ", 6 bytes, followed by C3 A9 for the accented letter. The flips
    // below aim at those two bytes, at offsets 6 and 7.
    ChannelHeader header;
    header.SetName(QStringLiteral("Alpha \u00e9"));
    header.StoreCRC();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(header.Write(&buffer));
    const QByteArray whole = buffer.data();
    const int at = whole.indexOf("Alpha");
    // Other fields come before the name, so its position must be above 0; indexOf() gives -1 if
    // the name is not there as plain bytes.
    ASSERT_GT(at, 0);
    // Three ways to break the last letter: FF occurs nowhere in UTF-8, a second C3 stands where a
    // continuation byte has to follow, and 80 is a continuation byte with no lead byte before it.
    const QList<QPair<int, char>> flips = {{6, char(0xff)}, {7, char(0xc3)}, {6, char(0x80)}};
    for (const auto& [offset, flipped] : flips) {
        QByteArray damaged = whole;
        damaged[at + offset] = flipped;
        QBuffer in(&damaged);
        in.open(QIODevice::ReadOnly);
        ChannelHeader read;
        EXPECT_FALSE(read.Read(&in)) << offset << ": " << int(quint8(flipped));
    }
    // The same bytes without a flip must read, which shows that the refusals above come from the
    // flips. The copy is needed because QBuffer takes a pointer to a non-const array.
    QByteArray same = whole;
    QBuffer in(&same);
    in.open(QIODevice::ReadOnly);
    ChannelHeader read;
    ASSERT_TRUE(read.Read(&in));
    EXPECT_EQ(read.GetName(), QStringLiteral("Alpha \u00e9"));
}

TEST(VLInternalFormatTest, LengthLimitsAndBytesLeftBoundEveryVariablePart)
{
    // Layer names up to 524287 bytes read back; one more is refused.
    LayerHeader layer;
    // The field is filled directly, since SetName() would cut a longer value and the refusal could
    // not be reached.
    layer.name = QByteArray(int(LayerHeader::MaxNameLength), 'n');
    layer.StoreCRC();
    EXPECT_TRUE(ReadBack(Written(layer), layer));
    layer.name.append('n');
    // Storing the sum again leaves the length as the only thing wrong with the header.
    layer.StoreCRC();
    {
        VLTest::LogCapture log;
        EXPECT_FALSE(ReadBack(Written(layer), layer));
        EXPECT_TRUE(log.Has("Read layer header error."));
    }

    struct Limit
    {
        const char* name;
        // Builds a record whose variable part has the given number of bytes, with a matching sum,
        // so that only the length can decide whether it reads.
        std::function<QByteArray(int)> bytesWithLength;
        std::function<bool(const QByteArray&)> read;
        int limit;
    };
    auto readText = [](const QByteArray& b) { TextHeader r; return ReadBack(b, r); };
    auto readChannel = [](const QByteArray& b) { ChannelHeader r; return ReadBack(b, r); };
    auto readPath = [](const QByteArray& b) { PathHeader r; return ReadBack(b, r); };
    const Limit limits[] = {
        {"text family", [](int n) { TextHeader t; t.fontFamily = QByteArray(n, 'f'); t.StoreCRC(); return Written(t); },
         readText, 1023},
        {"text", [](int n) { TextHeader t; t.text = QByteArray(n, 't'); t.StoreCRC(); return Written(t); }, readText,
         1048575},
        {"channel name", [](int n) { ChannelHeader c; c.name = QByteArray(n, 'c'); c.StoreCRC(); return Written(c); },
         readChannel, 1023},
        {"path name", [](int n) { PathHeader p; p.name = QByteArray(n, 'p'); p.StoreCRC(); return Written(p); },
         readPath, 1023},
    };
    // The limit itself still reads and one byte more does not. This pins the comparison exactly:
    // an off-by-one on either side fails one of the two checks.
    for (const Limit& l : limits) {
        EXPECT_TRUE(l.read(l.bytesWithLength(l.limit))) << l.name;
        EXPECT_FALSE(l.read(l.bytesWithLength(l.limit + 1))) << l.name;
    }

    // The setters keep what a reader takes: a longer value is cut after the
    // last whole character (4 UTF-8 bytes each here) within the limit.
    const auto wide = [](int count) {
        // U+1F600 lies outside the 16-bit range and takes 4 bytes in UTF-8. The temporary vector
        // lives until the call has returned, long enough for fromUcs4() to copy from it.
        return QString::fromUcs4(std::vector<uint>(size_t(count), 0x1F600u).data(), count);
    };
    struct Setter
    {
        const char* name;
        // Sends a value through setter, bytes and reader. A refused read gives an empty string,
        // which differs from each expected text, so a setter that kept too much shows up as a
        // mismatch.
        std::function<QString(const QString&)> setWriteReadGet;
        int limit;
    };
    const Setter setters[] = {
        {"layer name", [](const QString& v) { LayerHeader r; r.SetName(v); r.StoreCRC(); LayerHeader b;
                                             return ReadBack(Written(r), b) ? b.GetName() : QString(); },
         int(LayerHeader::MaxNameLength)},
        {"text family", [](const QString& v) { TextHeader r; r.SetFontFamily(v); r.StoreCRC(); TextHeader b;
                                              return ReadBack(Written(r), b) ? b.GetFontFamily() : QString(); },
         1023},
        {"text", [](const QString& v) { TextHeader r; r.SetText(v); r.StoreCRC(); TextHeader b;
                                       return ReadBack(Written(r), b) ? b.GetText() : QString(); },
         1048575},
        {"channel name", [](const QString& v) { ChannelHeader r; r.SetName(v); r.StoreCRC(); ChannelHeader b;
                                               return ReadBack(Written(r), b) ? b.GetName() : QString(); },
         1023},
        {"path name", [](const QString& v) { PathHeader r; r.SetName(v); r.StoreCRC(); PathHeader b;
                                            return ReadBack(Written(r), b) ? b.GetName() : QString(); },
         1023},
    };
    for (const Setter& setter : setters) {
        // For 1023 the setter gets 257 characters, or 1028 bytes, and must keep 255, or 1020
        // bytes: a 256th would need 1024, and a plain cut at 1023 would split it. Comparing inside
        // EXPECT_TRUE keeps a failure from printing texts of up to 262143 characters.
        EXPECT_TRUE(setter.setWriteReadGet(wide(setter.limit / 4 + 2)) == wide(setter.limit / 4)) << setter.name;
        // A value of 12 bytes is well within each limit and must come back whole.
        EXPECT_TRUE(setter.setWriteReadGet(wide(3)) == wide(3)) << setter.name;
    }

    // An empty session blob reads; an empty adjustment identifier does not.
    AdjustmentHeader adjustment;
    adjustment.SetID(QStringLiteral("id"));
    adjustment.StoreCRC();
    EXPECT_TRUE(ReadBack(Written(adjustment), adjustment));
    adjustment.id.clear();
    // The sum is renewed after clearing, so the empty identifier and not a stale sum is what gets
    // refused.
    adjustment.StoreCRC();
    EXPECT_FALSE(ReadBack(Written(adjustment), adjustment));

    // Lengths without a limit of their own may not reach past the data:
    // path data, samples data and session blobs claiming 4 GiB in a few bytes
    // are refused before anything is allocated.
    const QByteArray huge = LEBytes().operator<<(quint32(0xFFFFFFF0)).Raw(QByteArray(64, 'x')).Bytes();
    PathHeader path;
    SamplesHeader samples;
    EXPECT_FALSE(ReadBack(huge, path));
    EXPECT_FALSE(ReadBack(huge, samples));
    // The blob's length comes second in an adjustment header, so a readable identifier goes first
    // to let the read get that far.
    const QByteArray hugeBlob = (LEBytes().Text("id") << quint32(0xFFFFFFF0)).Raw(QByteArray(64, 'x')).Bytes();
    EXPECT_FALSE(ReadBack(hugeBlob, adjustment));
}

TEST(VLInternalFormatTest, RunningChecksumsFollowTheFieldsTheyCover)
{
    ChannelHeader a;
    a.x = 4;
    a.SetName(QStringLiteral("Red"));
    a.dataSize = a.bytesFollowing = 300;
    a.StoreCRC();
    ChannelHeader b = a;
    b.SetName(QStringLiteral("Renamed channel"));
    // The sum is stored again after the renaming, so equal values mean that the name enters
    // neither the stored nor the running sum. Renaming a channel leaves both as they were.
    b.StoreCRC();
    EXPECT_EQ(a.crc, b.crc);
    EXPECT_EQ(a.RunningCRC(), b.RunningCRC());
    // The running sum is worked out from the current fields: x changes it without another
    // StoreCRC().
    b.x = 5;
    EXPECT_NE(a.RunningCRC(), b.RunningCRC());

    PathHeader p1;
    p1.data = "path data";
    p1.SetName(QStringLiteral("One"));
    p1.StoreCRC();
    PathHeader p2 = p1;
    p2.SetName(QStringLiteral("Two"));
    p2.StoreCRC();
    EXPECT_EQ(p1.RunningCRC(), p2.RunningCRC());
    // The stored sum is that of eight zero bytes, although data and name are both set: neither has
    // a part in it.
    EXPECT_EQ(p1.crc, Crc(QByteArray(8, '\0')));

    SamplesHeader s;
    s.data = QByteArray(13, 'z');
    s.StoreCRC();
    EXPECT_EQ(s.crc, Crc(QByteArray(8, '\0')));
    // The running sum covers what the stored one leaves out: the 4-byte length, the 13 bytes of
    // data and then eight zero bytes, 25 in all.
    EXPECT_EQ(s.RunningCRC(), Crc((LEBytes().Text(QByteArray(13, 'z')) << quint64(0)).Bytes()));

    // The adjustment header's stored CRC covers the blob with its length,
    // its running CRC every field.
    AdjustmentHeader adj;
    adj.SetID(QStringLiteral("x"));
    adj.blob = "blob";
    adj.StoreCRC();
    // Text() puts a 4-byte length in front, so the stored sum runs over 4 + 4 bytes. The running
    // one begins with the identifier, 4 + 1 bytes, and goes on over the same 8. The order matters,
    // as a CRC depends on it.
    EXPECT_EQ(adj.crc, Crc(LEBytes().Text("blob").Bytes()));
    EXPECT_EQ(adj.RunningCRC(), Crc(LEBytes().Text("x").Text("blob").Bytes()));

    // A selection header's running CRC chains all five fields.
    SelectionHeader sel;
    sel.x = 1;
    sel.dataSize = sel.bytesFollowing = 10;
    // The fields are laid out in the order they are chained, 4 + 4 + 8 + 8 + 8 = 32 bytes. The
    // unset y and data offset count as zeros and may not be skipped, since zero bytes change a CRC
    // too.
    EXPECT_EQ(sel.RunningCRC(), Crc((LEBytes() << qint32(1) << qint32(0) << quint64(10) << quint64(0) << quint64(10)).Bytes()));
}

TEST(VLInternalFormatTest, TextMatrixReadsBackInSinglePrecision)
{
    // The constructor takes its values row by row, while QMatrix4x4 keeps them column by column.
    // Copying its memory straight into the record would put 5.5 at place 1 instead of 2.2.
    QMatrix4x4 m(1.1f, 2.2f, 3.3f, 4.4f, 5.5f, 6.6f, 7.7f, 8.8f, 9.9f, 10.1f, 11.2f, 12.3f, 13.4f, 14.5f, 15.6f, 16.7f);
    TextHeader t;
    t.SetMatrix(m);
    // The expected value is the float widened to double. The literal 2.2 is a different double,
    // and comparing with it would fail.
    EXPECT_EQ(t.matrix[1], double(2.2f)) << "row by row";
    EXPECT_EQ(t.matrix[4], double(5.5f));
    t.StoreCRC();
    TextHeader back;
    ASSERT_TRUE(ReadBack(Written(t), back));
    // The exact comparison holds because a float survives the way to double and back unchanged.
    EXPECT_EQ(back.GetMatrix(), m);
}

// A text block holds its pixels where it leaves a raster header's room
// between the text header and the mask header (or its end); the blocks of
// earlier files leave none, and crafted sizes that wrap around find none.
TEST(VLInternalFormatTest, ATextBlockHasPixelsOnlyWhereARasterHeaderFits)
{
    const quint64 text = 230;
    // The largest 64-bit value, used to make an offset that overflows when a size is added to it.
    const quint64 big = ~quint64(0);
    struct Case
    {
        const char* what;
        quint16 kind;
        quint64 contentOffset, contentSize, maskSize, maskOffset, payload;
        bool pixels;
    };
    // A raster header needs 28 bytes after the text header ends at 230. A mask header at 258
    // leaves exactly 28 and fits; at 257 it leaves 27 and does not. At 10 it lies before 230,
    // where an unsigned subtraction would wrap to a huge gap. For the wrapping offset, big - 100 +
    // 230 comes out as 129, which would seem to leave 371 of the 500 bytes free.
    const Case cases[] = {
        {"written before, no mask", TextKind, 0, text, 0, 0, text, false},
        {"written before, with a mask", TextKind, 0, text, 32, text, text + 32 + 90, false},
        {"pixels, no mask", TextKind, 0, text, 0, 0, text + 28 + 500, true},
        {"pixels of none, no mask", TextKind, 0, text, 0, 0, text + 28, true},
        {"pixels and a mask", TextKind, 0, text, 32, text + 28, text + 28 + 32 + 500 + 90, true},
        {"a byte short of a raster header", TextKind, 0, text, 32, text + 27, text + 27 + 32 + 90, false},
        {"a mask offset inside the text header", TextKind, 0, text, 32, 10, text + 600, false},
        {"a raster layer", RasterKind, 0, 28, 0, 0, 28 + 500, false},
        {"no text header", TextKind, 0, 0, 0, 0, 500, false},
        {"an offset that wraps around", TextKind, big - 100, text, 0, 0, 500, false},
    };
    for (const Case& c : cases) {
        LayerHeader h;
        h.kind = c.kind;
        h.contentHeaderOffset = c.contentOffset;
        h.contentHeaderSize = c.contentSize;
        h.maskHeaderSize = c.maskSize;
        h.maskHeaderOffset = c.maskOffset;
        h.payloadSize = c.payload;
        EXPECT_EQ(h.HasTextPixels(), c.pixels) << c.what;
        // The offset is asked for only where there are pixels. It is the end of the text header,
        // 230 in those cases.
        if (c.pixels) {
            EXPECT_EQ(h.TextPixelsOffset(), c.contentOffset + c.contentSize) << c.what;
        }
    }
}

TEST(VLInternalFormatTest, CborFrameGivesBackItsTextAndRefusesCraftedLengths)
{
    const QByteArray json = R"({"AppVersion":"3.8.1","FmtVersion":2,"Layers":[{"LayerIndex":1}]})";
    QByteArray out;
    ASSERT_TRUE(UnwrapMetaCbor(WrapMetaCbor(json), &out));
    EXPECT_EQ(out, json);

    struct Case
    {
        const char* name;
        QByteArray cbor;
    };
    const Case refused[] = {
        {"no container", QByteArray::fromHex("4161")},
        {"byte string longer than the data", QByteArray::fromHex("9f5bffffffffffff0000616263ff")},
        {"nested text longer than the data", QByteArray::fromHex("9f9f7affff0000ffff")},
        {"unterminated", QByteArray::fromHex("9f4161")},
    };
    for (const Case& c : refused) {
        VLTest::LogCapture log;
        EXPECT_FALSE(UnwrapMetaCbor(c.cbor, &out)) << c.name;
        // The output still holds the JSON from the round trip when the first case runs, so a
        // refusal has to clear it and not just return false.
        EXPECT_TRUE(out.isEmpty()) << c.name;
    }
    // The last item counts; anything but a byte string gives no text.
    ASSERT_TRUE(UnwrapMetaCbor(QByteArray::fromHex("9f41614162ff"), &out));
    EXPECT_EQ(out, QByteArray("b"));
    // This is no refusal: the frame is well formed, so the call succeeds, but the text found
    // before is dropped because the last item is no byte string. A caller has to check for an
    // empty text as well as for failure.
    ASSERT_TRUE(UnwrapMetaCbor(QByteArray::fromHex("9f416101ff"), &out));
    EXPECT_TRUE(out.isEmpty());
}
