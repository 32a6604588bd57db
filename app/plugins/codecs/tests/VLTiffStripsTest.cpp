// The strip encoder of TIFF files, checked by the TIFF library's own
// decoders: every strip must decode (LZW, PackBits, none) to exactly the
// associated samples of the picture, and the directory must say what the
// writer meant.

#include "VLTiffStrips.h"

#include <VLImage.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <vector>

namespace {

enum class Content
{
    Noise, // defeats the table, so it fills and clears many times
    Smooth,
    Flat, // long runs
};

// The same size and content give the same picture on every run, so a failing case can be repeated.
// The generator steps once per pixel whatever the content, though Noise alone uses its value.
VLImage<KTRGBA32i, 128, 128> Picture(int width, int height, Content content)
{
    VLImage<KTRGBA32i, 128, 128> image(width, height, true);
    // The seed must not be zero: shifts and exclusive-ors of zero stay zero, and Noise would
    // become one flat colour.
    quint32 state = 88172645u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            switch (content) {
            case Content::Noise: image.SetPixel(x, y, KTRGBA32i(state)); break;
            case Content::Smooth:
                // Every seventh column is half transparent, so premultiplying changes the colours
                // there and leaves the opaque columns as they are.
                image.SetPixel(x, y, KTRGBA32i(x & 0xff, (x + y) & 0xff, y & 0xff, x % 7 == 0 ? 128 : 255));
                break;
            // At width 517, columns 0 to 257 are opaque and the other 259 transparent. The opaque
            // pixels repeat every four bytes, so they hold no run of equal bytes, while the
            // transparent ones give 1036 zero bytes in a row.
            case Content::Flat: image.SetPixel(x, y, KTRGBA32i(x < width / 2 ? 0xff204060u : 0x00000000u)); break;
            }
        }
    }
    return image;
}

// The samples the file must hold: colours premultiplied, exactly rounded.
std::vector<uchar> Associated(const VLImage<KTRGBA32i, 128, 128>& image)
{
    // Four bytes per pixel in the order red, green, blue, alpha, rows joined without padding, as
    // the strips are laid end to end when read back.
    std::vector<uchar> out;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const KTRGBA32i p = image.GetPixel(x, y);
            const int a = p.a();
            // Adding 127 before the division rounds to the nearest value; 255 is odd, so there are
            // no ties. With c = 200 and a = 128, (25600 + 127) / 255 gives 100, and an alpha of 0
            // gives 0.
            for (int c : {p.r(), p.g(), p.b()})
                out.push_back(uchar((c * a + 127) / 255));
            out.push_back(uchar(a));
        }
    }
    return out;
}

} // namespace

TEST(VLTiffStripsTest, EveryStripDecodesToTheAssociatedSamples)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case
    {
        int width, height;
        Content content;
        VLTiffStrips::Compression compression;
    };
    using C = VLTiffStrips::Compression;
    // Three strips' worth of rows and two more, so that the last strip is a short one.
    const int tall = VLTiffStrips::RowsPerStrip(33) * 3 + 2;
    const Case cases[] = {
        {700, 300, Content::Noise, C::LZW},       {33, tall, Content::Smooth, C::LZW},
        {1, 1, Content::Noise, C::LZW},           {2000, 150, Content::Flat, C::LZW},
        {700, 300, Content::Noise, C::PackBits},  {517, 200, Content::Flat, C::PackBits},
        {300, 90, Content::Smooth, C::PackBits},  {300, 90, Content::Smooth, C::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " compression " << int(c.compression)
                                        << " content " << int(c.content));
        const VLImage<KTRGBA32i, 128, 128> picture = Picture(c.width, c.height, c.content);
        VLTiffStrips::Options options;
        options.compression = c.compression;
        const QString path = folder.filePath(QStringLiteral("strips.tif"));
        {
            // The inner scope closes the file, which flushes it, before the TIFF library opens it
            // by path. Truncate matters because every case writes to the same name.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(VLTiffStrips::Encode(c.width, c.height, VLRowBands::RowsOf(picture), options, &file),
                      VLTiffStrips::Result::Ok);
        }
        TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "r");
        ASSERT_NE(tiff, nullptr);
        // TIFFGetField takes untyped pointers, so each variable must have the width the library
        // stores for its tag. A tag that is absent leaves the starting value, and the zeros then
        // fail the checks below.
        uint32_t width = 0, height = 0;
        uint16_t samples = 0, bits = 0, compression = 0, extraCount = 0;
        uint16_t* extra = nullptr;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
        // The predictor tag belongs to codecs such as LZW. For PackBits and uncompressed files the
        // call stores nothing and this starting value stands.
        uint16_t predictor = PREDICTOR_NONE;
        TIFFGetField(tiff, TIFFTAG_PREDICTOR, &predictor);
        EXPECT_EQ(predictor, c.compression == C::LZW ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE);
        EXPECT_EQ(width, uint32_t(c.width));
        EXPECT_EQ(height, uint32_t(c.height));
        EXPECT_EQ(samples, 4);
        EXPECT_EQ(bits, 8);
        EXPECT_EQ(compression, c.compression == C::LZW ? COMPRESSION_LZW
                      : c.compression == C::PackBits ? COMPRESSION_PACKBITS
                                                     : COMPRESSION_NONE);
        // Must stop the test on failure, since extra may still be null and is read next. The array
        // belongs to the TIFF handle and is valid until TIFFClose.
        ASSERT_EQ(extraCount, 1);
        EXPECT_EQ(extra[0], EXTRASAMPLE_ASSOCALPHA);

        const std::vector<uchar> want = Associated(picture);
        std::vector<uchar> got(want.size());
        size_t at = 0;
        for (uint32_t strip = 0; strip < TIFFNumberOfStrips(tiff); ++strip) {
            // Each strip lands right after the one before it, and the room left in the buffer caps
            // what the library may write. The library also undoes the LZW predictor, so these are
            // plain samples. An error returns -1.
            const tmsize_t n = TIFFReadEncodedStrip(tiff, strip, got.data() + at, tmsize_t(got.size() - at));
            ASSERT_GT(n, 0) << "strip " << strip;
            at += size_t(n);
        }
        TIFFClose(tiff);
        // The count is checked apart from the bytes: the buffer starts as zeros, so a missing tail
        // could pass as the transparent end of a Flat picture.
        EXPECT_EQ(at, want.size());
        EXPECT_TRUE(got == want);
    }
}

// Every length of run and literal stretch across the 128-byte limits, and
// rows packed apart.
TEST(VLTiffStripsTest, PackBitsRunsAndLiteralsRoundTrip)
{
    // The runs take 690 bytes and the literals 400, so 1090 bytes make four rows of 251 and a last
    // one of 86. The run of 129 lies within the second row and exceeds one packet; the run of 300
    // is split by a row end into 112 and 188.
    std::vector<uchar> data;
    for (int run : {1, 2, 3, 127, 128, 129, 300})
        data.insert(data.end(), size_t(run), uchar(run));
    // Neighbours differ by 7 modulo 256, so no two equal bytes meet and the stretch has to be
    // packed as literals.
    for (int i = 0; i < 400; ++i)
        data.push_back(uchar(i * 7));
    const size_t row = 251;
    const QByteArray packed = VLTiffStrips::PackBits(data.data(), data.size(), row);
    std::vector<uchar> back;
    size_t rowStart = 0;
    for (int i = 0; i < packed.size();) {
        // The cast makes the header signed even where plain char is not. From 0 to 127 it
        // announces header + 1 literal bytes; from -1 to -127 the next byte repeats 1 - header
        // times, so -127 means 128 copies.
        const int header = static_cast<signed char>(packed[i++]);
        if (header >= 0) {
            back.insert(back.end(), packed.begin() + i, packed.begin() + i + header + 1);
            i += header + 1;
        } else {
            // In PackBits -128 is a header that does nothing; the packer is held to never emitting
            // it.
            ASSERT_NE(header, -128);
            back.insert(back.end(), size_t(1 - header), uchar(packed[i++]));
        }
        // No run or literal crosses a row's end.
        ASSERT_LE(back.size(), rowStart + row);
        // Moves on when a row is exactly full. The short last row never gets here, and the
        // comparison below covers its length.
        if (back.size() == rowStart + row)
            rowStart += row;
    }
    EXPECT_TRUE(back == data);
}

TEST(VLTiffStripsTest, ResolutionProfileAndCancel)
{
    QTemporaryDir folder;
    const VLImage<KTRGBA32i, 128, 128> picture = Picture(40, 30, Content::Smooth);
    VLTiffStrips::Options options;
    options.dpi = 300;
    // Far longer than the four bytes a directory entry can hold itself, so the profile must be
    // stored elsewhere in the file and found by its offset.
    options.iccProfile = QByteArray(500, 'i');
    const QString path = folder.filePath(QStringLiteral("tags.tif"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(VLTiffStrips::Encode(40, 30, VLRowBands::RowsOf(picture), options, &file), VLTiffStrips::Result::Ok);
    }
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "r");
    ASSERT_NE(tiff, nullptr);
    float x = 0, y = 0;
    uint16_t unit = 0;
    uint32_t size = 0;
    void* profile = nullptr;
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y);
    TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &profile));
    EXPECT_EQ(x, 300.f);
    EXPECT_EQ(y, 300.f);
    EXPECT_EQ(unit, RESUNIT_INCH);
    // The profile bytes belong to the TIFF handle, so they are compared before it is closed.
    EXPECT_EQ(QByteArray(static_cast<const char*>(profile), int(size)), options.iccProfile);
    TIFFClose(tiff);

    QFile cancelled(folder.filePath(QStringLiteral("cancelled.tif")));
    ASSERT_TRUE(cancelled.open(QIODevice::WriteOnly));
    VLTiffStrips::Callbacks callbacks;
    // Asks to stop from the very first call, so the encoder must give up before writing even the
    // file header, as the size check below demands.
    callbacks.cancelled = [] { return true; };
    EXPECT_EQ(VLTiffStrips::Encode(40, 30, VLRowBands::RowsOf(picture), {}, &cancelled, callbacks),
              VLTiffStrips::Result::Cancelled);
    EXPECT_EQ(cancelled.size(), 0);
}
