// The options records: their byte blocks byte for byte (a stored format that
// hosts keep), what restoring older, foreign and short blocks gives, and the
// one-line summaries.

#include "VLJPEGCompressionSettings.h"
#include "VLPNGCompressionSettings.h"
#include "VLTIFFCompressionSettings.h"
#include "VLLogCapture.h"

#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Big-endian fields as Qt's data stream writes them, built by hand.
class Block
{
public:
    // The length in front of the text counts bytes, not characters: a tag of 31 characters is
    // written as 62, then 62 bytes.
    Block& Tag(const char* text)
    {
        const QString tag = QString::fromLatin1(text);
        Int(tag.size() * 2);
        for (QChar c : tag) {
            // High byte first, so the letter J (0x4A) becomes 00 4A.
            m_bytes.append(char(c.unicode() >> 8));
            m_bytes.append(char(c.unicode() & 0xFF));
        }
        return *this;
    }
    Block& Int(qint32 value)
    {
        char b[4];
        // Fixes the byte order whatever the machine's own: 90 becomes 00 00 00 5A.
        qToBigEndian(value, b);
        m_bytes.append(b, 4);
        return *this;
    }
    Block& Byte(bool value)
    {
        // A bool takes one byte in the stream, not four.
        m_bytes.append(char(value ? 1 : 0));
        return *this;
    }
    // Lets a finished chain stand wherever a QByteArray is wanted, as in the calls to Restore.
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

using VLTest::LogCapture;

const QString WrongData = QStringLiteral("Wrong data to restore file options.");

} // namespace

// The expected bytes are built without QDataStream, so a changed field order, width or tag shows
// up here even when writing and reading still agree with each other.
TEST(VLCompressionSettingsTest, BlocksAreWrittenByteForByte)
{
    VLJPEGCompressionSettings jpeg;
    jpeg.m_quality = 90;
    jpeg.m_progressive = true;
    jpeg.m_dctMethod = 2;
    const QByteArray jpegBlock =
        Block().Tag("JpegCompressWidgetData 1.000000").Int(90).Int(0).Byte(true).Byte(false).Int(2);
    // 4 bytes of length, 62 of tag, then 4 + 4 + 1 + 1 + 4 for the fields: 80.
    EXPECT_EQ(jpegBlock.size(), 80);
    EXPECT_EQ(jpeg.Serialize(), jpegBlock);

    VLPNGCompressionSettings png;
    png.m_compression = 6;
    png.m_interlace = 1;
    png.m_colorType = 2;
    png.m_embedICCProfile = false;
    const QByteArray pngBlock = Block().Tag("PNGCompressionSettings 2.000000").Int(6).Byte(false).Int(2).Int(1);
    // The tag again takes 66 bytes with its length; the fields add 4 + 1 + 4 + 4.
    EXPECT_EQ(pngBlock.size(), 79);
    EXPECT_EQ(png.Serialize(), pngBlock);

    VLTIFFCompressionSettings tiff;
    tiff.m_compression = 2;
    tiff.m_colorSpace = 2;
    const QByteArray tiffBlock = Block().Tag("TIFFCompressionSettings 2.000000").Int(2).Int(2).Byte(true);
    // This tag has 32 characters, so 68 bytes with its length, and 9 more for two integers and a
    // bool.
    EXPECT_EQ(tiffBlock.size(), 77);
    EXPECT_EQ(tiff.Serialize(), tiffBlock);
}

// The values lie partly outside what the widgets offer: the records must store and return them as
// they are, without clamping them or replacing them by defaults.
TEST(VLCompressionSettingsTest, EveryValueSurvivesARoundTrip)
{
    VLJPEGCompressionSettings jpeg;
    jpeg.m_quality = -7;
    jpeg.m_dctMethod = 9;
    jpeg.m_optimizeHuffman = true;
    VLJPEGCompressionSettings jpegBack;
    jpegBack.Restore(jpeg.Serialize());
    EXPECT_EQ(jpegBack.m_quality, -7);
    EXPECT_EQ(jpegBack.m_dctMethod, 9);
    EXPECT_TRUE(jpegBack.m_optimizeHuffman);
    EXPECT_FALSE(jpegBack.m_progressive);

    VLPNGCompressionSettings png;
    png.m_compression = 12;
    png.m_interlace = 5;
    png.m_colorType = 0;
    png.m_embedICCProfile = false;
    VLPNGCompressionSettings pngBack;
    pngBack.Restore(png.Serialize());
    EXPECT_EQ(pngBack.m_compression, 12);
    EXPECT_EQ(pngBack.m_interlace, 5);
    EXPECT_EQ(pngBack.m_colorType, 0);
    EXPECT_FALSE(pngBack.m_embedICCProfile);

    VLTIFFCompressionSettings tiff;
    tiff.m_compression = 0;
    tiff.m_colorSpace = 7;
    tiff.m_embedICCProfile = false;
    VLTIFFCompressionSettings tiffBack;
    tiffBack.Restore(tiff.Serialize());
    EXPECT_EQ(tiffBack.m_compression, 0);
    EXPECT_EQ(tiffBack.m_colorSpace, 7);
    EXPECT_FALSE(tiffBack.m_embedICCProfile);
}

// The tag decides the layout. Fields that an older layout lacks or drops must end at the record's
// defaults, not at whatever the bytes held.
TEST(VLCompressionSettingsTest, OlderBlocksAreReadWithTheirOwnLayout)
{
    // Version 1 of PNG: level, embed, a colour value that is dropped, interlace.
    const QByteArray png1 = Block().Tag("PngCompressWidgetData 1.000000").Int(4).Byte(false).Int(2).Int(1);
    ASSERT_EQ(png1.size(), 77);
    VLPNGCompressionSettings png;
    png.Restore(png1);
    EXPECT_EQ(png.m_compression, 4);
    EXPECT_FALSE(png.m_embedICCProfile);
    // The block holds 2 here; the result is the default 3, while interlace after it is still read
    // from the right place.
    EXPECT_EQ(png.m_colorType, 3);
    EXPECT_EQ(png.m_interlace, 1);

    // Version 1 of TIFF: compression, a dropped byte, embed.
    const QByteArray tiff1 = Block().Tag("TiffCompressWidgetData 1.000000").Int(2).Byte(true).Byte(false);
    ASSERT_EQ(tiff1.size(), 72);
    VLTIFFCompressionSettings tiff;
    tiff.Restore(tiff1);
    EXPECT_EQ(tiff.m_compression, 2);
    // Version 1 has no colour space, so the default stays. The dropped byte is true and the next
    // one false, which shows that embed comes from the second.
    EXPECT_EQ(tiff.m_colorSpace, 1);
    EXPECT_FALSE(tiff.m_embedICCProfile);
}

TEST(VLCompressionSettingsTest, ForeignEmptyAndShortBlocks)
{
    VLJPEGCompressionSettings jpegSource;
    // Each source gets one value that differs from its default, so a Restore that merely left the
    // record alone would be noticed.
    jpegSource.m_quality = 3;
    VLPNGCompressionSettings pngSource;
    pngSource.m_compression = 9;
    VLTIFFCompressionSettings tiffSource;
    tiffSource.m_compression = 0;
    const QByteArray caseChanged = Block().Tag("pngCompressionSettings 2.000000").Int(9).Byte(false).Int(2).Int(1);
    // Read as a big-endian length, the first four bytes ask for far more than the eight bytes that
    // follow.
    const QByteArray garbage = QByteArrayLiteral("\xff\xff\xff\xfe garbage");

    // Each case gives the JPEG, PNG and TIFF records a block to restore.
    struct Case
    {
        const char* what;
        QByteArray jpeg, png, tiff;
        bool logged;
    };
    // Only the empty block is silent: it counts as nothing stored, while a tag that is not
    // accepted is logged.
    const Case cases[] = {
        {"empty", QByteArray(), QByteArray(), QByteArray(), false},
        {"another record's block", pngSource.Serialize(), tiffSource.Serialize(), jpegSource.Serialize(), true},
        {"a tag in other letter case", caseChanged, caseChanged, caseChanged, true},
        {"bytes that are no block", garbage, garbage, garbage, true},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the counts below start from zero.
        LogCapture log;
        VLJPEGCompressionSettings jpeg = jpegSource;
        jpeg.Restore(c.jpeg);
        // The source had 3: the failed restore has put the default back.
        EXPECT_EQ(jpeg.m_quality, 75) << c.what;
        EXPECT_EQ(jpeg.m_dctMethod, 3) << c.what;
        VLPNGCompressionSettings png = pngSource;
        png.Restore(c.png);
        EXPECT_EQ(png.m_compression, 0) << c.what;
        EXPECT_EQ(png.m_colorType, 3) << c.what;
        VLTIFFCompressionSettings tiff = tiffSource;
        tiff.Restore(c.tiff);
        EXPECT_EQ(tiff.m_compression, 1) << c.what;
        EXPECT_TRUE(tiff.m_embedICCProfile) << c.what;
        // One line for each of the three records.
        EXPECT_EQ(log.Count(WrongData), c.logged ? 3 : 0) << c.what;
        // Nothing else may be logged along with the expected line.
        EXPECT_EQ(log.Lines().size(), log.Count(WrongData)) << c.what;
    }

    // A block cut after its tag and first field leaves zeros and false.
    VLPNGCompressionSettings shortPng;
    // The tag is accepted, so the fields are read although most are absent. The colour type
    // becomes 0 and not its default 3: defaults apply to a refused block, not to a short one.
    shortPng.Restore(Block().Tag("PNGCompressionSettings 2.000000").Int(5));
    EXPECT_EQ(shortPng.m_compression, 5);
    EXPECT_FALSE(shortPng.m_embedICCProfile);
    EXPECT_EQ(shortPng.m_colorType, 0);
    EXPECT_EQ(shortPng.m_interlace, 0);
}

TEST(VLCompressionSettingsTest, Summaries)
{
    VLJPEGCompressionSettings jpeg;
    // Without the progressive flag its word is left out, not replaced by another.
    EXPECT_EQ(jpeg.DecodeCompressionSettings(), "75%, fastest");
    jpeg.m_quality = 100;
    jpeg.m_progressive = true;
    // Method 7 is unknown and reads like 3, "fastest"; the PNG and TIFF summaries below say
    // "unknown" instead.
    const std::pair<int, const char*> methods[] = {
        {0, "100%, Progressive, islow"}, {1, "100%, Progressive, ifast"}, {2, "100%, Progressive, float"},
        {3, "100%, Progressive, fastest"}, {7, "100%, Progressive, fastest"}};
    for (const auto& method : methods) {
        jpeg.m_dctMethod = method.first;
        EXPECT_EQ(jpeg.DecodeCompressionSettings(), QString::fromLatin1(method.second));
    }

    VLPNGCompressionSettings png;
    EXPECT_EQ(png.DecodeCompressionSettings(), "0, Not interlaced, RGB 8 bit + alpha");
    png.m_compression = 9;
    png.m_interlace = 1;
    png.m_colorType = 0;
    EXPECT_EQ(png.DecodeCompressionSettings(), "9, Interlaced, Greyscale");
    png.m_interlace = 2;
    png.m_colorType = 2;
    EXPECT_EQ(png.DecodeCompressionSettings(), "9, unknown, RGB 8 bit");
    png.m_colorType = 6;
    EXPECT_EQ(png.DecodeCompressionSettings(), "9, unknown, unknown");

    VLTIFFCompressionSettings tiff;
    EXPECT_EQ(tiff.DecodeCompressionSettings(), "pack bits, RGB 8 bit");
    // Compression, colour space, expected text. The defaults, 1 and 1, are covered by the line
    // above.
    const std::tuple<int, int, const char*> tiffs[] = {
        {0, 0, "uncompressed, Greyscale"}, {2, 2, "LZW, CMYK"}, {3, 3, "unknown, unknown"}};
    for (const auto& t : tiffs) {
        tiff.m_compression = std::get<0>(t);
        tiff.m_colorSpace = std::get<1>(t);
        EXPECT_EQ(tiff.DecodeCompressionSettings(), QString::fromLatin1(std::get<2>(t)));
    }
}
