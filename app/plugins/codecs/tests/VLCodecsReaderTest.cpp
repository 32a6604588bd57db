// The general reader on real files made at test time by the image library's
// own tools: bit depths, palettes, alpha, grey and CMYK files, EXIF texts,
// resolution, frames, size and memory limits, hostile content, colour
// profiles by policy and by question, and cancelled prompts.

#include "VLBitmapTestSupport.h"
#include "VLCodecsTestSupport.h"

#include "VLCodecsReadProcessor.h"
#include "VLCodecsReader.h"
#include "VLCompressedMetadata.h"
#include "VLMagickSupport.h"
#include <VLImageBlock.h>

#include <KTDialog.h>
#include <KTDocumentManager.h>
#include <KTKernelTesting.h>
#include <KTOperationProgress.h>
#include <VLApplication.h>
#include <VLMemInfo.h>

#include <VLOversizedImages.h>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using namespace VLBitmapTest;

namespace {

const QList<quint32> kPatternPixels = {0xFFFF0000, 0x80008000, 0x000000FF, 0xFF123456,
                                0xFFFFFFFF, 0x40FF8000, 0xFF000000, 0xC0A0B0C0};

quint32 Pixel(const VLImage<KTRGBA32i, 128, 128>& image, int x, int y)
{
    return quint32(image.GetPixel(x, y));
}

int Red(quint32 p)
{
    return int((p >> 16) & 0xFF);
}
int Green(quint32 p)
{
    return int((p >> 8) & 0xFF);
}
int Blue(quint32 p)
{
    return int(p & 0xFF);
}
int Alpha(quint32 p)
{
    return int(p >> 24);
}

// A PNG whose header claims width x height and whose data stops at once.
QByteArray ClaimingPng(quint32 width, quint32 height)
{
    QByteArray ihdr("IHDR", 4);
    for (quint32 v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.append(char((v >> shift) & 0xFF));
    }
    ihdr.append("\x08\x06\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    png.append(QByteArray("\x00\x00\x00\x0D", 4));
    png.append(ihdr);
    // The library checks the header's CRC: computed with zlib's polynomial.
    quint32 c = 0xFFFFFFFFu;
    for (char byte : ihdr) {
        c ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xFFFFFFFFu;
    for (int shift = 24; shift >= 0; shift -= 8)
        png.append(char((c >> shift) & 0xFF));
    png.append(QByteArray("\x00\x00\x00\x10IDAT\x78\x9c", 10));
    return png;
}

// Has the GUI thread cancel every progress dialog, as its Cancel does.
void RejectPromptsLater()
{
    QMetaObject::invokeMethod(
        qApp,
        [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* prompt = qobject_cast<KTOperationProgress*>(widget))
                    prompt->Reject();
            }
        },
        Qt::QueuedConnection);
}

// Cancels the running progress dialog from the GUI thread and holds the step
// until the reader has cancelled the job, so the dialog cannot finish first.
const char* g_cancelAt = nullptr;

void CancelPromptAt(VLCodecsReadProcessor& job, const char* step)
{
    if (!g_cancelAt || qstrcmp(step, g_cancelAt) != 0)
        return;
    RejectPromptsLater();
    while (!job.IsCanceled())
        QThread::yieldCurrentThread();
}

// A step held the way a library that never comes back holds it: the hook
// has the GUI thread cancel the progress dialog, then waits at a gate the
// test opens. The wait is bounded only so that a reader which waits for the
// step fails the test instead of hanging it.
struct HeldStep
{
    const char* at = nullptr;
    QSemaphore gate;
    std::atomic<bool> left{false};
    std::mutex mutex;
    std::weak_ptr<VLCodecsReadProcessor> job;
};
HeldStep g_held;

void HoldInLibraryAt(VLCodecsReadProcessor& job, const char* step)
{
    if (!g_held.at || qstrcmp(step, g_held.at) != 0)
        return;
    {
        std::lock_guard<std::mutex> lock(g_held.mutex);
        g_held.job = job.weak_from_this();
    }
    RejectPromptsLater();
    g_held.gate.tryAcquire(1, 30000);
    g_held.left = true;
}

} // namespace

class VLCodecsReaderTest : public VLCodecsDocumentTest
{
protected:
    void SetUp() override
    {
        VLCodecsDocumentTest::SetUp();
        InitializeLibrary();
        ASSERT_TRUE(m_folder.isValid());
    }
    void TearDown() override
    {
        VLCodecsReadProcessor::SetStepHook(nullptr);
        g_cancelAt = nullptr;
        g_held.at = nullptr;
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        VLCodecsDocumentTest::TearDown();
    }

    QString Path(const QString& name) const { return m_folder.filePath(name); }

    // The pattern's 4 x 2 pixels through convert into a file.
    QString Make(const QString& convert, const QStringList& options, const QString& name,
                 const QList<quint32>& pixels = kPatternPixels, const QString& size = QStringLiteral("4x2"))
    {
        const QString raw = Path(QStringLiteral("pattern.rgba"));
        WriteFile(raw, RawRGBA(pixels));
        QStringList arguments{QStringLiteral("-size"), size, QStringLiteral("-depth"), QStringLiteral("8"),
                              QStringLiteral("rgba:") + raw};
        arguments << options << Path(name);
        EXPECT_TRUE(RunTool(convert, arguments)) << name.toStdString();
        return Path(name);
    }

    QTemporaryDir m_folder;
};

TEST_F(VLCodecsReaderTest, DepthsPalettesAndAlpha)
{
    VL_REQUIRE_TOOL(convert, "convert");
    struct Case
    {
        const char* name;
        QStringList options;
        bool alpha;  // alpha kept
        bool exact;  // colours exact
    };
    const Case cases[] = {
        {"rgba8.png", {QStringLiteral("-define"), QStringLiteral("png:color-type=6")}, true, true},
        {"rgba16.png", {QStringLiteral("-depth"), QStringLiteral("16")}, true, true},
        {"rgba8.tif", {}, true, true},
        {"rgba16.tif", {QStringLiteral("-depth"), QStringLiteral("16")}, true, true},
        {"rgb.bmp", {QStringLiteral("-alpha"), QStringLiteral("off")}, false, true},
        {"rgb.ppm", {QStringLiteral("-alpha"), QStringLiteral("off")}, false, true},
        {"rgb.tga", {QStringLiteral("-alpha"), QStringLiteral("off")}, false, true},
        {"rgb.webp", {QStringLiteral("-alpha"), QStringLiteral("off"), QStringLiteral("-define"),
                      QStringLiteral("webp:lossless=true")}, false, true},
        {"palette.png", {QStringLiteral("-alpha"), QStringLiteral("off"), QStringLiteral("png8:")}, false, true},
        {"palette.gif", {QStringLiteral("-alpha"), QStringLiteral("off")}, false, true},
        {"rgb.jpg", {QStringLiteral("-alpha"), QStringLiteral("off"), QStringLiteral("-quality"), QStringLiteral("100")},
         false, false},
    };
    for (const Case& c : cases) {
        QStringList options = c.options;
        QString name = QString::fromLatin1(c.name);
        // "png8:" goes before the output name.
        if (options.contains(QStringLiteral("png8:"))) {
            options.removeAll(QStringLiteral("png8:"));
            Make(convert, options, QStringLiteral("tmp.png"));
            ASSERT_TRUE(RunTool(convert, {Path(QStringLiteral("tmp.png")), QStringLiteral("png8:") + Path(name)}));
        } else {
            Make(convert, options, name);
        }
        VLCodecsReader reader;
        const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(Path(name), false, nullptr);
        ASSERT_EQ(reader.GetStatus(), 0) << c.name;
        ASSERT_EQ(image.Size(), QSize(4, 2)) << c.name;
        EXPECT_FALSE(image.IsTiled());
        for (int i = 0; i < kPatternPixels.size(); ++i) {
            const quint32 got = Pixel(image, i % 4, i / 4);
            const quint32 want = kPatternPixels[i];
            if (c.alpha)
                EXPECT_EQ(Alpha(got), Alpha(want)) << c.name << " pixel " << i;
            else
                EXPECT_EQ(Alpha(got), 255) << c.name << " pixel " << i;
            // Colours under full transparency carry no meaning.
            if (c.alpha && Alpha(want) == 0)
                continue;
            const int tolerance = c.exact ? 0 : 12;
            EXPECT_NEAR(Red(got), Red(want), tolerance) << c.name << " pixel " << i;
            EXPECT_NEAR(Green(got), Green(want), tolerance) << c.name << " pixel " << i;
            EXPECT_NEAR(Blue(got), Blue(want), tolerance) << c.name << " pixel " << i;
        }
    }
}

TEST_F(VLCodecsReaderTest, GreyAndCMYKFilesBecomeRGB)
{
    VL_REQUIRE_TOOL(convert, "convert");
    Make(convert, {QStringLiteral("-colorspace"), QStringLiteral("Gray")}, QStringLiteral("grey.jpg"));
    VLCodecsReader reader;
    const VLImage<KTRGBA32i, 128, 128> grey = reader.ReadImage(Path(QStringLiteral("grey.jpg")), false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    for (int i = 0; i < 8; ++i) {
        const quint32 p = Pixel(grey, i % 4, i / 4);
        EXPECT_EQ(Red(p), Green(p));
        EXPECT_EQ(Green(p), Blue(p));
        EXPECT_EQ(Alpha(p), 255);
    }

    // Cyan, magenta and yellow ink patches keep their hues.
    const QList<quint32> inks = {0xFF00FFFF, 0xFFFF00FF, 0xFFFFFF00};
    for (const char* name : {"cmyk.jpg", "cmyk.tif"}) {
        Make(convert, {QStringLiteral("-alpha"), QStringLiteral("off"), QStringLiteral("-colorspace"),
                       QStringLiteral("CMYK")},
             QString::fromLatin1(name), inks, QStringLiteral("3x1"));
        const VLImage<KTRGBA32i, 128, 128> cmyk = reader.ReadImage(Path(QString::fromLatin1(name)), false, nullptr);
        ASSERT_EQ(reader.GetStatus(), 0) << name;
        const quint32 cyan = Pixel(cmyk, 0, 0), magenta = Pixel(cmyk, 1, 0), yellow = Pixel(cmyk, 2, 0);
        EXPECT_LT(Red(cyan), 60) << name;
        EXPECT_GT(Green(cyan), 180) << name;
        EXPECT_GT(Blue(cyan), 180) << name;
        EXPECT_LT(Green(magenta), 60) << name;
        EXPECT_GT(Red(magenta), 180) << name;
        EXPECT_LT(Blue(yellow), 60) << name;
        EXPECT_GT(Green(yellow), 180) << name;
        EXPECT_EQ(Alpha(yellow), 255) << name;
    }
}

TEST_F(VLCodecsReaderTest, ExifResolutionAndFirstFrame)
{
    VL_REQUIRE_TOOL(convert, "convert");
    VL_REQUIRE_TOOL(exiv2, "exiv2");
    const QString photo = Make(convert, {QStringLiteral("-alpha"), QStringLiteral("off")}, QStringLiteral("exif.jpg"));
    ASSERT_TRUE(RunTool(exiv2, {QStringLiteral("-M"), QStringLiteral("set Exif.Image.Make Velmora"), QStringLiteral("-M"),
                            QStringLiteral("set Exif.Image.Model Bench 1"), QStringLiteral("-M"),
                            QStringLiteral("set Exif.Photo.DateTimeOriginal 2020:01:02 03:04:05"), photo}));
    VLCodecsReader reader;
    KTDocumentInterface* document = reader.ReadDocument(photo, false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetDocumentSize(), QSize(4, 2));
    EXPECT_EQ(document->GetLayerCount(), 2u);
    QMap<int, QString> values;
    QList<int> types;
    for (const VLEXIFElement& element : document->GetExif()) {
        values.insert(element.GetType(), element.GetValue().toString());
        types << element.GetType();
    }
    EXPECT_EQ(values.value(9), "Velmora");
    EXPECT_EQ(values.value(10), "Bench 1");
    EXPECT_EQ(values.value(47), "2020:01:02 03:04:05") << "the file's own original time is kept";
    EXPECT_TRUE(values.contains(22));
    EXPECT_EQ(values.value(80), "jpg");
    EXPECT_EQ(types.count(47), 1);
    EXPECT_EQ(types.last(), 80);

    // A TIFF file's EXIF directory reaches the document too (the library
    // keeps it as attributes, without an EXIF block); so does the ISO
    // setting, which the library names by its newer name in JPEG files.
    const QString tiff = Make(convert, {QStringLiteral("-alpha"), QStringLiteral("off")}, QStringLiteral("exif.tif"));
    for (const QString& file : {photo, tiff})
        ASSERT_TRUE(RunTool(exiv2, {QStringLiteral("-M"), QStringLiteral("set Exif.Photo.ISOSpeedRatings 640"),
                                    QStringLiteral("-M"), QStringLiteral("set Exif.Photo.ExposureTime 1/125"), file}));
    for (const QString& file : {photo, tiff}) {
        const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(file, false, nullptr);
        ASSERT_EQ(reader.GetStatus(), 0) << file.toStdString();
        QMap<int, QString> texts;
        for (const VLEXIFElement& element : image.GetEXIF())
            texts.insert(element.GetType(), element.GetValue().toString());
        EXPECT_EQ(texts.value(44), "640") << file.toStdString();
        EXPECT_TRUE(texts.value(38) == "1/125" || texts.value(38) == "0.008") << file.toStdString();
    }

    // 28.35 pixels a centimetre are 72 a inch; no resolution reads as 72,
    // and so do one too large for a whole number of dots per inch and
    // figures without a unit, which give only the pixels' aspect (a PNG's
    // and a TIFF's unit "none", a JPEG's density unit 0).
    struct Resolution
    {
        QStringList options;
        const char* name;
        int dpi;
    };
    const Resolution resolutions[] = {
        {{QStringLiteral("-units"), QStringLiteral("PixelsPerCentimeter"), QStringLiteral("-density"),
          QStringLiteral("28.35")},
         "cm.tif", 72},
        {{QStringLiteral("-units"), QStringLiteral("PixelsPerInch"), QStringLiteral("-density"),
          QStringLiteral("300")},
         "inch.png", 300},
        {{QStringLiteral("-units"), QStringLiteral("Undefined"), QStringLiteral("-density"), QStringLiteral("0")},
         "none.bmp", 72},
        {{QStringLiteral("-units"), QStringLiteral("PixelsPerInch"), QStringLiteral("-density"),
          QStringLiteral("3000000000")},
         "huge.tif", 72},
        {{QStringLiteral("-units"), QStringLiteral("PixelsPerCentimeter"), QStringLiteral("-density"),
          QStringLiteral("1000000000")},
         "hugecm.tif", 72},
        {{QStringLiteral("-units"), QStringLiteral("Undefined"), QStringLiteral("-density"), QStringLiteral("1")},
         "aspect.png", 72},
        {{QStringLiteral("-units"), QStringLiteral("Undefined"), QStringLiteral("-density"), QStringLiteral("2")},
         "aspect.jpg", 72},
        {{QStringLiteral("-units"), QStringLiteral("Undefined"), QStringLiteral("-density"), QStringLiteral("300")},
         "aspect.tif", 72},
        {{QStringLiteral("-units"), QStringLiteral("PixelsPerInch"), QStringLiteral("-density"), QStringLiteral("240")},
         "inch.jpg", 240},
    };
    for (const Resolution& r : resolutions) {
        Make(convert, r.options, QString::fromLatin1(r.name));
        KTDocumentInterface* d = reader.ReadDocument(Path(QString::fromLatin1(r.name)), false, nullptr);
        ASSERT_NE(d, nullptr) << r.name;
        EXPECT_EQ(d->GetDPI(), r.dpi) << r.name;
    }

    // Only the first frame is decoded.
    for (const char* name : {"frames.gif", "frames.tif"}) {
        ASSERT_TRUE(RunTool(convert, {QStringLiteral("-size"), QStringLiteral("3x3"), QStringLiteral("xc:red"),
                                  QStringLiteral("xc:blue"), QStringLiteral("xc:lime"), Path(QString::fromLatin1(name))}));
        const VLImage<KTRGBA32i, 128, 128> first = reader.ReadImage(Path(QString::fromLatin1(name)), false, nullptr);
        ASSERT_EQ(reader.GetStatus(), 0) << name;
        EXPECT_EQ(Pixel(first, 1, 1), 0xFFFF0000u) << name;
    }

    // A GIF's picture is its screen: a first frame that covers only part of
    // it (an optimiser crops what it leaves clear) stands where the file puts
    // it, the rest clear, as the file shows in any viewer.
    QByteArray gif("GIF89a", 6);
    gif += QByteArray("\x04\x00\x03\x00\x80\x00\x00", 7);     // screen 4 x 3, two colours
    gif += QByteArray("\xFF\x00\x00\x00\x00\xFF", 6);          // red, blue
    gif += QByteArray("\x2C\x01\x00\x01\x00\x02\x00\x01\x00\x00", 10); // 2 x 1 at (1, 1)
    gif += QByteArray("\x02\x02\x04\x0A\x00\x3B", 6);          // clear, 0, 0, end
    WriteFile(Path(QStringLiteral("cropped.gif")), gif);
    EXPECT_EQ(reader.GetImageSize(Path(QStringLiteral("cropped.gif"))), QSize(4, 3));
    const VLImage<KTRGBA32i, 128, 128> screen = reader.ReadImage(Path(QStringLiteral("cropped.gif")), false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_EQ(screen.Size(), QSize(4, 3));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool frame = y == 1 && (x == 1 || x == 2);
            if (frame)
                EXPECT_EQ(Pixel(screen, x, y), 0xFFFF0000u) << x << "," << y;
            else
                EXPECT_EQ(Alpha(Pixel(screen, x, y)), 0) << x << "," << y;
        }
    }
    const QImage preview = reader.ReadPreview(Path(QStringLiteral("cropped.gif")));
    ASSERT_EQ(reader.GetStatus(), 0);
    EXPECT_EQ(preview.size(), QSize(256, 192));
    EXPECT_EQ(qAlpha(preview.pixel(5, 5)), 0);
    EXPECT_EQ(preview.pixel(128, 96), qRgb(255, 0, 0));
}

// A camera stores a frame shot upright or upside down as its sensor saw it
// and says in the orientation tag how to show it: the reader shows it so.
TEST_F(VLCodecsReaderTest, OrientationTagTurnsThePicture)
{
    VL_REQUIRE_TOOL(convert, "convert");
    // Where displayed pixel (x, y) comes from in the stored 4 x 2 pattern.
    struct Case
    {
        const char* orient;
        QSize size;
        std::function<QPoint(int x, int y)> source;
    };
    const int w = 4, h = 2;
    const Case cases[] = {
        {"TopLeft", {4, 2}, [](int x, int y) { return QPoint(x, y); }},
        {"TopRight", {4, 2}, [=](int x, int y) { return QPoint(w - 1 - x, y); }},
        {"BottomRight", {4, 2}, [=](int x, int y) { return QPoint(w - 1 - x, h - 1 - y); }},
        {"BottomLeft", {4, 2}, [=](int x, int y) { return QPoint(x, h - 1 - y); }},
        {"LeftTop", {2, 4}, [](int x, int y) { return QPoint(y, x); }},
        {"RightTop", {2, 4}, [=](int x, int y) { return QPoint(y, h - 1 - x); }},
        {"RightBottom", {2, 4}, [=](int x, int y) { return QPoint(w - 1 - y, h - 1 - x); }},
        {"LeftBottom", {2, 4}, [=](int x, int y) { return QPoint(w - 1 - y, x); }},
    };
    VLCodecsReader reader;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("%1.tif").arg(QLatin1String(c.orient));
        Make(convert, {QStringLiteral("-orient"), QLatin1String(c.orient)}, name);
        EXPECT_EQ(reader.GetImageSize(Path(name)), c.size) << c.orient;
        const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(Path(name), false, nullptr);
        ASSERT_EQ(reader.GetStatus(), 0) << c.orient;
        ASSERT_EQ(image.Size(), c.size) << c.orient;
        for (int y = 0; y < c.size.height(); ++y) {
            for (int x = 0; x < c.size.width(); ++x) {
                const QPoint from = c.source(x, y);
                EXPECT_EQ(Pixel(image, x, y), kPatternPixels[from.y() * w + from.x()]) << c.orient << " " << x << "," << y;
            }
        }
    }

    // A camera's portrait frame: EXIF tag 6 in a JPEG. The document and its
    // preview stand upright, and the EXIF texts say it needs no more turning.
    VL_REQUIRE_TOOL(exiv2, "exiv2");
    ASSERT_TRUE(RunTool(convert, {QStringLiteral("-size"), QStringLiteral("600x400"), QStringLiteral("xc:navy"),
                                  QStringLiteral("-fill"), QStringLiteral("yellow"), QStringLiteral("-draw"),
                                  QStringLiteral("rectangle 0,0 599,99"), Path(QStringLiteral("portrait.jpg"))}));
    ASSERT_TRUE(RunTool(exiv2, {QStringLiteral("-M"), QStringLiteral("set Exif.Image.Orientation Short 6"),
                                Path(QStringLiteral("portrait.jpg"))}));
    KTDocumentInterface* document = reader.ReadDocument(Path(QStringLiteral("portrait.jpg")), false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetDocumentSize(), QSize(400, 600));
    QString orientation;
    for (const VLEXIFElement& element : document->GetExif()) {
        if (element.GetType() == 12)
            orientation = element.GetValue().toString();
    }
    EXPECT_EQ(orientation, "1");
    // The stored top band (yellow) is now the right-hand band.
    const QImage preview = reader.ReadPreview(Path(QStringLiteral("portrait.jpg")));
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_EQ(preview.size(), QSize(170, 256));
    EXPECT_GT(preview.pixelColor(164, 128).red(), 200);
    EXPECT_LT(preview.pixelColor(5, 128).red(), 60);
}

TEST_F(VLCodecsReaderTest, SizeAndMemoryLimits)
{
    // Made with Qt: the system's own limits would stop the library's tools.
    QImage wide(30001, 10, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(Path(QStringLiteral("wide.png"))));
    QImage allowed(20000, 100, QImage::Format_RGB32);
    allowed.fill(Qt::blue);
    ASSERT_TRUE(allowed.save(Path(QStringLiteral("allowed.png"))));

    VLCodecsReader reader;
    reader.ReadImage(Path(QStringLiteral("wide.png")), false, nullptr);
    EXPECT_EQ(reader.GetStatus(), 8);
    EXPECT_EQ(reader.GetImageSize(Path(QStringLiteral("wide.png"))), QSize(30001, 10));
    EXPECT_TRUE(reader.ReadPreview(Path(QStringLiteral("wide.png"))).isNull());
    EXPECT_EQ(reader.GetStatus(), 8);
    const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(Path(QStringLiteral("allowed.png")), false, nullptr);
    EXPECT_EQ(reader.GetStatus(), 0) << "20000 pixels a side is within the program's limits";
    EXPECT_EQ(Pixel(image, 19999, 99), 0xFF0000FFu);

    // A refused memory check gives 64 before anything is decoded; the
    // document estimate counts three times as much.
    KTDocumentManager::SetMemoryInfoProvider(OneMebibyte);
    {
        TinyMemoryManager manager;
        reader.ReadImage(Path(QStringLiteral("allowed.png")), false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 64);
        // The chooser's preview decodes the whole file as well.
        EXPECT_TRUE(reader.ReadPreview(Path(QStringLiteral("allowed.png"))).isNull());
        EXPECT_EQ(reader.GetStatus(), 64);
        QImage small(300, 100, QImage::Format_RGB32);
        small.fill(Qt::green);
        ASSERT_TRUE(small.save(Path(QStringLiteral("small.png"))));
        reader.ReadImage(Path(QStringLiteral("small.png")), false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 0) << "120 kB of a 1 MiB machine";
        EXPECT_EQ(reader.ReadPreview(Path(QStringLiteral("small.png"))).size(), QSize(256, 85));
        EXPECT_EQ(reader.GetStatus(), 0);
        reader.SetOpenAsDocument(true);
        reader.ReadImage(Path(QStringLiteral("small.png")), false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 0) << "360 kB";
        QImage larger(700, 100, QImage::Format_RGB32);
        larger.fill(Qt::green);
        ASSERT_TRUE(larger.save(Path(QStringLiteral("larger.png"))));
        reader.ReadImage(Path(QStringLiteral("larger.png")), false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 64) << "840 kB, above 75 % of 1 MiB";
    }
    KTDocumentManager::SetMemoryInfoProvider(nullptr);

    // Larger than documents by the header: past the image library's own side
    // limit (which refuses the header) or within it, both are too large.
    for (const auto& [name, bytes] : {std::pair<QString, QByteArray>{"huge.png", VLTest::OversizedPng(100000, 100000)},
                                      {"huge.jpg", VLTest::OversizedJpeg(65000, 65000)},
                                      {"tall.png", VLTest::OversizedPng(10, 70000)}}) {
        WriteFile(Path(name), bytes);
        reader.SetOpenAsDocument(false);
        reader.ReadImage(Path(name), false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 8) << name.toStdString();
        reader.SetOpenAsDocument(true);
        reader.ReadImage(Path(name), false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 8) << name.toStdString();
    }

    // A header that claims 30000 x 30000 over a few bytes, and a chunk that
    // claims 1.7 GB in a file of a hundred, fail with a status.
    WriteFile(Path(QStringLiteral("claims.png")), ClaimingPng(30000, 30000));
    reader.SetOpenAsDocument(false);
    reader.ReadImage(Path(QStringLiteral("claims.png")), false, nullptr);
    EXPECT_EQ(reader.GetStatus(), 256);
    QByteArray chunk = ClaimingPng(4, 4).left(33);
    chunk += QByteArray("\x66\x66\x66\x66" "ffff", 8) + QByteArray(40, 'f');
    WriteFile(Path(QStringLiteral("chunk.png")), chunk);
    reader.ReadImage(Path(QStringLiteral("chunk.png")), false, nullptr);
    EXPECT_EQ(reader.GetStatus(), 256);
    EXPECT_EQ(reader.GetImageSize(Path(QStringLiteral("chunk.png"))), QSize(-1, -1));
}

namespace {

std::atomic<bool> g_decodeReached{false};

// Magick++ writes a flat picture into a format with options (pairs of a
// define and its value; "compress" and "interlace" name the image's own).
QByteArray FlatPicture(int width, int height, const char* coder, const QStringList& options = {})
{
    const QByteArray pixels = QByteArray("\x20\xA0\x40", 3).repeated(width * height);
    Magick::Image image(size_t(width), size_t(height), "RGB", Magick::CharPixel, pixels.constData());
    image.magick(coder);
    for (int i = 0; i + 1 < options.size(); i += 2) {
        const QString& key = options[i];
        const std::string value = options[i + 1].toStdString();
        if (key == QLatin1String("compress"))
            image.compressType(Magick::CompressionType(std::stoi(value)));
        else if (key == QLatin1String("interlace"))
            image.interlaceType(Magick::InterlaceType(std::stoi(value)));
        else if (key == QLatin1String("type"))
            image.type(Magick::ImageType(std::stoi(value)));
        else if (key == QLatin1String("quality"))
            image.quality(size_t(std::stoi(value)));
        else
            image.defineValue(key.section(QLatin1Char(':'), 0, 0).toStdString(),
                              key.section(QLatin1Char(':'), 1).toStdString(), value);
    }
    Magick::Blob blob;
    try {
        image.write(&blob);
    } catch (const std::exception& error) {
        ADD_FAILURE() << coder << ": " << error.what();
        return QByteArray();
    }
    return QByteArray(static_cast<const char*>(blob.data()), int(blob.length()));
}

// Qt's JPEG writer with optimised tables: a flat picture then takes one bit
// for each block's DC difference and one for its end of block.
QByteArray FlatJpeg(int width, int height, bool grey, bool progressive)
{
    QImage image(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    image.fill(QColor(0x20, 0xA0, 0x40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setOptimizedWrite(true);
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(50);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

quint64 BigField(const QByteArray& bytes, int at, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

void PutField(QByteArray& bytes, quint64 value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

QByteArray HeifBox(const char* type, const QByteArray& body)
{
    QByteArray box;
    PutField(box, quint64(8 + body.size()), 4);
    return box + QByteArray(type, 4) + body;
}

// A HEIF file of the library's whose picture is declared 20000 x 20000: its
// spatial extents of 16 x 16 and a grid's output size patched, its coded
// tiles left as they are (64 x 64).
QByteArray OversizedHeif()
{
    QByteArray heif = FlatPicture(16, 16, "HEIC");
    QByteArray side;
    PutField(side, 20000, 4);
    bool patched = false;
    for (int at = heif.indexOf("ispe"); at >= 4; at = heif.indexOf("ispe", at + 4)) {
        if (at + 16 <= heif.size() && BigField(heif, at + 8, 4) == 16 && BigField(heif, at + 12, 4) == 16) {
            heif.replace(at + 8, 8, side + side);
            patched = true;
        }
    }
    // A grid of 16-bit fields: version, flags, rows, columns, output size.
    const int grid = heif.indexOf("idat");
    if (grid >= 4 && grid + 12 <= heif.size() && heif.at(grid + 5) == '\0' && BigField(heif, grid + 8, 2) == 16)
        heif.replace(grid + 8, 4, side.mid(2) + side.mid(2));
    return patched ? heif : QByteArray();
}

// A PNG of width x height whose image data is the given bytes.
QByteArray PngWithData(quint32 width, quint32 height, char depth, char colour, const QByteArray& data)
{
    char header[13];
    qToBigEndian(width, header);
    qToBigEndian(height, header + 4);
    const char rest[5] = {depth, colour, 0, 0, 0};
    std::copy(rest, rest + 5, header + 8);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + VLTest::PngChunk("IHDR", QByteArray(header, 13)) +
           VLTest::PngChunk("IDAT", data) + VLTest::PngChunk("IEND", QByteArray());
}

// Bytes of no pattern, the same on every run.
QByteArray UnpatternedBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    return bytes;
}

// A GIF whose screen and first frame are width x height, with a few bytes of
// image data.
QByteArray OversizedGif(quint16 width, quint16 height)
{
    QByteArray gif("GIF89a");
    const auto put16 = [&gif](quint16 v) { gif.append(char(v & 0xFF)).append(char(v >> 8)); };
    put16(width);
    put16(height);
    gif.append("\x80\0\0", 3).append("\0\0\0\xFF\xFF\xFF", 6); // a global table of two colours
    gif.append(',');
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    gif.append('\0').append('\x02').append("\x03\x44\x01\x10", 4).append('\0').append(';');
    return gif;
}

// A 24-bit BMP or TGA of width x height with a hundred bytes of pixels.
QByteArray OversizedBmp(qint32 width, qint32 height)
{
    LEBytes info;
    info << quint32(40) << width << height << quint16(1) << quint16(24) << quint32(0) << quint32(100)
         << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    LEBytes file;
    file << quint8('B') << quint8('M') << quint32(54 + 100) << quint32(0) << quint32(54);
    return file.Bytes() + info.Bytes() + QByteArray(100, '\0');
}

QByteArray OversizedTga(quint16 width, quint16 height, bool runs)
{
    LEBytes header;
    header << quint8(0) << quint8(0) << quint8(runs ? 10 : 2) << quint16(0) << quint16(0) << quint8(0)
           << quint16(0) << quint16(0) << width << height << quint8(24) << quint8(0x20);
    return header.Bytes() + (runs ? QByteArray("\xFF\0\0\0", 4).repeated(25) : QByteArray(100, '\0'));
}

} // namespace

// Tiny files that declare huge pictures cost neither memory nor disk: their
// size is weighed before anything is decoded, and the read is refused with a
// status the user reads as a message of its own. So are small files whose
// bytes could not code their pictures even at the densest packing their
// formats have: a JPEG block takes a bit or two at the shortest codes, a
// deflate byte gives at most 1032, a twelve-bit LZW code at most 4096 bytes,
// a PackBits pair at most 128, a row of pixels in BMP, TGA, XPM or XBM
// takes its bytes or characters.
TEST_F(VLCodecsReaderTest, TinyFilesDeclaringHugePicturesAreRefusedBeforeDecoding)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"huge.png", VLTest::OversizedPng(30000, 30000)},
        {"large.png", VLTest::OversizedPng(20000, 20000)},
        {"huge.tif", VLTest::OversizedTiff(30000, 30000)},
        {"large.tif", VLTest::OversizedTiff(20000, 20000)},
        {"frame.jpg", VLTest::OversizedJpeg(20000, 20000)},
        {"progressive.jpg", VLTest::OversizedJpeg(20000, 20000, true)},
        // One bit a pixel, the first 16 KB of a real stream of 48 KB.
        {"cut.png", PngWithData(20000, 20000, 1, 0, qCompress(QByteArray(20 << 20, '\0'), 9).mid(4, 16000))},
        {"rgba.png", PngWithData(20000, 20000, 8, 6, qCompress(UnpatternedBytes(420000), 1).mid(4, 400000))},
        {"frame.gif", OversizedGif(20000, 20000)},
        {"lzw.tif", VLTest::OversizedTiff(20000, 20000, 5, 1, 1, UnpatternedBytes(16000))},
        {"packbits.tif", VLTest::OversizedTiff(20000, 20000, 32773, 1, 1, UnpatternedBytes(500000))},
        {"rows.bmp", OversizedBmp(20000, 20000)},
        {"rows.tga", OversizedTga(20000, 20000, false)},
        {"runs.tga", OversizedTga(20000, 20000, true)},
        {"rows.xpm", "/* XPM */\nstatic char *p[] = {\n\"20000 20000 1 1\",\n\"a c #000000\",\n\"aaaa\"\n};\n"},
        {"rows.xbm", "#define p_width 20000\n#define p_height 20000\nstatic char p_bits[] = {\n0x00, 0x00 };\n"},
        {"extent.heic", OversizedHeif()},
    };
    // Were a decode to start, the hook says so and cancels it (too late to
    // spare the memory: the decoders fill their pixel cache before they
    // look). The library may keep no more than 500 MB in the temporary
    // folder either.
    VLCodecsReadProcessor::SetStepHook([](VLCodecsReadProcessor& job, const char* step) {
        if (std::strcmp(step, "decode") == 0) {
            g_decodeReached = true;
            job.Cancel();
        }
    });
    struct DiskLimit
    {
        const MagickCore::MagickSizeType before = MagickCore::GetMagickResourceLimit(MagickCore::DiskResource);
        DiskLimit()
        {
            MagickCore::SetMagickResourceLimit(MagickCore::DiskResource, MagickCore::MagickSizeType(500) << 20);
        }
        ~DiskLimit() { MagickCore::SetMagickResourceLimit(MagickCore::DiskResource, before); }
    } diskLimit;
    VLCodecsReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        ASSERT_LT(c.bytes.size(), 1 << 20);
        WriteFile(Path(QString::fromLatin1(c.name)), c.bytes);
        for (const bool document : {false, true}) {
            g_decodeReached = false;
            reader.SetOpenAsDocument(document);
            PeakResidentSinceLast();
            const qint64 before = PeakResidentSinceLast();
            reader.ReadImage(Path(QString::fromLatin1(c.name)), false, nullptr);
            const qint64 peak = PeakResidentSinceLast();
            EXPECT_FALSE(g_decodeReached);
            EXPECT_EQ(reader.GetStatus(), 16);
            if (before > 0) {
                EXPECT_LT(peak - before, qint64(500) << 20);
            }
        }
        g_decodeReached = false;
        EXPECT_TRUE(reader.ReadPreview(Path(QString::fromLatin1(c.name))).isNull());
        EXPECT_EQ(reader.GetStatus(), 16);
        EXPECT_FALSE(g_decodeReached);
        EXPECT_EQ(MagickCore::GetMagickResource(MagickCore::DiskResource), 0u);
    }
}

// The weighing never refuses a real picture: flat pictures written as
// densely as their encoders pack them (a JPEG of optimised tables spends two
// bits a block, zlib at its best level about one byte for 1029) pass it, and
// open. A flat one-bit PNG of 20000 x 20000 is only weighed (decoding it
// would take some 5 GB); the others are smaller, their rows packed at the
// same density.
TEST_F(VLCodecsReaderTest, PicturesPackedAsDenselyAsTheirFormatsAllowPassTheWeighing)
{
    const QByteArray zeros = QByteArray(20000 * (1 + 2500), '\0');
    const QByteArray densest = PngWithData(20000, 20000, 1, 0, qCompress(zeros, 9).mid(4));
    EXPECT_LT(densest.size(), 50000);
    EXPECT_FALSE(VLMagickSupport::HoldsTooLittle(QStringLiteral("PNG"),
                                                 reinterpret_cast<const uchar*>(densest.constData()),
                                                 size_t(densest.size())));
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool grey;
    };
    const QStringList lzw{QStringLiteral("compress"), QString::number(Magick::LZWCompression)};
    const Case cases[] = {
        {"bits.png", PngWithData(3000, 3000, 1, 0, qCompress(zeros.left(3000 * (1 + 375)), 9).mid(4)), true},
        {"colour.jpg", FlatJpeg(2047, 1999, false, false), false},
        {"grey.jpg", FlatJpeg(2047, 1999, true, false), true},
        {"progressive.jpg", FlatJpeg(2047, 1999, false, true), false},
        {"full.jpg", FlatPicture(1999, 2047, "JPEG", {QStringLiteral("jpeg:optimize-coding"), QStringLiteral("true"),
                                                      QStringLiteral("jpeg:sampling-factor"), QStringLiteral("1x1"),
                                                      QStringLiteral("interlace"),
                                                      QString::number(Magick::PlaneInterlace)}),
         false},
        {"interlaced.png", FlatPicture(2001, 1999, "PNG", {QStringLiteral("interlace"),
                                                           QString::number(Magick::PNGInterlace),
                                                           QStringLiteral("quality"), QStringLiteral("90")}),
         false},
        {"flat.gif", FlatPicture(2001, 1999, "GIF"), false},
        {"lzw.tif", FlatPicture(2001, 1999, "TIFF", lzw), false},
        {"zip.tif", FlatPicture(2001, 1999, "TIFF", {QStringLiteral("compress"),
                                                     QString::number(Magick::ZipCompression),
                                                     QStringLiteral("quality"), QStringLiteral("90")}),
         false},
        // Runs of one byte: a grey picture (RGB samples alternate).
        {"packbits.tif", FlatPicture(2001, 1999, "TIFF", {QStringLiteral("type"), QString::number(Magick::GrayscaleType),
                                                          QStringLiteral("compress"),
                                                          QString::number(Magick::RLECompression)}),
         true},
        {"jpeg.tif", FlatPicture(2001, 1999, "TIFF", {QStringLiteral("compress"),
                                                      QString::number(Magick::JPEGCompression)}),
         false},
        {"fax.tif", FlatPicture(2001, 1999, "TIFF", {QStringLiteral("type"), QString::number(Magick::BilevelType),
                                                     QStringLiteral("compress"),
                                                     QString::number(Magick::Group4Compression)}),
         true},
        {"plain.tif", FlatPicture(201, 199, "TIFF", {QStringLiteral("compress"),
                                                     QString::number(Magick::NoCompression)}),
         false},
        {"runs.tga", FlatPicture(2001, 1999, "TGA", {QStringLiteral("compress"),
                                                     QString::number(Magick::RLECompression)}),
         false},
        {"plain.bmp", FlatPicture(201, 199, "BMP"), false},
        {"plain.xpm", FlatPicture(201, 199, "XPM"), false},
        {"plain.xbm", FlatPicture(201, 199, "XBM"), true},
        {"flat.heic", FlatPicture(257, 255, "HEIC"), false},
    };
    VLCodecsReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString path = Path(QString::fromLatin1(c.name));
        WriteFile(path, c.bytes);
        const QString coder = VLMagickSupport::DetectReadCoder(c.bytes.left(64), QFileInfo(path).suffix());
        ASSERT_FALSE(coder.isEmpty());
        EXPECT_FALSE(VLMagickSupport::HoldsTooLittle(coder, reinterpret_cast<const uchar*>(c.bytes.constData()),
                                                     size_t(c.bytes.size())));
        const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(path, false, nullptr);
        ASSERT_EQ(reader.GetStatus(), 0);
        const quint32 p = Pixel(image, image.Width() - 1, image.Height() - 1);
        EXPECT_EQ(Alpha(p), 255);
        if (!c.grey) {
            EXPECT_NEAR(Red(p), 0x20, 8);
            EXPECT_NEAR(Green(p), 0xA0, 8);
            EXPECT_NEAR(Blue(p), 0x40, 8);
        }
    }
}

namespace {

// A zlib stream that inflates to head and then to mebibytes of fill, made
// without compressing them all: one mebibyte of fill compressed from a fresh
// history and flushed to a byte's end decodes to the same mebibyte wherever
// it is repeated.
QByteArray InflatesTo(const QByteArray& head, int mebibytes, char fill)
{
    const auto packed = [](const QByteArray& data) {
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 64, Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FULL_FLUSH);
        out.truncate(int(z.total_out));
        deflateEnd(&z);
        return out;
    };
    const QByteArray block(1 << 20, fill);
    const QByteArray packedBlock = packed(block);
    const uLong blockSum = adler32(1, reinterpret_cast<const Bytef*>(block.constData()), uInt(block.size()));
    QByteArray stream("\x78\xDA", 2);
    uLong sum = adler32(1, reinterpret_cast<const Bytef*>(head.constData()), uInt(head.size()));
    if (!head.isEmpty())
        stream += packed(head);
    for (int i = 0; i < mebibytes; ++i) {
        stream += packedBlock;
        sum = adler32_combine(sum, blockSum, z_off_t(block.size()));
    }
    stream += QByteArray("\x03\x00", 2); // a last block, empty
    char tail[4];
    qToBigEndian(quint32(sum), tail);
    return stream + QByteArray(tail, 4);
}

// A 64 x 64 RGB PNG of one colour with a chunk before its image data.
QByteArray PngWithChunk(const QByteArray& chunk)
{
    QByteArray rows;
    for (int y = 0; y < 64; ++y)
        rows += QByteArray(1, '\0') + QByteArray("\x20\xA0\x40", 3).repeated(64);
    const QByteArray plain = PngWithData(64, 64, 8, 2, qCompress(rows).mid(4));
    // After the signature and the header.
    return plain.left(33) + chunk + plain.mid(33);
}

// The 128 bytes an RGB display profile opens with, declaring size bytes.
QByteArray ProfileHeader(quint32 size)
{
    QByteArray header(128, '\0');
    qToBigEndian(size, header.data());
    header.replace(4, 4, "lcms");
    header[8] = '\x02';
    header[9] = '\x10';
    header.replace(12, 12, "mntrRGB XYZ ");
    header.replace(36, 4, "acsp");
    const quint32 d50[3] = {0xF6D6, 0x10000, 0xD32D};
    for (int i = 0; i < 3; ++i)
        qToBigEndian(d50[i], header.data() + 68 + 4 * i);
    return header;
}

// A HEIF file of the library's with one more item: an XMP packet stored
// with the "deflate" encoding, the given stream, that describes the
// primary picture. Empty where the library lays out its boxes otherwise
// than this expects.
QByteArray HeifWithEncodedItem(const QByteArray& stream)
{
    const QByteArray heif = FlatPicture(16, 16, "HEIC");
    // The top boxes; the metadata box's own.
    int meta = -1;
    for (int at = 0; at + 8 <= heif.size(); at += int(BigField(heif, at, 4))) {
        if (BigField(heif, at, 4) < 8)
            return QByteArray();
        if (heif.mid(at + 4, 4) == "meta")
            meta = at;
    }
    if (meta < 0)
        return QByteArray();
    const int metaEnd = meta + int(BigField(heif, meta, 4));
    quint64 primary = 0;
    QByteArray location, information, references, others;
    for (int at = meta + 12; at + 8 <= metaEnd; at += int(BigField(heif, at, 4))) {
        const QByteArray box = heif.mid(at, int(BigField(heif, at, 4)));
        const QByteArray type = box.mid(4, 4);
        if (type == "pitm")
            primary = BigField(box, 12, 2);
        if (type == "iloc")
            location = box;
        else if (type == "iinf")
            information = box;
        else if (type == "iref")
            references = box;
        else
            others += box;
    }
    // Item locations of version 1 with four-byte fields, an information box
    // of version 0.
    if (location.size() < 16 || location.at(8) != '\1' || quint8(location.at(12)) != 0x44 ||
        (quint8(location.at(13)) != 0x40 && quint8(location.at(13)) != 0x00) || information.size() < 14 ||
        information.at(8) != '\0' || primary == 0)
        return QByteArray();
    const int baseBytes = quint8(location[13]) >> 4;
    const quint64 item = 0x7000;
    QByteArray entry(1, '\2'); // version 2, no flags
    PutField(entry, 0, 3);
    PutField(entry, item, 2);
    PutField(entry, 0, 2);
    entry += QByteArray("mime\0application/rdf+xml\0deflate\0", 33);
    const QByteArray infe = HeifBox("infe", entry);
    QByteArray cdsc;
    PutField(cdsc, item, 2);
    PutField(cdsc, 1, 2);
    PutField(cdsc, primary, 2);
    const QByteArray reference = HeifBox("cdsc", cdsc);
    const int locationEntry = 2 + 2 + 2 + baseBytes + 2 + 4 + 4;
    const int inserted = infe.size() + reference.size() + locationEntry + (references.isEmpty() ? 12 : 0);
    // The items' own bytes move by what the metadata box gains.
    const quint64 count = BigField(location, 14, 2);
    QByteArray newLocation = location.mid(8, 6);
    PutField(newLocation, count + 1, 2);
    int at = 16;
    for (quint64 i = 0; i < count; ++i) {
        const QByteArray head = location.mid(at, 6 + baseBytes);
        const int method = int(BigField(location, at + 2, 2) & 15);
        const quint64 extents = BigField(location, at + 6 + baseBytes, 2);
        newLocation += head + location.mid(at + 6 + baseBytes, 2);
        at += 8 + baseBytes;
        for (quint64 e = 0; e < extents; ++e, at += 8) {
            const quint64 offset = BigField(location, at, 4);
            PutField(newLocation, method == 0 ? offset + quint64(inserted) : offset, 4);
            newLocation += location.mid(at + 4, 4);
        }
    }
    const quint64 dataAt = quint64(heif.size() + inserted + 8);
    PutField(newLocation, item, 2);
    PutField(newLocation, 0, 2);
    PutField(newLocation, 0, 2);
    PutField(newLocation, 0, baseBytes);
    PutField(newLocation, 1, 2);
    PutField(newLocation, dataAt, 4);
    PutField(newLocation, quint64(stream.size()), 4);
    QByteArray newInformation = information.mid(8, 4);
    PutField(newInformation, BigField(information, 12, 2) + 1, 2);
    newInformation += information.mid(14) + infe;
    const QByteArray newReferences = HeifBox("iref", (references.isEmpty() ? QByteArray(4, '\0') : references.mid(8)) +
                                                         reference);
    const QByteArray body = heif.mid(meta + 8, 4) + others + HeifBox("iloc", newLocation) +
                            HeifBox("iinf", newInformation) + newReferences;
    const QByteArray file = heif.left(meta) + HeifBox("meta", body) + heif.mid(metaEnd);
    if (file.size() != heif.size() + inserted)
        return QByteArray();
    return file + HeifBox("mdat", stream);
}

} // namespace

// Compressed text and profile chunks are inflated only to a bound: a
// megabyte of chunk that inflates to a gigabyte costs no more than a few of
// its megabytes, and the picture opens. A real profile and a real text of
// some megabytes are read as before.
TEST_F(VLCodecsReaderTest, CompressedMetadataIsInflatedOnlyToABound)
{
    struct Case
    {
        const char* name;
        QByteArray chunk;
    };
    const Case bombs[] = {
        {"ztxt.png", VLTest::PngChunk("zTXt", QByteArray("Comment\0\0", 9) + InflatesTo(QByteArray(), 1024, 'a'))},
        {"itxt.png", VLTest::PngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\1\0\0\0", 22) +
                                                  InflatesTo(QByteArray(), 1024, 'a'))},
        {"iccp.png", VLTest::PngChunk("iCCP", QByteArray("icc\0\0", 5) +
                                                  InflatesTo(ProfileHeader(128 + (1u << 30)), 1024, '\0'))},
    };
    VLCodecsReader reader;
    for (const Case& c : bombs) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = PngWithChunk(c.chunk);
        ASSERT_LT(bytes.size(), 1100 << 10);
        const QString path = Path(QString::fromLatin1(c.name));
        WriteFile(path, bytes);
        VLTest::LogCapture log;
        PeakResidentSinceLast();
        const qint64 before = PeakResidentSinceLast();
        const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(path, false, nullptr);
        const qint64 peak = PeakResidentSinceLast();
        ASSERT_EQ(reader.GetStatus(), 0);
        ASSERT_EQ(image.Size(), QSize(64, 64));
        EXPECT_EQ(Pixel(image, 63, 63), 0xFF20A040u);
        if (before > 0) {
            EXPECT_LT(peak - before, qint64(500) << 20);
        }
        EXPECT_EQ(log.Count(QStringLiteral("chunk is left out: it inflates past 16 MB.")), 1);
    }

    // A HEIF file's XMP item stored as "deflate", a bomb or a stream cut
    // short (on which the HEIF library's inflating never ends): its encoding
    // is blanked, so the library takes the stored bytes as they are.
    const struct
    {
        const char* name;
        QByteArray stream;
        const char* logged;
    } items[] = {
        {"bomb.heic", InflatesTo(QByteArray(), 1024, 'a'), "it inflates past 16 MB."},
        {"cut.heic", InflatesTo(QByteArray(), 8, 'a').left(4000), "its compressed data is damaged or cut short."},
    };
    for (const auto& c : items) {
        SCOPED_TRACE(c.name);
        const QByteArray heif = HeifWithEncodedItem(c.stream);
        if (heif.isEmpty()) {
            ADD_FAILURE() << "no HEIF file of the expected layout to test with";
            break;
        }
        const QString path = Path(QString::fromLatin1(c.name));
        WriteFile(path, heif);
        VLTest::LogCapture log;
        PeakResidentSinceLast();
        const qint64 before = PeakResidentSinceLast();
        const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(path, false, nullptr);
        const qint64 peak = PeakResidentSinceLast();
        EXPECT_EQ(reader.GetStatus(), 0);
        EXPECT_EQ(image.Size(), QSize(16, 16));
        if (before > 0) {
            EXPECT_LT(peak - before, qint64(500) << 20);
        }
        EXPECT_EQ(log.Count(QStringLiteral("Its metadata item 28672 is left compressed: ")), 1);
        EXPECT_TRUE(log.Has(QString::fromLatin1(c.logged)));
    }

    VLCMSProfile adobe;
    const QString adobePath = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    if (!adobe.Load(adobePath))
        GTEST_SKIP() << "the free ICC profiles are missing (scripts/setup.sh installs them)";
    QByteArray text;
    while (text.size() < (4 << 20))
        text += QByteArray::number(text.size()) + " words of a long description, ";
    const QByteArray real = PngWithChunk(
        VLTest::PngChunk("iCCP", QByteArray("icc\0\0", 5) + qCompress(ReadFile(adobePath)).mid(4)) +
        VLTest::PngChunk("zTXt", QByteArray("Comment\0\0", 9) + qCompress(text).mid(4)));
    const QString path = Path(QStringLiteral("real.png"));
    WriteFile(path, real);
    VLTest::LogCapture log;
    reader.SetWorkingProfile(VLCMSProfile::CreateSRGB());
    KTKernelTesting::SetEnabled(true);
    KTKernelTesting::Reset();
    // Prompted, another RGB profile, policy 3: the file's own is kept.
    const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(path, true, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    EXPECT_TRUE(image.GetProfile() == adobe);
    EXPECT_EQ(Pixel(image, 63, 63), 0xFF20A040u);
    EXPECT_FALSE(log.Has(QStringLiteral("is left out")));
}

namespace {

// A damaged file of 537 bytes the fuzzer found: two item information boxes,
// the first listing item 3, an XMP packet stored with the "deflate"
// encoding whose extent lies past the end of the file, the second junk. The
// library reads the first and inflates the nothing it finds for item 3
// without end.
QByteArray TwoInformationBoxesHeif()
{
    return QByteArray::fromHex(
    "0000001c6674797068656963010b00006d696631686569636d696166000001fd6d657461000000000000002168646c72"
    "000000000000000070696374000000000004000000000000000000000e7069746d000000000002000000106964617400"
    "000000001000100000004c696c6f630100000044400003000100000000000001ce000100000053000000340002000100"
    "0000000000000100000000000000080003000000000000000000010000025d00004e200000006969696e660000000000"
    "0300000015696e00000000000000b30000687663310000000015696e6665020000000002000067726964000000003169"
    "6e666502000000000300006d696d65006170706c69636174696f6e2f7264662b786d6c006465666c61746500000000d5"
    "69707270000000b36970636f0000007368766343010370000000000000001b4d030020600000f800000f032000010018"
    "40010c01ffff03700000030090000003000003001eba0240210001002742010103700000030090000003000003001ea0"
    "20810596eaae9ae6c0800000030080000003008422000100064401c173c1890000001469737065000000000000004000"
    "0000400000001469737065000000000000001000000010000000107069786900000000030808080000001a69706d6100"
    "00000000000002000102810200020203840000002869696e666972656600000000000000696d00630000000000000000"
    "000000000000005555");
}

QByteArray HeifFullBox(const char* type, int version, const QByteArray& body)
{
    return HeifBox(type, QByteArray(1, char(version)) + QByteArray(3, '\0') + body);
}

struct HeifExtent
{
    quint32 item, offset, length;
};

// Item locations of version 1 with four-byte offsets and lengths, the
// picture's (item 1, some bytes of the file) first.
QByteArray HeifLocations(const std::vector<HeifExtent>& extents)
{
    QByteArray body("\x44\x00", 2);
    PutField(body, extents.size() + 1, 2);
    std::vector<HeifExtent> all{{1, 0, 16}};
    all.insert(all.end(), extents.begin(), extents.end());
    for (const HeifExtent& extent : all) {
        PutField(body, extent.item, 2);
        PutField(body, 0, 4); // construction method, data reference
        PutField(body, 1, 2);
        PutField(body, extent.offset, 4);
        PutField(body, extent.length, 4);
    }
    return HeifFullBox("iloc", 1, body);
}

// Item information listing the picture and XMP packets of the ids, stored
// "deflate" or as they are; count, where not -1, is what the box says it
// holds.
QByteArray HeifInformation(const std::vector<std::pair<quint32, bool>>& packets, int count = -1)
{
    QByteArray body;
    PutField(body, count < 0 ? packets.size() + 1 : quint64(count), 2);
    QByteArray picture;
    PutField(picture, 1, 2);
    PutField(picture, 0, 2);
    body += HeifFullBox("infe", 2, picture + QByteArray("hvc1\0", 5));
    for (const auto& packet : packets) {
        QByteArray entry;
        PutField(entry, packet.first, 2);
        PutField(entry, 0, 2);
        entry += packet.second ? QByteArray("mime\0application/rdf+xml\0deflate\0", 33)
                               : QByteArray("mime\0application/rdf+xml\0\0", 26);
        body += HeifFullBox("infe", 2, entry);
    }
    return HeifFullBox("iinf", 0, body);
}

// A metadata box of a picture (its extent and decoder configuration those
// of the damaged file's) around the boxes.
QByteArray HeifMeta(const QByteArray& boxes)
{
    const QByteArray handler = HeifFullBox("hdlr", 0, QByteArray(4, '\0') + "pict" + QByteArray(13, '\0'));
    const QByteArray primary = HeifFullBox("pitm", 0, QByteArray("\0\1", 2));
    QByteArray extent;
    PutField(extent, 64, 4);
    PutField(extent, 64, 4);
    const QByteArray configuration = TwoInformationBoxesHeif().mid(0x12c, 0x73);
    const QByteArray properties = HeifBox("ipco", HeifFullBox("ispe", 0, extent) + configuration);
    QByteArray associations;
    PutField(associations, 1, 4);
    associations += QByteArray("\0\1\2\x01\x82", 5); // item 1: the extent, the configuration (essential)
    return HeifFullBox("meta", 0,
                       handler + primary + boxes + HeifBox("iprp", properties + HeifFullBox("ipma", 0, associations)));
}

} // namespace

// The library reads a HEIF file's boxes its own way where they repeat (the
// last metadata box, the first of the boxes in it, the first entry of an
// item), and inflates a "deflate" item whose bytes it cannot find without
// end. An item is weighed by every box that could give it: the encoding is
// blanked wherever one reading of it would not inflate whole, and the
// damaged file is refused as one.
TEST_F(VLCodecsReaderTest, HeifItemsAreWeighedByEveryBoxThatCouldGiveThem)
{
    // Past the end of the file: the extent the library reads as nothing.
    constexpr quint32 Nowhere = 100000;
    const QByteArray stream = qCompress(QByteArray("<x:xmpmeta/>").repeated(100)).mid(4);
    using Layout = QByteArray (*)(quint32 whole, quint32 length);
    const struct
    {
        const char* name;
        Layout metas; // given where the whole stream is
        int deflateKept;
    } cases[] = {
        {"information.heic", nullptr, 0},
        {"metas.heic",
         [](quint32 whole, quint32 length) {
             return HeifMeta(HeifLocations({{3, whole, length}}) + HeifInformation({{3, true}})) +
                    HeifMeta(HeifLocations({{3, Nowhere, 50}}) + HeifInformation({{3, true}}));
         },
         1},
        {"locations.heic",
         [](quint32 whole, quint32 length) {
             return HeifMeta(HeifLocations({{3, Nowhere, 50}}) + HeifLocations({{3, whole, length}}) +
                             HeifInformation({{3, true}}));
         },
         0},
        {"located twice.heic",
         [](quint32 whole, quint32 length) {
             return HeifMeta(HeifLocations({{3, Nowhere, 50}, {3, whole, length}}) + HeifInformation({{3, true}}));
         },
         0},
        {"listed twice.heic",
         [](quint32, quint32) {
             return HeifMeta(HeifLocations({{3, Nowhere, 50}}) + HeifInformation({{3, true}, {3, false}}));
         },
         0},
        // A length of 0 is the rest of the file by the format; the library
        // reads no bytes.
        {"no length.heic",
         [](quint32 whole, quint32) {
             return HeifMeta(HeifLocations({{3, whole, 0}}) + HeifInformation({{3, true}}));
         },
         0},
        {"counted none.heic",
         [](quint32, quint32) {
             return HeifMeta(HeifLocations({{3, Nowhere, 50}}) + HeifInformation({{3, true}}, 0));
         },
         0},
    };
    const QByteArray type = HeifBox("ftyp", QByteArray("heic\0\0\0\0mif1heic", 16));
    VLCodecsReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray file = TwoInformationBoxesHeif();
        if (c.metas) {
            const quint32 whole = quint32(type.size() + c.metas(0, 0).size() + 8);
            file = type + c.metas(whole, quint32(stream.size())) + HeifBox("mdat", stream);
        }
        Magick::Blob blob(file.constData(), size_t(file.size()));
        const QStringList leftOut = VLCompressedMetadata::Bound(QStringLiteral("HEIC"), blob);
        const QByteArray bounded(static_cast<const char*>(blob.data()), int(blob.length()));
        ASSERT_EQ(bounded.size(), file.size());
        // Were an encoding the library reads left, the read below would
        // never end.
        ASSERT_EQ(bounded.count("deflate"), c.deflateKept) << leftOut.join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(leftOut.isEmpty());
        for (const QString& line : leftOut) {
            EXPECT_EQ(line, QStringLiteral("Its metadata item 3 is left compressed: its compressed data is damaged or "
                                           "cut short."));
        }

        const QString path = Path(QString::fromLatin1(c.name));
        WriteFile(path, file);
        VLTest::LogCapture log;
        reader.ReadImage(path, false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 256);
        EXPECT_TRUE(log.Has(QStringLiteral("Its metadata item 3 is left compressed")));
    }
}

// The picture's size is weighed by the boxes the library reads where they
// repeat: the last metadata box, the first item information box in it.
TEST_F(VLCodecsReaderTest, AHeifPictureIsWeighedByTheBoxesTheLibraryReads)
{
    const QByteArray heif = OversizedHeif();
    ASSERT_FALSE(heif.isEmpty());
    const int meta = heif.indexOf("meta") - 4;
    ASSERT_GE(meta, 0);
    const int metaEnd = meta + int(BigField(heif, meta, 4));
    const QByteArray junk = HeifFullBox("iinf", 0, QByteArray("\0\1", 2) + HeifBox("infe", QByteArray(6, '\x7F')));
    QByteArray grown = heif.left(metaEnd) + junk + heif.mid(metaEnd);
    grown.replace(meta, 4, QByteArray());
    QByteArray size;
    PutField(size, quint64(metaEnd - meta + junk.size()), 4);
    grown.insert(meta, size);
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"junk information box after", grown},
        {"junk metadata box before", heif.left(meta) + HeifFullBox("meta", 0, junk) + heif.mid(meta)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(VLMagickSupport::HoldsTooLittle(QStringLiteral("HEIC"),
                                                    reinterpret_cast<const uchar*>(c.bytes.constData()),
                                                    size_t(c.bytes.size())));
    }
}

// A picture the library would keep on disk is weighed against the disk
// limit before decoding: its file is whole and plausible, one bit a pixel of
// nothing, but its pixels would not fit what the temporary folder spares.
TEST_F(VLCodecsReaderTest, APictureThatWouldPassTheDiskLimitIsRefusedBeforeDecoding)
{
    const quint64 area = MagickCore::GetMagickResourceLimit(MagickCore::AreaResource);
    ASSERT_LE(area, quint64(30000) * 30000);
    char header[13];
    qToBigEndian(quint32(30000), header);
    qToBigEndian(quint32(30000), header + 4);
    const char rest[5] = {1, 0, 0, 0, 0}; // grey, one bit a pixel
    std::copy(rest, rest + 5, header + 8);
    const QByteArray rows(30000 * (1 + 30000 / 8), '\0');
    const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + VLTest::PngChunk("IHDR", QByteArray(header, 13)) +
                           VLTest::PngChunk("IDAT", qCompress(rows, 9).mid(4)) + VLTest::PngChunk("IEND", QByteArray());
    WriteFile(Path(QStringLiteral("blank.png")), png);

    const MagickCore::MagickSizeType disk = MagickCore::GetMagickResourceLimit(MagickCore::DiskResource);
    MagickCore::SetMagickResourceLimit(MagickCore::DiskResource, MagickCore::MagickSizeType(1) << 30);
    VLCodecsReadProcessor::SetStepHook([](VLCodecsReadProcessor& job, const char* step) {
        if (std::strcmp(step, "decode") == 0) {
            g_decodeReached = true;
            job.Cancel();
        }
    });
    g_decodeReached = false;
    VLCodecsReader reader;
    reader.ReadImage(Path(QStringLiteral("blank.png")), false, nullptr);
    EXPECT_EQ(reader.GetStatus(), 64);
    EXPECT_FALSE(g_decodeReached);
    MagickCore::SetMagickResourceLimit(MagickCore::DiskResource, disk);
}

// The memory the process holds now.
qint64 ResidentNow()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() << 10;
    }
    return -1;
}

// A decode that fails gives back what it took before the caller shows why:
// a PNG whose chunks are whole but whose rows stop halfway.
TEST_F(VLCodecsReaderTest, AFailedDecodeGivesItsMemoryBack)
{
    QImage picture(6000, 6000, QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x)
            row[x] = uchar((x * 7 + y * 13) % 251);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    picture = QImage();
    // The first half of the image data, at a chunk's end, then the end chunk.
    const QByteArray whole = buffer.data();
    int end = 8, data = 0;
    while (end + 12 <= whole.size()) {
        const int length = int(quint32(uchar(whole[end])) << 24 | quint32(uchar(whole[end + 1])) << 16 |
                               quint32(uchar(whole[end + 2])) << 8 | quint32(uchar(whole[end + 3])));
        if (whole.mid(end + 4, 4) == "IDAT" && (data += length) > whole.size() / 2)
            break;
        end += length + 12;
    }
    WriteFile(Path(QStringLiteral("half.png")), whole.left(end) + VLTest::PngChunk("IEND", QByteArray()));
    VLImageBlocks::ReleaseFreeMemory();
    VLCodecsReader reader;
    const qint64 before = ResidentNow();
    reader.ReadImage(Path(QStringLiteral("half.png")), false, nullptr);
    EXPECT_EQ(reader.GetStatus(), 256);
    const qint64 after = ResidentNow();
    ASSERT_GT(before, 0);
    // The library's pixels alone were 288 MB, half of them written.
    EXPECT_LT(after - before, qint64(64) << 20);
}

// The library asks its aligned memory methods for a size and a cache-line
// alignment. Taking the two for a count and an element size reserved 64 times
// the pixel cache, so an image of a few hundred megapixels no longer fitted in
// memory and the library wrote its pixels to a temporary file instead.
TEST(VLMagickMemory, BlocksHoldWhatTheLibraryAsksForAlignedToACacheLine)
{
    InitializeLibrary();
    VLImageBlocks::ReleaseFreeMemory(); // no spare block from earlier reads
    for (const size_t bytes : {size_t(1000), size_t(20) << 20}) {
        void* memory = MagickCore::AcquireAlignedMemory(1, bytes);
        ASSERT_NE(memory, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % 64, 0u);
        const VLMagickSupport::BlockSize size = VLMagickSupport::BlockSizeOf(memory);
        EXPECT_EQ(size.bytes, bytes);
        if (bytes < (size_t(16) << 20))
            EXPECT_EQ(size.mapped, 0u);
        else
            EXPECT_TRUE(size.mapped > bytes && size.mapped <= bytes + (size_t(4) << 20)) << size.mapped;
        std::memset(memory, 0x5A, bytes);
        MagickCore::RelinquishAlignedMemory(memory);
    }
    VLImageBlocks::ReleaseFreeMemory();
}

TEST_F(VLCodecsReaderTest, HostileAndBrokenFiles)
{
    VL_REQUIRE_TOOL(convert, "convert");
    const QString victim = Path(QStringLiteral("victim.txt"));
    WriteFile(victim, "precious");
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int status;
    };
    const Case hostile[] = {
        {"drawing.png", "<svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"victim.txt\"/></svg>", 32},
        {"vector.png", "push graphic-context\nviewbox 0 0 10 10\nimage over 0,0 0,0 'victim.txt'\n", 32},
        {"script.png", "<?xml version=\"1.0\"?><image><read filename=\"victim.txt\"/><write filename=\"victim.txt\"/></image>",
         32},
        {"page.png", "%!PS-Adobe-3.0\n/Times findfont 12 scalefont setfont\n", 32},
        {"words.png", "just some words\n", 32},
        {"empty.png", QByteArray(), 256},
    };
    VLCodecsReader reader;
    for (const Case& c : hostile) {
        WriteFile(Path(QString::fromLatin1(c.name)), c.bytes);
        reader.ReadImage(Path(QString::fromLatin1(c.name)), false, nullptr);
        EXPECT_EQ(reader.GetStatus(), c.status) << c.name;
        EXPECT_EQ(reader.GetImageSize(Path(QString::fromLatin1(c.name))), QSize(-1, -1)) << c.name;
    }
    EXPECT_EQ(ReadFile(victim), "precious");
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files).size(), int(std::size(hostile)) + 1)
        << "no other file appeared";

    // Truncated and damaged files of real formats: 256, and no preview
    // either (the decoders fill what is missing with grey and only warn). A
    // JPEG cut short may still close with its end marker.
    const struct
    {
        const char* name;
        QStringList options;
        QByteArray end;
    } cut[] = {
        {"cut.jpg", {}, {}},
        {"cut.png", {}, {}},
        {"cut.tif", {}, {}},
        {"cutprogressive.jpg", {QStringLiteral("-interlace"), QStringLiteral("JPEG")}, {}},
        {"cutinterlaced.png", {QStringLiteral("-interlace"), QStringLiteral("PNG")}, {}},
        {"cutclosed.jpg", {}, QByteArray("\xFF\xD9")},
    };
    for (const auto& c : cut) {
        const QString name = QString::fromLatin1(c.name);
        const QString whole = Path(QStringLiteral("whole.") + QFileInfo(name).suffix());
        ASSERT_TRUE(RunTool(convert, QStringList{QStringLiteral("-size"), QStringLiteral("64x64"), QStringLiteral("plasma:")}
                                         << c.options << whole));
        QByteArray bytes = ReadFile(whole);
        ASSERT_GT(bytes.size(), 64);
        WriteFile(Path(name), bytes.left(bytes.size() / 3) + c.end);
        reader.ReadImage(Path(name), false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 256) << c.name;
        EXPECT_TRUE(reader.ReadPreview(Path(name)).isNull()) << c.name;
        EXPECT_EQ(reader.GetStatus(), 256) << c.name;
    }

    // Names that would mean something to the library are only names.
    const QString png = Make(convert, {}, QStringLiteral("plain.png"));
    for (const char* name : {"text:odd.png", "shot%d[1].png", "@list.png"}) {
        ASSERT_TRUE(QFile::copy(png, Path(QString::fromLatin1(name))));
        const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(Path(QString::fromLatin1(name)), false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 0) << name;
        EXPECT_EQ(Pixel(image, 0, 0), kPatternPixels[0]) << name;
    }
    // A JPEG named .png still opens; a missing file does not.
    const QString jpeg = Make(convert, {QStringLiteral("-alpha"), QStringLiteral("off")}, QStringLiteral("real.jpg"));
    ASSERT_TRUE(QFile::copy(jpeg, Path(QStringLiteral("really-a-jpeg.png"))));
    reader.ReadImage(Path(QStringLiteral("really-a-jpeg.png")), false, nullptr);
    EXPECT_EQ(reader.GetStatus(), 0);
    reader.ReadImage(Path(QStringLiteral("missing.png")), false, nullptr);
    EXPECT_EQ(reader.GetStatus(), 256);
}

TEST_F(VLCodecsReaderTest, PreviewsFitIn256)
{
    VL_REQUIRE_TOOL(convert, "convert");
    ASSERT_TRUE(RunTool(convert, {QStringLiteral("-size"), QStringLiteral("1000x500"), QStringLiteral("xc:orange"),
                              Path(QStringLiteral("big.jpg"))}));
    VLCodecsReader reader;
    const QImage preview = reader.ReadPreview(Path(QStringLiteral("big.jpg")));
    EXPECT_EQ(reader.GetStatus(), 0);
    EXPECT_EQ(preview.size(), QSize(256, 128));
    const QColor centre = preview.pixelColor(128, 64);
    EXPECT_NEAR(centre.red(), 255, 4);
    EXPECT_NEAR(centre.green(), 165, 4);
    EXPECT_EQ(centre.alpha(), 255);
}

namespace {

// An 8 x 8 JPEG with an APP2 segment of the profile's form holding profile.
QByteArray ProfileJpeg(const QByteArray& profile)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "JPEG", 95));
    QByteArray segment = QByteArray("ICC_PROFILE", 12) + char(1) + char(1) + profile;
    const int length = segment.size() + 2;
    const QByteArray marker = QByteArray("\xff\xe2", 2) + char(length >> 8) + char(length & 0xff);
    return buffer.data().left(2) + marker + segment + buffer.data().mid(2);
}

quint32 Big32(const QByteArray& bytes, int at)
{
    return quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16 | quint32(uchar(bytes[at + 2])) << 8 |
           quint32(uchar(bytes[at + 3]));
}

// Profiles that do not make a conversion: bytes of no profile's form, and
// an sRGB profile whose whole structure holds but whose tone curves hold
// garbage (found only when a conversion is built).
struct BrokenProfile
{
    const char* what;
    QByteArray bytes;
};

std::vector<BrokenProfile> BrokenProfiles()
{
    QByteArray garbled = VLCMSProfile::CreateSRGB().ToByteArray();
    EXPECT_GT(garbled.size(), 132);
    const quint32 tags = Big32(garbled, 128);
    for (quint32 i = 0; i < tags && 144 + 12 * int(i) <= garbled.size(); ++i) {
        const int entry = 132 + 12 * int(i);
        const QByteArray signature = garbled.mid(entry, 4);
        if (signature != "rTRC" && signature != "gTRC" && signature != "bTRC")
            continue;
        const int offset = int(Big32(garbled, entry + 4)), size = int(Big32(garbled, entry + 8));
        for (int at = offset; at < offset + size && at < garbled.size(); ++at)
            garbled[at] = char(0x5a ^ at);
    }
    return {{"no profile's form", QByteArray(120, char(0x5a))}, {"garbage in its tags", garbled}};
}

} // namespace

// A JPEG whose embedded colour profile does not load or does not make a
// conversion is read without it, and the log says so whatever the policy.
TEST_F(VLCodecsReaderTest, ABrokenEmbeddedProfileIsLoggedAndLeftOut)
{
    for (const BrokenProfile& broken : BrokenProfiles()) {
        SCOPED_TRACE(broken.what);
        const QString path = Path(QStringLiteral("broken-profile.jpg"));
        WriteFile(path, ProfileJpeg(broken.bytes));
        VLTest::LogCapture log;
        VLCodecsReader reader;
        reader.SetWorkingProfile(VLCMSProfile::CreateSRGB());
        const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(path, false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 0);
        EXPECT_EQ(image.Width(), 8);
        EXPECT_EQ(log.Count(QStringLiteral("The colour profile embedded in ") + path), 1)
            << log.Lines().join('\n').toStdString();
    }
}

// Where the policy asks about a file without a profile, a file whose
// embedded profile does not load gets that question, saying that its
// profile is there but cannot be used; where the policy does not ask,
// nothing is shown.
TEST_F(VLCodecsReaderTest, ABrokenEmbeddedProfileIsToldWhereThePolicyAsks)
{
    const QString path = Path(QStringLiteral("broken-profile.jpg"));
    const VLApplication::ColorManagementMissingPolicy kept = VLApplication::GetColorManagementMissingPolicy();
    KTKernelTesting::SetEnabled(true);
    struct Case
    {
        const char* what;
        VLApplication::ColorManagementMissingPolicy policy;
        int questions;
    };
    for (const BrokenProfile& broken : BrokenProfiles()) {
        WriteFile(path, ProfileJpeg(broken.bytes));
        for (const Case& c : {Case{"asked", VLApplication::MissingAsk, 1}, Case{"not asked", VLApplication::MissingDoNotAsk, 0}}) {
            SCOPED_TRACE(std::string(broken.what) + ", " + c.what);
            VLApplication::SetColorManagementMissingPolicy(c.policy);
            KTKernelTesting::Reset();
            QString message;
            KTKernelTesting::AnswerDialog([&message](KTDialog* dialog) {
                if (const auto* label = dialog->findChild<QLabel*>(QStringLiteral("m_pMainMessage")))
                    message = label->text();
                return 1;
            });
            VLCodecsReader reader;
            reader.SetWorkingProfile(VLCMSProfile::CreateSRGB());
            const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(path, true, nullptr);
            EXPECT_EQ(reader.GetStatus(), 0);
            EXPECT_EQ(image.Width(), 8);
            EXPECT_EQ(KTKernelTesting::DialogRuns(), c.questions);
            if (c.questions == 1) {
                EXPECT_EQ(message.toStdString(),
                          "The color profile embedded in image \"broken-profile.jpg\" is damaged or does not fit the "
                          "image; it is left out.");
            }
        }
    }
    VLApplication::SetColorManagementMissingPolicy(kept);
}

TEST_F(VLCodecsReaderTest, ColourProfilesByPolicyAndQuestion)
{
    VL_REQUIRE_TOOL(convert, "convert");
    const QString adobeProfile = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    const QString greyProfile = QStringLiteral("/usr/share/color/icc/Gray.icc");
    VLCMSProfile adobe, grey;
    if (!adobe.Load(adobeProfile) || !grey.Load(greyProfile))
        GTEST_SKIP() << "the free ICC profiles are missing (scripts/setup.sh installs them)";
    const VLCMSProfile srgb = VLCMSProfile::CreateSRGB();
    const QList<quint32> saturated = {0xFF20C040, 0xFF20C040};
    const QString tagged = Make(convert, {QStringLiteral("-alpha"), QStringLiteral("off"), QStringLiteral("-profile"),
                                          adobeProfile},
                                QStringLiteral("adobe.png"), saturated, QStringLiteral("2x1"));
    const QString greyFile = Make(convert, {QStringLiteral("-alpha"), QStringLiteral("off"), QStringLiteral("-colorspace"),
                                            QStringLiteral("Gray"), QStringLiteral("-profile"), greyProfile},
                                  QStringLiteral("grey.jpg"), saturated, QStringLiteral("2x1"));

    VLCodecsReader reader;
    reader.SetWorkingProfile(srgb);
    // Without prompts: the working profile, pixels converted.
    VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(tagged, false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    EXPECT_TRUE(image.GetProfile() == srgb);
    EXPECT_NE(Pixel(image, 0, 0), saturated[0]);

    KTKernelTesting::SetEnabled(true);
    KTKernelTesting::Reset();
    // Prompted, another RGB profile, policy 3: kept, no question.
    image = reader.ReadImage(tagged, true, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    EXPECT_TRUE(image.GetProfile() == adobe);
    EXPECT_EQ(Pixel(image, 0, 0), saturated[0]);
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 0);

    // Another colour space, policy 0: the question; declined cancels.
    KTKernelTesting::AnswerDialog(0);
    EXPECT_EQ(reader.ReadDocument(greyFile, true, nullptr), nullptr);
    EXPECT_EQ(reader.GetStatus(), 1);
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 1);
    // Accepted with its first choice: converted to the working profile.
    KTKernelTesting::AnswerDialog(1);
    image = reader.ReadImage(greyFile, true, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    EXPECT_TRUE(image.GetProfile() == srgb);
    const quint32 p = Pixel(image, 1, 0);
    EXPECT_EQ(Red(p), Green(p));

    // A prompted read from another thread asks nothing and shows nothing.
    VLTest::LogCapture log;
    QThread worker;
    VLCodecsReader remote;
    remote.SetWorkingProfile(srgb);
    remote.moveToThread(&worker);
    worker.start();
    int status = -1;
    QMetaObject::invokeMethod(&remote, [&] {
        remote.ReadImage(greyFile, true, nullptr);
        status = remote.GetStatus();
        remote.moveToThread(qApp->thread());
    }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 2);
    EXPECT_TRUE(log.Has(QStringLiteral("Read an image error with prompt.")));
}

TEST_F(VLCodecsReaderTest, CancelledPromptsGiveStatusOne)
{
    VL_REQUIRE_TOOL(convert, "convert");
    const QString file = Make(convert, {}, QStringLiteral("cancel.png"));
    VLCodecsReadProcessor::SetStepHook(CancelPromptAt);
    for (const char* step : {"decode", "copy"}) {
        g_cancelAt = step;
        VLCodecsReader reader;
        EXPECT_EQ(reader.ReadDocument(file, true, nullptr), nullptr) << step;
        EXPECT_EQ(reader.GetStatus(), 1) << step;
    }
    g_cancelAt = nullptr;
    VLCodecsReader reader;
    KTDocumentInterface* document = reader.ReadDocument(file, true, nullptr);
    EXPECT_EQ(reader.GetStatus(), 0);
    EXPECT_NE(document, nullptr);

    // Reading into a document empties it first, only when the read succeeds.
    KTDocumentInterface* target = NewDocument(QSize(8, 8));
    ASSERT_TRUE(target->InsertLayerWithImage("Old", Filled(8, 8, 0xFF00FF00), QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(target->InsertLayerWithImage("Older", Filled(8, 8, 0xFF00FF00), QPoint(), 0, 1.0, 1));
    reader.ReadInto(Path(QStringLiteral("missing.png")), QByteArray(), target, false, nullptr);
    EXPECT_EQ(target->GetLayerCount(), 3u);
    reader.ReadInto(file, QByteArray("kept"), target, false, nullptr);
    EXPECT_EQ(reader.GetStatus(), 0);
    EXPECT_EQ(target->GetLayerCount(), 2u);
    EXPECT_EQ(target->GetDocumentSize(), QSize(4, 2));
    EXPECT_EQ(reader.GetOptions(), "kept");
}

// A step that does not come back from the library: Cancel answers at once,
// as a cancelled read, while the step is still held; once it comes back, its
// result and its progress go nowhere, whether or not the reader is still
// there, and the reader reads the next file as before.
TEST_F(VLCodecsReaderTest, CancelLeavesAStepHeldInTheLibraryBehind)
{
    VL_REQUIRE_TOOL(convert, "convert");
    const QString file = Make(convert, {}, QStringLiteral("held.png"));
    VLCodecsReadProcessor::SetStepHook(HoldInLibraryAt);
    struct Case
    {
        const char* step;
        bool keepReader;
    };
    const Case cases[] = {{"decode", false}, {"decode", true}, {"copy", false}, {"copy", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.keepReader ? ", reader kept" : ", reader gone"));
        g_held.gate.tryAcquire(g_held.gate.available());
        g_held.left = false;
        g_held.at = c.step;
        const int documents = KTDocumentFactory::Instance()->CreatedDocuments().size();
        auto reader = std::make_unique<VLCodecsReader>();
        EXPECT_EQ(reader->ReadDocument(file, true, nullptr), nullptr);
        EXPECT_EQ(reader->GetStatus(), 1);
        EXPECT_FALSE(g_held.left) << "the reader waited for the step";
        g_held.at = nullptr;
        std::weak_ptr<VLCodecsReadProcessor> job;
        {
            std::lock_guard<std::mutex> lock(g_held.mutex);
            job = g_held.job;
        }
        QSignalSpy range(reader.get(), &VLImageFileReader::ReadProgressRangeChanged);
        QSignalSpy value(reader.get(), &VLImageFileReader::ReadProgressChanged);
        QSignalSpy stage(reader.get(), &VLImageFileReader::ProgressStageChanged);
        if (!c.keepReader)
            reader.reset();

        g_held.gate.release();
        while (!job.expired())
            QThread::yieldCurrentThread();
        QCoreApplication::processEvents();
        EXPECT_EQ(KTDocumentFactory::Instance()->CreatedDocuments().size(), documents);
        if (!reader)
            continue;
        EXPECT_EQ(range.count(), 0);
        EXPECT_EQ(value.count(), 0);
        EXPECT_EQ(stage.count(), 0);
        EXPECT_EQ(reader->GetStatus(), 1);
        KTDocumentInterface* document = reader->ReadDocument(file, true, nullptr);
        EXPECT_EQ(reader->GetStatus(), 0);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetDocumentSize(), QSize(4, 2));
    }
}
