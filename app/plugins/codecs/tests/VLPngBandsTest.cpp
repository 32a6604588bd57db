// The band encoder of PNG files: its bands must join into one valid zlib
// stream (checked by zlib itself, checksum included), every chunk must carry
// its right CRC, and an independent decoder must give back every pixel.

#include "VLPngBands.h"
#include "VLVelxPng.h"

#include <VLImage.h>

#include <QBuffer>
#include <QFile>

#include <Magick++.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <vector>

namespace {

// Noise beside smooth gradients and flat runs, so every filter wins on
// some rows; alpha varies too.
VLImage<KTRGBA32i, 128, 128> Picture(int width, int height, bool tiled)
{
    VLImage<KTRGBA32i, 128, 128> image(width, height, tiled);
    // A xorshift generator with a fixed non-zero seed, stepped once for each pixel, so the same
    // size gives the same picture on every run, tiled or not. A state of zero would stay zero and
    // yield no noise.
    quint32 state = 2463534242u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Stripes of seven rows take turns: rows 0 to 6 have noise in red, 7 to 13 a flat
            // green of 200, 14 to 20 noise in blue, and row 21 starts again. The other channels
            // run as gradients that wrap at 256.
            const int band = (y / 7) % 3;
            const int r = band == 0 ? int(state & 0xff) : (x + y) & 0xff;
            const int g = band == 1 ? 200 : (x * 3) & 0xff;
            const int b = band == 2 ? int((state >> 8) & 0xff) : y & 0xff;
            // In each row one pixel in five takes a random alpha and the rest stay opaque; the 2 *
            // y shifts those pixels from row to row.
            const int a = (x + 2 * y) % 5 == 0 ? int((state >> 16) & 0xff) : 255;
            image.SetPixel(x, y, KTRGBA32i(r, g, b, a));
        }
    }
    return image;
}

quint32 BigEndian(const char* p)
{
    // Plain char may be signed, so a byte such as 0x89 would widen to a negative number and spoil
    // the upper bits.
    const auto* u = reinterpret_cast<const uchar*>(p);
    // Each byte is widened before its shift, since a top byte of 0x80 or more would not fit a
    // signed int. The caller must have four readable bytes at p.
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

struct Chunks
{
    // In file order with repeats kept, so the tests can check both the sequence and the number of
    // IDAT chunks.
    QList<QByteArray> types;
    QByteArray zlibStream; // the IDAT chunks' data joined
    QByteArray phys;       // the pHYs chunk's data
    int badCrcs = 0;
};

Chunks Split(const QByteArray& file)
{
    Chunks chunks;
    EXPECT_TRUE(file.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)));
    // The first chunk follows the eight signature bytes.
    int at = 8;
    // A chunk takes 12 bytes besides its data: four of length, four of type and four of CRC. An
    // IHDR with its 13 data bytes thus moves the position from 8 to 33.
    while (at + 12 <= file.size()) {
        const quint32 length = BigEndian(file.constData() + at);
        const QByteArray type = file.mid(at + 4, 4);
        const QByteArray data = file.mid(at + 8, int(length));
        // The CRC covers the type and the data but not the length field, hence the start at + 4
        // and the size length + 4.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(file.constData() + at + 4), uInt(length + 4));
        // The comparison adds 1 for a mismatch and 0 otherwise, so the walk goes on and the test
        // reports the total.
        chunks.badCrcs += crc != BigEndian(file.constData() + at + 8 + int(length));
        chunks.types.append(type);
        // The borders between IDAT chunks mean nothing to the zlib stream, which is their data end
        // to end; the order of joining must be the order in the file.
        if (type == "IDAT")
            chunks.zlibStream += data;
        else if (type == "pHYs")
            chunks.phys = data;
        at += 12 + int(length);
    }
    // The walk must end exactly at the end of the file: bytes left over after the last chunk, or a
    // length that points past the end, show up here.
    EXPECT_EQ(at, file.size());
    return chunks;
}

} // namespace

TEST(VLPngBandsTest, BandsJoinIntoOneStreamThatGivesBackEveryPixel)
{
    struct Case
    {
        int width, height, level;
        bool alpha, tiled;
        // The default lets most cases leave the filter out; just the last one in the table names
        // Sub.
        VLPngBands::Options::Filters filters = VLPngBands::Options::Filters::Adaptive;
    };
    constexpr auto Sub = VLPngBands::Options::Filters::Sub;
    // Narrow pictures take their dictionary from many rows of the band
    // before; wide ones from part of one. One pixel, one band.
    const int narrowBand = VLPngBands::RowsPerBand(9, true);
    // The cases mix storing (level 0), fast and best compression, with and without alpha, from
    // tiled and untiled images. The first has two full bands and a last one of five rows.
    const Case cases[] = {
        {9, narrowBand * 2 + 5, 6, true, true}, {3001, 700, 1, false, false}, {520, 2600, 9, true, false},
        {700, 1500, 0, true, true},              {1, 1, 6, true, false},
        {2000, 1200, 1, true, true, Sub},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " level " << c.level);
        const VLImage<KTRGBA32i, 128, 128> picture = Picture(c.width, c.height, c.tiled);
        VLPngBands::Options options;
        options.level = c.level;
        options.alpha = c.alpha;
        options.filters = c.filters;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // An ASSERT leaves the whole test, not just this case, because nothing below makes sense
        // without a complete file.
        ASSERT_EQ(VLPngBands::Encode(c.width, c.height, VLRowBands::RowsOf(picture), options, &buffer),
                  VLPngBands::Result::Ok);
        const QByteArray file = buffer.data();

        const Chunks chunks = Split(file);
        EXPECT_EQ(chunks.badCrcs, 0);
        ASSERT_GE(chunks.types.size(), 3);
        EXPECT_EQ(chunks.types.first(), "IHDR");
        EXPECT_EQ(chunks.types.last(), "IEND");
        // Rounds up, as the last band may be partly filled, and expects one IDAT chunk for each
        // band. With 100 rows a band, 205 rows would give (205 + 99) / 100 = 3.
        const int bands = (c.height + VLPngBands::RowsPerBand(c.width, c.alpha) - 1) /
            VLPngBands::RowsPerBand(c.width, c.alpha);
        EXPECT_EQ(chunks.types.count("IDAT"), bands);

        // zlib checks the stream and its checksum.
        const size_t stride = size_t(c.width) * (c.alpha ? 4 : 3) + 1;
        // The spare byte lets a stream that is one byte too long inflate and then fail the size
        // check below, instead of ending in a plain buffer error.
        std::vector<Bytef> inflated(stride * size_t(c.height) + 1);
        // Goes in as the room in the buffer and comes back as the number of bytes inflated.
        uLongf size = uLongf(inflated.size());
        ASSERT_EQ(uncompress(inflated.data(), &size, reinterpret_cast<const Bytef*>(chunks.zlibStream.constData()),
                             uLong(chunks.zlibStream.size())),
                  Z_OK);
        EXPECT_EQ(size, stride * size_t(c.height));
        // Level 0 stores the rows uncompressed, so with the headers around them the file must be
        // larger than the raw rows.
        if (c.level == 0) {
            EXPECT_GT(size_t(file.size()), stride * size_t(c.height));
        }

        Magick::Image back;
        back.read(Magick::Blob(file.constData(), size_t(file.size())));
        ASSERT_EQ(back.columns(), size_t(c.width));
        ASSERT_EQ(back.rows(), size_t(c.height));
        std::vector<uchar> rgba(size_t(c.width) * size_t(c.height) * 4);
        // Asks for four channels of eight bits whatever the file holds, so the comparison below
        // can use one layout for both kinds of file.
        back.write(0, 0, size_t(c.width), size_t(c.height), "RGBA", Magick::CharPixel, rgba.data());
        int differing = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const KTRGBA32i want = picture.GetPixel(x, y);
                const uchar* got = rgba.data() + (size_t(y) * size_t(c.width) + size_t(x)) * 4;
                // Mismatches are counted and checked once, as a failure for each pixel could print
                // millions of lines for a 2000x1200 picture. A file written without alpha must
                // read back opaque, whatever alpha the source had.
                differing += got[0] != want.r() || got[1] != want.g() || got[2] != want.b() ||
                    got[3] != (c.alpha ? want.a() : 255);
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(VLPngBandsTest, ResolutionAndProfileReachTheFile)
{
    const VLImage<KTRGBA32i, 128, 128> picture = Picture(40, 30, false);
    VLPngBands::Options options;
    options.dpi = 300;
    QFile profile(QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"));
    if (!profile.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "the free ICC profiles are missing";
    options.iccProfile = profile.readAll();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_EQ(VLPngBands::Encode(40, 30, VLRowBands::RowsOf(picture), options, &buffer), VLPngBands::Result::Ok);
    const Chunks chunks = Split(buffer.data());
    // The exact list also fixes the order: PNG wants pHYs and iCCP before the first IDAT. A
    // picture this small fits one band, hence the single IDAT.
    EXPECT_EQ(chunks.types, (QList<QByteArray>{"IHDR", "pHYs", "iCCP", "IDAT", "IEND"}));
    Magick::Image back;
    back.read(Magick::Blob(buffer.data().constData(), size_t(buffer.size())));
    // The decoder may report the resolution per centimetre, which 2.54 turns into dots an inch.
    // The file holds 11811 pixels a metre, that is 11811 * 0.0254 = 299.9994, so the tolerance
    // must allow for the rounding.
    EXPECT_NEAR(back.xResolution() * (back.resolutionUnits() == Magick::PixelsPerCentimeterResolution ? 2.54 : 1),
                300, 0.01);
    const Magick::Blob icc = back.iccColorProfile();
    EXPECT_EQ(QByteArray(static_cast<const char*>(icc.data()), int(icc.length())), options.iccProfile);
}

// Pixels a metre are rounded, and a resolution beyond what the format can
// hold (2^31 - 1 a metre) is written as the most it can.
TEST(VLPngBandsTest, ResolutionInPixelsPerMetre)
{
    const VLImage<KTRGBA32i, 128, 128> picture = Picture(4, 3, false);
    // One inch is 0.0254 m: 72 / 0.0254 = 2834.6 becomes 2835. 54545454 still lands just below the
    // limit and must stay exact, while 60000000 would give about 2362204724 and is capped. The
    // largest int checks that the conversion itself does not overflow.
    const struct
    {
        int dpi;
        quint32 perMetre;
    } cases[] = {
        {1, 39}, {72, 2835}, {300, 11811}, {54545454, 2147458819}, {60000000, 2147483647}, {2147483647, 2147483647},
    };
    for (const auto& c : cases) {
        VLPngBands::Options options;
        options.dpi = c.dpi;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_EQ(VLPngBands::Encode(4, 3, VLRowBands::RowsOf(picture), options, &buffer), VLPngBands::Result::Ok);
        const Chunks chunks = Split(buffer.data());
        // The chunk holds two four-byte resolutions, across and down, and one unit byte. The size
        // is asserted first because the reads below rely on it.
        ASSERT_EQ(chunks.phys.size(), 9) << c.dpi;
        EXPECT_EQ(BigEndian(chunks.phys.constData()), c.perMetre) << c.dpi;
        EXPECT_EQ(BigEndian(chunks.phys.constData() + 4), c.perMetre) << c.dpi;
        // Unit 1 means the metre; with 0 the two numbers would give just the shape of a pixel.
        EXPECT_EQ(chunks.phys.at(8), '\1') << c.dpi;
    }
}

TEST(VLPngBandsTest, StopsWithoutWritingWhenCancelledOrTheDeviceFails)
{
    const VLImage<KTRGBA32i, 128, 128> picture = Picture(300, 8000, false);
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        VLPngBands::Callbacks callbacks;
        callbacks.cancelled = [] { return true; };
        EXPECT_EQ(VLPngBands::Encode(300, 8000, VLRowBands::RowsOf(picture), {}, &buffer, callbacks),
                  VLPngBands::Result::Cancelled);
        // The cancel holds from the first time it is asked, so not even the signature may have
        // reached the device.
        EXPECT_EQ(buffer.size(), 0);
    }
    {
        // A buffer opened for reading refuses writes and so stands for a failing device. The
        // encoder must return WriteError and also fill in the message.
        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        QString error;
        EXPECT_EQ(VLPngBands::Encode(300, 8000, VLRowBands::RowsOf(picture), {}, &readOnly, {}, &error),
                  VLPngBands::Result::WriteError);
        EXPECT_FALSE(error.isEmpty());
    }
}

namespace {

QByteArray EncodeToBytes(const VLImage<KTRGBA32i, 128, 128>& picture, const VLPngBands::Options& options)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT, since a gtest ASSERT can't be used in a function that returns a
    // value. After a failure the caller gets whatever was written.
    EXPECT_EQ(VLPngBands::Encode(picture.Width(), picture.Height(), VLRowBands::RowsOf(picture), options, &buffer),
              VLPngBands::Result::Ok);
    return buffer.data();
}

// Decodes in bands into an image; the result and the rows' pixels.
VLPngBands::DecodeResult DecodeBands(const QByteArray& file, VLImage<KTRGBA32i, 128, 128>* out,
                                     const VLPngBands::Callbacks& callbacks = {})
{
    return VLPngBands::Decode(
        file, VLVelxPng::MaxDimension,
        [out](int w, int h) {
            *out = VLImage<KTRGBA32i, 128, 128>(w, h, true);
            return true;
        },
        [out](int y, const KTRGBA32i* row) { out->WriteLine(y, 0, row, out->Width() * 4); }, callbacks);
}

int Differing(const VLImage<KTRGBA32i, 128, 128>& a, const VLImage<KTRGBA32i, 128, 128>& b)
{
    // -1 rather than a count, so images of unequal size can't pass a check for 0, and no pixel is
    // read outside the smaller one.
    if (a.Size() != b.Size())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x)
            differing += quint32(a.GetPixel(x, y)) != quint32(b.GetPixel(x, y));
    }
    return differing;
}

// The ordinary decoder of velx planes over the same bytes.
VLVelxPng::Result DecodeOrdinary(const QByteArray& file, VLImage<KTRGBA32i, 128, 128>* out)
{
    QBuffer buffer;
    // The data must be set before opening, as QBuffer ignores setData while it is open.
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return VLVelxPng::Decode(&buffer, file.size(), out, {});
}

// Replaces the data of the n-th IDAT chunk (from 0) by change(data) and
// gives the chunk its right CRC again unless told otherwise.
QByteArray ChangeIdat(QByteArray file, int n, const std::function<void(QByteArray&)>& change, bool fixCrc = true)
{
    int at = 8;
    int seen = 0;
    while (at + 12 <= file.size()) {
        const int length = int(BigEndian(file.constData() + at));
        // The counter moves on just for IDAT chunks, because && skips it for other types; n = 1
        // thus means the second band.
        if (file.mid(at + 4, 4) == "IDAT" && seen++ == n) {
            QByteArray data = file.mid(at + 8, length);
            change(data);
            file.replace(at + 8, length, data);
            // With a fresh CRC, a byte changed in place gets past the CRC check, so the test
            // reaches the inflating or the checksum behind it. Without one, the CRC check itself
            // is put to the test.
            if (fixCrc) {
                const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(file.constData() + at + 4), uInt(length + 4));
                const char bytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
                file.replace(at + 8 + length, 4, QByteArray(bytes, 4));
            }
            return file;
        }
        at += 12 + length;
    }
    // ADD_FAILURE marks the test as failed without returning, so it works in a function with a
    // result; the file then goes back unchanged.
    ADD_FAILURE() << "no IDAT chunk " << n;
    return file;
}

} // namespace

// Independent bands of Sub rows inflate side by side and give back every
// pixel; a stream whose bands lean on the band before, rows that refer to
// the row above, or a picture of another form are left to the ordinary
// decoder, which still reads them whole.
TEST(VLPngBandsTest, IndependentBandsDecodeSideBySideAndOtherStreamsAreLeftToTheOrdinaryDecoder)
{
    struct Case
    {
        int width, height, level;
        VLPngBands::Options::Filters filters;
        bool independent, alpha;
        VLPngBands::DecodeResult expected;
    };
    constexpr auto Sub = VLPngBands::Options::Filters::Sub;
    constexpr auto Adaptive = VLPngBands::Options::Filters::Adaptive;
    constexpr auto Decoded = VLPngBands::DecodeResult::Decoded;
    constexpr auto NotBands = VLPngBands::DecodeResult::NotBands;
    // Narrow: bands of thousands of rows, the last of a few.
    const int narrowBand = VLPngBands::RowsPerBand(40, true);
    // Each NotBands case departs from the accepted form in one respect: Adaptive filters, bands
    // that are not independent, or no alpha. Level 0 shows that stored data still counts as bands,
    // and 1x1 that a single band does.
    const Case cases[] = {
        {2000, 1200, 1, Sub, true, true, Decoded},       {40, narrowBand * 2 + 5, 1, Sub, true, true, Decoded},
        {700, 1500, 6, Adaptive, true, true, NotBands},  {700, 900, 0, Sub, true, true, Decoded},
        {1, 1, 1, Sub, true, true, Decoded},             {2000, 1200, 1, Sub, false, true, NotBands},
        {2000, 1200, 1, Sub, true, false, NotBands},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " level " << c.level
                                        << (c.independent ? " independent" : " chained"));
        const VLImage<KTRGBA32i, 128, 128> picture = Picture(c.width, c.height, true);
        VLPngBands::Options options;
        options.level = c.level;
        options.filters = c.filters;
        options.independentBands = c.independent;
        options.alpha = c.alpha;
        const QByteArray file = EncodeToBytes(picture, options);
        VLImage<KTRGBA32i, 128, 128> banded;
        ASSERT_EQ(DecodeBands(file, &banded), c.expected);
        if (c.expected == Decoded) {
            EXPECT_EQ(Differing(banded, picture), 0);
        }
        // A file without alpha can't equal the picture, whose alpha varies, so it is left out
        // here. The files with alpha must read whole in the ordinary decoder, whether or not the
        // bands took them.
        if (c.alpha) {
            VLImage<KTRGBA32i, 128, 128> ordinary;
            ASSERT_EQ(DecodeOrdinary(file, &ordinary), VLVelxPng::Result::Ok);
            EXPECT_EQ(Differing(ordinary, picture), 0);
        }
    }

    // The velx planes are written so.
    const VLImage<KTRGBA32i, 128, 128> plane = Picture(1500, 1000, true);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Ties the plane encoder to the form that the band decoder accepts. If its filters or band
    // settings changed, the planes would still read back through the ordinary decoder, and this
    // check would show the loss.
    ASSERT_EQ(VLVelxPng::Encode(plane, &buffer, {}), VLVelxPng::Result::Ok);
    VLImage<KTRGBA32i, 128, 128> back;
    EXPECT_EQ(DecodeBands(buffer.data(), &back), Decoded);
    EXPECT_EQ(Differing(back, plane), 0);
}

// A damaged band, a wrong CRC or checksum: the bands give up and the
// ordinary decoder reports the damage; a cancel stops between bands.
TEST(VLPngBandsTest, DamagedBandsAreLeftToTheOrdinaryDecoderAndCancelStops)
{
    const VLImage<KTRGBA32i, 128, 128> picture = Picture(2000, 1200, true);
    VLPngBands::Options options;
    options.level = 1;
    options.filters = VLPngBands::Options::Filters::Sub;
    options.independentBands = true;
    const QByteArray good = EncodeToBytes(picture, options);
    const int bands = (1200 + VLPngBands::RowsPerBand(2000, true) - 1) / VLPngBands::RowsPerBand(2000, true);
    // The cases below change the chunks at index 1, 2 and bands - 1, so there must be at least
    // three.
    ASSERT_GE(bands, 3);
    const struct
    {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"a flipped byte inside a band", ChangeIdat(good, 1, [](QByteArray& d) { d.data()[d.size() / 2] ^= 0x5a; })},
        {"a wrong CRC", ChangeIdat(good, 1, [](QByteArray& d) { d.data()[10] ^= 1; }, false)},
        {"a wrong checksum", ChangeIdat(good, bands - 1, [](QByteArray& d) { d.data()[d.size() - 1] ^= 1; })},
        {"a band cut short", ChangeIdat(good, 2, [](QByteArray& d) { d.chop(d.size() / 3); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VLImage<KTRGBA32i, 128, 128> image;
        // NotBands alone would also fit a sound file of another form; the second check makes sure
        // that the damage is then refused and not read as a picture.
        EXPECT_EQ(DecodeBands(c.file, &image), VLPngBands::DecodeResult::NotBands);
        EXPECT_NE(DecodeOrdinary(c.file, &image), VLVelxPng::Result::Ok);
    }

    VLPngBands::Callbacks callbacks;
    callbacks.cancelled = [] { return true; };
    VLImage<KTRGBA32i, 128, 128> image;
    // The file is the undamaged one, so the cancel alone decides the result. Cancelled must stay
    // distinct from NotBands, which would send the caller on to the ordinary decoder.
    EXPECT_EQ(DecodeBands(good, &image, callbacks), VLPngBands::DecodeResult::Cancelled);
}
