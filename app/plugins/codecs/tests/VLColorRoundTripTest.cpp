// A photograph opened and saved again shows the same colours: the profile a
// document keeps describes its pixels after the read, and the profile a
// saved file carries (or its absence, meaning sRGB) describes the written
// pixels. Files are made at test time; colours are compared in Lab through
// the colour engine, never byte for byte.

#include "VLBitmapTestSupport.h"
#include "VLCodecsTestSupport.h"

#include "VLCodecsReader.h"
#include "VLCodecsWriter.h"
#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"

#include <KTKernelTesting.h>
#include <VLCMSProfile.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <Magick++.h>
#include <lcms2.h>

#include <cmath>
#include <memory>
#include <vector>
#include "VLTestSupport.h"

using VLTest::FileBytes;

using namespace VLBitmapTest;

namespace {

using Profile = std::unique_ptr<void, decltype(&cmsCloseProfile)>;
using Transform = std::unique_ptr<void, decltype(&cmsDeleteTransform)>;

Profile Own(cmsHPROFILE profile)
{
    return Profile(profile, &cmsCloseProfile);
}

QByteArray Bytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size))
        return QByteArray();
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

// Plain ink arithmetic around sRGB, as a CMYK printer profile.
struct InkCargo
{
    cmsHTRANSFORM toLab;
    cmsHTRANSFORM fromLab;
};

int InkToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* inks = static_cast<const InkCargo*>(cargo);
    const double k = in[3] / 65535.0;
    double rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = (1.0 - in[i] / 65535.0) * (1.0 - k);
    cmsCIELab lab;
    cmsDoTransform(inks->toLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

int LabToInk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* inks = static_cast<const InkCargo*>(cargo);
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    double rgb[3];
    cmsDoTransform(inks->fromLab, &lab, rgb, 1);
    const double k = 1.0 - qMax(qMax(rgb[0], rgb[1]), rgb[2]);
    for (int i = 0; i < 3; ++i) {
        const double ink = k >= 1.0 ? 0.0 : (1.0 - qBound(0.0, rgb[i], 1.0) - k) / (1.0 - k);
        out[i] = cmsUInt16Number(qBound(0.0, ink, 1.0) * 65535.0 + 0.5);
    }
    out[3] = cmsUInt16Number(qBound(0.0, k, 1.0) * 65535.0 + 0.5);
    return TRUE;
}

QByteArray CmykProfile()
{
    Profile srgb = Own(cmsCreate_sRGBProfile());
    Profile lab = Own(cmsCreateLab4Profile(nullptr));
    Transform toLab(cmsCreateTransform(srgb.get(), TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_NOCACHE),
                    &cmsDeleteTransform);
    Transform fromLab(cmsCreateTransform(lab.get(), TYPE_Lab_DBL, srgb.get(), TYPE_RGB_DBL,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE),
                      &cmsDeleteTransform);
    InkCargo cargo{toLab.get(), fromLab.get()};
    Profile cmyk = Own(cmsCreateProfilePlaceholder(nullptr));
    cmsSetProfileVersion(cmyk.get(), 4.3);
    cmsSetDeviceClass(cmyk.get(), cmsSigOutputClass);
    cmsSetColorSpace(cmyk.get(), cmsSigCmykData);
    cmsSetPCS(cmyk.get(), cmsSigLabData);
    // A table between identity curves, as the tag type asks.
    const auto writeTable = [&](cmsTagSignature tag, int in, int out, int points, cmsSAMPLER16 sampler) {
        cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, cmsUInt32Number(in), cmsUInt32Number(out));
        cmsStage* table = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(points), cmsUInt32Number(in),
                                                 cmsUInt32Number(out), nullptr);
        cmsStageSampleCLut16bit(table, sampler, &cargo, 0);
        cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(in), nullptr));
        cmsPipelineInsertStage(pipeline, cmsAT_END, table);
        cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(out), nullptr));
        cmsWriteTag(cmyk.get(), tag, pipeline);
        cmsPipelineFree(pipeline);
    };
    writeTable(cmsSigAToB0Tag, 4, 3, 9, InkToLab);
    writeTable(cmsSigBToA0Tag, 3, 4, 17, LabToInk);
    cmsWriteTag(cmyk.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", "Plain inks");
    cmsWriteTag(cmyk.get(), cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    return Bytes(cmyk.get());
}

enum class Space { RGB, Gray, CMYK };

// The Lab colours of a picture: samples of 16 bits per channel (RGB, grey
// or CMYK) seen through a profile. A profile the engine cannot use, or one
// of another colour space, is left aside as a colour-managed viewer does:
// the samples are then taken as sRGB (plain inks for CMYK).
std::vector<cmsCIELab> ToLab(const std::vector<quint16>& samples, Space space, const QByteArray& icc)
{
    static const QByteArray inks = CmykProfile();
    const cmsColorSpaceSignature wanted =
        space == Space::RGB ? cmsSigRgbData : space == Space::Gray ? cmsSigGrayData : cmsSigCmykData;
    const cmsUInt32Number format = space == Space::RGB ? TYPE_RGB_16 : space == Space::Gray ? TYPE_GRAY_16 : TYPE_CMYK_16;
    Profile lab = Own(cmsCreateLab4Profile(nullptr));
    Profile source = Own(icc.isEmpty() ? nullptr : cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
    if (source && cmsGetColorSpace(source.get()) != wanted)
        source.reset();
    Transform transform(nullptr, &cmsDeleteTransform);
    if (source)
        transform.reset(cmsCreateTransform(source.get(), format, lab.get(), TYPE_Lab_DBL,
                                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
    if (!transform) {
        if (space == Space::CMYK) {
            source = Own(cmsOpenProfileFromMem(inks.constData(), cmsUInt32Number(inks.size())));
        } else if (space == Space::Gray) {
            cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
            source = Own(cmsCreateGrayProfile(cmsD50_xyY(), curve));
            cmsFreeToneCurve(curve);
        } else {
            source = Own(cmsCreate_sRGBProfile());
        }
        transform.reset(cmsCreateTransform(source.get(), format, lab.get(), TYPE_Lab_DBL,
                                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
    }
    const size_t channels = space == Space::RGB ? 3 : space == Space::Gray ? 1 : 4;
    std::vector<cmsCIELab> result(samples.size() / channels);
    if (transform)
        cmsDoTransform(transform.get(), samples.data(), result.data(), cmsUInt32Number(result.size()));
    return result;
}

// The picture: 4 x 4 flat patches of 16 x 16 pixels (whole blocks of a
// subsampled JPEG, so the encoder's loss stays small inside each).
constexpr int Patch = 16;
constexpr int Side = 4 * Patch;

// Patch colours as 0..1 channel values of the file's own colour space.
std::vector<double> PatchValues(Space space, int index)
{
    const double a = (index % 4) / 3.0;
    const double b = (index / 4) / 3.0;
    switch (space) {
    case Space::Gray:
        return {0.05 + 0.9 * (index / 15.0)};
    case Space::CMYK:
        return {a * 0.8, b * 0.8, (1.0 - a) * 0.6, (index % 3) * 0.2};
    case Space::RGB:
    default:
        return {0.1 + 0.8 * a, 0.9 - 0.7 * b, (index % 3) * 0.45};
    }
}

// The Lab colour at the middle of each patch.
std::vector<cmsCIELab> PatchCentres(const Magick::Image& image, const QByteArray& icc)
{
    Magick::Image copy(image);
    Space space = Space::RGB;
    if (copy.colorSpace() == Magick::CMYKColorspace)
        space = Space::CMYK;
    else if (copy.colorSpace() == Magick::GRAYColorspace)
        space = Space::Gray;
    const char* map = space == Space::RGB ? "RGB" : space == Space::Gray ? "R" : "CMYK";
    const size_t channels = strlen(map);
    std::vector<quint16> samples;
    for (int index = 0; index < 16; ++index) {
        const int x = (index % 4) * Patch + Patch / 2;
        const int y = (index / 4) * Patch + Patch / 2;
        quint16 pixel[4] = {};
        copy.write(x, y, 1, 1, map, Magick::ShortPixel, pixel);
        samples.insert(samples.end(), pixel, pixel + channels);
    }
    return ToLab(samples, space, icc);
}

QByteArray IccOf(const Magick::Image& image)
{
    const Magick::Blob blob = image.iccColorProfile();
    return QByteArray(static_cast<const char*>(blob.data()), int(blob.length()));
}

std::vector<cmsCIELab> FileCentres(const QString& path)
{
    Magick::Image image;
    try {
        image.read(path.toStdString());
    } catch (const Magick::Warning&) {
    }
    return PatchCentres(image, IccOf(image));
}

std::vector<cmsCIELab> ImageCentres(const VLImage<KTRGBA32i, 128, 128>& image, const VLCMSProfile& profile)
{
    std::vector<quint16> samples;
    for (int index = 0; index < 16; ++index) {
        const quint32 p = quint32(image.GetPixel((index % 4) * Patch + Patch / 2, (index / 4) * Patch + Patch / 2));
        for (int shift : {16, 8, 0})
            samples.push_back(quint16(((p >> shift) & 0xFF) * 257));
    }
    return ToLab(samples, Space::RGB, profile.ToByteArray());
}

double WorstDelta(const std::vector<cmsCIELab>& a, const std::vector<cmsCIELab>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1e9;
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = qMax(worst, cmsDeltaE(&a[i], &b[i]));
    return worst;
}

struct Source
{
    const char* name;  // file name; its suffix chooses the format
    Space space;
    int depth;
    const char* icc;   // "adobe", "gray", "cmyk", "truncated", "damaged", or "" for none
    bool chunks = false; // a PNG's gAMA and cHRM
};

} // namespace

class VLColorRoundTripTest : public VLCodecsPromptedTest
{
protected:
    void SetUp() override
    {
        VLCodecsPromptedTest::SetUp();
        InitializeLibrary();
        ASSERT_TRUE(m_folder.isValid());
        m_adobe = FileBytes(QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"));
        m_gray = FileBytes(QStringLiteral("/usr/share/color/icc/Gray.icc"));
        if (m_adobe.isEmpty() || m_gray.isEmpty() || !m_working.Load(QStringLiteral("/usr/share/color/icc/sRGB.icc")))
            GTEST_SKIP() << "the free ICC profiles are missing (scripts/setup.sh installs them)";
        m_cmyk = CmykProfile();
    }

    QByteArray Icc(const QString& kind) const
    {
        if (kind == QLatin1String("adobe"))
            return m_adobe;
        if (kind == QLatin1String("gray"))
            return m_gray;
        if (kind == QLatin1String("cmyk"))
            return m_cmyk;
        if (kind == QLatin1String("truncated"))
            return m_adobe.left(m_adobe.size() / 2);
        if (kind == QLatin1String("damaged")) {
            // Header and tag table intact, every tag's data overwritten.
            QByteArray damaged = m_adobe;
            const int tags = qFromBigEndian<quint32>(damaged.constData() + 128);
            for (int i = 128 + 4 + 12 * tags; i < damaged.size(); ++i)
                damaged[i] = char(0xAB);
            return damaged;
        }
        return QByteArray();
    }

    // The source file, written by the image library with the profile
    // attached as it is (not converted into).
    QString Make(const Source& source)
    {
        const std::string map = source.space == Space::RGB ? "RGB" : source.space == Space::Gray ? "I" : "CMYK";
        const size_t channels = source.space == Space::RGB ? 3 : source.space == Space::Gray ? 1 : 4;
        std::vector<quint16> raw(size_t(Side) * Side * channels);
        for (int y = 0; y < Side; ++y) {
            for (int x = 0; x < Side; ++x) {
                const std::vector<double> values = PatchValues(source.space, (y / Patch) * 4 + x / Patch);
                for (size_t c = 0; c < channels; ++c)
                    raw[(size_t(y) * Side + x) * channels + c] = quint16(values[c] * 65535.0 + 0.5);
            }
        }
        Magick::Image image;
        image.read(Side, Side, map, Magick::ShortPixel, raw.data());
        if (source.space == Space::Gray)
            image.colorspaceType(Magick::GRAYColorspace);
        image.depth(size_t(source.depth));
        const QByteArray icc = Icc(QString::fromLatin1(source.icc));
        if (!icc.isEmpty()) {
            MagickCore::StringInfo* info = MagickCore::BlobToStringInfo(icc.constData(), size_t(icc.size()));
            MagickCore::SetImageProfile(image.image(), "icc", info);
            MagickCore::DestroyStringInfo(info);
        }
        // PNG files carry gAMA and cHRM (those of sRGB) only when asked.
        if (!source.chunks)
            image.defineValue("png", "exclude-chunk", "gAMA,cHRM,sRGB");
        const QString path = m_folder.filePath(QString::fromLatin1(source.name));
        image.write(path.toStdString());
        return path;
    }

    QTemporaryDir m_folder;
    VLCMSProfile m_working;
    QByteArray m_adobe;
    QByteArray m_gray;
    QByteArray m_cmyk;
};

// Opened as the program opens (prompted, first-start policies; a question
// about another colour space answered with its first choice), then saved
// with the stored options as the same format, JPEG, PNG, TIFF and velx.
// Tolerances in CIE76 delta E: 8-bit rounding of a profile conversion stays
// under 1.5, lossless files keep that; a JPEG at the default quality loses
// up to a few units inside flat blocks (its own rounding in YCbCr), so 4.
TEST_F(VLColorRoundTripTest, SavedFilesShowTheColoursOfTheOpenedOne)
{
    const Source sources[] = {
        {"gray.jpg", Space::Gray, 8, "gray"},
        {"gray.png", Space::Gray, 8, "gray"},
        {"cmyk.jpg", Space::CMYK, 8, "cmyk"},
        {"bare-cmyk.jpg", Space::CMYK, 8, ""},
        {"cmyk.tif", Space::CMYK, 8, "cmyk"},
        {"bare-cmyk.tif", Space::CMYK, 8, ""},
        {"adobe.jpg", Space::RGB, 8, "adobe"},
        {"adobe16.png", Space::RGB, 16, "adobe"},
        {"adobe16.tif", Space::RGB, 16, "adobe"},
        {"chunks.png", Space::RGB, 8, "", true},
        {"truncated.jpg", Space::RGB, 8, "truncated"},
        {"damaged.jpg", Space::RGB, 8, "damaged"},
        {"damaged.png", Space::RGB, 8, "damaged"},
        {"gray-on-rgb.jpg", Space::RGB, 8, "gray"},
        {"cmyk-on-rgb.tif", Space::RGB, 8, "cmyk"},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        const QString path = Make(source);
        const std::vector<cmsCIELab> original = FileCentres(path);
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerDialog(1);
        VLCodecsReader reader;
        reader.SetOpenAsDocument(true);
        reader.SetWorkingProfile(m_working);
        KTDocumentInterface* document = reader.ReadDocument(path, true, nullptr);
        EXPECT_EQ(reader.GetStatus(), 0);
        if (!document)
            continue;
        EXPECT_EQ(document->GetICCProfile().GetColorSpace(), quint32(VLCMSProfile::RGBColorSpace));
        const VLImage<KTRGBA32i, 128, 128> opened = document->GetFlattenedImage();
        EXPECT_LE(WorstDelta(original, ImageCentres(opened, document->GetICCProfile())), 1.5) << "opened";

        const QString stem = QFileInfo(path).completeBaseName();
        const QString suffix = QFileInfo(path).suffix();
        for (const QString& format : {suffix, QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("tif")}) {
            const QString saved = m_folder.filePath(stem + QStringLiteral("-saved.") + format);
            VLCodecsWriter writer;
            writer.WriteDocument(document, saved, QByteArray(), false, nullptr);
            ASSERT_EQ(writer.GetStatus(), 0) << format.toStdString();
            const double tolerance = format == QLatin1String("jpg") ? 4.0 : 1.5;
            EXPECT_LE(WorstDelta(original, FileCentres(saved)), tolerance) << "saved as " << format.toStdString();
        }

        const QString velx = m_folder.filePath(stem + QStringLiteral(".velx"));
        VLInternalIOWriter velxWriter;
        velxWriter.WriteDocument(document, velx, false, nullptr);
        ASSERT_EQ(velxWriter.GetStatus(), 0);
        VLInternalIOReader velxReader;
        velxReader.SetWorkingProfile(m_working);
        KTDocumentInterface* reopened = velxReader.ReadDocument(velx, true, nullptr);
        ASSERT_EQ(velxReader.GetStatus(), 0);
        ASSERT_NE(reopened, nullptr);
        EXPECT_TRUE(reopened->GetICCProfile() == document->GetICCProfile()) << "velx keeps the profile";
        EXPECT_LE(WorstDelta(original, ImageCentres(reopened->GetFlattenedImage(), reopened->GetICCProfile())), 1.5)
            << "velx";
        KTDocumentFactory::Instance()->Release(reopened);
        KTDocumentFactory::Instance()->Release(document);
    }
}

// A write given no options block and no dialog (the options-less write off
// the GUI thread, formats without options) still carries the picture's
// profile wherever the format can hold one (TGA and PPM cannot).
TEST_F(VLColorRoundTripTest, WritesWithoutOptionsKeepTheProfile)
{
    const QString path = Make({"adobe.png", Space::RGB, 8, "adobe"});
    const std::vector<cmsCIELab> original = FileCentres(path);
    VLCodecsReader reader;
    reader.SetWorkingProfile(m_working);
    KTDocumentInterface* document = reader.ReadDocument(path, true, nullptr);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->GetICCProfile() == VLCMSProfile::FromByteArray(m_adobe));
    for (const char* format : {"jpg", "png", "tif", "webp", "bmp", "gif"}) {
        const QString saved = m_folder.filePath(QStringLiteral("plain.") + QLatin1String(format));
        VLCodecsWriter writer;
        writer.WriteDocument(document, saved, false, nullptr);
        ASSERT_EQ(writer.GetStatus(), 0) << format;
        EXPECT_LE(WorstDelta(original, FileCentres(saved)), 4.0) << format;
    }
}
