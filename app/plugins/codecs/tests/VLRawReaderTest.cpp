// The RAW read job and the RAW reader: DNG files made at test time (16-bit
// RGGB mosaics whose red sites ramp left to right and blue sites top to
// bottom) developed in each orientation, thumbnails, white balance, the
// settings record, and, through a double of the decoder, its error codes,
// presets, grey box, memory check and the basic build's road.

#include "VLBitmapTestSupport.h"
#include "VLCodecsTestSupport.h"
#include "VLDngFiles.h"
#include <VLOversizedImages.h>

#include "VLCodecsPlugin.h"
#include "VLCodecsRAWReadProcessor.h"
#include "VLCodecsRAWReader.h"

#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentManager.h>
#include <KTKernelTesting.h>
#include <KTMessageBox.h>
#include <VLCrudolibInfo.h>
#include <VLExtendedUpdateDialog.h>
#include <VLUID.h>
#include <crudoClass.h>
#include <crudoTesting.h>

#include <QDataStream>
#include <QDoubleSpinBox>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <Magick++.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// The expected sign of each channel's change across the displayed picture, in the terms Direction
// returns: 1 grows, -1 falls, 0 not checked on that axis. A case sets one of the two red fields
// and one of the two blue ones.
struct Ramp
{
    int redDx, redDy, blueDx, blueDy;
};

// The mean of one channel (16 red, 8 green, 0 blue) over a band.
double Mean(const VLImage<KTRGBA32i, 128, 128>& image, QRect band, int shift)
{
    double sum = 0;
    int count = 0;
    // Both bounds are inclusive because QRect::bottom() and right() name the last row and column:
    // a band 3 wide from x = 2 covers columns 2 to 4.
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x, ++count)
            sum += (image.GetPixel(x, y).value >> shift) & 0xFF;
    // An empty band gives 0 instead of dividing by zero.
    return count ? sum / count : 0;
}

// +1 when the channel grows along the axis, -1 when it falls, 0 when flat.
int Direction(const VLImage<KTRGBA32i, 128, 128>& image, int shift, bool alongX)
{
    const int w = image.Width(), h = image.Height();
    // Compares two bands three pixels thick, each two pixels in from its edge, so that border
    // pixels do not count. With w = 96 they cover columns 2 to 4 and 91 to 93, over rows 2 to h -
    // 3.
    const QRect first = alongX ? QRect(2, 2, 3, h - 4) : QRect(2, 2, w - 4, 3);
    const QRect last = alongX ? QRect(w - 5, 2, 3, h - 4) : QRect(2, h - 5, w - 4, 3);
    const double a = Mean(image, first, shift), b = Mean(image, last, shift);
    // A difference of up to 20 levels counts as flat, which absorbs noise and the slight trace of
    // the other channel's ramp.
    return b > a + 20 ? 1 : (a > b + 20 ? -1 : 0);
}

// The fixture for all tests here. It makes DNG files in a directory of its own, and undoes the
// decoder and dialog hooks that tests install, since those are global and would otherwise carry
// over into the next test.
class VLRawTest : public VLCodecsDocumentTest
{
protected:
    void TearDown() override
    {
        // Runs after a failed ASSERT too, which leaves the test body early, so tests need not undo
        // these hooks themselves. The base class is torn down last, once the hooks are gone.
        crudoTesting::Reset();
        VLCodecsRAWReader::SetConverterDialog(nullptr);
        VLCodecsDocumentTest::TearDown();
    }
    // Returns the path of the new file, or an empty string with the reason left in m_why. Tests go
    // through VL_DNG, which turns that empty path into a skip.
    QString Dng(const QString& name, int width, int height, const QStringList& options = {})
    {
        QString why;
        const QString path = VLDngFiles::Make(m_dir.filePath(name), width, height, options, &why);
        if (path.isEmpty())
            m_why = why;
        return path;
    }
    // Removed together with the fixture; googletest builds a new fixture for each test, so equal
    // file names in two tests do not meet.
    QTemporaryDir m_dir;
    QString m_why;
    // Stands in for the reader that owns a job. Run does nothing for a job built with a null
    // owner, so jobs that are to run get this one.
    QObject m_owner;
};

// Declares the path in the caller's scope, so it cannot be wrapped in a block of its own.
// GTEST_SKIP returns from the function, so use it directly in a test body and not in a lambda that
// returns a value; inside a loop it ends the whole test. The closing semicolon is part of the
// macro.
#define VL_DNG(variable, ...)                          \
    const QString variable = Dng(__VA_ARGS__);         \
    if (variable.isEmpty())                            \
        GTEST_SKIP() << m_why.toStdString();

// A decoder that answers from a script instead of a file.
struct Double : crudoClass
{
    // The newest double, set by the constructor. A job builds its decoder while it is constructed,
    // so a test can script it through this pointer between construction and Run. The next job
    // replaces it.
    static Double* last;
    // Zero lets a step succeed. Any other value is returned before the step touches imgdata, as if
    // the decoder had failed there.
    int openCode = 0, unpackCode = 0, thumbCode = 0, processCode = 0, makeCode = 0;
    int flip = 0;
    uint16_t width = 64, height = 48;
    // Owns the bytes that dcrawMakeMemImage hands out, so they stay valid after that call returns.
    std::vector<unsigned char> pixels;
    // Owns the thumbnail bytes; imgdata.thumb points into it once unpackThumb has run, so fill it
    // before that call.
    std::vector<char> thumb;
    // Set: unpacking the thumbnail reports this format and the bytes' length.
    int thumbFormat = 0;
    // A copy of the parameters last handed over, kept so that tests can check what the job really
    // passed to the decoder.
    crudoOParams setup;
    // Counts the calls of dcrawProcess, so that a test can show a job gave up before developing.
    int processed = 0;
    // Not owned: whoever sets it keeps the image alive for as long as the decoder may hand it out.
    Magick::Image* basic = nullptr;
    // A plain function pointer, so it takes lambdas without captures. It runs last in unpack and
    // may overwrite whatever unpack has set.
    void (*fill)(crudoImageData&) = nullptr;

    Double() { last = this; }
    int openFile(const char*) override
    {
        if (openCode)
            return openCode;
        // Plain assignment starts the progress over, while unpack adds its flag to it. A failed
        // open returns above and leaves the flags as they were.
        imgdata.progress_flags = CRUDO_PROGRESS_OPEN;
        imgdata.width = imgdata.iwidth = width;
        imgdata.height = imgdata.iheight = height;
        imgdata.flip = flip;
        return 0;
    }
    int unpack(const char*) override
    {
        if (unpackCode)
            return unpackCode;
        imgdata.progress_flags |= CRUDO_PROGRESS_LOAD_RAW;
        std::strcpy(imgdata.make, "Maker");
        std::strcpy(imgdata.model, "Model");
        // No as-shot multipliers are filled in here, so a job set to as-shot balance falls back to
        // these: 2 for red, 1 for green and 1.5 for blue.
        imgdata.pre_mul[0] = 2, imgdata.pre_mul[1] = 1, imgdata.pre_mul[2] = 1.5;
        imgdata.image = basic;
        if (fill)
            fill(imgdata);
        return 0;
    }
    int unpackThumb() override
    {
        if (thumbCode)
            return thumbCode;
        imgdata.thumb = thumb.data();
        // With thumbFormat 0 the format and length stay as they are, so a test can write its own,
        // even contradictory, values straight into imgdata.
        if (thumbFormat) {
            imgdata.tformat = thumbFormat;
            imgdata.tlength = uint32_t(thumb.size());
        }
        return 0;
    }
    void setupImageData(const crudoOParams& params) override { setup = params; }
    int dcrawProcess() override
    {
        // Counted before the scripted code is returned, so a failing call shows up too.
        ++processed;
        return processCode;
    }
    int dcrawMakeMemImage(crudoProcessedImage& image) override
    {
        if (makeCode)
            return makeCode;
        // Three bytes a pixel, 64 x 48 x 3 = 9216 by default. The cast comes first so that the
        // product is computed as size_t and not as int.
        pixels.assign(size_t(width) * height * 3, 0x40);
        image.width = width;
        image.height = height;
        image.colors = 3;
        image.bits = 8;
        image.data_size = uint32_t(pixels.size());
        // Points into the member vector: the next call refills it, and the pointer is good no
        // longer than the decoder itself.
        image.data = pixels.data();
        return 0;
    }
    // Clears what was decoded but keeps the scripted codes, sizes and counters, so the same script
    // answers again after a recycle.
    void recycle() override { imgdata = crudoImageData(); }
};
Double* Double::last = nullptr;

// The factory for SetFactory. The new decoder belongs to the caller; nothing here deletes it.
crudoClass* MakeDouble()
{
    return new Double;
}

// The JPEG preview that doubles made by MakeJpegPreview hand out.
QByteArray g_jpegPreview;

// A reader builds its decoder inside the read call, where a test has no chance to script it, so
// the factory does that beforehand. Set g_jpegPreview before the read: its bytes are copied when
// the decoder is made.
crudoClass* MakeJpegPreview()
{
    auto* decoder = new Double;
    decoder->thumbFormat = CRUDO_THUMBNAIL_JPEG;
    decoder->thumb.assign(g_jpegPreview.begin(), g_jpegPreview.end());
    return decoder;
}

// The basic build's decoded image, handed out by the double on unpacking.
Magick::Image* g_basicImage = nullptr;

// Takes the pointer at the moment the decoder is made, so g_basicImage must be set before the
// read. While it is null, the double unpacks successfully but has no image.
crudoClass* MakeBasic()
{
    auto* decoder = new Double;
    decoder->basic = g_basicImage;
    return decoder;
}

} // namespace

// The stored mosaic is the same in each case; what changes is the orientation tag, and with it
// where the ramps end up. Orientation 6 turns the frame a quarter clockwise: red, which grew to
// the right, now grows downwards (redDy 1), and blue's dark top edge moves to the right, so blue
// falls along x (blueDx -1).
TEST_F(VLRawTest, DevelopsEachOrientationWithTheGradientsWhereTheMosaicPutThem)
{
    // Displayed: red and blue ramps after the camera's rotation.
    const struct
    {
        int orientation;
        // True from orientation 5 on, where a quarter turn or a diagonal flip makes the 96 x 64
        // frame 64 x 96.
        bool swapped;
        Ramp ramp;
    } cases[] = {
        {1, false, {1, 0, 0, 1}},
        {2, false, {-1, 0, 0, 1}},
        {3, false, {-1, 0, 0, -1}},
        {4, false, {1, 0, 0, -1}},
        {5, true, {0, 1, 1, 0}},
        {6, true, {0, 1, -1, 0}},
        {7, true, {0, -1, -1, 0}},
        {8, true, {0, -1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        VL_DNG(file, QStringLiteral("o%1.dng").arg(c.orientation), 96, 64,
               {QStringLiteral("--orientation"), QString::number(c.orientation)})
        VLCodecsRAWReadProcessor job(file, &m_owner);
        job.Run();
        ASSERT_EQ(job.GetStatus(), 0);
        const QSize displayed = c.swapped ? QSize(64, 96) : QSize(96, 64);
        // Without StepHalfSize the full size, the output size and the image agree; they part in
        // the preview below.
        EXPECT_EQ(QSize(job.GetFullWidth(), job.GetFullHeight()), displayed);
        EXPECT_EQ(QSize(job.GetOutputWidth(), job.GetOutputHeight()), displayed);
        EXPECT_EQ(job.GetImage().Size(), displayed);
        // The size the dialogs show before opening is the one the picture
        // opens at.
        EXPECT_EQ(VLCodecsRAWReadProcessor::ReadRawImageSize(file), displayed);
        // Each ramp along its own axis (the colour conversion lets the
        // other channel's ramp show a little across it).
        if (c.ramp.redDx)
            EXPECT_EQ(Direction(job.GetImage(), 16, true), c.ramp.redDx);
        else
            EXPECT_EQ(Direction(job.GetImage(), 16, false), c.ramp.redDy);
        if (c.ramp.blueDx)
            EXPECT_EQ(Direction(job.GetImage(), 0, true), c.ramp.blueDx);
        else
            EXPECT_EQ(Direction(job.GetImage(), 0, false), c.ramp.blueDy);
        EXPECT_EQ(job.GetVendor(), QStringLiteral("Velmora Test Camera"));
        EXPECT_EQ(job.GetModel(), QStringLiteral("Mosaic 1"));
        EXPECT_NEAR(job.GetShutter(), 1.0 / 250, 1e-6);
        EXPECT_NEAR(job.GetAperture(), 5.6, 1e-5);
        EXPECT_DOUBLE_EQ(job.GetFocalLength(), 35);
        double r, g, b;
        EXPECT_TRUE(job.GetCameraMultipliers(r, g, b));
        EXPECT_NEAR(r, 2.0, 1e-3);
        EXPECT_NEAR(g, 1.0, 1e-3);
        EXPECT_NEAR(b, 1.25, 1e-3);

        // The preview at half size reuses the unpacked file.
        job.SetMode(VLRAWProcessor::StepDevelop | VLRAWProcessor::StepHalfSize);
        job.Run();
        // Both sides are even, so halving is exact: 96 x 64 gives 48 x 32.
        EXPECT_EQ(job.GetImage().Size(), displayed / 2);
        EXPECT_EQ(job.GetScaleFactor(), 2);
        // The dialog's size labels read the full size after a preview.
        EXPECT_EQ(QSize(job.GetFullWidth(), job.GetFullHeight()), displayed);
    }
}

TEST_F(VLRawTest, ThumbnailsAndSizes)
{
    VL_DNG(file, QStringLiteral("t.dng"), 64, 48)
    VL_DNG(bare, QStringLiteral("bare.dng"), 64, 48, {QStringLiteral("--no-preview")})
    VLCodecsRAWReader reader;
    const QImage thumbnail = reader.ReadPreview(file);
    EXPECT_EQ(reader.GetStatus(), 0);
    ASSERT_EQ(thumbnail.size(), QSize(16, 12));
    // Red ramps to the right, green is 120, blue ramps downwards.
    EXPECT_EQ(thumbnail.pixel(0, 0), qRgb(0, 120, 0));
    // The far corner has the full value of both ramps: 15 * 255 / 15 for red and 11 * 255 / 11 for
    // blue.
    EXPECT_EQ(thumbnail.pixel(15, 11), qRgb(255, 120, 255));
    // The stand-in first image of a file without a preview is one black pixel.
    const QImage none = reader.ReadPreview(bare);
    EXPECT_TRUE(none.isNull() || none.size() == QSize(1, 1));
    EXPECT_EQ(reader.GetImageSize(file), QSize(64, 48));
    // A file that cannot be opened yields an invalid QSize, which callers must tell apart from a
    // real one.
    EXPECT_FALSE(reader.GetImageSize(m_dir.filePath(QStringLiteral("missing.dng"))).isValid());
}

// A camera's preview is stored as the sensor saw it, like the mosaic: it
// stands the way the photo opens, mirrored frames included.
TEST_F(VLRawTest, ThumbnailsStandAsThePhotoOpens)
{
    // Where displayed pixel (x, y) comes from in the stored 16 x 12 preview,
    // whose red ramps to the right and blue downwards.
    const int w = 16, h = 12;
    const struct
    {
        int orientation;
        // Maps backwards, from a displayed pixel to the stored one it shows. For orientation 6,
        // displayed (0, 0) comes from stored (0, 11), the bottom left corner, so it must be (0,
        // 120, 255). It is a std::function because each lambda has a type of its own and some of
        // them capture.
        std::function<QPoint(int x, int y)> source;
    } cases[] = {
        {2, [=](int x, int y) { return QPoint(w - 1 - x, y); }},
        {3, [=](int x, int y) { return QPoint(w - 1 - x, h - 1 - y); }},
        {4, [=](int x, int y) { return QPoint(x, h - 1 - y); }},
        {5, [](int x, int y) { return QPoint(y, x); }},
        {6, [=](int x, int y) { return QPoint(y, h - 1 - x); }},
        {7, [=](int x, int y) { return QPoint(w - 1 - y, h - 1 - x); }},
        {8, [=](int x, int y) { return QPoint(w - 1 - y, x); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        VL_DNG(file, QStringLiteral("t%1.dng").arg(c.orientation), 64, 48,
               {QStringLiteral("--orientation"), QString::number(c.orientation)})
        VLCodecsRAWReader reader;
        const QImage thumbnail = reader.ReadPreview(file);
        EXPECT_EQ(reader.GetStatus(), 0);
        const QSize size = c.orientation >= 5 ? QSize(h, w) : QSize(w, h);
        ASSERT_EQ(thumbnail.size(), size);
        // The four stored corners have four different colours, as each ramp is either 0 or 255
        // there. Checking the corners alone therefore tells the orientations apart, and the
        // integer division below is exact.
        for (const QPoint corner : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                                    QPoint(size.width() - 1, size.height() - 1)}) {
            const QPoint from = c.source(corner.x(), corner.y());
            EXPECT_EQ(thumbnail.pixel(corner), qRgb(from.x() * 255 / (w - 1), 120, from.y() * 255 / (h - 1)))
                << corner.x() << "," << corner.y();
        }
    }
}

// A camera file's EXIF texts come from its JPEG preview, whose orientation
// tells how to turn the picture: the developed image already stands so, and
// the texts must not have it turned again.
TEST_F(VLRawTest, ExifTextsOfThePreviewSayTheImageStandsUpright)
{
    VL_REQUIRE_TOOL(exiv2, "exiv2");
    QImage preview(8, 6, QImage::Format_RGB32);
    preview.fill(Qt::gray);
    const QString jpeg = m_dir.filePath(QStringLiteral("preview.jpg"));
    ASSERT_TRUE(preview.save(jpeg, "JPEG"));
    // Orientation 6 asks for a quarter turn, so a text copied over unchanged would show up as 6 in
    // the last check.
    ASSERT_TRUE(VLBitmapTest::RunTool(exiv2, {QStringLiteral("-M"), QStringLiteral("set Exif.Image.Orientation Short 6"),
                                             QStringLiteral("-M"), QStringLiteral("set Exif.Image.Make Velmora"), jpeg}));
    g_jpegPreview = VLBitmapTest::ReadFile(jpeg);
    crudoTesting::SetFactory(MakeJpegPreview);
    QMap<int, QString> texts;
    // The file need not exist: the double's openFile ignores its argument. The map is keyed by the
    // element type, so a type that came twice would keep its later value.
    for (const VLEXIFElement& element : VLCodecsRAWReadProcessor::ReadRawExif(QStringLiteral("x.dng")))
        texts.insert(element.GetType(), element.GetValue().toString());
    // Type 9 carries the Make written into the JPEG, which proves that the preview's texts were
    // read at all. Type 12 is the orientation, and reads 1 although the JPEG says 6.
    EXPECT_EQ(texts.value(9), QStringLiteral("Velmora"));
    EXPECT_EQ(texts.value(12), QStringLiteral("1"));
}

// A raw file's JPEG preview too small for the picture its frame declares is
// refused before the image library decodes it, as a JPEG file is (its decoder
// took 3 GB for a preview of 160 bytes declaring 20000 x 20000 pixels).
TEST_F(VLRawTest, APreviewTooSmallForItsPictureIsNotDecoded)
{
    g_jpegPreview = VLTest::OversizedJpeg(20000, 20000);
    ASSERT_FALSE(g_jpegPreview.isEmpty());
    crudoTesting::SetFactory(MakeJpegPreview);
    VLCodecsRAWReader reader;
    VLTest::LogCapture log;
    // The first result is dropped, so that the baseline taken next does not include a peak from
    // earlier work in this process.
    VLBitmapTest::PeakResidentSinceLast();
    const qint64 before = VLBitmapTest::PeakResidentSinceLast();
    const QImage thumbnail = reader.ReadPreview(QStringLiteral("x.dng"));
    const qint64 peak = VLBitmapTest::PeakResidentSinceLast();
    EXPECT_TRUE(thumbnail.isNull());
    // Where no reading is available just the memory bound is left out; the null image and the log
    // line are checked all the same.
    if (before > 0) {
        // The bound is 500 MiB. Even at 3 bytes a pixel, 20000 x 20000 pixels need 1.2 GB, so a
        // decode could not slip under it. The cast makes the shift a 64-bit one.
        EXPECT_LT(peak - before, qint64(500) << 20);
    }
    EXPECT_TRUE(log.Has(QStringLiteral("Its preview declares far more pixels than its")));
}

TEST_F(VLRawTest, WhiteBalanceModesAndTheSettingsRecord)
{
    VL_DNG(file, QStringLiteral("wb.dng"), 96, 64)
    VLCodecsRAWReadProcessor job(file, &m_owner);
    // Reading is a run of its own, so each development below works on the same unpacked data and
    // differs in its settings alone.
    job.SetMode(VLRAWProcessor::StepRead);
    job.Run();
    ASSERT_EQ(job.GetStatus(), 0);
    // The middle of the 96 x 64 picture, columns 40 to 55, well clear of the grey card, which
    // covers columns 0 to 19.
    const QRect centre(40, 24, 16, 16);
    // Develops once and returns mean red minus mean blue, so a larger result means a warmer
    // picture. The checks compare these results with each other, as absolute levels depend on the
    // decoder. It returns a value, so it has to use EXPECT: ASSERT works in void functions alone.
    const auto redOverBlue = [&](int mode, double r, double g, double b) {
        job.SetWhiteBalanceMode(mode);
        job.SetMultipliers(r, g, b);
        job.SetGreyCardRect(QRect(0, 0, 20, 64));
        job.SetMode(VLRAWProcessor::StepDevelop);
        job.Run();
        EXPECT_EQ(job.GetStatus(), 0) << mode;
        return Mean(job.GetImage(), centre, 16) - Mean(job.GetImage(), centre, 0);
    };
    const double neutral = redOverBlue(VLRAWProcessor::WhiteBalanceCustom, 1, 1, 1);
    EXPECT_GT(redOverBlue(VLRAWProcessor::WhiteBalanceCustom, 3, 1, 1), neutral + 20);
    EXPECT_LT(redOverBlue(VLRAWProcessor::WhiteBalanceCustom, 1, 1, 3), neutral - 20);
    const double asShot = redOverBlue(VLRAWProcessor::WhiteBalanceAsShot, 1, 1, 1);
    const double automatic = redOverBlue(VLRAWProcessor::WhiteBalanceAuto, 1, 1, 1);
    // The card covers the left edge, where red is low: red is lifted.
    const double card = redOverBlue(VLRAWProcessor::WhiteBalanceGreyCard, 1, 1, 1);
    EXPECT_NE(asShot, automatic);
    EXPECT_GT(card, automatic + 10);
    double r, g, b;
    // Reads the multipliers of the last development, the grey card one. They are scaled so that
    // the smallest is exactly 1.
    EXPECT_TRUE(job.GetAppliedMultipliers(r, g, b));
    EXPECT_DOUBLE_EQ(std::min({r, g, b}), 1.0);

    // Twelve values travel; a wrong tag restores nothing.
    VLCodecsRAWReadProcessor source(file, &m_owner), target(file, &m_owner);
    // The values differ from one another and from plain defaults, so two fields swapped in the
    // record would be noticed.
    source.SetMultipliers(1.5, 2.5, 3.5);
    source.SetBrightness(0.5);
    source.SetGamma(2.4);
    source.SetSlope(12.92);
    source.SetWhiteBalanceMode(2);
    source.SetGreyCardRect(QRect(1, 2, 3, 4));
    source.SetNoiseReduction(true);
    source.SetNoiseThreshold(550);
    source.SetAberrationRM(1.0005);
    source.SetAberrationBM(0.9995);
    const QByteArray bytes = source.SerializeSettings();
    {
        // Reads the record by hand to pin its layout: the tag, six doubles, the mode, the
        // rectangle, the noise flag, then three doubles. The types matter as much as the order,
        // because QDataStream writes no field marks: a mode of another width would shift
        // everything after it.
        QDataStream in(bytes);
        QString tag;
        double values[6];
        qint32 mode, noise;
        QRect rect;
        double rest[3];
        in >> tag >> values[0] >> values[1] >> values[2] >> values[3] >> values[4] >> values[5] >> mode >> rect >>
            noise >> rest[0] >> rest[1] >> rest[2];
        EXPECT_EQ(tag, QStringLiteral("VLCodecsRAWReadProcessor 1.0"));
        EXPECT_EQ(values[2], 3.5);
        EXPECT_EQ(mode, 2);
        EXPECT_EQ(rect, QRect(1, 2, 3, 4));
        EXPECT_EQ(noise, 1);
        EXPECT_EQ(rest[2], 0.9995);
        // Nothing may follow the last double, so a field added to the record fails here.
        EXPECT_TRUE(in.atEnd());
    }
    target.RestoreSettings(bytes);
    EXPECT_EQ(target.SerializeSettings(), bytes);
    QByteArray wrong = bytes;
    // QDataStream writes a string as a 4-byte length and then two bytes a character, so byte 10 is
    // the first half of the tag's fourth character. The length stays right and the text no longer
    // matches.
    wrong[10] = 'X';
    VLTest::LogCapture log;
    VLCodecsRAWReadProcessor untouched(file, &m_owner);
    const QByteArray defaults = untouched.SerializeSettings();
    untouched.RestoreSettings(wrong);
    // Here the tag is right, but the last double is three bytes short. The values that could still
    // be read must not be applied either: the record is taken whole or not at all.
    untouched.RestoreSettings(bytes.left(bytes.size() - 3));
    EXPECT_EQ(untouched.SerializeSettings(), defaults);
    // One line for the wrong tag and one for the short record.
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Unpack data error.")).size(), 2);
}

TEST_F(VLRawTest, DecoderErrorCodesBecomeStatuses)
{
    crudoTesting::SetFactory(MakeDouble);
    const struct
    {
        // The code each step returns, and the status expected. The same code can mean different
        // things by step: CRUDO_DATA_ERROR becomes 256 on opening and developing but 16 on
        // unpacking, and CRUDO_UNSUFFICIENT_MEMORY is 64 on opening and unpacking but 16 when the
        // finished image is made.
        int open, unpack, process, make, status;
    } cases[] = {
        {CRUDO_FILE_UNSUPPORTED, 0, 0, 0, 32},
        {CRUDO_IO_ERROR, 0, 0, 0, 16},
        {CRUDO_UNSUFFICIENT_MEMORY, 0, 0, 0, 64},
        {CRUDO_DATA_ERROR, 0, 0, 0, 256},
        {0, CRUDO_FILE_UNSUPPORTED, 0, 0, 32},
        {0, CRUDO_UNSUFFICIENT_MEMORY, 0, 0, 64},
        {0, CRUDO_DATA_ERROR, 0, 0, 16},
        {0, 0, CRUDO_CANCELLED_BY_CALLBACK, 0, 1},
        {0, 0, CRUDO_DATA_ERROR, 0, 256},
        {0, 0, 0, CRUDO_CANCELLED_BY_CALLBACK, 1},
        {0, 0, 0, CRUDO_UNSUFFICIENT_MEMORY, 16},
        {0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.open << " " << c.unpack << " " << c.process << " " << c.make);
        VLTest::LogCapture log;
        VLCodecsRAWReadProcessor job(QStringLiteral("x.dng"), &m_owner);
        // The script has to be in place before Run; the decoder exists already, as the job's
        // constructor made it.
        Double& decoder = *Double::last;
        decoder.openCode = c.open;
        decoder.unpackCode = c.unpack;
        decoder.processCode = c.process;
        decoder.makeCode = c.make;
        job.Run();
        EXPECT_EQ(job.GetStatus(), c.status);
        // The first step that fails is the one that gets logged, so the codes are looked at in the
        // order the steps run.
        const int code = c.open ? c.open : c.unpack ? c.unpack : c.process ? c.process : c.make;
        if (code) {
            EXPECT_TRUE(log.Has(QStringLiteral("CRUDOLIB RAW ERROR CODE = %1").arg(code)));
        }
        // Any failure leaves an empty image, even when the steps before it succeeded.
        EXPECT_EQ(job.GetImage().Size(), c.status ? QSize(0, 0) : QSize(64, 48));
    }
    // No reader: nothing runs.
    VLCodecsRAWReadProcessor idle(QStringLiteral("x.dng"), nullptr);
    idle.Run();
    // A successful openFile would have set the open flag, so 0 shows that the file was not opened.
    EXPECT_EQ(Double::last->imgdata.progress_flags, 0);
}

TEST_F(VLRawTest, PresetsInKeyOrderFromTheColourTables)
{
    crudoTesting::SetFactory(MakeDouble);
    VLCodecsRAWReadProcessor job(QStringLiteral("x.dng"), &m_owner);
    Double::last->fill = [](crudoImageData& d) {
        // Each row is an index into WB_Coeffs and its four coefficients. Rows 1, 3 and 10 become
        // the three named presets. Row 5, with a zero among its coefficients, and row 255 must not
        // appear.
        const int entries[][5] = {{1, 2, 1, 3, 1}, {3, 1, 1, 4, 1}, {10, 3, 1, 2, 1}, {5, 2, 0, 2, 1}, {255, 1, 1, 1, 1}};
        for (const auto& e : entries)
            std::copy(e + 1, e + 5, d.WB_Coeffs[e[0]]);
        // A colour temperature and four coefficients a row. The row with temperature 0 gives no
        // preset, which leaves 5500 K and 3200 K in table order, after the named ones.
        const float temperatures[][5] = {{5500, 2, 1, 1.5f, 1}, {3200, 1, 1, 2.5f, 1}, {0, 1, 1, 1, 1}};
        // Copies three rows of five floats as one run of 15, which relies on the decoder's rows
        // being five floats long as well.
        std::copy(&temperatures[0][0], &temperatures[0][0] + 15, &d.WBCT_Coeffs[0][0]);
    };
    job.SetMode(VLRAWProcessor::StepRead);
    job.Run();
    ASSERT_EQ(job.GetPresetCount(), 5);
    const QStringList names = {QStringLiteral("Daylight"), QStringLiteral("Tungsten"), QStringLiteral("Cloudy weather"),
                               QStringLiteral("5500 K"), QStringLiteral("3200 K")};
    for (int key = 0; key < 5; ++key)
        EXPECT_EQ(job.GetPresetName(key), names[key]);
    double r, g, b;
    // Key 2 is "Cloudy weather", row 10 above, whose coefficients 3, 1, 2 come back as red, green
    // and blue.
    ASSERT_TRUE(job.GetPresetMultipliers(2, r, g, b));
    EXPECT_EQ(r, 3.0);
    EXPECT_EQ(g, 1.0);
    EXPECT_EQ(b, 2.0);
    // Keys run from 0 to 4, so 5 is the first one past the end.
    EXPECT_FALSE(job.GetPresetMultipliers(5, r, g, b));
}

TEST_F(VLRawTest, GreyBoxFollowsTheRotation)
{
    const struct
    {
        int rotation;
        // Left, top, width and height in the stored 6000 x 4000 frame. The rotation reads as bits:
        // 4 swaps the axes, 1 then mirrors x and 2 mirrors y. For 5, the swap turns (10, 20, 30,
        // 40) into (20, 10, 40, 30), and mirroring x gives 6000 - 20 - 40 = 5940.
        unsigned box[4];
    } cases[] = {
        {0, {10, 20, 30, 40}},
        {3, {5960, 3940, 30, 40}},
        {5, {5940, 10, 40, 30}},
        {6, {20, 3960, 40, 30}},
        // Mirrored frames (orientations 2, 4, 5 and 7 of the file).
        {1, {5960, 20, 30, 40}},
        {2, {10, 3940, 30, 40}},
        {4, {20, 10, 40, 30}},
        {7, {5940, 3960, 40, 30}},
    };
    for (const auto& c : cases) {
        unsigned box[4];
        // An ASSERT, because box is uninitialised and must not be read when the call fails.
        ASSERT_TRUE(VLCodecsRAWReadProcessor::GreyBox(QRect(10, 20, 30, 40), c.rotation, 6000, 4000, box));
        // Compared as vectors, since bare arrays would be compared by address; a failure also
        // prints all four numbers.
        EXPECT_EQ(std::vector<unsigned>(box, box + 4), std::vector<unsigned>(c.box, c.box + 4)) << c.rotation;
    }
    unsigned box[4];
    // Rotations go from 0 to 7; 8 is refused.
    EXPECT_FALSE(VLCodecsRAWReadProcessor::GreyBox(QRect(10, 20, 30, 40), 8, 6000, 4000, box));
}

// The converter dialog develops half-size previews before the full image:
// a grey card on a rotated photo must pick the same pixels afterwards.
TEST_F(VLRawTest, GreyCardAfterAPreviewOfARotatedPhoto)
{
    VL_DNG(file, QStringLiteral("card3.dng"), 96, 64, {QStringLiteral("--orientation"), QStringLiteral("3")})
    const auto develop = [&](bool previewFirst) {
        VLCodecsRAWReadProcessor job(file, &m_owner);
        job.SetMode(VLRAWProcessor::StepRead);
        job.Run();
        if (previewFirst) {
            job.SetMode(VLRAWProcessor::StepDevelop | VLRAWProcessor::StepHalfSize);
            job.Run();
        }
        job.SetWhiteBalanceMode(VLRAWProcessor::WhiteBalanceGreyCard);
        job.SetGreyCardRect(QRect(0, 0, 20, 64));
        job.SetMode(VLRAWProcessor::StepDevelop);
        job.Run();
        EXPECT_EQ(job.GetStatus(), 0);
        EXPECT_EQ(job.GetImage().Size(), QSize(96, 64));
        return Mean(job.GetImage(), QRect(40, 24, 16, 16), 16) - Mean(job.GetImage(), QRect(40, 24, 16, 16), 0);
    };
    // The same card pixels give the same multipliers, so the results must be equal and not just
    // close. Orientation 3 mirrors x, so the card starts at stored column 96 - 20 = 76; worked out
    // from the preview's width it would be 48 - 20 = 28, on other pixels.
    EXPECT_DOUBLE_EQ(develop(true), develop(false));
}

TEST_F(VLRawTest, ParametersAreClampedAndTheSizeCheckedBeforeDeveloping)
{
    crudoTesting::SetFactory(MakeDouble);
    {
        // A restored gamma of 0 and out-of-range values reach the decoder
        // within their ranges.
        VLCodecsRAWReadProcessor job(QStringLiteral("x.dng"), &m_owner);
        job.SetGamma(0);
        job.SetSlope(-3);
        // NaN compares false with everything, so a clamp made of plain comparisons could let it
        // through. It has to come out as the neutral 1.0.
        job.SetBrightness(std::numeric_limits<double>::quiet_NaN());
        job.SetMultipliers(0, 9, 2);
        job.SetWhiteBalanceMode(VLRAWProcessor::WhiteBalanceCustom);
        job.SetNoiseReduction(true);
        job.SetNoiseThreshold(1e9);
        job.SetMode(VLRAWProcessor::StepRead | VLRAWProcessor::StepDevelop | VLRAWProcessor::StepHalfSize);
        job.Run();
        const crudoOParams& p = Double::last->setup;
        // A gamma of 0 must not turn into a division by zero: it arrives as 1.0, and the slope of
        // -3 as 0.
        EXPECT_EQ(p.gamm[0], 1.0);
        EXPECT_EQ(p.gamm[1], 0.0);
        EXPECT_EQ(p.bright, 1.0f);
        // Red 0 becomes 1 and green 9 is cut to 5. Entry 3, the second green, repeats the first
        // one.
        EXPECT_EQ(p.user_mul[0], 1.0f);
        EXPECT_EQ(p.user_mul[1], 5.0f);
        EXPECT_EQ(p.user_mul[3], 5.0f);
        EXPECT_EQ(p.threshold, 1000.0f);
        EXPECT_EQ(p.half_size, 1);
        EXPECT_EQ(p.use_camera_wb, 0);
        EXPECT_EQ(p.use_auto_wb, 0);
    }
    {
        // As shot hands over the camera's multipliers (pre-multipliers when
        // the as-shot ones are missing).
        VLCodecsRAWReadProcessor job(QStringLiteral("x.dng"), &m_owner);
        // No mode or balance is set here, so this also checks that a new job reads and develops
        // with the as-shot balance.
        job.Run();
        EXPECT_EQ(Double::last->setup.user_mul[0], 2.0f);
        EXPECT_EQ(Double::last->setup.user_mul[2], 1.5f);
    }
    {
        VLCodecsRAWReadProcessor job(QStringLiteral("x.dng"), &m_owner);
        // Set before Run, because openFile copies the size into imgdata. The refusal must come
        // from the declared size, before any development.
        Double::last->width = 30001;
        job.Run();
        EXPECT_EQ(job.GetStatus(), 8);
        EXPECT_EQ(Double::last->processed, 0);
    }
    KTDocumentManager::SetMemoryInfoProvider(OneMebibyte);
    {
        TinyMemoryManager manager;
        VLCodecsRAWReadProcessor job(QStringLiteral("x.dng"), &m_owner);
        // The double's newest instance belongs to the job just built, so each job below sets its
        // own size after construction.
        Double::last->width = 500;
        Double::last->height = 500;
        job.Run();
        EXPECT_EQ(job.GetStatus(), 64);
        EXPECT_EQ(Double::last->processed, 0);
        // Fewer pixels fit.
        VLCodecsRAWReadProcessor fewer(QStringLiteral("x.dng"), &m_owner);
        Double::last->width = 300;
        Double::last->height = 300;
        fewer.Run();
        EXPECT_EQ(fewer.GetStatus(), 0);
        // As a document, 12 bytes a pixel do not.
        VLCodecsRAWReadProcessor document(QStringLiteral("x.dng"), &m_owner);
        // 300 x 300 pixels at 12 bytes are 1,080,000 bytes, just over the 1,048,576 of one
        // mebibyte.
        document.SetMemoryEstimate(true);
        Double::last->width = 300;
        Double::last->height = 300;
        document.Run();
        EXPECT_EQ(document.GetStatus(), 64);
    }
    // The provider is static and outlives the test. The checks above are EXPECTs, which do not
    // return early, so this line is reached after a failure too.
    KTDocumentManager::SetMemoryInfoProvider(nullptr);
}

TEST_F(VLRawTest, ThumbnailsOfTheDouble)
{
    crudoTesting::SetFactory(MakeDouble);
    const struct
    {
        // A bitmap needs width x height x 3 bytes: 4 x 3 x 3 = 36. One byte less is an error, 128,
        // while an empty width just means there is no thumbnail and leaves the status 0.
        int format, width, height, length, status;
        bool image;
    } cases[] = {
        {CRUDO_THUMBNAIL_BITMAP, 4, 3, 36, 0, true},
        {CRUDO_THUMBNAIL_BITMAP, 4, 3, 35, 128, false},
        {CRUDO_THUMBNAIL_BITMAP, 0, 3, 0, 0, false},
        // Bytes that claim another format are not decoded as that format.
        {CRUDO_THUMBNAIL_UNKNOWN, 4, 3, 36, 0, false},
        // A JPEG thumbnail that is none: no image, no crash.
        {CRUDO_THUMBNAIL_JPEG, 4, 3, 36, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.format << " " << c.length);
        VLCodecsRAWReadProcessor job(QStringLiteral("x.dng"), &m_owner);
        Double& decoder = *Double::last;
        // The buffer is longer than any length in the table, so a job that keeps to the declared
        // length stays inside it.
        decoder.thumb.assign(64, '\x10');
        decoder.fill = nullptr;
        // Written directly into imgdata. The double's thumbFormat stays 0, so unpackThumb does not
        // overwrite these fields.
        decoder.imgdata.tformat = c.format;
        decoder.imgdata.twidth = uint16_t(c.width);
        decoder.imgdata.theight = uint16_t(c.height);
        decoder.imgdata.tlength = uint32_t(c.length);
        // openFile would reset the thumbnail fields: keep them by making the
        // file look open already.
        decoder.imgdata.progress_flags = CRUDO_PROGRESS_OPEN;
        job.ReadThumbnail();
        EXPECT_EQ(job.GetStatus(), c.status);
        EXPECT_EQ(!job.GetThumbnail().isNull(), c.image);
    }
    crudoTesting::SetCapabilities({true, true, false});
    VLCodecsRAWReadProcessor unsupported(QStringLiteral("x.dng"), &m_owner);
    unsupported.ReadThumbnail();
    // The double's unpackThumb would succeed, so the 128 comes from the changed capabilities.
    EXPECT_EQ(unsupported.GetStatus(), 128);
}

TEST_F(VLRawTest, ReaderDevelopsDocumentsAndRepeatsTheDialogsSettings)
{
    VL_DNG(file, QStringLiteral("doc.dng"), 96, 64, {QStringLiteral("--orientation"), QStringLiteral("6")})
    VLCodecsPlugin plugin;
    QObject* created = plugin.CreateReader(QStringLiteral("DNG"));
    ASSERT_TRUE(qobject_cast<VLCodecsRAWReader*>(created));
    // What CreateReader made goes back to the plugin and is not deleted here.
    plugin.ReleaseReader(created);
    EXPECT_EQ(plugin.GetReaderName(VLCodecsRAWReader::UID), QStringLiteral("General RAW reader"));
    EXPECT_TRUE(plugin.GetGroupFormats(VLUID::GROUP_FILES_RAW).contains(QStringLiteral("dng")));

    // The dialog: seen after the half-size preview, it picks a custom
    // balance and is accepted.
    static int shown;
    static QSize previewSize;
    shown = 0;
    VLCodecsRAWReader::SetConverterDialog([](VLRAWProcessor& job, QWidget*) {
        ++shown;
        previewSize = job.GetImage().Size();
        job.SetWhiteBalanceMode(VLRAWProcessor::WhiteBalanceCustom);
        job.SetMultipliers(3, 1, 1);
        // 1 accepts the settings; 0, further down, rejects them and cancels the read.
        return 1;
    });
    VLCodecsRAWReader reader;
    reader.SetOpenAsDocument(true);
    KTDocumentInterface* document = reader.ReadDocument(file, true, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_TRUE(document);
    EXPECT_EQ(shown, 1);
    // Orientation 6 shows the 96 x 64 frame as 64 x 96, and the preview is half of that.
    EXPECT_EQ(previewSize, QSize(32, 48));
    EXPECT_EQ(document->GetDocumentSize(), QSize(64, 96));
    EXPECT_EQ(document->GetDPI(), KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i)->GetDPI());
    const QByteArray options = reader.GetOptions();
    // The owner may be null here: this job just carries settings and is not run.
    VLCodecsRAWReadProcessor check(file, nullptr);
    check.RestoreSettings(options);
    EXPECT_EQ(check.SerializeSettings(), options);

    // The same development again from the options, without a dialog.
    const VLImage<KTRGBA32i, 128, 128> again = reader.ReadImage(file, options, true, nullptr);
    // Still 1: with options handed in, the read takes its settings from them and does not ask.
    EXPECT_EQ(shown, 1);
    {
        // Held while the layer's pixels are read, and released at the end of the block, before the
        // next reads begin.
        KTDocumentLayerLockerForRead lock(document, 1);
        const VLImage<KTRGBA32i, 128, 128>& layer = *document->GetLayerImage(1);
        ASSERT_EQ(layer.Size(), again.Size());
        // Samples every 7th row and 5th column, 14 x 13 = 182 pixels, which is enough to notice a
        // different balance or rotation.
        for (int y = 0; y < again.Height(); y += 7)
            for (int x = 0; x < again.Width(); x += 5)
                ASSERT_EQ(layer.GetPixel(x, y).value, again.GetPixel(x, y).value) << x << "," << y;
    }

    // A rejected dialog: no document, status 1.
    VLCodecsRAWReader::SetConverterDialog([](VLRAWProcessor&, QWidget*) { return 0; });
    EXPECT_EQ(reader.ReadDocument(file, true, nullptr), nullptr);
    EXPECT_EQ(reader.GetStatus(), 1);

    // Read into an existing document with options.
    KTDocumentInterface* target = NewDocument();
    reader.ReadInto(file, options, target, false, nullptr);
    EXPECT_EQ(reader.GetStatus(), 0);
    // The existing document takes on the size of the picture read into it.
    EXPECT_EQ(target->GetDocumentSize(), QSize(64, 96));
}

TEST_F(VLRawTest, BasicBuildReadsTheDecodedImageWithoutTheDialog)
{
    crudoTesting::SetFactory(MakeDouble);
    crudoTesting::SetCapabilities({false, false, true});
    static int shown;
    shown = 0;
    // Any call would return a non-zero value and so accept, which means the read alone could not
    // give it away; the counter does.
    VLCodecsRAWReader::SetConverterDialog([](VLRAWProcessor&, QWidget*) { return ++shown; });
    std::vector<unsigned char> red(64 * 48 * 3, 0);
    for (size_t i = 0; i < red.size(); i += 3)
        red[i] = 255;
    Magick::Image decoded(64, 48, "RGB", Magick::CharPixel, red.data());
    VLCodecsRAWReader reader;
    {
        // The double hands out the decoded image on unpacking.
        g_basicImage = &decoded;
        crudoTesting::SetFactory(&MakeBasic);
        VLTest::LogCapture log;
        const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(QStringLiteral("x.dng"), true, nullptr);
        EXPECT_EQ(reader.GetStatus(), 0);
        EXPECT_EQ(shown, 0);
        ASSERT_EQ(image.Size(), QSize(64, 48));
        // Opaque red, with alpha in the top byte and red in the next: the pixel comes straight
        // from the decoded image, with no development in between.
        EXPECT_EQ(image.GetPixel(10, 10).value, 0xFFFF0000u);
        EXPECT_TRUE(log.Has(QStringLiteral("RAW functionality update")));
        // From here on the same factory makes decoders without an image, which the read below
        // relies on to get status 16.
        g_basicImage = nullptr;
    }
    VLTest::LogCapture log;
    reader.ReadImage(QStringLiteral("x.dng"), false, nullptr);
    EXPECT_EQ(reader.GetStatus(), 16);
    EXPECT_TRUE(log.Has(QStringLiteral("Source image data is NULL")));
}

// With a download location set, an interactive read of the basic build
// offers the library with advanced processing once, until the user asks not
// to be asked again, and goes on with the basic processing.
TEST_F(VLRawTest, TheBasicBuildOffersTheUpdaterOnceWithALocationSet)
{
    crudoTesting::SetFactory(MakeDouble);
    crudoTesting::SetCapabilities({false, false, true});
    std::vector<unsigned char> grey(64 * 48 * 3, 128);
    Magick::Image decoded(64, 48, "RGB", Magick::CharPixel, grey.data());
    g_basicImage = &decoded;
    crudoTesting::SetFactory(&MakeBasic);
    // The answer "don't ask again" is remembered outside the reader, so it is cleared before the
    // test and again at its end.
    VLExtendedUpdateTesting::ResetFlags();
    VLCrudolibInfo::setCrudolibFullUrl(QStringLiteral("http://127.0.0.1:9/raw"));
    KTKernelTesting::SetEnabled(true);
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::DontAskAgain);
    VLCodecsRAWReader reader;
    // The first read brings up the question and gets the lasting "no"; the second must not ask.
    // Both still deliver the picture.
    for (int read = 0; read < 2; ++read) {
        const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(QStringLiteral("x.dng"), true, nullptr);
        EXPECT_EQ(reader.GetStatus(), 0);
        EXPECT_EQ(image.Size(), QSize(64, 48));
    }
    // Taken before Reset below, which clears what was recorded.
    const auto calls = KTKernelTesting::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].title, QStringLiteral("RAW functionality update"));
    EXPECT_EQ(calls[0].text,
              QStringLiteral("Would you like to install functionality with advanced processing of RAW files?"));
    // The question alone was shown: after this answer the update dialog does not open.
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 0);
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(false);
    VLCrudolibInfo::setCrudolibFullUrl(QString());
    VLExtendedUpdateTesting::ResetFlags();
    g_basicImage = nullptr;
}

TEST_F(VLRawTest, TheConverterDialogsLastValuesReachTheOpenedImage)
{
    VL_DNG(file, QStringLiteral("dialog.dng"), 96, 64)
    // The user picks a custom balance and, while its preview develops,
    // raises the red multiplier, then opens at once.
    KTKernelTesting::SetEnabled(true);
    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        // The controls are found by object name, so renaming one in the dialog makes findChild
        // return null here. The balance is chosen first, as it starts the preview that the new red
        // value then overtakes.
        dialog->findChild<QRadioButton*>(QStringLiteral("m_pCustomBalance"))->setChecked(true);
        dialog->findChild<QDoubleSpinBox*>(QStringLiteral("m_pRedWB"))->setValue(3.5);
        return 1;
    });
    VLCodecsRAWReader reader;
    const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(file, true, nullptr);
    // Read before Reset, and the test mode is switched off before the first ASSERT, so an early
    // return cannot leave it on for other tests.
    const int runs = KTKernelTesting::DialogRuns();
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(false);
    ASSERT_EQ(reader.GetStatus(), 0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(image.Size(), QSize(96, 64));
    VLCodecsRAWReadProcessor opened(file, nullptr);
    opened.RestoreSettings(reader.GetOptions());
    VLCodecsRAWReadProcessor expected(file, nullptr);
    expected.SetWhiteBalanceMode(VLRAWProcessor::WhiteBalanceCustom);
    // The user changed red alone. Green 1.0 and blue 1.25 are the camera's own multipliers, from
    // which the dialog starts.
    expected.SetMultipliers(3.5, 1.0, 1.25);
    // The card was not touched in the dialog, so it covers the whole picture. The whole records
    // are compared, so this has to match as well.
    expected.SetGreyCardRect(QRect(0, 0, 96, 64));
    EXPECT_EQ(opened.SerializeSettings(), expected.SerializeSettings());
}

// Leaving the converter dialog, by "Don't open" or by closing its window,
// while a preview develops: nothing opens and the read reports a cancel.
TEST_F(VLRawTest, LeavingTheConverterDialogOpensNothing)
{
    VL_DNG(file, QStringLiteral("leave.dng"), 96, 64)
    const std::function<void(KTDialog*)> leaves[] = {
        [](KTDialog* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("m_pCancel"))->click(); },
        [](KTDialog* dialog) { dialog->close(); },
    };
    KTKernelTesting::SetEnabled(true);
    for (const auto& leave : leaves) {
        KTKernelTesting::AnswerDialog([&leave](KTDialog* dialog) {
            // Switching to the automatic balance starts a preview, so that the dialog is left
            // while a development is under way.
            dialog->findChild<QRadioButton*>(QStringLiteral("m_pAuto"))->setChecked(true);
            leave(dialog);
            return 0;
        });
        VLCodecsRAWReader reader;
        EXPECT_EQ(reader.ReadDocument(file, true, nullptr), nullptr);
        // Both ways out must give the cancelled status and not a read error, so that callers can
        // tell a user's choice from a bad file.
        EXPECT_EQ(reader.GetStatus(), VLImageFileReader::StatusCancelled);
    }
    const int runs = KTKernelTesting::DialogRuns();
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(false);
    // One dialog for each way of leaving; fewer would mean that a read ended without asking.
    EXPECT_EQ(runs, 2);
}
