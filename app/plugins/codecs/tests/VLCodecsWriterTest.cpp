// The general writer: options blocks and option dialogs turned into the
// files' own settings (read back by the image library's tools), format
// properties, flattened documents, and writes that end badly leaving the
// file they would replace as it was.

#include "VLBitmapTestSupport.h"
#include "VLCodecsTestSupport.h"

#include "VLCodecsReadProcessor.h"
#include "VLCodecsReader.h"
#include "VLCodecsWriteProcessor.h"
#include "VLCodecsWriter.h"
#include "VLSaveFile.h"

#include <VLFileSizeLimit.h>
#include <VLOpacityThreadGate.h>
#include <KTBlendingThread.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTKernelTesting.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>
#include <KTPopupInfo.h>
#include <VLApplication.h>
#include <VLEXIFElement.h>
#include <VLJPEGCompressionSettings.h>
#include <VLPNGCompressionSettings.h>
#include <VLTIFFCompressionDialog.h>
#include <VLTIFFCompressionSettings.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <Magick++.h>

#include <algorithm>
#include <cmath>

using namespace VLBitmapTest;

namespace {

// A picture with every kind of pixel: gradients, transparency, pure colours.
VLImage<KTRGBA32i, 128, 128> Picture(int width, int height)
{
    VLImage<KTRGBA32i, 128, 128> image(width, height, false);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int alpha = (x + y) % 3 == 0 ? 255 : (x * 7 + y) % 256;
            image.SetPixel(x, y, KTRGBA32i(x * 5 % 256, y * 3 % 256, (x ^ y) % 256, alpha));
        }
    }
    return image;
}

QString Identify(const QString& identify, const QString& format, const QString& file)
{
    QByteArray out;
    EXPECT_TRUE(RunTool(identify, {QStringLiteral("-format"), format, file}, &out)) << file.toStdString();
    return QString::fromUtf8(out).trimmed();
}

// A file as the image library reads it: its size and its pixels as bytes
// in the order map names ("RGB", "RGBA").
QSize LibraryPixels(const QString& file, const char* map, std::vector<uchar>* bytes)
{
    Magick::Image back;
    back.read(file.toStdString());
    const QSize size(int(back.columns()), int(back.rows()));
    bytes->resize(size_t(size.width()) * size_t(size.height()) * qstrlen(map));
    back.write(0, 0, size_t(size.width()), size_t(size.height()), map, Magick::CharPixel, bytes->data());
    return size;
}

// A copy of a layer's image (the composite for 0), taken under the layer's
// read lock: the document's blending thread writes the composite.
VLImageRGBA32 LayerImage(KTDocumentInterface* document, uint index)
{
    KTDocumentLayerLockerForRead locker(document, index);
    const VLImageRGBA32* image = document->GetLayerImageForRead(index);
    return image ? *image : VLImageRGBA32();
}

// The tags of the EXIF block of a JPEG file, directory by directory (the
// main one, then the EXIF one), in the order the file lists them.
QList<QList<int>> ExifTags(const QByteArray& jpeg)
{
    const int at = jpeg.indexOf(QByteArray("Exif\0\0II", 8));
    if (at < 0)
        return {};
    const QByteArray tiff = jpeg.mid(at + 6);
    const auto u16 = [&tiff](int i) { return int(uchar(tiff[i])) | int(uchar(tiff[i + 1])) << 8; };
    const auto u32 = [&](int i) { return u16(i) | u16(i + 2) << 16; };
    QList<QList<int>> directories;
    int directory = u32(4);
    while (directory > 0 && directory + 2 <= tiff.size() && directories.size() < 2) {
        QList<int> tags;
        int next = 0;
        for (int i = 0; i < u16(directory); ++i) {
            const int entry = directory + 2 + 12 * i;
            tags << u16(entry);
            if (u16(entry) == 0x8769)
                next = u32(entry + 8);
        }
        directories << tags;
        directory = next;
    }
    return directories;
}

VLCodecsWriter* g_cancelTarget = nullptr;

void CancelAtRows(VLCodecsWriteProcessor&, const char* step)
{
    if (qstrcmp(step, "rows") == 0 && g_cancelTarget)
        g_cancelTarget->Cancel();
}

void CancelWhenWritten(VLCodecsWriteProcessor&, const char* step)
{
    if (qstrcmp(step, "written") == 0 && g_cancelTarget)
        g_cancelTarget->Cancel();
}

QString g_spaceAskedFor;
quint64 NoSpace(const QString& path)
{
    g_spaceAskedFor = path;
    return 1000;
}

// An adjustment that changes nothing, or whose composition fails (the tile
// memory running out, say) while it is told to.
class FailingAdjustment : public VLAdjustment
{
public:
    QString GetPluginName() const override { return QStringLiteral("Failing"); }
    QString GetPluginID() const override { return QStringLiteral("{44444444-0000-0000-0000-000000000002}"); }
    QString GetName() const override { return QStringLiteral("Failing"); }
    QString GetID() const override { return QStringLiteral("{44444444-0000-0000-0000-000000000001}"); }
    int GetFlags() const override { return MayBeLayer; }
    QString CreateSession() override { return QStringLiteral("s"); }
    bool ReleaseSession(const QString&) override { return true; }
    VLAdjustmentJob* StartJob(const QString&, RGBAImage*, const QRect&, const QSize&) override
    {
        if (failing)
            throw std::bad_alloc();
        return nullptr;
    }
    std::atomic<bool> failing{false};
};

} // namespace

class VLCodecsWriterTest : public VLCodecsDocumentTest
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
        // Notices of the option dialogs go away by their own timers, which
        // no event loop runs here.
        QList<KTPopupInfo*> notices;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* notice = qobject_cast<KTPopupInfo*>(widget))
                notices.append(notice);
        }
        qDeleteAll(notices);
        VLCodecsWriteProcessor::SetStepHook(nullptr);
        VLCodecsWriteProcessor::SetSpaceQuery(nullptr);
        g_cancelTarget = nullptr;
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        VLCodecsDocumentTest::TearDown();
    }
    QString Path(const QString& name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
};

TEST_F(VLCodecsWriterTest, PNGAndTIFFKeepEveryPixel)
{
    const VLImage<KTRGBA32i, 128, 128> picture = Picture(67, 41);
    VLTIFFCompressionSettings lzw;
    lzw.m_compression = 2;
    const std::pair<const char*, QByteArray> files[] = {
        {"exact.png", QByteArray()}, {"exact.tif", lzw.Serialize()}, {"plain.tiff", QByteArray()}};
    // Pixels in the library's memory, and on its disk (where rows are
    // copied one at a time instead of from one block).
    const MagickCore::MagickSizeType memory = MagickCore::GetMagickResourceLimit(MagickCore::MemoryResource);
    const MagickCore::MagickSizeType map = MagickCore::GetMagickResourceLimit(MagickCore::MapResource);
    for (bool onDisk : {false, true})
    for (const auto& file : files) {
        MagickCore::SetMagickResourceLimit(MagickCore::MemoryResource, onDisk ? 0 : memory);
        MagickCore::SetMagickResourceLimit(MagickCore::MapResource, onDisk ? 0 : map);
        VLCodecsWriter writer;
        writer.WriteImage(picture, file.second, Path(QString::fromLatin1(file.first)), false, nullptr);
        ASSERT_EQ(writer.GetStatus(), 0) << file.first;
        EXPECT_TRUE(writer.GetOptions().isEmpty());
        VLCodecsReader reader;
        const VLImage<KTRGBA32i, 128, 128> back = reader.ReadImage(Path(QString::fromLatin1(file.first)), false, nullptr);
        ASSERT_EQ(reader.GetStatus(), 0) << file.first;
        ASSERT_EQ(back.Size(), picture.Size());
        int differing = 0;
        for (int y = 0; y < 41; ++y) {
            for (int x = 0; x < 67; ++x) {
                const quint32 want = quint32(picture.GetPixel(x, y));
                const quint32 got = quint32(back.GetPixel(x, y));
                // Associated alpha in TIFF rounds colours under partial
                // transparency; alpha itself and opaque pixels are exact.
                const bool opaque = (want >> 24) == 255;
                if ((got >> 24) != (want >> 24) || (opaque && got != want))
                    ++differing;
                else if (!opaque && (want >> 24) > 0 && QString::fromLatin1(file.first).endsWith(".png") && got != want)
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << file.first << (onDisk ? " on disk" : " in memory");
    }
    MagickCore::SetMagickResourceLimit(MagickCore::MemoryResource, memory);
    MagickCore::SetMagickResourceLimit(MagickCore::MapResource, map);
}

// A flat image never written has no buffer yet (all of it reads as zero):
// it saves as a transparent picture, and over white where alpha is dropped.
TEST_F(VLCodecsWriterTest, AFlatImageNeverWrittenSavesAsTransparent)
{
    const VLImage<KTRGBA32i, 128, 128> empty(23, 9, false);
    ASSERT_EQ(empty.ConstBits(), nullptr);
    const struct
    {
        const char* name;
        quint32 pixel;
    } cases[] = {{"blank.png", 0u}, {"blank.tif", 0u}, {"blank.ppm", 0xffffffffu}};
    for (const auto& c : cases) {
        VLCodecsWriter writer;
        writer.WriteImage(empty, QByteArray(), Path(QString::fromLatin1(c.name)), false, nullptr);
        ASSERT_EQ(writer.GetStatus(), 0) << c.name;
        VLCodecsReader reader;
        const VLImage<KTRGBA32i, 128, 128> back = reader.ReadImage(Path(QString::fromLatin1(c.name)), false, nullptr);
        ASSERT_EQ(back.Size(), empty.Size()) << c.name;
        int differing = 0;
        for (int y = 0; y < back.Height(); ++y) {
            for (int x = 0; x < back.Width(); ++x)
                differing += quint32(back.GetPixel(x, y)) != c.pixel;
        }
        EXPECT_EQ(differing, 0) << c.name;
    }
}

TEST_F(VLCodecsWriterTest, FormatsWithoutAlphaShowThePictureOverWhite)
{
    // PPM keeps every byte, so the matte is checked exactly there.
    const VLImage<KTRGBA32i, 128, 128> picture = Picture(67, 41);
    {
        VLCodecsWriter writer;
        writer.WriteImage(picture, QByteArray(), Path("flat.ppm"), false, nullptr);
        ASSERT_EQ(writer.GetStatus(), 0);
        Magick::Image back;
        back.read(Path("flat.ppm").toStdString());
        ASSERT_EQ(back.columns(), 67u);
        std::vector<uchar> rgb(67 * 41 * 3);
        back.write(0, 0, 67, 41, "RGB", Magick::CharPixel, rgb.data());
        int differing = 0;
        for (int y = 0; y < 41; ++y) {
            for (int x = 0; x < 67; ++x) {
                const quint32 p = quint32(picture.GetPixel(x, y));
                const unsigned alpha = p >> 24;
                for (int c = 0; c < 3; ++c) {
                    const unsigned value = (p >> (16 - 8 * c)) & 0xff;
                    const unsigned want = (value * alpha + 255 * (255 - alpha) + 127) / 255;
                    differing += rgb[size_t((y * 67 + x) * 3 + c)] != want;
                }
            }
        }
        EXPECT_EQ(differing, 0);
    }
    // JPEG: a transparent square comes out white, not in the colour its
    // invisible pixels hold; a half-transparent red one pink; an opaque one
    // unchanged.
    VLImage<KTRGBA32i, 128, 128> squares(48, 16, false);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 48; ++x)
            squares.SetPixel(x, y, KTRGBA32i(255, 0, 0, x < 16 ? 0 : x < 32 ? 128 : 255));
    }
    VLCodecsWriter writer;
    writer.WriteImage(squares, QByteArray(), Path("squares.jpg"), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    VLCodecsReader reader;
    const VLImage<KTRGBA32i, 128, 128> back = reader.ReadImage(Path("squares.jpg"), false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    // A PNG without alpha, exactly.
    VLPNGCompressionSettings rgb;
    rgb.m_colorType = VLPNGCompressionSettings::RGBColor;
    rgb.m_compression = 6;
    writer.WriteImage(squares, rgb.Serialize(), Path("squares.png"), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    const VLImage<KTRGBA32i, 128, 128> png = reader.ReadImage(Path("squares.png"), false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    EXPECT_EQ(quint32(png.GetPixel(8, 8)), 0xFFFFFFFFu);
    EXPECT_EQ(quint32(png.GetPixel(24, 8)), 0xFFFF7F7Fu);
    EXPECT_EQ(quint32(png.GetPixel(40, 8)), 0xFFFF0000u);
    const struct
    {
        int x;
        int red, green, blue;
    } centres[] = {{8, 255, 255, 255}, {24, 255, 127, 127}, {40, 255, 0, 0}};
    for (const auto& c : centres) {
        const quint32 got = quint32(back.GetPixel(c.x, 8));
        EXPECT_NEAR(int((got >> 16) & 0xff), c.red, 6) << c.x;
        EXPECT_NEAR(int((got >> 8) & 0xff), c.green, 6) << c.x;
        EXPECT_NEAR(int(got & 0xff), c.blue, 6) << c.x;
    }
}

// Every way to a file without alpha shows the picture over white: the
// encoders of the image library drop alpha (grey files, RGB files it writes
// interlaced or made smaller by an export size, bilevel files) and would
// show the colour transparent pixels keep unseen, or black.
TEST_F(VLCodecsWriterTest, FilesWithoutAlphaShowTransparentPartsWhite)
{
    // Transparent black, transparent with a hidden blue, opaque black.
    VLImage<KTRGBA32i, 128, 128> squares(48, 16, false);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 48; ++x)
            squares.SetPixel(x, y, KTRGBA32i(x < 16 ? 0x00000000u : x < 32 ? 0x000000FFu : 0xFF000000u));
    }
    VLPNGCompressionSettings rgb;
    rgb.m_colorType = VLPNGCompressionSettings::RGBColor;
    VLPNGCompressionSettings interlaced = rgb;
    interlaced.m_interlace = 1;
    VLPNGCompressionSettings grey;
    grey.m_colorType = VLPNGCompressionSettings::GrayscaleColor;
    VLTIFFCompressionSettings greyTiff;
    greyTiff.m_colorSpace = VLTIFFCompressionSettings::GrayscaleSpace;
    const struct
    {
        const char* name;
        QByteArray options;
        bool smaller;
    } cases[] = {{"bilevel.xbm", QByteArray(), false},
                 {"interlaced.png", interlaced.Serialize(), false},
                 {"smaller.png", rgb.Serialize(), true},
                 {"grey.png", grey.Serialize(), false},
                 {"grey.tif", greyTiff.Serialize(), false}};
    for (const auto& c : cases) {
        VLCodecsWriter writer;
        if (c.smaller)
            writer.SetFormatProperty(QStringLiteral("png"), VLImageFileWriter::PropertyExportSize, QSize(24, 8));
        const QString file = Path(QString::fromLatin1(c.name));
        writer.WriteImage(squares, c.options, file, false, nullptr);
        ASSERT_EQ(writer.GetStatus(), 0) << c.name;
        std::vector<uchar> rgbBytes;
        const QSize size = LibraryPixels(file, "RGB", &rgbBytes);
        const int width = size.width();
        const int height = size.height();
        ASSERT_EQ(width, c.smaller ? 24 : 48) << c.name;
        const int centres[] = {8, 24, 40};
        const int expected[] = {255, 255, 0};
        for (int i = 0; i < 3; ++i) {
            const int x = centres[i] * width / 48;
            const uchar* p = &rgbBytes[size_t(((height / 2) * width + x) * 3)];
            EXPECT_EQ(QList<int>({p[0], p[1], p[2]}), QList<int>({expected[i], expected[i], expected[i]})) << c.name << " square " << i;
        }
    }
}

// A picture whose pixels are all grey (a black and white photograph) keeps
// the profile it was edited in: the file stays RGB, since a grey file cannot
// carry an RGB profile (readers drop it and show the picture in another
// colour space).
TEST_F(VLCodecsWriterTest, AGreyPictureKeepsItsProfile)
{
    VL_REQUIRE_TOOL(identify, "identify");
    VLCMSProfile adobe;
    if (!adobe.Load(QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc")))
        GTEST_SKIP() << "the free ICC profiles are missing";
    VLImage<KTRGBA32i, 128, 128> grey(32, 8, false);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 32; ++x)
            grey.SetPixel(x, y, KTRGBA32i(x * 8, x * 8, x * 8, 255));
    }
    grey.SetProfile(adobe);
    VLJPEGCompressionSettings jpeg;
    jpeg.m_quality = 90;
    const std::pair<const char*, bool> cases[] = {
        {"options.jpg", true}, {"plain.jpg", false}, {"plain.tif", false}};
    for (const auto& c : cases) {
        const QString file = Path(QString::fromLatin1(c.first));
        VLCodecsWriter writer;
        if (c.second)
            writer.WriteImage(grey, jpeg.Serialize(), file, false, nullptr);
        else
            writer.WriteImage(grey, file, false, nullptr);
        ASSERT_EQ(writer.GetStatus(), 0) << c.first;
        EXPECT_EQ(Identify(identify, QStringLiteral("%[colorspace]"), file).toStdString(), "sRGB") << c.first;
        VLCodecsReader reader;
        VLCodecsReadProcessor job(file, &reader);
        job.Read();
        EXPECT_TRUE(job.GetEmbeddedProfile() == adobe) << c.first;
    }
}

// What other programs show: the files read back by Qt's own readers, not
// the program's, at sizes that end the encoders' bands and strips part way.
TEST_F(VLCodecsWriterTest, OtherReadersSeeWhatWasSaved)
{
    VLTIFFCompressionSettings none;
    none.m_compression = VLTIFFCompressionSettings::NoCompression;
    VLTIFFCompressionSettings lzw;
    lzw.m_compression = VLTIFFCompressionSettings::LZWCompression;
    const std::pair<const char*, QByteArray> files[] = {
        {"straight.png", QByteArray()}, {"none.tif", none.Serialize()},   {"packbits.tif", QByteArray()},
        {"lzw.tif", lzw.Serialize()},   {"straight.bmp", QByteArray()}, {"flat.ppm", QByteArray()}};
    // Channel by channel; TIFF files hold colours premultiplied, which Qt
    // keeps (within a rounding), PPM the picture over white.
    const auto premultiplied = [](quint32 p) {
        const quint32 a = p >> 24;
        quint32 out = a << 24;
        for (int shift : {0, 8, 16})
            out |= ((((p >> shift) & 0xff) * a + 127) / 255) << shift;
        return out;
    };
    const auto overWhite = [](quint32 p) {
        const quint32 a = p >> 24;
        quint32 out = 0xff000000u;
        for (int shift : {0, 8, 16})
            out |= ((((p >> shift) & 0xff) * a + 255 * (255 - a) + 127) / 255) << shift;
        return out;
    };
    const auto near = [](quint32 a, quint32 b) {
        for (int shift : {0, 8, 16, 24}) {
            if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 1)
                return false;
        }
        return true;
    };
    for (const QSize size : {QSize(1, 1), QSize(1, 37), QSize(37, 1), QSize(300, 1000)}) {
        const VLImage<KTRGBA32i, 128, 128> picture = Picture(size.width(), size.height());
        for (const auto& file : files) {
            const QString name = Path(QString::fromLatin1(file.first));
            VLCodecsWriter writer;
            writer.WriteImage(picture, file.second, name, false, nullptr);
            ASSERT_EQ(writer.GetStatus(), 0) << file.first;
            QImageReader reader(name);
            const QImage back = reader.read();
            ASSERT_EQ(back.size(), size) << file.first << " " << reader.errorString().toStdString();
            const bool tiff = name.endsWith(QLatin1String(".tif"));
            const bool ppm = name.endsWith(QLatin1String(".ppm"));
            const QImage seen = back.convertToFormat(tiff ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
            int differing = 0;
            for (int y = 0; y < size.height(); ++y) {
                const auto* row = reinterpret_cast<const quint32*>(seen.constScanLine(y));
                for (int x = 0; x < size.width(); ++x) {
                    const quint32 want = quint32(picture.GetPixel(x, y));
                    if (tiff)
                        differing += !near(row[x], premultiplied(want));
                    else if (ppm)
                        differing += row[x] != overWhite(want);
                    else
                        differing += row[x] != want;
                }
            }
            EXPECT_EQ(differing, 0) << file.first << " " << size.width() << "x" << size.height();
        }
    }
}

// The documents of these tests compose only when a test asks: no pass of
// the blending thread (the one a size change asks for among them) can end
// after a test's own rebuild and replace the composite it compares with.
TEST_F(VLCodecsDocumentTest, ATestsDocumentComposesOnlyWhenTheTestAsks)
{
    KTDocumentInterface* document = NewDocument(QSize(40, 30));
    auto* thread = document->findChild<KTBlendingThread*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(thread->isRunning());
}

// A layered document saved to a flat format: the file is the composite the
// canvas shows (a hidden layer left out, a mask, opacities and a group
// applied), and the document stays as it was. Opacities still on their way
// on the opacity thread count in the rebuild as in the file: the thread is
// held until the composite is made, so they surely are not applied by then.
TEST_F(VLCodecsWriterTest, AFlatFileIsTheDocumentsComposite)
{
    KTDocumentInterface* document = NewDocument(QSize(40, 30));
    VLImageRGBA32 ground(40, 30, true);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x)
            ground.SetPixel(x, y, KTRGBA32i(x * 6, y * 8, 90, x < 20 ? 255 : 140));
    }
    ASSERT_TRUE(document->InsertLayerWithImage("Ground", ground, QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(document->InsertLayerWithImage("Grouped", Filled(20, 20, 0xFF2040FF), QPoint(10, 5), 0, 0.8, 1));
    ASSERT_TRUE(document->CreateGroupFromLayers("Group", 0, QColor(), 0.5, {1}, 1));
    ASSERT_TRUE(document->InsertLayerWithImage("Masked", Filled(24, 16, 0xC0FF0000), QPoint(4, 8), 0, 0.6, 1));
    VLImageRGBA32 mask(40, 30, true);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x)
            mask.SetPixel(x, y, KTRGBA32i(x * 6, x * 6, x * 6, 255));
    }
    ASSERT_TRUE(document->CreateLayerMask(1, mask, false));
    ASSERT_TRUE(document->InsertLayerWithImage("Hidden", Filled(40, 30, 0xFF00FF00), QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(document->SetLayerVisible(1, false));
    // Table: 1 Hidden, 2 Masked, 3 Group, 4 Grouped, 5 Ground.
    std::atomic<bool> stop{false};
    VLTest::OpacityThreadGate gate(document);
    ASSERT_TRUE(gate.IsHolding());
    ASSERT_TRUE(document->SetLayerOpacity(2, 0.35));
    ASSERT_TRUE(document->SetLayerOpacity(3, 0.9));
    document->RebuildComposition(stop);
    // Each layer's visibility, opacity, mask and pixels.
    const auto state = [document] {
        QList<QVariant> values;
        std::vector<VLImageRGBA32> images;
        for (uint i = 1; i < document->GetLayerCount(); ++i) {
            values << document->IsLayerVisible(i) << document->GetLayerOpacity(i) << document->HasLayerMask(i);
            images.push_back(LayerImage(document, i));
        }
        return std::make_pair(values, images);
    };
    const auto before = state();
    const VLImageRGBA32 composite = LayerImage(document, 0);
    gate.Open();

    VLCodecsWriter writer;
    writer.WriteDocument(document, Path(QStringLiteral("layers.png")), QByteArray(), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    std::vector<uchar> rgba;
    ASSERT_EQ(LibraryPixels(Path(QStringLiteral("layers.png")), "RGBA", &rgba), QSize(40, 30));
    int differing = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const uchar* p = &rgba[size_t((y * 40 + x) * 4)];
            const quint32 got = quint32(p[3]) << 24 | quint32(p[0]) << 16 | quint32(p[1]) << 8 | p[2];
            differing += got != quint32(composite.GetPixel(x, y));
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(state() == before);
    document->RebuildComposition(stop);
    EXPECT_TRUE(LayerImage(document, 0) == composite);
}

TEST_F(VLCodecsWriterTest, OptionsReachTheFiles)
{
    VL_REQUIRE_TOOL(identify, "identify");
    const VLImage<KTRGBA32i, 128, 128> picture = Picture(64, 48);
    struct Case
    {
        const char* name;
        QByteArray options;
        const char* format;
        const char* expected;
    };
    VLPNGCompressionSettings rgb;
    rgb.m_colorType = 2;
    rgb.m_compression = 9;
    VLPNGCompressionSettings grey;
    grey.m_colorType = 0;
    VLPNGCompressionSettings interlaced;
    interlaced.m_interlace = 1;
    VLJPEGCompressionSettings jpeg;
    jpeg.m_quality = 42;
    jpeg.m_progressive = true;
    jpeg.m_dctMethod = 0;
    VLTIFFCompressionSettings packBits;
    VLTIFFCompressionSettings none;
    none.m_compression = 0;
    VLTIFFCompressionSettings lzw;
    lzw.m_compression = 2;
    const Case cases[] = {
        {"default.png", QByteArray(), "%[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig] %[interlace]",
         "6 8 None"},
        {"rgb.png", rgb.Serialize(), "%[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig]", "2 8"},
        {"grey.png", grey.Serialize(), "%[colorspace]", "Gray"},
        {"interlaced.png", interlaced.Serialize(), "%[png:IHDR.interlace_method]", "1 (Adam7 method)"},
        {"quality.jpg", jpeg.Serialize(), "%Q %[interlace]", "42 JPEG"},
        {"kind.jfif", jpeg.Serialize(), "%m %Q", "JPEG 42"},
        {"packbits.tif", packBits.Serialize(), "%C", "RLE"},
        {"none.tif", none.Serialize(), "%C", "None"},
        {"lzw.tiff", lzw.Serialize(), "%C", "LZW"},
        {"plain.bmp", QByteArray("ignored"), "%m %wx%h", "BMP 64x48"},
        {"plain.gif", QByteArray(), "%m %wx%h", "GIF 64x48"},
        {"plain.webp", QByteArray(), "%m %wx%h", "WEBP 64x48"},
    };
    for (const Case& c : cases) {
        VLCodecsWriter writer;
        writer.WriteImage(picture, c.options, Path(QString::fromLatin1(c.name)), false, nullptr);
        ASSERT_EQ(writer.GetStatus(), 0) << c.name;
        EXPECT_EQ(Identify(identify, QString::fromLatin1(c.format), Path(QString::fromLatin1(c.name))),
                  QString::fromLatin1(c.expected))
            << c.name;
    }
    EXPECT_TRUE(ReadFile(Path(QStringLiteral("kind.jfif"))).startsWith("\xFF\xD8\xFF"));

    // Profiles: embedded where the options ask for it.
    VLImage<KTRGBA32i, 128, 128> tagged = picture;
    VLCMSProfile adobe;
    if (!adobe.Load(QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc")))
        GTEST_SKIP() << "the free ICC profiles are missing";
    tagged.SetProfile(adobe);
    VLTIFFCompressionSettings cmyk;
    cmyk.m_colorSpace = 2;
    VLPNGCompressionSettings noProfile;
    noProfile.m_embedICCProfile = false;
    const std::tuple<const char*, QByteArray, bool> profiles[] = {
        {"profile.tif", packBits.Serialize(), true}, {"cmyk.tif", cmyk.Serialize(), false},
        {"profile.png", QByteArray(), true},          {"noprofile.png", noProfile.Serialize(), false},
        {"profile.jpg", QByteArray(), true}};
    for (const auto& p : profiles) {
        const QString file = Path(QString::fromLatin1(std::get<0>(p)));
        VLCodecsWriter writer;
        writer.WriteImage(tagged, std::get<1>(p), file, false, nullptr);
        ASSERT_EQ(writer.GetStatus(), 0) << std::get<0>(p);
        VLCodecsReader reader;
        VLCodecsReadProcessor job(file, &reader);
        job.Read();
        EXPECT_EQ(job.GetEmbeddedProfile() == adobe, std::get<2>(p)) << std::get<0>(p);
    }
    EXPECT_EQ(Identify(identify, QStringLiteral("%[colorspace]"), Path(QStringLiteral("cmyk.tif"))), "CMYK");
}

// A photograph saved as JPEG keeps its camera data, by Save (stored options)
// as by Save As. What described the old file stays behind: its orientation
// (the pixels were turned upright when read), its sizes, its maker notes. A
// picture whose only data are dates gets no block: the reader fills dates in
// from the file's own times.
TEST_F(VLCodecsWriterTest, JPEGKeepsTheCameraData)
{
    const QList<VLEXIFElement> camera = {
        {9, QStringLiteral("TestCam")},   {10, QStringLiteral("Model 7")},
        {12, QStringLiteral("6")},        {38, QStringLiteral("1/250")},
        {39, QStringLiteral("28/10")},    {44, QStringLiteral("400")},
        {47, QStringLiteral("2024:05:06 07:08:09")},
        {54, QStringLiteral("-1/3")},     {60, QStringLiteral("2.8")},
        {61, QStringLiteral("binary")},   {68, QStringLiteral("6000")},
        {59, QStringLiteral("not a number")}};
    const auto read = [this](const QString& name) {
        VLCodecsReader reader;
        const VLImage<KTRGBA32i, 128, 128> back = reader.ReadImage(Path(name), false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 0) << name.toStdString();
        QMap<int, QString> texts;
        for (const VLEXIFElement& element : back.GetEXIF())
            texts.insert(element.GetType(), element.GetValue().toString());
        return texts;
    };

    KTDocumentInterface* document = NewDocument(QSize(30, 20));
    ASSERT_TRUE(document->InsertLayerWithImage("Layer", Filled(30, 20, 0xFF804020), QPoint(), 0, 1.0, 1));
    document->SetExif(camera);
    VLCodecsWriter writer;
    for (const char* name : {"save.jpg", "saveas.jpg"}) {
        if (QByteArray(name) == "save.jpg")
            writer.WriteDocument(document, Path(QString::fromLatin1(name)), QByteArray(), false, nullptr);
        else
            writer.WriteDocument(document, Path(QString::fromLatin1(name)), false, nullptr);
        ASSERT_EQ(writer.GetStatus(), 0) << name;
        const QMap<int, QString> texts = read(QString::fromLatin1(name));
        EXPECT_EQ(texts.value(9), "TestCam") << name;
        EXPECT_EQ(texts.value(10), "Model 7");
        EXPECT_EQ(texts.value(38), "1/250");
        EXPECT_EQ(texts.value(39), "28/10");
        EXPECT_EQ(texts.value(44), "400");
        EXPECT_EQ(texts.value(47), "2024:05:06 07:08:09");
        EXPECT_EQ(texts.value(54), "-1/3");
        EXPECT_EQ(texts.value(60), "2800/1000");
        for (int absent : {12, 59, 61, 68})
            EXPECT_FALSE(texts.contains(absent)) << name << " " << absent;
    }

    VLImage<KTRGBA32i, 128, 128> dated = Picture(20, 10);
    dated.SetEXIF({{22, QStringLiteral("2020:01:01 00:00:00")}, {47, QStringLiteral("2020:01:01 00:00:00")}});
    writer.WriteImage(dated, QByteArray(), Path(QStringLiteral("dated.jpg")), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    EXPECT_TRUE(read(QStringLiteral("dated.jpg")).isEmpty());

    // Each directory lists its entries in ascending tag order, as the TIFF
    // structure of the block requires.
    const QList<QList<int>> tags = ExifTags(ReadFile(Path(QStringLiteral("save.jpg"))));
    ASSERT_EQ(tags.size(), 2);
    for (const QList<int>& directory : tags) {
        QList<int> sorted = directory;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(directory, sorted);
    }
}

// A JPEG's XMP packet and IPTC record stay with a save of its document into
// JPEG, by Save (over the file itself) as by Save As; another source format
// has none to give, and a PNG target takes none.
TEST_F(VLCodecsWriterTest, JPEGKeepsTheSourcesXMPAndIPTC)
{
    const std::string xmp = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                            "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                            "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                            "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:creator>Velmora test</dc:creator>"
                            "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    // One IPTC dataset, 2:80 (by-line), in its resource block.
    const std::string byline("\x1c\x02\x50\x00\x0a" "IPTC Maker", 15);
    std::string resource = "8BIM";
    resource += std::string("\x04\x04", 2) + std::string("\0\0", 2);
    resource += std::string("\0\0\0", 3) + char(byline.size()) + byline;
    if (resource.size() % 2)
        resource += '\0';
    const QString source = Path(QStringLiteral("source.jpg"));
    {
        const std::vector<unsigned char> red(30 * 20 * 3, 200);
        Magick::Image image;
        image.read(30, 20, "RGB", Magick::CharPixel, red.data());
        image.magick("JPEG");
        image.profile("XMP", Magick::Blob(xmp.data(), xmp.size()));
        image.profile("8BIM", Magick::Blob(resource.data(), resource.size()));
        image.write(QFile::encodeName(source).toStdString());
    }
    const auto profile = [](const QString& file, const char* name) {
        Magick::Image image;
        image.ping(QFile::encodeName(file).toStdString());
        const Magick::Blob blob = image.profile(name);
        return std::string(static_cast<const char*>(blob.data()), blob.length());
    };
    ASSERT_EQ(profile(source, "XMP"), xmp) << "the fixture carries the packet";
    ASSERT_NE(profile(source, "8BIM").find("IPTC Maker"), std::string::npos);

    KTDocumentInterface* document = NewDocument(QSize(30, 20));
    ASSERT_TRUE(document->InsertLayerWithImage("Layer", Filled(30, 20, 0xFF804020), QPoint(), 0, 1.0, 1));
    document->SetDocumentFile(QFileInfo(source));
    VLCodecsWriter writer;
    writer.WriteDocument(document, Path(QStringLiteral("saveas.jpg")), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    writer.WriteDocument(document, source, QByteArray(), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    writer.WriteDocument(document, Path(QStringLiteral("flat.png")), QByteArray(), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    for (const char* name : {"saveas.jpg", "source.jpg"}) {
        EXPECT_EQ(profile(Path(QString::fromLatin1(name)), "XMP"), xmp) << name;
        EXPECT_NE(profile(Path(QString::fromLatin1(name)), "8BIM").find("IPTC Maker"), std::string::npos) << name;
    }
    EXPECT_TRUE(profile(Path(QStringLiteral("flat.png")), "XMP").empty());

    document->SetDocumentFile(QFileInfo(Path(QStringLiteral("flat.png"))));
    writer.WriteDocument(document, Path(QStringLiteral("fromflat.jpg")), QByteArray(), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    EXPECT_TRUE(profile(Path(QStringLiteral("fromflat.jpg")), "XMP").empty());
}

TEST_F(VLCodecsWriterTest, FormatPropertiesAndFlags)
{
    VL_REQUIRE_TOOL(identify, "identify");
    VLCodecsWriter writer;
    const std::pair<const char*, int> flags[] = {{"JPG", 3}, {"jfif", 3}, {"png", 1}, {"bmp", 1}, {"tif", 0},
                                                 {"gif", 0}, {"velx", 0}};
    for (const auto& f : flags)
        EXPECT_EQ(writer.GetFormatFlags(QString::fromLatin1(f.first)), f.second) << f.first;

    writer.SetFormatProperty(QStringLiteral("PNG"), VLImageFileWriter::PropertyExportSize, QSize(800, 600));
    writer.SetFormatProperty(QStringLiteral("tiff"), VLImageFileWriter::PropertyExportSize, QSize(800, 600));
    writer.SetFormatProperty(QStringLiteral("png"), 7, QSize(10, 10));
    struct Case
    {
        QSize size;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {{QSize(4000, 1000), "wide.png", "800x200"},
                          // 199.85 rows: the nearest whole number, not the one below
                          {QSize(4003, 1000), "rounded.png", "800x200"},
                          {QSize(1000, 4003), "tall.png", "150x600"},
                          {QSize(500, 400), "small.png", "500x400"},
                          {QSize(4000, 1000), "wide.tiff", "4000x1000"}};
    for (const Case& c : cases) {
        VLImage<KTRGBA32i, 128, 128> image(c.size.width(), c.size.height(), false);
        image.Fill(KTRGBA32i(0xFF336699));
        writer.WriteImage(image, QByteArray(), Path(QString::fromLatin1(c.name)), false, nullptr);
        ASSERT_EQ(writer.GetStatus(), 0) << c.name;
        EXPECT_EQ(Identify(identify, QStringLiteral("%wx%h"), Path(QString::fromLatin1(c.name))),
                  QString::fromLatin1(c.expected))
            << c.name;
    }

    // A JPEG file size limit is honoured by the encoder.
    writer.SetFormatProperty(QStringLiteral("jpg"), VLImageFileWriter::PropertyExportFileSizeLimit, qint64(20000));
    VLJPEGCompressionSettings best;
    best.m_quality = 100;
    writer.WriteImage(Picture(600, 400), best.Serialize(), Path(QStringLiteral("limited.jpg")), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    EXPECT_LE(QFileInfo(Path(QStringLiteral("limited.jpg"))).size(), 20000);

    // Documents are written flattened, with their resolution.
    KTDocumentInterface* document = NewDocument(QSize(30, 20));
    ASSERT_TRUE(document->InsertLayerWithImage("Layer", Filled(30, 20, 0xFF804020), QPoint(), 0, 1.0, 1));
    std::atomic<bool> stop{false};
    document->RebuildComposition(stop);
    document->SetDPI(150);
    writer.WriteDocument(document, Path(QStringLiteral("document.png")), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    EXPECT_EQ(Identify(identify, QStringLiteral("%wx%h %[fx:p{3,3}.r*255]"), Path(QStringLiteral("document.png"))),
              "30x20 128");
    VLCodecsReader reader;
    KTDocumentInterface* back = reader.ReadDocument(Path(QStringLiteral("document.png")), false, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetDPI(), 150);

    // A resolution that is no positive number of dots per inch, or one too
    // large for an int, is written as none and reads back as 72.
    for (const double dpi : {-5.0, -2147483648.0, 3e9, std::nan("")}) {
        for (const char* name : {"odd.jpg", "odd.bmp", "odd.png", "odd.tif"}) {
            VLImage<KTRGBA32i, 128, 128> odd = Picture(8, 8);
            odd.SetDPI(dpi);
            writer.WriteImage(odd, QByteArray(), Path(QString::fromLatin1(name)), false, nullptr);
            ASSERT_EQ(writer.GetStatus(), 0) << name << " " << dpi;
            KTDocumentInterface* read = reader.ReadDocument(Path(QString::fromLatin1(name)), false, nullptr);
            ASSERT_NE(read, nullptr) << name << " " << dpi;
            EXPECT_EQ(read->GetDPI(), 72) << name << " " << dpi;
        }
    }

    // Names are written as they are, percent signs included.
    writer.WriteImage(Picture(8, 8), QByteArray(), Path(QStringLiteral("100%d [1].png")), false, nullptr);
    EXPECT_EQ(writer.GetStatus(), 0);
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("100%d [1].png"))));
    writer.WriteImage(Picture(8, 8), QByteArray(), Path(QStringLiteral("no-such-kind.doc")), false, nullptr);
    EXPECT_EQ(writer.GetStatus(), 2);
    EXPECT_EQ(VLCodecsWriter::DescribeCompressionSettings(QStringLiteral("gif"), QByteArray()), QString());
    EXPECT_EQ(VLCodecsWriter::DescribeCompressionSettings(QStringLiteral("jpg"), QByteArray()), "75%, fastest");
}

TEST_F(VLCodecsWriterTest, FailedWritesKeepTheOldFile)
{
    const QString target = Path(QStringLiteral("keep.png"));
    VLCodecsWriter writer;
    writer.WriteImage(Picture(32, 32), QByteArray(), target, false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    const QByteArray previous = ReadFile(target);
    const VLImage<KTRGBA32i, 128, 128> other = Picture(64, 64);
    auto onlyTarget = [&] { return QDir(m_folder.path()).entryList(QDir::Files) == QStringList{"keep.png"}; };

    // Cancelled before the pixels and after the new file was written.
    for (auto hook : {CancelAtRows, CancelWhenWritten}) {
        g_cancelTarget = &writer;
        VLCodecsWriteProcessor::SetStepHook(hook);
        writer.WriteImage(other, QByteArray(), target, false, nullptr);
        EXPECT_EQ(writer.GetStatus(), 4);
        EXPECT_EQ(ReadFile(target), previous);
        EXPECT_TRUE(onlyTarget());
    }
    VLCodecsWriteProcessor::SetStepHook(nullptr);

    // A full disk: 8 when the free space cannot hold the uncompressed image,
    // 2 otherwise.
    for (bool noSpace : {false, true}) {
        VLCodecsWriteProcessor::SetSpaceQuery(noSpace ? NoSpace : nullptr);
        {
            FileSizeLimit limit(100);
            ASSERT_TRUE(limit.Applied());
            writer.WriteImage(other, QByteArray(), target, false, nullptr);
        }
        EXPECT_EQ(writer.GetStatus(), noSpace ? 8 : 2);
        EXPECT_EQ(ReadFile(target), previous);
        EXPECT_TRUE(onlyTarget());
    }
    // The query measures the volume of the folder of the path it is given:
    // the target's folder, not its parent (another volume at a mount point).
    EXPECT_EQ(QFileInfo(g_spaceAskedFor).absolutePath(), QFileInfo(target).absolutePath());
    // The same through the TIFF library, which lays out the strips.
    const QString tiff = Path(QStringLiteral("keep.tif"));
    VLTIFFCompressionSettings lzw;
    lzw.m_compression = VLTIFFCompressionSettings::LZWCompression;
    writer.WriteImage(Picture(32, 32), lzw.Serialize(), tiff, false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    const QByteArray previousTiff = ReadFile(tiff);
    {
        FileSizeLimit limit(100);
        writer.WriteImage(other, lzw.Serialize(), tiff, false, nullptr);
    }
    EXPECT_EQ(writer.GetStatus(), 8);
    EXPECT_EQ(ReadFile(tiff), previousTiff);
    QFile::remove(tiff);
    VLCodecsWriteProcessor::SetSpaceQuery(nullptr);

    // A writing process killed before its new file replaced the old one.
    ASSERT_TRUE(KillSaveChildWhilePaused(target));
    EXPECT_EQ(ReadFile(target), previous);

    // A folder that does not exist: a write error.
    writer.WriteImage(other, QByteArray(), Path(QStringLiteral("no/folder/x.png")), false, nullptr);
    EXPECT_EQ(writer.GetStatus(), 2);
    writer.WriteImage(other, QByteArray(), target, false, nullptr);
    EXPECT_EQ(writer.GetStatus(), 0);
    EXPECT_NE(ReadFile(target), previous);
}

// A disk that fills during the write, though the free space looked ample:
// the full disk is reported (not a write error) through the band writers of
// PNG and TIFF and the image library's encoders alike, and the old file
// stays with nothing beside it.
TEST_F(VLCodecsWriterTest, ADiskThatFillsDuringTheWriteIsAFullDisk)
{
    const VLImage<KTRGBA32i, 128, 128> picture = Picture(64, 64);
    VLCodecsWriter writer;
    VLTIFFCompressionSettings lzw;
    lzw.m_compression = VLTIFFCompressionSettings::LZWCompression;
    const struct
    {
        const char* name;
        QByteArray options;
    } formats[] = {{"full.png", {}}, {"full.tif", lzw.Serialize()}, {"full.jpg", {}}, {"full.bmp", {}}};
    for (const auto& format : formats) {
        const QString target = Path(QString::fromLatin1(format.name));
        writer.WriteImage(Picture(8, 8), format.options, target, false, nullptr);
        ASSERT_EQ(writer.GetStatus(), 0) << format.name;
        const QByteArray previous = ReadFile(target);
        for (const qint64 room : {qint64(0), qint64(100)}) {
            VLSaveFile::SetSpaceLimit(room);
            writer.WriteImage(picture, format.options, target, false, nullptr);
            VLSaveFile::SetSpaceLimit(-1);
            EXPECT_EQ(writer.GetStatus(), 8) << format.name << " " << room;
            EXPECT_EQ(ReadFile(target), previous) << format.name;
        }
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{QString::fromLatin1(format.name)});
        QFile::remove(target);
    }
}

// Sizes a format refuses (WebP past 16383 pixels a side, a JPEG past its
// 65500, and anything past the image library's own width): a write error,
// the old file as it was, nothing left beside it.
TEST_F(VLCodecsWriterTest, SizesAFormatRefusesKeepTheOldFile)
{
    const std::pair<const char*, int> cases[] = {{"wide.webp", 16384}, {"wide.jpg", 70000}};
    for (const auto& c : cases) {
        const QString target = Path(QString::fromLatin1(c.first));
        VLCodecsWriter writer;
        writer.WriteImage(Picture(8, 8), QByteArray(), target, false, nullptr);
        ASSERT_EQ(writer.GetStatus(), 0) << c.first;
        const QByteArray previous = ReadFile(target);
        writer.WriteImage(Picture(c.second, 1), QByteArray(), target, false, nullptr);
        EXPECT_EQ(writer.GetStatus(), 2) << c.first;
        EXPECT_EQ(ReadFile(target), previous) << c.first;
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files).size(), 1) << c.first;
        QFile::remove(target);
    }
}

// A document is written as its layers compose at the moment of the write,
// never as the shared composite, which a pass of the blending thread that
// began before the change may still overwrite with the picture before it
// (held back here, so the composite shows that picture): a composition that
// fails then fails the write, and the old file stays.
TEST_F(VLCodecsWriterTest, DocumentsAreWrittenAsTheirLayersComposeNow)
{
    VLAdjustmentManager::InitInstance();
    FailingAdjustment adjustment;
    VLAdjustmentManager::GetInstance()->Register(&adjustment);
    KTDocumentInterface* document = NewDocument(QSize(16, 12));
    ASSERT_TRUE(document->InsertLayerWithImage("Layer", Filled(16, 12, 0xFF0000FF), QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(document->InsertAdjustmentLayer("Tone", 1, &adjustment));
    const QString target = Path(QStringLiteral("layers.png"));
    VLCodecsWriter writer;
    writer.WriteDocument(document, target, false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    const QByteArray previous = ReadFile(target);
    VLCodecsReader reader;
    EXPECT_EQ(quint32(reader.ReadImage(target, false, nullptr).GetPixel(5, 5)), 0xFF0000FFu);

    document->SuspendBlending(true, true);
    ASSERT_TRUE(document->SetLayerImage(2, Filled(16, 12, 0xFFFF0000)));
    adjustment.failing = true;
    writer.WriteDocument(document, target, false, nullptr);
    EXPECT_EQ(writer.GetStatus(), 2);
    EXPECT_EQ(ReadFile(target), previous);
    adjustment.failing = false;
    writer.WriteDocument(document, target, false, nullptr);
    EXPECT_EQ(writer.GetStatus(), 0);
    EXPECT_EQ(quint32(reader.ReadImage(target, false, nullptr).GetPixel(5, 5)), 0xFFFF0000u);
    document->SuspendBlending(false, true);

    for (KTDocumentInterface* created : KTDocumentFactory::Instance()->CreatedDocuments())
        KTDocumentFactory::Instance()->Release(created);
    VLAdjustmentManager::GetInstance()->Unregister(adjustment.GetID());
    VLAdjustmentManager::ReleaseInstance();
}

TEST_F(VLCodecsWriterTest, OptionDialogsAskOnceWhenTold)
{
    VL_REQUIRE_TOOL(identify, "identify");
    KTKernelTesting::SetEnabled(true);
    KTKernelTesting::Reset();
    VLApplication::SetTIFCompressionVisible(true);
    const VLImage<KTRGBA32i, 128, 128> picture = Picture(16, 16);
    VLCodecsWriter writer;

    // Without the prompt no dialog: the library's own defaults.
    writer.WriteImage(picture, Path(QStringLiteral("silent.tif")), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 0);

    // The dialog is cancelled: 4 and no file.
    KTKernelTesting::AnswerDialog(0);
    writer.WriteImage(picture, Path(QStringLiteral("cancelled.tif")), true, nullptr);
    EXPECT_EQ(writer.GetStatus(), 4);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("cancelled.tif"))));

    // LZW chosen, "Don't ask" checked: used now, defaults later without a
    // dialog.
    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "TIFF compression settings");
        dialog->findChild<QRadioButton*>(QStringLiteral("m_pLZW"))->setChecked(true);
        dialog->findChild<QCheckBox*>(QStringLiteral("m_pDontShow"))->setChecked(true);
        return 1;
    });
    writer.WriteImage(picture, Path(QStringLiteral("asked.tif")), true, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    EXPECT_EQ(Identify(identify, QStringLiteral("%C"), Path(QStringLiteral("asked.tif"))), "LZW");
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 2);
    EXPECT_FALSE(VLApplication::IsTIFCompressionVisible());
    writer.WriteImage(picture, Path(QStringLiteral("later.tif")), true, nullptr);
    EXPECT_EQ(writer.GetStatus(), 0);
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 2);
    EXPECT_EQ(Identify(identify, QStringLiteral("%C"), Path(QStringLiteral("later.tif"))), "RLE");
    VLApplication::SetTIFCompressionVisible(true);
    // Formats without options never ask.
    writer.WriteImage(picture, Path(QStringLiteral("never.gif")), true, nullptr);
    EXPECT_EQ(writer.GetStatus(), 0);
    EXPECT_EQ(KTKernelTesting::UnansweredRuns(), 0);
}
