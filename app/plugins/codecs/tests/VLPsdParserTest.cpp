// The PSD parser on files written by the tests' own writer: header checks,
// every compression at every depth, layer records, masks, names, kinds,
// type layers, resources, adjustment blocks, descriptors, and hostile bytes
// that must end in a status, not a crash or stale memory.

#include "VLLogCapture.h"
#include "VLPsdTestWriter.h"

#include "psd/PsdChannels.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace VLPsdTest;

namespace {

// One parse of bytes in memory, released at the end.
struct Parsed
{
    // Parses the header, and the layer section only if there is a header. Planes are not decoded
    // here: a test calls Load for that. After a refused header both pointers stay null, so a test
    // can check either of them.
    explicit Parsed(const QByteArray& bytes)
        : data(bytes), file(&allocator, reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()))
    {
        header = psd::ParseHeader(&file, &allocator);
        if (header)
            section = psd::ParseLayerMaskSection(header, &file, &allocator);
    }
    ~Parsed()
    {
        // The section goes before the header, and both before the allocator that frees them. The
        // allocator is a member, so it still exists while this body runs.
        if (section)
            psd::DestroyLayerMaskSection(section, &allocator);
        if (header)
            psd::DestroyHeader(header, &allocator);
    }
    // Checks neither the section nor the index. A test has to assert on section and layerCount
    // before it calls this or Load.
    psd::Layer& LayerAt(uint32_t i) { return section->layers[i]; }
    bool Load(uint32_t i) { return psd::LoadLayerChannels(header, &file, &allocator, &section->layers[i]); }

    // The order of these members matters: file is built from the address of allocator and from the
    // bytes of data, so both must be constructed before it. data also keeps the bytes alive as
    // long as file reads them.
    QByteArray data;
    psd::MallocAllocator allocator;
    psd::MemoryFile file;
    psd::FileHeader* header = nullptr;
    psd::LayerMaskSection* section = nullptr;
};

// What the parser logs while f runs (and nothing it writes to standard
// output, where no one would see it).
template <class F>
std::string Printed(F&& f)
{
    // GoogleTest allows one capture of standard output at a time, so calls of this function must
    // not be nested. An expectation inside f still counts as usual.
    testing::internal::CaptureStdout();
    VLTest::LogCapture log;
    f();
    // Pushes out what is still in the C library's buffer, so that a stray printf in f counts as
    // written before the capture is read.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string()) << "written to standard output";
    std::string lines;
    for (const QString& line : log.Lines())
        lines += line.toStdString() + '\n';
    // Each line ends in a newline, so a test can search for the end of a message too: "level 4"
    // followed by a newline does not match "level 40".
    return lines;
}

// Takes ints so that values above 127 can be listed without a cast each. The low eight bits of a
// value are stored, so 0xFE becomes the byte 254.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The canvas is 8 x 6, and the parser keeps a layer's pixels up to one canvas size beyond each
// edge: here x from -8 to 15 and y from -6 to 11. Layers inside that range come back whole. A test
// of clipping has to make the canvas smaller.
File OneLayer(const PsdLayer& layer, int depth = 8)
{
    File file;
    file.width = 8;
    file.height = 6;
    file.depth = depth;
    file.layers = {layer};
    return file;
}

// Adds no channels. The tests append them with bytes they built themselves, which lets one channel
// be damaged while the record around it stays correct.
PsdLayer PlainLayer(const QByteArray& name, const QRect& rect)
{
    PsdLayer layer;
    layer.name = name;
    layer.rect = rect;
    return layer;
}

} // namespace

TEST(PsdParser, HeaderAcceptsVersionOneOnlyWithZeroReservedBytes)
{
    struct Case
    {
        const char* what;
        File file;
        // Empty for the file that must parse. The expected success is derived from that, and a
        // search for an empty string finds position 0 whatever was logged.
        const char* message;
    };
    File good;
    File version2;
    version2.version = 2;
    File reserved;
    reserved.reserved = Bytes({0, 0, 1, 0, 0, 0});
    const QByteArray goodBytes = Write(good);
    for (const Case& c : {Case{"good", good, ""}, Case{"version 2", version2, "version does not match 1."},
                          Case{"reserved", reserved, "reserved bytes are not zero."}}) {
        std::string printed;
        // Carries the result out of the lambda, because the parse and its header are gone when
        // Printed returns.
        bool parsed = false;
        printed = Printed([&] {
            Parsed p(Write(c.file));
            parsed = p.header != nullptr;
        });
        EXPECT_EQ(parsed, std::string(c.message).empty()) << c.what;
        EXPECT_NE(printed.find(c.message), std::string::npos) << c.what << ": " << printed;
    }
    QByteArray wrongSignature = goodBytes;
    // Spoils the last of the four signature bytes, so a comparison that stopped after three would
    // let the file through.
    wrongSignature[3] = 'X';
    // The inner expectation runs while the log is captured, so one parse answers both questions:
    // no header, and the right message.
    EXPECT_NE(Printed([&] { EXPECT_EQ(Parsed(wrongSignature).header, nullptr); })
                  .find("signature does not match \"8BPS\"."),
              std::string::npos);
    // Cut inside the header or inside a section the header announces.
    for (int cut : {10, 20, 30, goodBytes.size() - 60})
        Printed([&] { EXPECT_EQ(Parsed(goodBytes.left(cut)).header, nullptr) << cut; });

    // The untouched file of the writer has a 4 x 4 canvas and colour mode 3, which is RGB.
    Parsed p(goodBytes);
    ASSERT_TRUE(p.header);
    EXPECT_EQ(p.header->width, 4u);
    EXPECT_EQ(p.header->height, 4u);
    EXPECT_EQ(p.header->colorMode, 3u);
    // The merged image is the last section and runs to the end of the file. Offset plus length
    // equal to the file size shows that no section before it was measured too long or too short.
    EXPECT_EQ(p.header->imageDataOffset + p.header->imageDataLength, uint64_t(goodBytes.size()));
}

TEST(PsdParser, PackBitsRunsLiteralsNoOpsAndShortInput)
{
    // A control byte n of 0 to 127 copies the n + 1 bytes after it, and a negative one repeats the
    // next byte 1 - n times. So 0xFE, which is -2, gives three bytes 0xAA; 0x02 copies three
    // bytes; 0x80 does nothing; 0xFF repeats its byte twice.
    struct Case
    {
        QByteArray input;
        QByteArray output;
        // Whether the output was filled, not whether input and output ended together: 0x81 asks
        // for 128 copies, fills the three bytes there are and still counts as complete.
        bool complete;
    };
    for (const Case& c : {Case{Bytes({0xFE, 0xAA}), Bytes({0xAA, 0xAA, 0xAA}), true},
                          Case{Bytes({0x02, 1, 2, 3}), Bytes({1, 2, 3}), true},
                          Case{Bytes({0x80, 0x00, 7, 0xFF, 9}), Bytes({7, 9, 9}), true},
                          // Ends early: the rest stays as it was (zero).
                          Case{Bytes({0x00, 5}), Bytes({5, 0, 0}), false},
                          // A literal that claims more than the input holds is cut.
                          Case{Bytes({0x05, 1, 2}), Bytes({1, 2, 0}), false},
                          // A run longer than the output is cut at its end.
                          Case{Bytes({0x81, 4}), Bytes({4, 4, 4}), true}}) {
        // The size of the expected output is also the limit handed to the decoder. The zero
        // filling makes bytes it did not reach visible: after 0x00 0x05 the result is 5, 0, 0.
        QByteArray out(c.output.size(), '\0');
        bool complete = true;
        const std::string printed = Printed([&] {
            complete = psd::DecompressRle(reinterpret_cast<const uint8_t*>(c.input.constData()), size_t(c.input.size()),
                                          reinterpret_cast<uint8_t*>(out.data()), size_t(out.size()));
        });
        EXPECT_EQ(out, c.output) << c.input.toHex().constData();
        EXPECT_EQ(complete, c.complete);
        // Compares in both directions: the message must appear for short input and must be absent
        // when the output was filled.
        EXPECT_EQ(printed.find("Malformed RLE data encountered") != std::string::npos, !c.complete);
    }
}

TEST(PsdParser, EveryCompressionAtEveryDepthGivesTheSamples)
{
    // Width and height differ, so a plane read with the two exchanged does not pass.
    const int width = 5, height = 3;
    for (int depth : {8, 16, 32}) {
        for (int method : {int(Raw), int(PackBits), int(Zip), int(ZipPredicted)}) {
            // Big-endian samples with distinct bytes.
            QByteArray samples;
            const int bytes = depth / 8;
            // The factor 37 is odd, so the first 256 bytes of this sequence all differ. The
            // largest plane here has 5 * 3 * 4 = 60 bytes. A swapped, shifted or repeated byte
            // therefore shows up as a wrong sample.
            for (int i = 0; i < width * height * bytes; ++i)
                samples.append(char((i * 37 + 11) & 0xFF));
            PsdLayer layer = PlainLayer("plane", QRect(1, 2, width, height));
            // Three channels with the same samples. The one examined below is the middle one,
            // which is found only if the length of the channel before it was followed correctly.
            for (int id : {0, 1, 2})
                layer.channels.append({id, EncodeChannel(samples, width, height, depth, method)});
            Parsed p(Write(OneLayer(layer, depth)));
            ASSERT_TRUE(p.section && p.section->layerCount == 1);
            ASSERT_TRUE(p.Load(0)) << depth << "/" << method;
            const psd::Channel& channel = p.LayerAt(0).channels[1];
            ASSERT_TRUE(channel.plane);
            for (int i = 0; i < width * height; ++i) {
                quint32 expected = 0;
                // Puts the file's bytes together with the highest first. At 16 bits the first
                // sample is made of 11 and 48, that is 0x0B30, and the plane must hold this as a
                // number in the byte order of the machine.
                for (int b = 0; b < bytes; ++b)
                    expected = expected << 8 | uchar(samples[i * bytes + b]);
                // At 32 bits the bit patterns are compared as integers, not as floating-point
                // values. These bytes do not have to form sensible numbers, and a NaN would not
                // even equal itself.
                quint32 actual = depth == 8    ? static_cast<const uint8_t*>(channel.plane)[i]
                                 : depth == 16 ? static_cast<const uint16_t*>(channel.plane)[i]
                                               : static_cast<const uint32_t*>(channel.plane)[i];
                ASSERT_EQ(actual, expected) << "depth " << depth << " method " << method << " sample " << i;
            }
        }
    }
}

// The bytes and the results are written out by hand here. A mistake that EncodeChannel and the
// parser had in common would cancel out in a round trip, but not in this test.
TEST(PsdParser, PredictionAndByteOrderOfSingleValues)
{
    // An 8-bit predicted row 10, 5, 5 after inflating becomes 10, 15, 20.
    PsdLayer layer = PlainLayer("p", QRect(0, 0, 3, 1));
    BE predicted;
    // A channel starts with its two-byte compression code and the data follows. The deltas are
    // deflated as they stand, so undoing the prediction is left entirely to the parser.
    predicted.U16(ZipPredicted).Raw(Deflate(Bytes({10, 5, 5})));
    layer.channels = {{0, predicted.Bytes()}};
    // A raw 16-bit plane of the bytes 0x12 0x34 is the value 0x1234.
    PsdLayer deep = PlainLayer("d", QRect(0, 0, 1, 1));
    // The two zeros in front are the compression code for raw data; the sample itself is the last
    // two bytes.
    deep.channels = {{0, Bytes({0, 0, 0x12, 0x34})}};
    {
        Parsed p(Write(OneLayer(layer)));
        ASSERT_TRUE(p.Load(0));
        const auto* row = static_cast<const uint8_t*>(p.LayerAt(0).channels[0].plane);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(row), 3), Bytes({10, 15, 20}));
    }
    {
        Parsed p(Write(OneLayer(deep, 16)));
        ASSERT_TRUE(p.Load(0));
        EXPECT_EQ(*static_cast<const uint16_t*>(p.LayerAt(0).channels[0].plane), 0x1234);
    }
}

TEST(PsdParser, DamagedChannelDataFailsAndLeavesZerosNotStaleMemory)
{
    // The layer is 16 x 8, and 16 columns from x = 0 are just what the 8 pixel wide canvas of
    // OneLayer keeps. These planes are therefore not clipped, and the clipped reading has a test
    // of its own below.
    const int w = 16, h = 8;
    const QByteArray samples(w * h, char(0x77));
    struct Case
    {
        const char* what;
        QByteArray channel;
    };
    QByteArray badZip = EncodeChannel(samples, w, h, 8, Zip);
    // Bytes 0 and 1 are the compression code, 2 and 3 the zlib header. Byte 6 therefore lies
    // inside the deflated data, and the stream still begins like a good one.
    badZip[6] = char(badZip[6] ^ 0x5A);
    // Leaves the code and 38 samples of the 128 that the plane needs.
    QByteArray shortRaw = EncodeChannel(samples, w, h, 8, Raw).left(40);
    BE hugeRows;
    hugeRows.U16(PackBits);
    // Each of the eight rows claims 65535 packed bytes, while nothing at all follows the table of
    // lengths. A parser that trusted the lengths would read far outside the channel.
    for (int y = 0; y < h; ++y)
        hugeRows.U16(0xFFFF);
    // Inflates to 256 bytes for a plane of 128. Output beyond the plane must not be written, and
    // the surplus has to be reported as damage rather than ignored.
    QByteArray overlongZip = BE().U16(Zip).Raw(Deflate(QByteArray(w * h * 2, char(1)))).Bytes();
    for (const Case& c : {Case{"corrupt zip", badZip}, Case{"short raw", shortRaw},
                          Case{"row lengths beyond the channel", hugeRows.Bytes()},
                          Case{"zip larger than the plane", overlongZip}}) {
        PsdLayer layer = PlainLayer("bad", QRect(0, 0, w, h));
        layer.channels = {{0, c.channel}};
        Parsed p(Write(OneLayer(layer)));
        ASSERT_TRUE(p.section && p.section->layerCount == 1) << c.what;
        // Starts as true, so the expectation below holds only if Load itself returned false.
        bool loaded = true;
        Printed([&] { loaded = p.Load(0); });
        EXPECT_FALSE(loaded) << c.what;
        // What a corrupt stream inflated to is its own; any other plane
        // holds the channel's bytes or zeros.
        const void* plane = p.LayerAt(0).channels[0].plane;
        if (plane && std::strcmp(c.what, "corrupt zip") != 0) {
            // The three values allowed are zero for samples that were not reached, 0x77 from the
            // sample bytes and 1 from the overlong stream. Anything else would be memory that was
            // not cleared.
            const auto* bytes = static_cast<const uint8_t*>(plane);
            for (int i = 0; i < w * h; ++i)
                ASSERT_TRUE(bytes[i] == 0 || bytes[i] == 0x77 || bytes[i] == 1) << c.what;
        }
    }
}

// A plane cut to its kept part (a 2 x 2 canvas keeps x and y from -2 to 3
// of a layer at -6, -4) reads its rows with the checks of a whole plane
// where it reads them: damaged data there fails, and a file cut anywhere
// never reads past its bytes. The planes made hold the kept part only.
TEST(PsdParser, ClippedPlanesKeepTheChecksOfTheRowsTheyRead)
{
    const int w = 14, h = 10;
    // The layer spans x -6 to 7 and y -4 to 5. What is kept, -2 to 3 both ways, is columns 4 to 9
    // and rows 2 to 7 of the layer, so there are rows to skip above and below and columns to drop
    // on both sides.
    const QRect rect(-6, -4, w, h);
    QByteArray samples;
    for (int i = 0; i < w * h; ++i)
        samples.append(char(i * 7));
    struct Case
    {
        const char* what;
        QByteArray channel;
    };
    QByteArray badZip = EncodeChannel(samples, w, h, 8, Zip);
    badZip[6] = char(badZip[6] ^ 0x5A);
    BE hugeRows;
    hugeRows.U16(PackBits);
    for (int y = 0; y < h; ++y)
        hugeRows.U16(0xFFFF);
    QByteArray shortRows = EncodeChannel(samples, w, h, 8, PackBits);
    // The table of row lengths at the front stays as it was, so the lengths now add up to more
    // than the packed bytes that are left.
    shortRows.chop(w * 2);
    // Inflates to three rows of 14 samples, rows 0 to 2, while the kept part needs rows 2 to 7.
    // Skipping the first rows works and reading the others must then fail.
    const QByteArray shortZip = BE().U16(Zip).Raw(Deflate(QByteArray(w * 3, char(1)))).Bytes();
    for (const Case& c : {Case{"corrupt zip", badZip}, Case{"short raw", EncodeChannel(samples, w, h, 8, Raw).left(40)},
                          Case{"row lengths beyond the channel", hugeRows.Bytes()},
                          Case{"packed rows cut short", shortRows},
                          Case{"zip ending before the kept rows", shortZip}}) {
        PsdLayer layer = PlainLayer("bad", rect);
        layer.channels = {{0, c.channel}};
        File file = OneLayer(layer);
        // The small canvas is what makes the parser clip the layer. With the size set by OneLayer
        // the whole layer would be kept.
        file.width = 2;
        file.height = 2;
        Parsed p(Write(file));
        ASSERT_TRUE(p.section && p.section->layerCount == 1) << c.what;
        bool loaded = true;
        Printed([&] { loaded = p.Load(0); });
        EXPECT_FALSE(loaded) << c.what;
    }
    for (int method : {Raw, PackBits, Zip, ZipPredicted}) {
        File file = OneLayer(PixelLayer("cut", rect, method, [](int x, int y) { return quint32(x * 31 + y * 17); }));
        file.width = 2;
        file.height = 2;
        const QByteArray bytes = Write(file);
        {
            Parsed whole(bytes);
            ASSERT_TRUE(whole.section && whole.section->layerCount == 1) << method;
            ASSERT_TRUE(whole.Load(0)) << method;
            const psd::Layer& layer = whole.LayerAt(0);
            // Load narrows the layer's own rectangle to the part it kept. right and bottom lie one
            // past the last pixel, while a QRect made from two points includes both of them, hence
            // the - 1.
            EXPECT_EQ(QRect(QPoint(layer.left, layer.top), QPoint(layer.right - 1, layer.bottom - 1)),
                      QRect(-2, -2, 6, 6))
                << method;
            // Blue at kept (0, 0) is the layer's (4, 2).
            ASSERT_NE(layer.channels[2].plane, nullptr) << method;
            // 4 * 31 + 2 * 17 is 158. A plane that was cut without its offset would start with the
            // value at the layer's (0, 0), which is 0.
            EXPECT_EQ(static_cast<const uint8_t*>(layer.channels[2].plane)[0], uint8_t(4 * 31 + 2 * 17)) << method;
        }
        // Goes through the lengths one byte at a time, so each field of the file gets cut at each
        // of its bytes. Whether Load succeeds is left open; what counts is that it returns and
        // that nothing goes to standard output.
        for (int size = 0; size < bytes.size(); ++size) {
            Parsed p(bytes.left(size));
            if (p.section && p.section->layerCount == 1)
                Printed([&] { p.Load(0); });
        }
    }
}

TEST(PsdParser, MasksTakeTheirPlanesDefaultsAndRectangles)
{
    // One mask (20 bytes) whose channel holds nothing: the default colour.
    PsdLayer one = PlainLayer("one", QRect(0, 0, 2, 2));
    one.hasMask = true;
    one.mask.rect = QRect(1, 1, 3, 2);
    one.mask.defaultColor = 255;
    // The channel consists of its compression code alone. The mask's 3 x 2 plane must then be made
    // and filled from the default colour, giving six bytes 0xFF.
    one.channels = {{-2, BE().U16(Raw).Bytes()}};
    // Two masks (36 bytes): the one with flag bit 3 is the vector mask.
    PsdLayer two = PlainLayer("two", QRect(0, 0, 2, 2));
    two.hasMask = true;
    two.mask.rect = QRect(0, 0, 2, 1);
    two.mask.flags = 8;
    two.mask.real = true;
    two.mask.realRect = QRect(0, 0, 1, 2);
    two.mask.realDefaultColor = 255;
    // With the flag set, the first mask and its channel -2 are the vector mask, and the second
    // with channel -3 is the pixel mask. Their shapes differ, 2 x 1 and 1 x 2, so an exchange of
    // the two shows in the rectangles as well as in the samples.
    two.channels = {{-2, EncodeChannel(Bytes({9, 8}), 2, 1, 8, Raw)}, {-3, EncodeChannel(Bytes({7, 6}), 1, 2, 8, Raw)}};
    File file = OneLayer(one);
    file.layers.append(two);
    Parsed p(Write(file));
    ASSERT_EQ(p.section->layerCount, 2u);
    ASSERT_TRUE(p.Load(0));
    ASSERT_TRUE(p.Load(1));
    const psd::Layer& a = p.LayerAt(0);
    ASSERT_TRUE(a.layerMask);
    EXPECT_FALSE(a.vectorMask);
    EXPECT_EQ(a.layerMask->left, 1);
    // The right edge is exclusive: left 1 plus width 3.
    EXPECT_EQ(a.layerMask->right, 4);
    ASSERT_TRUE(a.layerMask->plane);
    EXPECT_EQ(QByteArray(static_cast<const char*>(a.layerMask->plane), 6), QByteArray(6, char(0xFF)));
    // Load moves the plane from the channel to the mask. The channel is left with a null pointer
    // and this marker as its id, so one plane does not have two holders and nobody finds the mask
    // again under -2.
    EXPECT_EQ(a.channels[0].id, psd::HandedOverChannel);
    EXPECT_EQ(a.channels[0].plane, nullptr);

    const psd::Layer& b = p.LayerAt(1);
    ASSERT_TRUE(b.layerMask && b.vectorMask);
    EXPECT_EQ(b.vectorMask->right, 2);
    EXPECT_EQ(b.layerMask->bottom, 2);
    EXPECT_EQ(QByteArray(static_cast<const char*>(b.vectorMask->plane), 2), Bytes({9, 8}));
    EXPECT_EQ(QByteArray(static_cast<const char*>(b.layerMask->plane), 2), Bytes({7, 6}));
}

TEST(PsdParser, UnsupportedCompressionLeavesTheFollowingChannelsEmpty)
{
    PsdLayer layer = PlainLayer("odd", QRect(0, 0, 2, 1));
    // The middle channel has a compression code the format does not define; the third is valid in
    // itself. Loading stops at the unknown code, so the first plane is there and the third stays
    // null although its bytes could be read.
    layer.channels = {{0, EncodeChannel(Bytes({1, 2}), 2, 1, 8, Raw)},
                      {1, BE().U16(4).Raw(Bytes({1, 2})).Bytes()},
                      {2, EncodeChannel(Bytes({3, 4}), 2, 1, 8, Raw)}};
    Parsed p(Write(OneLayer(layer)));
    // The result of Load is not looked at here, just the log line and the planes it leaves behind.
    const std::string printed = Printed([&] { p.Load(0); });
    EXPECT_NE(printed.find("Unsupported compression type 4"), std::string::npos);
    EXPECT_TRUE(p.LayerAt(0).channels[0].plane);
    EXPECT_FALSE(p.LayerAt(0).channels[1].plane);
    EXPECT_FALSE(p.LayerAt(0).channels[2].plane);
}

TEST(PsdParser, RecordsNamesKindsAndBlendKeys)
{
    // A name is stored with a length byte and padded to a multiple of four. "abcde" takes 1 + 5
    // bytes and two of padding, "abc" exactly four and none. A wrong padding would put the blocks
    // after the name in the wrong place.
    PsdLayer five = PlainLayer("abcde", QRect(0, 0, 1, 1));
    five.blendKey = "mul ";
    five.opacity = 128;
    five.clipping = 1;
    five.visible = false;
    // A Unicode name different from the short one shows that the record keeps both, each in its
    // own field.
    five.blocks = Block("luni", BE().Unicode(QStringLiteral("Wxyz")).Bytes());
    PsdLayer three = PlainLayer("abc", QRect(0, 0, 1, 1));
    three.blocks = Block("lsct", BE().U32(1).Bytes());
    PsdLayer divider = PlainLayer("</Layer group>", QRect());
    divider.blocks = Block("lsct", BE().U32(3).Bytes());
    File file = OneLayer(five);
    file.layers += {three, divider};
    // The writer stores the count as -3, which the format allows. The parser has to take the
    // absolute value and still find three records.
    file.negativeCount = true;
    Parsed p(Write(file));
    ASSERT_TRUE(p.section);
    ASSERT_EQ(p.section->layerCount, 3u);
    const psd::Layer& a = p.LayerAt(0);
    EXPECT_STREQ(a.name.c_str(), "abcde");
    // The record holds the key as it is in the file. Translating it to a mode is a separate step,
    // so an unknown key does not stop the record from being read.
    EXPECT_EQ(psd::BlendModeOfKey(a.blendKey), uint32_t(psd::MULTIPLY));
    EXPECT_STREQ(psd::BlendModeName(psd::BlendModeOfKey(a.blendKey)), "MULTIPLY");
    EXPECT_EQ(a.opacity, 128);
    EXPECT_EQ(a.clipping, 1);
    EXPECT_FALSE(a.visible);
    ASSERT_TRUE(a.unicodeName);
    // Called without a length, fromUtf16 runs to the first zero unit. The parser must therefore
    // end the name with a zero itself.
    EXPECT_EQ(QString::fromUtf16(a.unicodeName), QStringLiteral("Wxyz"));
    EXPECT_STREQ(p.LayerAt(1).name.c_str(), "abc");
    EXPECT_EQ(p.LayerAt(1).kind, uint32_t(psd::KindOpenFolder));
    EXPECT_EQ(p.LayerAt(2).kind, uint32_t(psd::KindSectionDivider));
    // Two kinds of unknown: a key nobody knows maps to a mode that has a name of its own, while a
    // number outside the list of modes gets a fixed text instead of a null pointer.
    EXPECT_STREQ(psd::BlendModeName(psd::BlendModeOfKey(psd::Key("xxxx"))), "UNKNOWN");
    EXPECT_STREQ(psd::BlendModeName(99), "Unhandled blend mode");
}

TEST(PsdParser, SignatureErrorsKeepNoRecordWhoseDataCannotBePlaced)
{
    File file = OneLayer(PlainLayer("a", QRect(0, 0, 1, 1)));
    file.layers.append(PlainLayer("b", QRect(0, 0, 1, 1)));
    QByteArray bytes = Write(file);
    // The signature "8BIM" directly before the blend key "norm" occurs once in each record.
    // Starting one byte after the first hit finds the second record's.
    const int second = bytes.indexOf("8BIMnorm", bytes.indexOf("8BIMnorm") + 1);
    bytes[second] = 'X';
    // Built on the heap because it has to outlive the lambda and cannot simply be copied out: its
    // file refers to its own allocator, and a copy would release the same header and section a
    // second time.
    Parsed* parsed = nullptr;
    const std::string printed = Printed([&] { parsed = new Parsed(bytes); });
    ASSERT_TRUE(parsed->section);
    // The first record was read without error and is dropped all the same. Channel data comes
    // after all records, so where it starts is unknown once one record cannot be read.
    EXPECT_EQ(parsed->section->layerCount, 0u);
    EXPECT_NE(printed.find("Layer mask info section seems to be corrupt"), std::string::npos);
    delete parsed;

    File empty;
    empty.layerSection = false;
    EXPECT_NE(Printed([&] { EXPECT_FALSE(Parsed(Write(empty)).section); })
                  .find("Document does not contain a layer mask section."),
              std::string::npos);
}

TEST(PsdParser, HighDepthBlockReplacesTheEmptyRecordList)
{
    File file;
    file.depth = 16;
    // At (1, 0) this gives red the value 1.
    PsdLayer layer = PixelLayer("deep", QRect(0, 0, 2, 2), Raw, [](int x, int y) { return quint32(0xFF000000 | x << 16 | y); },
                             true, 16);
    QByteArray info = LayerInfo({layer});
    // The layer info starts right after the block's length, as the format
    // lays it out; a length of its own before it is taken too.
    for (bool innerLength : {false, true}) {
        BE block;
        // The block's length covers what is inside it: the layer info alone, or four bytes more
        // when the info has its own length in front.
        block.Key("8BIM").Key("Lr16").U32(quint32(info.size() + (innerLength ? 4 : 0)));
        if (innerLength)
            block.U32(quint32(info.size()));
        file.globalBlocks = block.Raw(info).Bytes();
        // Padding to a multiple of four comes after the block and is not counted in its length.
        while (file.globalBlocks.size() % 4)
            file.globalBlocks.append('\0');
        Parsed p(Write(file));
        ASSERT_TRUE(p.section);
        // Neither form may be taken for corruption, although the first four bytes of the block
        // mean different things in the two.
        EXPECT_FALSE(p.section->damaged) << innerLength;
        ASSERT_EQ(p.section->layerCount, 1u) << innerLength;
        EXPECT_STREQ(p.LayerAt(0).name.c_str(), "deep");
        ASSERT_TRUE(p.Load(0));
        // Sample 1 is the pixel at (1, 0): the red byte 0x01 from the function above, followed by
        // the low byte 0x5A that the writer puts into 16-bit samples.
        EXPECT_EQ(static_cast<const uint16_t*>(p.LayerAt(0).channels[0].plane)[1], 0x015A);
    }
}

TEST(PsdParser, TypeLayerTextFontColourAndWarp)
{
    // "Arial-BoldMT" in UTF-16 with its byte-order mark, as engine data
    // stores names.
    QByteArray font = Bytes({0xFE, 0xFF});
    // Each letter becomes a zero byte and its ASCII code, the high byte first as the mark
    // announces. The name thus contains zeros, and a parser that treated it as a C string would
    // lose it.
    for (char c : QByteArray("Arial-BoldMT"))
        font.append('\0').append(c);
    // The font is appended as a QByteArray, so its zero bytes stay in the text. A plain C string
    // would end at the first of them.
    const QByteArray engine = "<< /EngineDict << /StyleRun << /RunArray [ << /StyleSheet << /StyleSheetData << "
                              "/FontSize 11.9\n/Underline true\n/FillColor << /Type 1 /Values [ 1.0 0.0 0.0 1.0 ] >>"
                              " >> >> >> ] >> >> /ResourceDict << /FontSet [ << /Name (" +
                              font + ") >> ] >> >>";
    PsdLayer layer = PlainLayer("Title", QRect(3, 4, 0, 0));
    layer.blocks = Block("TySh", TypeToolBlock(QStringLiteral("Hello"), engine, "warpArc", 50, -10, 20, true));
    Parsed p(Write(OneLayer(layer)));
    ASSERT_EQ(p.section->layerCount, 1u);
    const psd::Layer& l = p.LayerAt(0);
    EXPECT_EQ(l.kind, uint32_t(psd::KindText));
    ASSERT_TRUE(l.text);
    EXPECT_EQ(QString::fromUtf16(l.text->text, int(l.text->textLength)), QStringLiteral("Hello"));
    // The style is taken out of the font name and reported separately: "Arial-BoldMT" becomes
    // "ArialMT" with bold set.
    EXPECT_STREQ(l.text->fontName.c_str(), "ArialMT");
    EXPECT_TRUE(l.text->bold);
    EXPECT_FALSE(l.text->italic);
    EXPECT_TRUE(l.text->underline);
    EXPECT_DOUBLE_EQ(l.text->fontSize, 11.9);
    // The four values keep the order of the file, in which alpha comes first: opaque, no red, no
    // green, full blue.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(l.text->fillColor), 4), Bytes({255, 0, 0, 255}));
    EXPECT_STREQ(l.text->warpStyle.c_str(), "warpArc");
    EXPECT_EQ(l.text->warpValue, 50);
    EXPECT_EQ(l.text->warpPerspective, -10);
    EXPECT_EQ(l.text->warpPerspectiveOther, 20);
    EXPECT_TRUE(l.text->warpRotationHorizontal);

    // ParseEngineData can also be called on a bare fragment. Five colour values are one too many:
    // the parser logs a failed assertion, keeps the first four and does not write past the array.
    // 0.5 becomes 128, so 127.5 is rounded up.
    psd::TextData text;
    const QByteArray five = "/FillColor << /Values [ 0.5 1.0 0.0 0.0 1.0 ] >>";
    EXPECT_NE(Printed([&] { psd::ParseEngineData(five.constData(), size_t(five.size()), &text); })
                  .find("***ASSERT FAILED***"),
              std::string::npos);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(text.fillColor), 4), Bytes({128, 255, 0, 0}));
    psd::TextData none;
    // Empty input leaves the fields as they were constructed, a size of 0 and no name.
    psd::ParseEngineData("", 0, &none);
    EXPECT_EQ(none.fontSize, 0);
    EXPECT_EQ(none.fontName.length, 0u);
}

TEST(PsdParser, ImageResourcesIccThumbnailAndDuplicates)
{
    File file;
    BE thumb;
    // The sixth number, 5, is the length of the image data after this header, and dataLength is
    // taken from it. Width and height are the second and third.
    thumb.U32(1).U32(2).U32(3).U32(8).U32(24).U32(5).U16(24).U16(1).Raw("JPEGX");
    // The first resource has an id this test expects nothing from and an odd length. Resource data
    // is padded to an even size, so the later ones are found only if the parser skips the extra
    // byte. In the last one the byte after the version is the flag for real merged data, here 0.
    file.resources = Resource(1000, QByteArray(5, 'z')) + Resource(1039, "first") + Resource(1039, "second") +
                     Resource(1036, thumb.Bytes()) + Resource(1057, BE().U32(1).U8(0).Bytes());
    Parsed p(Write(file));
    psd::ImageResources* resources = nullptr;
    const std::string printed =
        Printed([&] { resources = psd::ParseImageResources(p.header, &p.file, &p.allocator); });
    ASSERT_TRUE(resources);
    EXPECT_NE(printed.find("File contains more than one ICC profile."), std::string::npos);
    // Of two profiles the later one stays. The first must be released when it is replaced, and the
    // log line tells that this happened.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(resources->iccProfile), int(resources->iccProfileLength)),
              QByteArray("second"));
    ASSERT_TRUE(resources->thumbnail);
    EXPECT_EQ(resources->thumbnail->width, 2u);
    EXPECT_EQ(resources->thumbnail->dataLength, 5u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(resources->thumbnail->data), 5), QByteArray("JPEGX"));
    EXPECT_FALSE(resources->hasRealMergedData);
    psd::DestroyImageResources(resources, &p.allocator);
    // The call takes the pointer by reference and clears it, so the variable can be used again
    // below without pointing at freed memory.
    EXPECT_EQ(resources, nullptr);

    // A thumbnail claiming more bytes than its resource holds reads nothing.
    File lying;
    BE big;
    big.U32(1).U32(2).U32(3).U32(8).U32(24).U32(5000).U16(24).U16(1).Raw("JPEGX");
    // The profile after the lying thumbnail must still be found: the parser moves on by the length
    // of the resource, not by the 5000 bytes the thumbnail claims.
    lying.resources = Resource(1036, big.Bytes()) + Resource(1039, "icc");
    Parsed q(Write(lying));
    resources = psd::ParseImageResources(q.header, &q.file, &q.allocator);
    ASSERT_TRUE(resources);
    EXPECT_FALSE(resources->thumbnail);
    EXPECT_TRUE(resources->iccProfile);
    psd::DestroyImageResources(resources, &q.allocator);
}

namespace {

// The record an adjustment block's content gives, and the bytes it took.
struct AdjustmentRead
{
    // Declared before file, which is built from its address. The constructor's body runs after
    // bytes and file are initialised, although those are declared last.
    psd::MallocAllocator allocator;
    psd::AdjustmentLayer* record = nullptr;
    std::string printed;
    AdjustmentRead(const char* key, const QByteArray& content)
        : bytes(content), file(&allocator, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()))
    {
        printed = Printed([&] {
            psd::StreamReader reader(&file);
            // psd::Key takes an array of four letters and the closing zero, so the pointer is
            // turned back into a reference to one. The key passed in must therefore be a literal
            // of exactly four characters.
            record = psd::ParseAdjustment(psd::Key(*reinterpret_cast<const char(*)[5]>(key)), reader, &allocator);
        });
    }
    ~AdjustmentRead() { psd::Delete(&allocator, record); }
    QByteArray bytes;
    psd::MemoryFile file;
};

} // namespace

TEST(PsdParser, AdjustmentBlocksReadTheirFieldsAndCountTheirBytes)
{
    {
        BE levels;
        levels.U16(2);
        for (int r = 0; r < 4; ++r)
            levels.U16(r).U16(250).U16(5).U16(255).U16(100 + r);
        // Two version bytes and four records of five 16-bit numbers make 2 + 4 * 10 = 42. The ten
        // zeros after them belong to no record and must not be counted as consumed.
        AdjustmentRead read("levl", levels.Bytes() + QByteArray(10, '\0'));
        ASSERT_TRUE(read.record);
        EXPECT_EQ(read.record->GetConsumedSize(), 42);
        EXPECT_EQ(static_cast<psd::LevelsAdjustment*>(read.record)->records[3].gamma, 103);
    }
    {
        // With this version the parser stops after the two version bytes. The three numbers behind
        // them are not taken over, and the exposure remains 0.
        AdjustmentRead read("expA", BE().U16(2).F32(1).F32(2).F32(3).Bytes());
        EXPECT_EQ(read.record->GetConsumedSize(), 2);
        EXPECT_EQ(static_cast<psd::ExposureAdjustment*>(read.record)->exposure, 0);
    }
    {
        // 2 + 1 + 1 + 6 * 2 = 16 bytes. The colorize hue of -20 is brought into the range of a
        // circle, 360 - 20 = 340, while the master hue is a shift and keeps its sign.
        AdjustmentRead read("hue ", BE().U16(2).U8(1).U8(0).U16(-20).U16(25).U16(0).U16(-30).U16(10).U16(5).Bytes());
        auto* hue = static_cast<psd::HueSaturationAdjustment*>(read.record);
        EXPECT_EQ(read.record->GetConsumedSize(), 16);
        EXPECT_TRUE(hue->colorize);
        EXPECT_EQ(hue->colorizeHue, 340);
        EXPECT_EQ(hue->masterHue, -30);
    }
    {
        AdjustmentRead read("post", BE().U16(4).Bytes());
        // The newline is part of the search, so a level such as 40 would not match.
        EXPECT_NE(read.printed.find("adjustment->level 4\n"), std::string::npos);
    }
    {
        // Stops after the version as well and leaves the four bytes that follow it unread.
        AdjustmentRead read("phfl", BE().U16(1).U32(7).Bytes());
        EXPECT_EQ(read.record->GetConsumedSize(), 2);
    }
    {
        // The six colours among items of other keys and types.
        BE bw;
        // The count of 10 is six colours, two items the record has no field for, the tint switch
        // and the tint colour. It has to match what is appended below.
        bw.U32(16).Unicode(QString()).DKey("null").U32(10);
        const char* keys[] = {"Rd  ", "Yllw", "Grn ", "Cyn ", "Bl  ", "Mgnt"};
        for (int i = 0; i < 6; ++i)
            bw.DKey(keys[i]).Key("long").U32(quint32(40 + i));
        bw.DKey("other").Key("long").U32(99);
        bw.DKey("note").Key("TEXT").Unicode(QStringLiteral("hi"));
        bw.DKey("useTint").Key("bool").U8(1);
        // The tint colour is a descriptor of its own and uses the keys "Rd  ", "Grn " and "Bl  "
        // again. These inner values must not replace the outer ones, which is why red is still
        // expected to be 40.
        bw.DKey("tintColor").Key("Objc").Unicode(QString()).DKey("RGBC").U32(3);
        bw.DKey("Rd  ").Key("doub").F64(0.25).DKey("Grn ").Key("doub").F64(0.5).DKey("Bl  ").Key("doub").F64(0.75);
        AdjustmentRead read("blwh", bw.Bytes());
        auto* record = static_cast<psd::BlackAndWhiteAdjustment*>(read.record);
        EXPECT_EQ(record->red, 40);
        EXPECT_EQ(record->magenta, 45);
        EXPECT_TRUE(record->useTint);
        EXPECT_EQ(record->tintColor[2], 0.75);
        // Items that are skipped count as well: the consumed size is the whole content, whatever
        // its keys and types.
        EXPECT_EQ(read.record->GetConsumedSize(), bw.Size());
    }
    EXPECT_EQ(psd::AdjustmentTypeOfKey(psd::Key("abcd")), uint32_t(psd::UNKNOWN_ADJ));
    EXPECT_STREQ(psd::AdjustmentTypeName(psd::NEW_HUE_SATURATION), "NEW_HUE_SATURATION");
    EXPECT_STREQ(psd::AdjustmentTypeName(40), "Unhandled adjustrent mode");
}

TEST(PsdParser, HostileDescriptorsAreBounded)
{
    // Descriptors nested far beyond any real file, and counts far beyond
    // the bytes: each ends at once with the reader failed.
    BE deep;
    // Each turn writes the start of a descriptor whose single item is another descriptor, and none
    // of them is ever closed. Following all 5000 levels by recursion would use up stack in
    // proportion to the file.
    for (int i = 0; i < 5000; ++i)
        deep.Unicode(QString()).DKey("null").U32(1).DKey("k").Key("Objc");
    BE endless;
    // The count says over four billion items and the bytes hold one. The loop has to end when the
    // reader fails and not when the count is reached.
    endless.Unicode(QString()).DKey("null").U32(0xFFFFFFFF).DKey("k").Key("bool").U8(1);
    BE unknown;
    // The type "zzzz" is not known, so neither is the size of its value. The item after it is well
    // formed but cannot be found, and going on would read at a guessed place.
    unknown.Unicode(QString()).DKey("null").U32(2).DKey("k").Key("zzzz").DKey("x").Key("long").U32(1);
    for (const QByteArray& bytes : {deep.Bytes(), endless.Bytes(), unknown.Bytes()}) {
        psd::MallocAllocator allocator;
        psd::MemoryFile file(&allocator, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        psd::StreamReader reader(&file);
        psd::SkipDescriptor(reader);
        EXPECT_TRUE(reader.Failed());
        // Failing is not enough: the position must also have stayed within the bytes.
        EXPECT_LE(reader.GetPosition(), bytes.size());
    }
}

TEST(PsdParser, CutFilesAndHugeCountsNeverReadPastTheirBytes)
{
    // One layer with pixels, a mask, a Unicode name and a text block, so that the cuts below fall
    // into as many different structures as possible.
    PsdLayer layer = PixelLayer("px", QRect(1, 1, 6, 4), PackBits, [](int x, int y) { return quint32(x * 40 | y << 12); });
    layer.hasMask = true;
    layer.mask.rect = QRect(0, 0, 3, 3);
    layer.channels.append({-2, EncodeChannel(QByteArray(9, char(200)), 3, 3, 8, Zip)});
    layer.blocks = Block("luni", BE().Unicode(QStringLiteral("px")).Bytes()) +
                   Block("TySh", TypeToolBlock(QStringLiteral("t"), "/FontSize 3", "warpNone", 0, 0, 0, false));
    const QByteArray whole = Write(OneLayer(layer));
    // Cuts at every third byte. No result is expected of a cut file; the loads have to return, and
    // Printed checks that nothing goes to standard output.
    for (int cut = 0; cut < whole.size(); cut += 3) {
        Printed([&] {
            Parsed p(whole.left(cut));
            if (p.section)
                for (uint32_t i = 0; i < p.section->layerCount; ++i)
                    p.Load(i);
        });
    }
    // Counts far beyond the bytes: channels, layers, unicode names.
    QByteArray hugeChannels = whole;
    // The first "8BIM" after the header belongs to the layer record's blend mode. Directly before
    // it stands the channel table with six bytes per channel, an id of two and a length of four,
    // and before that the channel count of two bytes.
    const int record = hugeChannels.indexOf("8BIM", 30) - 6 * layer.channels.size() - 2;
    // Makes the count 0x7FFF, or 32767 channels. Their table alone would need about 196 kilobytes,
    // far more than the file has.
    hugeChannels[record] = char(0x7F);
    hugeChannels[record + 1] = char(0xFF);
    Printed([&] {
        Parsed p(hugeChannels);
        EXPECT_TRUE(!p.section || p.section->layerCount == 0);
    });
}
