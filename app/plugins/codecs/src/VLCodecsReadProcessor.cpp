#include "VLCodecsReadProcessor.h"

#include "VLCodecsCommon.h"
#include "VLCompressedMetadata.h"
#include "VLMagickSupport.h"
#include "VLProgressProxy.h"

#include <KTDocumentInterface.h>
#include <KTDocumentManager.h>
#include <VLDiagnostics.h>
#include <VLParallel.h>
#include <VLImageFileReader.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QReadLocker>
#include <QThread>
#include <QWriteLocker>

#include <Magick++.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

std::atomic<VLCodecsReadProcessor::StepHook> g_stepHook{nullptr};

QString TrRead(const char* text)
{
    return QCoreApplication::translate("VLCodecsReadProcessor", text);
}

MagickCore::MagickBooleanType Monitor(const char* text, const MagickCore::MagickOffsetType offset,
                                      const MagickCore::MagickSizeType extent, void* client)
{
    return MagickProgressMonitor(text, qint64(offset), quint64(extent), client) ? MagickCore::MagickTrue
                                                                                : MagickCore::MagickFalse;
}

void InstallMonitor(Magick::Image& image, VLProgressProxy* proxy)
{
    MagickCore::SetImageInfoProgressMonitor(image.imageInfo(), Monitor, proxy);
    MagickCore::SetImageProgressMonitor(image.image(), Monitor, proxy);
}

void LogWarning(const Magick::Warning& warning, const QString& fileName)
{
    if (VLMagickSupport::IsCoderWarning(warning))
        VL_CODECS_DEBUG(QStringLiteral("Image=%1. %2").arg(fileName, VLMagickSupport::Message(warning)));
    else
        VL_CODECS_DEBUG(VLMagickSupport::Message(warning));
}

// The orientation's type among the EXIF texts ("EXIF:Orientation" below).
constexpr int ExifOrientationType = 12;

// Tags 5 to 8 store the frame on its side: seen upright, width and height
// trade places.
bool OnItsSide(int orientation)
{
    return orientation >= Magick::LeftTopOrientation && orientation <= Magick::LeftBottomOrientation;
}

bool Upright(int orientation)
{
    return orientation == Magick::UndefinedOrientation || orientation == Magick::TopLeftOrientation;
}

// The orientation a viewer must apply. Only a JPEG's EXIF tag and a TIFF's
// own tag ask for it; other decoders (TGA) report the order the rows were
// stored in and have already placed them upright.
int ViewingOrientation(const Magick::Image& image, const QString& coder)
{
    if (coder != QLatin1String("JPEG") && coder != QLatin1String("TIFF"))
        return Magick::UndefinedOrientation;
    return int(image.orientation());
}

// Where the first frame stands on the picture, whose size goes to *picture.
// A GIF's picture is its screen, which the first frame may cover only in
// part (optimisers crop what it leaves clear); other formats' frames are
// their pictures (offsets they record are not shown by viewers).
QRect FramePlace(const Magick::Image& image, const QString& coder, QSize* picture)
{
    const QSize frame(int(qMin<size_t>(image.columns(), INT_MAX)), int(qMin<size_t>(image.rows(), INT_MAX)));
    *picture = frame;
    if (coder != QLatin1String("GIF"))
        return QRect(QPoint(0, 0), frame);
    // The screen and the offsets are 16-bit figures in the file.
    const Magick::Geometry page = image.page();
    const int x = int(qBound<qint64>(0, page.xOff(), 0xFFFF)), y = int(qBound<qint64>(0, page.yOff(), 0xFFFF));
    *picture = QSize(int(qBound<qint64>(x + qint64(frame.width()), qint64(page.width()), INT_MAX)),
                     int(qBound<qint64>(y + qint64(frame.height()), qint64(page.height()), INT_MAX)));
    return QRect(QPoint(x, y), frame);
}

// Wider or taller than documents may be.
bool TooLarge(const QSize& size)
{
    return uint(size.width()) > KTDocumentInterface::MAX_DOC_DIMENSION ||
           uint(size.height()) > KTDocumentInterface::MAX_DOC_DIMENSION;
}

// Whether the document manager says the machine cannot spare that much for
// the decode: the result's bytesPerPixel and the library's own copy of the
// pixels, which it holds until they are copied out (unless it keeps them on
// disk, which the disk limit weighs).
bool MemoryRefused(const QSize& size, quint64 bytesPerPixel)
{
    KTDocumentManager* manager = KTDocumentManager::Instance();
    const quint64 pixels = quint64(size.width()) * quint64(size.height());
    const quint64 perPixel =
        bytesPerPixel + (VLMagickSupport::KeptOnDisk(pixels) ? 0 : VLMagickSupport::LibraryBytesPerPixel);
    return manager && !manager->CheckAvailableMemory(pixels * perPixel);
}

// A file whose data ends before its pixels do: the decoders fill the rest
// with a flat colour and only warn ("Premature end of JPEG file", or "premature
// end of data segment" when the data stops short of a marker), but the image
// is not the file's. Any warning of the decode may say so, not only the one
// the library reports first.
bool IsCutShort(const Magick::Exception& warning)
{
    for (const Magick::Exception* e = &warning; e; e = e->nested()) {
        if (dynamic_cast<const Magick::WarningCorruptImage*>(e) &&
            VLMagickSupport::Message(*e).contains(QLatin1String("premature end"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The colour space of the decoded pixels as profiles name it; for spaces a
// file's profile is not checked against (Lab, YCbCr), NoColorSpace.
quint32 PixelColorSpace(const Magick::Image& image)
{
    switch (image.colorSpace()) {
    case Magick::sRGBColorspace:
    case Magick::RGBColorspace:
        return VLCMSProfile::RGBColorSpace;
    case Magick::GRAYColorspace:
        return VLCMSProfile::GrayColorSpace;
    case Magick::CMYKColorspace:
        return VLCMSProfile::CMYKColorSpace;
    default:
        return VLCMSProfile::NoColorSpace;
    }
}

} // namespace

bool MagickProgressMonitor(const char*, qint64 offset, quint64 extent, void* client)
{
    auto* proxy = static_cast<VLProgressProxy*>(client);
    if (!proxy)
        return true;
    if (proxy->IsCanceled())
        return false;
    if (extent != 0 && offset >= 0)
        proxy->ChangeValue(int(offset * 100 / qint64(extent)));
    return true;
}

QString ExifAttributeName(int type)
{
    static const char* const names[] = {
        "EXIF:", "EXIF:ImageWidth", "EXIF:ImageLength", "EXIF:BitsPerSample", "EXIF:Compression",
        "EXIF:PhotometricInterpretation", "EXIF:FillOrder", "EXIF:DocumentName", "EXIF:ImageDescription",
        "EXIF:Make", "EXIF:Model", "EXIF:StripOffsets", "EXIF:Orientation", "EXIF:SamplesPerPixel",
        "EXIF:RowsPerStrip", "EXIF:StripByteCounts", "EXIF:XResolution", "EXIF:YResolution",
        "EXIF:PlanarConfiguration", "EXIF:ResolutionUnit", "EXIF:TransferFunction", "EXIF:Software",
        "EXIF:DateTime", "EXIF:Artist", "EXIF:WhitePoint", "EXIF:PrimaryChromaticities", "EXIF:TransferRange",
        "EXIF:JPEGProc", "EXIF:JPEGInterchangeFormat", "EXIF:JPEGInterchangeFormatLength",
        "EXIF:YCbCrCoefficients", "EXIF:YCbCrSubSampling", "EXIF:YCbCrPositioning", "EXIF:ReferenceBlackWhite",
        "EXIF:CFARepeatPatternDim", "EXIF:CFAPattern", "EXIF:BatteryLevel", "EXIF:Copyright", "EXIF:ExposureTime",
        "EXIF:FNumber", "EXIF:IPTC/NAA", "EXIF:InterColorProfile", "EXIF:ExposureProgram",
        "EXIF:SpectralSensitivity", "EXIF:ISOSpeedRatings", "EXIF:OECF", "EXIF:EXIFVersion",
        "EXIF:DateTimeOriginal", "EXIF:DateTimeDigitized", "EXIF:ComponentsConfiguration",
        "EXIF:CompressedBitsPerPixel", "EXIF:ShutterSpeedValue", "EXIF:ApertureValue", "EXIF:BrightnessValue",
        "EXIF:ExposureBiasValue", "EXIF:MaxApertureValue", "EXIF:SubjectDistance", "EXIF:MeteringMode",
        "EXIF:LightSource", "EXIF:Flash", "EXIF:FocalLength", "EXIF:MakerNote", "EXIF:UserComment",
        "EXIF:SubSecTime", "EXIF:SubSecTimeOriginal", "EXIF:SubSecTimeDigitized", "EXIF:FlashPixVersion",
        "EXIF:ColorSpace", "EXIF:EXIFImageWidth", "EXIF:EXIFImageLength", "EXIF:FlashEnergy",
        "EXIF:SpatialFrequencyResponse", "EXIF:FocalPlaneXResolution", "EXIF:FocalPlaneYResolution",
        "EXIF:FocalPlaneResolutionUnit", "EXIF:SubjectLocation", "EXIF:ExposureIndex", "EXIF:SensingMethod",
        "EXIF:FileSource", "EXIF:SceneType"};
    static_assert(sizeof(names) / sizeof(names[0]) == VLEXIFElement::LastAttributeType + 1, "one name a type");
    if (type < 0 || type > VLEXIFElement::LastAttributeType)
        return QString();
    return QString::fromLatin1(names[type]);
}

// The image library of this system knows three of the tags only by the
// names later EXIF versions gave them.
static const char* NewerAttributeName(int type)
{
    switch (type) {
    case 44: return "EXIF:PhotographicSensitivity"; // ISOSpeedRatings
    case 68: return "EXIF:PixelXDimension";         // EXIFImageWidth
    case 69: return "EXIF:PixelYDimension";         // EXIFImageLength
    default: return nullptr;
    }
}

QList<VLEXIFElement> ReadExifElements(const Magick::Image& image)
{
    QList<VLEXIFElement> elements;
    try {
        // Asked whether or not the file has an EXIF block: the library keeps a
        // TIFF file's EXIF directory as attributes of the image, not a block.
        for (int type = VLEXIFElement::FirstType; type <= VLEXIFElement::LastAttributeType; ++type) {
            std::string value = image.attribute(ExifAttributeName(type).toStdString());
            if (value.empty() && NewerAttributeName(type))
                value = image.attribute(NewerAttributeName(type));
            if (!value.empty())
                elements.append(VLEXIFElement(type, QString::fromUtf8(value.c_str())));
        }
    } catch (const std::exception& error) {
        VL_CODECS_DEBUG(VLMagickSupport::Message(error));
        elements.clear();
    }
    return elements;
}

void MarkUpright(QList<VLEXIFElement>& elements)
{
    for (VLEXIFElement& element : elements) {
        if (element.GetType() == ExifOrientationType)
            element = VLEXIFElement(ExifOrientationType, QStringLiteral("1"));
    }
}

VLCodecsReadProcessor::VLCodecsReadProcessor(const QString& fileName, QObject* owner)
    : m_owner(owner), m_fileName(fileName)
{
}

VLCodecsReadProcessor::~VLCodecsReadProcessor() = default;

void VLCodecsReadProcessor::SetStepHook(StepHook hook)
{
    g_stepHook.store(hook);
}

void VLCodecsReadProcessor::SetMemoryEstimate(bool document)
{
    m_documentEstimate = document;
}

void VLCodecsReadProcessor::Cancel()
{
    QWriteLocker locker(&m_lock);
    m_cancelled = true;
}

bool VLCodecsReadProcessor::IsCanceled() const
{
    QReadLocker locker(&m_lock);
    return m_cancelled;
}

void VLCodecsReadProcessor::Fail(int status)
{
    m_status = status;
}

void VLCodecsReadProcessor::Connect(VLProgressProxy& proxy) const
{
    // A step left behind on Cancel may start after its reader is gone: the
    // reader is reached only before the cancel, which waits for this lock.
    proxy.SetSilentOnceCancelled();
    QReadLocker locker(&m_lock);
    if (m_cancelled)
        return;
    auto* reader = qobject_cast<VLImageFileReader*>(m_owner);
    if (!reader)
        return;
    QObject::connect(&proxy, &VLProgressProxy::RangeChanged, reader, &VLImageFileReader::ReadProgressRangeChanged,
                     Qt::QueuedConnection);
    QObject::connect(&proxy, &VLProgressProxy::ValueChanged, reader, &VLImageFileReader::ReadProgressChanged,
                     Qt::QueuedConnection);
    QObject::connect(&proxy, &VLProgressProxy::StageChanged, reader, &VLImageFileReader::ProgressStageChanged,
                     Qt::QueuedConnection);
}

bool VLCodecsReadProcessor::Load()
{
    if (m_bytes)
        return true;
    auto bytes = std::make_unique<Magick::Blob>();
    QByteArray head;
    if (!VLMagickSupport::LoadFile(m_fileName, *bytes, &head)) {
        Fail(StatusReadError);
        return false;
    }
    m_coder = VLMagickSupport::DetectReadCoder(head, QFileInfo(m_fileName).suffix().toLower());
    if (m_coder.isEmpty()) {
        Fail(StatusUnsupported);
        return false;
    }
    if (m_coder == QLatin1String("PNG") &&
        !VLMagickSupport::PngChunksFit(static_cast<const uchar*>(bytes->data()), bytes->length())) {
        VL_CODECS_DEBUG(QStringLiteral("Image=%1. A chunk is longer than the file.").arg(m_fileName));
        Fail(StatusReadError);
        return false;
    }
    // Texts, profiles and metadata items that would inflate past the bound
    // are not handed over inflatable: the header is read with them too, so
    // the size and the preview leave them out as well.
    bool bounded = true;
    for (const QString& what : VLCompressedMetadata::Bound(m_coder, *bytes, VLCompressedMetadata::InflatedBound,
                                                           &bounded))
        VL_CODECS_DEBUG(QStringLiteral("Image=%1. %2").arg(m_fileName, what));
    if (!bounded) {
        Fail(StatusOutOfMemory);
        return false;
    }
    m_bytes = std::move(bytes);
    return true;
}

bool VLCodecsReadProcessor::Ping(QSize* size)
{
    if (!Load())
        return false;
    // The PNG decoder refuses a header past the image library's side limits
    // without a word (the read reports no image at all): the size comes from
    // the header itself, so such a picture is refused as too large, like any
    // other larger than documents may be.
    if (m_coder == QLatin1String("PNG")) {
        const QSize declared = VLMagickSupport::PngHeaderSize(static_cast<const uchar*>(m_bytes->data()),
                                                              m_bytes->length());
        if (TooLarge(declared)) {
            *size = declared;
            return true;
        }
    }
    Magick::Image header;
    try {
        VLMagickSupport::PrepareRead(header, m_coder);
        header.ping(*m_bytes);
    } catch (const Magick::Warning& warning) {
        LogWarning(warning, m_fileName);
    } catch (const std::exception& error) {
        VL_CODECS_DEBUG(VLMagickSupport::Message(error));
        Fail(StatusReadError);
        return false;
    }
    FramePlace(header, m_coder, size);
    m_orientation = ViewingOrientation(header, m_coder);
    if (OnItsSide(m_orientation))
        size->transpose();
    if (size->isEmpty()) {
        Fail(StatusReadError);
        return false;
    }
    return true;
}

QSize VLCodecsReadProcessor::ReadImageSize(const QString& fileName)
{
    VLCodecsReadProcessor job(fileName, nullptr);
    QSize size;
    if (!job.Ping(&size))
        return QSize(-1, -1);
    return size;
}

void VLCodecsReadProcessor::Read()
{
    if (!m_owner)
        return;
    VLProgressProxy proxy(&m_lock, &m_cancelled);
    Connect(proxy);
    try {
        QSize size;
        if (!Ping(&size))
            return;
        // A ping held in the library may come back long after a cancel.
        if (IsCanceled()) {
            Fail(StatusCancelled);
            return;
        }
        if (TooLarge(size)) {
            Fail(StatusTooLarge);
            return;
        }
        if (!Affordable(size, m_documentEstimate ? 12 : 4))
            return;
        proxy.ChangeStage(TrRead("Reading an image:"), -1);
        proxy.ChangeRange(0, 100);
        // Zeroed pages come from the system untouched: no pass over the
        // buffer before the pixels are copied into it.
        auto* pixels = static_cast<KTRGBA32i*>(
            VLMagickSupport::AcquirePixelMemory(size_t(size.width()) * size_t(size.height()) * sizeof(KTRGBA32i)));
        if (!pixels) {
            Fail(StatusOutOfMemory);
            return;
        }
        m_image = VLImage<KTRGBA32i, 128, 128>(size.width(), size.height(), pixels,
                                               &VLMagickSupport::ReleasePixelMemory);
        m_magick = std::make_unique<Magick::Image>();
        VLMagickSupport::PrepareRead(*m_magick, m_coder);
        InstallMonitor(*m_magick, &proxy);
        if (StepHook hook = g_stepHook.load())
            hook(*this, "decode");
        const bool decoded = Decode();
        InstallMonitor(*m_magick, nullptr);
        if (decoded) {
            PlaceOnPicture();
            TurnUpright();
        }
    } catch (const std::bad_alloc&) {
        VL_CODECS_DEBUG(QStringLiteral("Not enough memory to read %1.").arg(m_fileName));
        Fail(StatusOutOfMemory);
    } catch (const std::exception& error) {
        VL_CODECS_DEBUG(VLMagickSupport::Message(error));
        Fail(IsCanceled() ? StatusCancelled : StatusReadError);
    }
    if (m_status != StatusOk || IsCanceled())
        ReleaseDecode();
}

bool VLCodecsReadProcessor::Affordable(const QSize& size, quint64 bytesPerPixel)
{
    // Weighed before anything is decoded: the decoders take the whole pixel
    // cache of the declared size (in memory, or on disk past the library's
    // area) before they find out whether the file holds the pixels.
    if (m_bytes &&
        VLMagickSupport::HoldsTooLittle(m_coder, static_cast<const uchar*>(m_bytes->data()), m_bytes->length())) {
        VL_CODECS_DEBUG(QStringLiteral("Image=%1. Its header declares %2 x %3 pixels, far more than its %4 bytes "
                                       "can hold: the file is damaged.")
                            .arg(m_fileName)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(m_bytes->length()));
        Fail(StatusBroken);
        return false;
    }
    if (MemoryRefused(size, bytesPerPixel)) {
        Fail(StatusOutOfMemory);
        return false;
    }
    if (VLMagickSupport::DiskRefuses(quint64(size.width()) * quint64(size.height()))) {
        VL_CODECS_DEBUG(QStringLiteral("Image=%1. Its %2 x %3 pixels would pass what the temporary folder can spare.")
                            .arg(m_fileName)
                            .arg(size.width())
                            .arg(size.height()));
        Fail(StatusOutOfMemory);
        return false;
    }
    return true;
}

void VLCodecsReadProcessor::ReleaseDecode()
{
    m_magick.reset();
    m_bytes.reset();
    m_image = VLImage<KTRGBA32i, 128, 128>();
    m_preview = QImage();
    VLMagickSupport::ReleaseSpareBlock();
}

bool VLCodecsReadProcessor::Decode()
{
    bool cutShort = false;
    try {
        m_magick->read(*m_bytes);
    } catch (const Magick::Warning& warning) {
        LogWarning(warning, m_fileName);
        cutShort = IsCutShort(warning);
    }
    // The file's bytes are not needed once decoded.
    m_bytes.reset();
    if (IsCanceled()) {
        Fail(StatusCancelled);
        return false;
    }
    if (cutShort || !m_magick->isValid() || m_magick->columns() == 0 || m_magick->rows() == 0) {
        Fail(StatusReadError);
        return false;
    }
    return true;
}

void VLCodecsReadProcessor::PlaceOnPicture()
{
    QSize picture;
    const QRect place = FramePlace(*m_magick, m_coder, &picture);
    if (place == QRect(QPoint(0, 0), picture))
        return;
    // What the frame leaves of the picture is clear.
    m_magick->extent(Magick::Geometry(size_t(picture.width()), size_t(picture.height()), -place.x(), -place.y()),
                     Magick::Color(0, 0, 0, std::numeric_limits<MagickCore::Quantum>::max()));
}

bool VLCodecsReadProcessor::TurnUpright()
{
    // The frame's own tag decides (the ping read the same header).
    m_orientation = ViewingOrientation(*m_magick, m_coder);
    if (Upright(m_orientation))
        return false;
    try {
        m_magick->autoOrient();
    } catch (const Magick::Warning& warning) {
        LogWarning(warning, m_fileName);
    }
    m_turned = true;
    return true;
}

VLCMSProfile VLCodecsReadProcessor::GetEmbeddedProfile() const
{
    if (!m_magick || !m_magick->isValid())
        return VLCMSProfile();
    const MagickCore::StringInfo* icc = MagickCore::GetImageProfile(m_magick->constImage(), "icc");
    if (!icc)
        return VLCMSProfile();
    const VLCMSProfile profile = VLCMSProfile::FromByteArray(
        QByteArray(reinterpret_cast<const char*>(MagickCore::GetStringInfoDatum(icc)),
                   int(MagickCore::GetStringInfoLength(icc))));
    // A profile of another colour space than the pixels' (a grey profile on
    // RGB pixels) does not describe them: the file counts as one without.
    const quint32 pixels = PixelColorSpace(*m_magick);
    if (pixels != VLCMSProfile::NoColorSpace && profile.GetColorSpace() != pixels)
        return VLCMSProfile();
    return profile;
}

bool VLCodecsReadProcessor::HasUnreadableProfile() const
{
    return m_magick && m_magick->isValid() && MagickCore::GetImageProfile(m_magick->constImage(), "icc") &&
           GetEmbeddedProfile().IsEmpty();
}

void VLCodecsReadProcessor::CopyPixels(VLProgressProxy& proxy, uchar* target, int stride, int width, int height,
                                       int first, int span)
{
    const bool alpha = m_magick->matte();
    const MagickCore::PixelPacket* whole = VLMagickSupport::WholePixels(*m_magick);
    const int sourceWidth = int(m_magick->columns());
    // Bands of rows on the pool; the calling thread works along and is the
    // one that reports progress, from the count of rows done by all.
    constexpr int BandRows = 32;
    const int bands = (height + BandRows - 1) / BandRows;
    const QThread* caller = QThread::currentThread();
    std::atomic<int> done{0};
    const auto copyBand = [&](int band) {
        const int end = qMin(height, (band + 1) * BandRows);
        for (int y = band * BandRows; y < end; ++y) {
            if (IsCanceled())
                return;
            uchar* row = target + qptrdiff(y) * stride;
            if (whole) {
                VLMagickSupport::ExportRow(whole + qptrdiff(y) * sourceWidth, row, width, alpha);
            } else {
                m_magick->write(0, y, size_t(width), 1, "BGRA", Magick::CharPixel, row);
                if (!alpha) {
                    for (int x = 0; x < width; ++x)
                        row[x * 4 + 3] = 0xFF;
                }
            }
            const int rows = done.fetch_add(1, std::memory_order_relaxed) + 1;
            if (QThread::currentThread() == caller)
                proxy.ChangeValue(first + rows * span / height);
        }
    };
    // The library's own row access keeps one row buffer for every thread
    // that is not its own: without the whole block, rows go one at a time.
    if (whole) {
        VLParallelFor(bands, copyBand);
    } else {
        for (int band = 0; band < bands; ++band)
            copyBand(band);
    }
    if (!IsCanceled())
        proxy.ChangeValue(first + span);
}

void VLCodecsReadProcessor::Convert(const VLCMSProfile& target, bool convert)
{
    if (!m_owner || !m_magick)
        return;
    VLProgressProxy proxy(&m_lock, &m_cancelled);
    Connect(proxy);
    try {
        InstallMonitor(*m_magick, &proxy);
        proxy.ChangeStage(TrRead("Converting an image:"), -1);
        proxy.ChangeRange(0, 100);
        const VLCMSProfile embedded = GetEmbeddedProfile();
        // A profile that does not load or does not fit the pixels is left
        // out, as for a file without one: the library would otherwise fail
        // the read or transform the pixels from it.
        if (embedded.IsEmpty() && MagickCore::GetImageProfile(m_magick->constImage(), "icc")) {
            VL_LOG(QStringLiteral("The colour profile embedded in %1 does not load or does not fit its pixels: it is "
                                  "left out and the pixels are read as sRGB.")
                       .arg(m_fileName));
            m_magick->modifyImage();
            MagickCore::DeleteImageProfile(m_magick->image(), "icc");
        }
        if (convert) {
            auto warned = [this](const Magick::Warning& warning) { LogWarning(warning, m_fileName); };
            if (target.GetMemSize() == 0) {
                try {
                    m_magick->colorSpace(Magick::sRGBColorspace);
                } catch (const Magick::Warning& warning) {
                    warned(warning);
                }
            } else if (embedded != target) {
                // Equal profiles need no transform: the pixels are kept.
                if (embedded.IsEmpty()) {
                    try {
                        m_magick->colorSpace(Magick::sRGBColorspace);
                    } catch (const Magick::Warning& warning) {
                        warned(warning);
                    }
                }
                const QByteArray bytes = target.ToByteArray();
                try {
                    m_magick->iccColorProfile(Magick::Blob(bytes.constData(), size_t(bytes.size())));
                } catch (const Magick::Warning& warning) {
                    warned(warning);
                }
            }
        }
        // Whatever colour space is left (a kept CMYK or grey profile), the
        // pixels are copied as RGB.
        if (m_magick->colorSpace() != Magick::sRGBColorspace && m_magick->colorSpace() != Magick::RGBColorspace &&
            m_magick->colorSpace() != Magick::GRAYColorspace) {
            try {
                m_magick->colorSpace(Magick::sRGBColorspace);
            } catch (const Magick::Warning& warning) {
                LogWarning(warning, m_fileName);
            }
        }
        QList<VLEXIFElement> exif = ReadExifElements(*m_magick);
        // The pixels now stand as the tag asked: the tag says so too, so
        // nothing turns them a second time.
        if (m_turned)
            MarkUpright(exif);
        if (exif != m_image.GetEXIF())
            m_image.SetEXIF(exif);

        // Figures without a unit (a PNG's or TIFF's unit "none", a JPEG's
        // density unit 0) give only the pixels' aspect, no resolution. A
        // TIFF without the unit's tag is in inches, as its format has it.
        double dpi = m_magick->resolutionUnits() == Magick::UndefinedResolution ? 0.0 : m_magick->xResolution();
        if (m_magick->resolutionUnits() == Magick::PixelsPerCentimeterResolution)
            dpi *= 2.54;
        // A resolution that is no number, or too large for a whole number
        // of dots per inch, says as little as none.
        if (!std::isfinite(dpi) || std::abs(dpi) < 1.0 || std::abs(dpi) >= double(std::numeric_limits<int>::max()))
            dpi = 72.0;
        m_image.SetDPI(double(int(dpi + 0.5)));

        proxy.ChangeStage(TrRead("Converting an image:"), -1);
        proxy.ChangeRange(0, 100);
        if (StepHook hook = g_stepHook.load())
            hook(*this, "copy");
        const int width = qMin(m_image.Width(), int(m_magick->columns()));
        const int height = qMin(m_image.Height(), int(m_magick->rows()));
        if (width > 0 && height > 0) {
            auto* bits = reinterpret_cast<uchar*>(m_image.Bits());
            CopyPixels(proxy, bits, m_image.Width() * 4, width, height, 0, 100);
        }
        m_image.SetProfile(target);
        InstallMonitor(*m_magick, nullptr);
        // The library's copy of the pixels is not needed any more; its block
        // serves the next image.
        m_magick.reset();
        if (IsCanceled())
            Fail(StatusCancelled);
    } catch (const std::bad_alloc&) {
        VL_CODECS_DEBUG(QStringLiteral("Not enough memory to convert %1.").arg(m_fileName));
        Fail(IsCanceled() ? StatusCancelled : StatusOutOfMemory);
    } catch (const std::exception& error) {
        VL_CODECS_DEBUG(VLMagickSupport::Message(error));
        Fail(IsCanceled() ? StatusCancelled : StatusReadError);
    }
    if (m_status != StatusOk)
        ReleaseDecode();
}

void VLCodecsReadProcessor::ReadPreview()
{
    if (!m_owner)
        return;
    VLProgressProxy proxy(&m_lock, &m_cancelled);
    Connect(proxy);
    try {
        QSize size;
        if (!Ping(&size))
            return;
        // A preview decodes the whole file too: larger images than documents
        // may have, and images the machine could not spare the memory for
        // as a plain image read, are refused here as well (browsing past a
        // huge file must not take what the open work needs).
        if (TooLarge(size)) {
            Fail(StatusTooLarge);
            return;
        }
        if (!Affordable(size, 4))
            return;
        size.scale(256, 256, Qt::KeepAspectRatio);
        size = size.expandedTo(QSize(1, 1));
        proxy.ChangeStage(TrRead("Reading an image:"), -1);
        proxy.ChangeRange(0, 100);
        m_preview = QImage(size, QImage::Format_ARGB32);
        if (m_preview.isNull()) {
            Fail(StatusOutOfMemory);
            return;
        }
        m_preview.fill(0);
        m_magick = std::make_unique<Magick::Image>();
        VLMagickSupport::PrepareRead(*m_magick, m_coder);
        // A size hint lets decoders that can (JPEG) decode at a reduced
        // scale; it speaks of the frame as stored.
        const QSize stored = OnItsSide(m_orientation) ? size.transposed() : size;
        m_magick->size(Magick::Geometry(size_t(stored.width()), size_t(stored.height())));
        InstallMonitor(*m_magick, &proxy);
        if (StepHook hook = g_stepHook.load())
            hook(*this, "decode");
        // A damaged file gets no preview, as it opens as none.
        if (!Decode()) {
            InstallMonitor(*m_magick, nullptr);
            m_preview = QImage();
            return;
        }
        PlaceOnPicture();
        TurnUpright();
        Magick::Geometry exact(size_t(size.width()), size_t(size.height()));
        exact.aspect(true);
        m_magick->scale(exact);
        try {
            m_magick->colorSpace(Magick::sRGBColorspace);
        } catch (const Magick::Warning& warning) {
            LogWarning(warning, m_fileName);
        }
        const int width = qMin(size.width(), int(m_magick->columns()));
        const int height = qMin(size.height(), int(m_magick->rows()));
        if (width > 0 && height > 0)
            CopyPixels(proxy, m_preview.bits(), m_preview.bytesPerLine(), width, height, 70, 30);
        InstallMonitor(*m_magick, nullptr);
        if (IsCanceled())
            Fail(StatusCancelled);
    } catch (const std::exception& error) {
        VL_CODECS_DEBUG(VLMagickSupport::Message(error));
        Fail(IsCanceled() ? StatusCancelled : StatusReadError);
    }
    if (m_status != StatusOk)
        ReleaseDecode();
}
