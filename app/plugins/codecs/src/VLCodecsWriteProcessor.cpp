#include "VLCodecsWriteProcessor.h"

#include "VLCodecsCommon.h"
#include "VLCodecsWriter.h"
#include "VLExifBlock.h"
#include "VLMagickSupport.h"
#include "VLPngBands.h"
#include "VLProgressProxy.h"
#include "VLRowBands.h"
#include "VLSaveFile.h"
#include "VLTiffStrips.h"

#include <VLCommonInfo.h>
#include <VLParallel.h>
#include <VLPixelRows.h>

#include <QDir>
#include <QFileInfo>
#include <QReadLocker>
#include <QSaveFile>
#include <QSize>
#include <QThread>
#include <QWriteLocker>

#include <Magick++.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

std::atomic<VLCodecsWriteProcessor::SpaceQuery> g_spaceQuery{&VLCommonInfo::getAvailableSpace};
std::atomic<VLCodecsWriteProcessor::StepHook> g_writeStepHook{nullptr};

void Step(VLCodecsWriteProcessor& job, const char* step)
{
    if (VLCodecsWriteProcessor::StepHook hook = g_writeStepHook.load())
        hook(job, step);
}

// The image's resolution in whole dots per inch; 0, no resolution, for one
// that is no positive number or too large for an int.
int WholeDpi(double dpi)
{
    return dpi > 0.0 && dpi < 2147483648.0 ? int(dpi) : 0;
}

MagickCore::MagickBooleanType WriteMonitor(const char* text, const MagickCore::MagickOffsetType offset,
                                      const MagickCore::MagickSizeType extent, void* client)
{
    return WriteProgressMonitor(text, qint64(offset), quint64(extent), client) ? MagickCore::MagickTrue
                                                                               : MagickCore::MagickFalse;
}

// An image of the library with width x height pixels of four 8-bit channels
// whose pixels are not touched until they are imported.
Magick::Image NewImage(int width, int height)
{
    MagickCore::ImageInfo* info = MagickCore::AcquireImageInfo();
    MagickCore::Image* raw = MagickCore::AcquireImage(info);
    MagickCore::DestroyImageInfo(info);
    if (!raw)
        throw std::bad_alloc();
    Magick::Image image(raw);
    raw->matte = MagickCore::MagickTrue;
    raw->depth = 8;
    if (MagickCore::SetImageExtent(raw, size_t(width), size_t(height)) == MagickCore::MagickFalse)
        Magick::throwException(&raw->exception);
    image.modifyImage();
    image.colorSpace(Magick::sRGBColorspace);
    image.depth(8);
    return image;
}

void ImportRow(Magick::Image& image, int y, int width, const KTRGBA32i* row)
{
    MagickCore::Image* raw = image.image();
    if (MagickCore::ImportImagePixels(raw, 0, y, size_t(width), 1, "BGRA", MagickCore::CharPixel, row) ==
        MagickCore::MagickFalse)
        Magick::throwException(&raw->exception);
}

// Coders whose files carry no alpha: left to them, translucent pixels would
// be written in their full straight colour and transparent ones in whatever
// colour they hold (invisible in the editor, seen in the file), or black.
bool CarriesNoAlpha(const QString& coder)
{
    return coder == QLatin1String("JPEG") || coder == QLatin1String("PPM") || coder == QLatin1String("PGM") ||
        coder == QLatin1String("PBM") || coder == QLatin1String("XBM");
}

QByteArray ProfileBytes(const VLCMSProfile& profile)
{
    const quint32 size = profile.GetMemSize();
    if (size == 0)
        return QByteArray();
    QByteArray bytes(int(size), '\0');
    if (!profile.Save(bytes.data(), size))
        return QByteArray();
    return bytes;
}

// The picture's rows as a file takes them: over white (matted into the
// scratch) for a file without alpha.
VLRowBands::RowSource FileRows(const VLImage<KTRGBA32i, 128, 128>& image, bool overWhite)
{
    VLRowBands::RowSource read = VLRowBands::RowsOf(image);
    if (!overWhite)
        return read;
    const int width = image.Width();
    return [read, width](int y, KTRGBA32i* scratch) -> const KTRGBA32i* {
        const KTRGBA32i* row = read(y, scratch);
        VLPixelRows::OverWhite(reinterpret_cast<const quint32*>(row), reinterpret_cast<quint32*>(scratch), width);
        return scratch;
    };
}

void EmbedProfile(Magick::Image& image, const VLCMSProfile& profile)
{
    const QByteArray bytes = ProfileBytes(profile);
    if (!bytes.isEmpty())
        image.iccColorProfile(Magick::Blob(bytes.constData(), bytes.size()));
}

const char* DCTMethodName(int method)
{
    switch (method) {
    case VLJPEGCompressionSettings::IntegerMethod:
        return "islow";
    case VLJPEGCompressionSettings::FastIntegerMethod:
        return "ifast";
    case VLJPEGCompressionSettings::FloatMethod:
        return "float";
    case VLJPEGCompressionSettings::NoMethod:
        return "fastest";
    default:
        return "default";
    }
}

} // namespace

bool WriteProgressMonitor(const char*, qint64 offset, quint64 extent, void* client)
{
    auto* proxy = static_cast<VLProgressProxy*>(client);
    if (!proxy)
        return true;
    if (proxy->IsCanceled())
        return false;
    if (extent != 0)
        proxy->ChangeValue(int(30 + offset * 70 / qint64(extent)));
    return true;
}

VLCodecsWriteProcessor::VLCodecsWriteProcessor(const QString& fileName, const VLImage<KTRGBA32i, 128, 128>& image,
                                               VLCodecsWriter* owner)
    : m_owner(owner), m_image(image), m_fileName(fileName)
{
}

VLCodecsWriteProcessor::~VLCodecsWriteProcessor() = default;

void VLCodecsWriteProcessor::SetSpaceQuery(SpaceQuery query)
{
    g_spaceQuery.store(query ? query : &VLCommonInfo::getAvailableSpace);
}

void VLCodecsWriteProcessor::SetStepHook(StepHook hook)
{
    g_writeStepHook.store(hook);
}

void VLCodecsWriteProcessor::Cancel()
{
    QWriteLocker locker(&m_lock);
    m_canceled = true;
}

bool VLCodecsWriteProcessor::IsCanceled() const
{
    QReadLocker locker(&m_lock);
    return m_canceled;
}

void VLCodecsWriteProcessor::SetJPEGSettings(const VLJPEGCompressionSettings& settings)
{
    m_formatKind = JPEGFormat;
    m_jpeg = settings;
}

void VLCodecsWriteProcessor::SetPNGSettings(const VLPNGCompressionSettings& settings)
{
    m_formatKind = PNGFormat;
    m_png = settings;
}

void VLCodecsWriteProcessor::SetTIFFSettings(const VLTIFFCompressionSettings& settings)
{
    m_formatKind = TIFFFormat;
    m_tiff = settings;
}

void VLCodecsWriteProcessor::SetFormatProperties(const Properties& properties)
{
    m_formatProperties = properties;
}

QMap<int, QVariant> VLCodecsWriteProcessor::GetFormatProperties(const QString& extension) const
{
    return m_formatProperties.value(extension);
}

void VLCodecsWriteProcessor::Fail(quint64 uncompressedSize)
{
    // A full volume is told apart only where the target's folder exists. The
    // query takes the file's path and measures the volume of its folder (given
    // the folder, it would measure the folder's parent, another volume when the
    // folder is a mount point such as a memory card's).
    const QString folder = QFileInfo(m_fileName).absolutePath();
    if (m_fullDisk ||
        (uncompressedSize != 0 && QDir(folder).exists() && g_spaceQuery.load()(m_fileName) <= uncompressedSize))
        m_status = StatusNoDiskSpace;
    else
        m_status = StatusWriteError;
}

void VLCodecsWriteProcessor::Write()
{
    if (!m_owner)
        return;
    VLProgressProxy proxy(&m_lock, &m_canceled);
    QObject::connect(&proxy, &VLProgressProxy::RangeChanged, m_owner, &VLImageFileWriter::WriteProgressRangeChanged,
                     Qt::QueuedConnection);
    QObject::connect(&proxy, &VLProgressProxy::ValueChanged, m_owner, &VLImageFileWriter::WriteProgressChanged,
                     Qt::QueuedConnection);
    QObject::connect(&proxy, &VLProgressProxy::StageChanged, m_owner, &VLImageFileWriter::ProgressStageChanged,
                     Qt::QueuedConnection);

    const QString suffix = QFileInfo(m_fileName).suffix().toLower();
    quint64 noted = 0;
    try {
        const QString coder = VLMagickSupport::WriteCoder(suffix);
        if (coder.isEmpty())
            throw std::runtime_error("no coder writes files of this kind");
        if (m_image.IsEmpty())
            throw std::runtime_error("the image is empty");
        noted = quint64(m_image.Width()) * quint64(m_image.Height()) * 4;
        if (UsesBands(coder, suffix))
            WriteBands(coder, proxy);
        else
            WriteWithLibrary(coder, suffix, proxy);
    } catch (const std::bad_alloc&) {
        VL_CODECS_DEBUG(QStringLiteral("Not enough memory to write %1.").arg(m_fileName));
        if (!IsCanceled())
            m_status = StatusWriteError;
    } catch (const std::exception& error) {
        VL_CODECS_DEBUG(VLMagickSupport::Message(error));
        if (!IsCanceled())
            Fail(noted);
    }
    if (IsCanceled())
        m_status = StatusCancelled;
}

QSize VLCodecsWriteProcessor::ExportSize(const QString& suffix) const
{
    const QSize size(m_image.Width(), m_image.Height());
    const QVariant maximum = GetFormatProperties(suffix).value(VLImageFileWriter::PropertyExportSize);
    if (!maximum.canConvert<QSize>())
        return size;
    const QSize bound = maximum.toSize();
    if (!bound.isValid() || bound.isEmpty() || bound.isNull() ||
        (size.width() <= bound.width() && size.height() <= bound.height()))
        return size;
    // The side that meets the bound takes it; the other keeps the picture's
    // proportion, rounded to the nearest pixel (never beyond the bound).
    const qint64 width = size.width();
    const qint64 height = size.height();
    const auto rounded = [](qint64 side, qint64 to, qint64 from) { return int((2 * side * to + from) / (2 * from)); };
    if (width * bound.height() >= height * bound.width())
        return QSize(bound.width(), qMax(1, rounded(height, bound.width(), width)));
    return QSize(qMax(1, rounded(width, bound.height(), height)), bound.height());
}

bool VLCodecsWriteProcessor::UsesBands(const QString& coder, const QString& suffix) const
{
    if (ExportSize(suffix) != QSize(m_image.Width(), m_image.Height()))
        return false;
    if (coder == QLatin1String("PNG"))
        return m_formatKind == PNGFormat && m_png.m_interlace == 0 &&
            (m_png.m_colorType == VLPNGCompressionSettings::RGBColor ||
             m_png.m_colorType == VLPNGCompressionSettings::RGBAColor);
    if (coder == QLatin1String("TIFF"))
        return m_formatKind == TIFFFormat && m_tiff.m_colorSpace == VLTIFFCompressionSettings::RGBSpace;
    return false;
}

bool VLCodecsWriteProcessor::HoldsNoAlpha(const QString& coder) const
{
    if (CarriesNoAlpha(coder))
        return true;
    // Greyscale and RGB files of the options hold no alpha, whichever
    // encoder writes them (the library's drops alpha and keeps the colours
    // that transparent pixels hide).
    if (coder == QLatin1String("PNG") && m_formatKind == PNGFormat)
        return m_png.m_colorType == VLPNGCompressionSettings::GrayscaleColor ||
            m_png.m_colorType == VLPNGCompressionSettings::RGBColor;
    if (coder == QLatin1String("TIFF") && m_formatKind == TIFFFormat)
        return m_tiff.m_colorSpace == VLTIFFCompressionSettings::GrayscaleSpace;
    return false;
}

void VLCodecsWriteProcessor::WriteBands(const QString& coder, VLProgressProxy& proxy)
{
    const int width = m_image.Width();
    const int height = m_image.Height();
    const int dpi = WholeDpi(m_image.GetDPIX());
    const VLRowBands::RowSource rows = FileRows(m_image, HoldsNoAlpha(coder));
    const auto cancelled = [this] { return IsCanceled(); };
    const auto progress = [&](int done) { proxy.ChangeValue(int(qint64(done) * 100 / height)); };
    Step(*this, "rows");
    SaveFile([&](QSaveFile& file) {
        QString error;
        VLRowBands::Result result;
        if (m_formatKind == PNGFormat) {
            VLPngBands::Options options;
            options.level = qBound(0, m_png.m_compression, 9);
            options.alpha = m_png.m_colorType == VLPNGCompressionSettings::RGBAColor;
            options.dpi = dpi;
            if (m_png.m_embedICCProfile)
                options.iccProfile = ProfileBytes(m_image.GetProfile());
            result = VLPngBands::Encode(width, height, rows, options, &file, {cancelled, progress}, &error);
        } else {
            VLTiffStrips::Options options;
            options.compression = m_tiff.m_compression == VLTIFFCompressionSettings::LZWCompression
                ? VLTiffStrips::Compression::LZW
                : m_tiff.m_compression == VLTIFFCompressionSettings::PackBitsCompression
                ? VLTiffStrips::Compression::PackBits
                : VLTiffStrips::Compression::None;
            options.dpi = dpi;
            if (m_tiff.m_embedICCProfile)
                options.iccProfile = ProfileBytes(m_image.GetProfile());
            result = VLTiffStrips::Encode(width, height, rows, options, &file, {cancelled, progress}, &error);
        }
        const bool writeError = result == VLRowBands::Result::WriteError;
        const bool failed = result == VLRowBands::Result::Failed;
        if (writeError)
            throw std::runtime_error((file.error() != QFileDevice::NoError ? file.errorString() : error).toStdString());
        if (failed)
            throw std::runtime_error(error.toStdString());
    });
}

void VLCodecsWriteProcessor::SaveFile(const std::function<void(QSaveFile& file)>& body)
{
    if (IsCanceled())
        return;
    VLSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // A write that found the disk full, whichever step met it, is told as
    // such (read before the file is given up, which clears its error).
    const auto failed = [&] {
        m_fullDisk = file.OutOfSpace();
        return std::runtime_error(file.errorString().toStdString());
    };
    try {
        body(file);
    } catch (...) {
        m_fullDisk = file.OutOfSpace();
        throw;
    }
    if (!file.flush())
        throw failed();
    Step(*this, "written");
    if (IsCanceled())
        file.cancelWriting();
    if (!file.commit() && !IsCanceled())
        throw failed();
}

void VLCodecsWriteProcessor::WriteWithLibrary(const QString& coder, const QString& suffix, VLProgressProxy& proxy)
{
    const int width = m_image.Width();
    const int height = m_image.Height();
    Magick::Image image = NewImage(width, height);

    // One pass from the image's rows into the library's pixels, in bands
    // of rows on the pool; the calling thread works along and reports
    // progress from the count of rows done by all.
    Step(*this, "rows");
    const VLRowBands::RowSource rows = FileRows(m_image, HoldsNoAlpha(coder));
    MagickCore::PixelPacket* whole = VLMagickSupport::WholePixelsForWrite(image);
    constexpr int BandRows = 32;
    const int bands = (height + BandRows - 1) / BandRows;
    const QThread* caller = QThread::currentThread();
    std::atomic<int> done{0};
    const auto copyBand = [&](int band) {
        std::vector<KTRGBA32i> scratch(static_cast<size_t>(width));
        const int end = qMin(height, (band + 1) * BandRows);
        for (int y = band * BandRows; y < end; ++y) {
            if (IsCanceled())
                return;
            const KTRGBA32i* source = rows(y, scratch.data());
            if (whole)
                VLMagickSupport::ImportRow(reinterpret_cast<const uchar*>(source), whole + size_t(y) * size_t(width),
                                           width);
            else
                ImportRow(image, y, width, source);
            const int rows = done.fetch_add(1, std::memory_order_relaxed) + 1;
            if (QThread::currentThread() == caller)
                proxy.ChangeValue(rows * 30 / height);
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
    if (whole && MagickCore::SyncAuthenticPixels(image.image(), &image.image()->exception) == MagickCore::MagickFalse)
        Magick::throwException(&image.image()->exception);

    image.magick(coder.toStdString());
    const QSize fitted = ExportSize(suffix);
    if (fitted != QSize(width, height)) {
        Magick::Geometry exact(size_t(fitted.width()), size_t(fitted.height()));
        exact.aspect(true);
        image.resize(exact);
    }
    const double dpi = WholeDpi(m_image.GetDPIX());
    image.resolutionUnits(Magick::PixelsPerInchResolution);
    image.density(Magick::Geometry(size_t(dpi), size_t(dpi)));

    // The camera data goes along into JPEG files, whatever their
    // options: a photograph saved without it loses its camera, exposure,
    // lens and dates.
    if (coder == QLatin1String("JPEG")) {
        const QByteArray exif = VLExifBlock::Encode(m_image.GetEXIF());
        if (!exif.isEmpty())
            image.profile("EXIF", Magick::Blob(exif.constData(), size_t(exif.size())));
        for (const auto& kept : m_keptProfiles)
            image.profile(kept.first.toStdString(), Magick::Blob(kept.second.constData(), size_t(kept.second.size())));
    }

    switch (m_formatKind) {
    case JPEGFormat: {
        image.quality(size_t(qMax(0, m_jpeg.m_quality)));
        if (m_jpeg.m_progressive)
            image.interlaceType(Magick::PlaneInterlace);
        image.defineValue("jpeg", "dct-method", DCTMethodName(m_jpeg.m_dctMethod));
        // Unchecked means not optimised (the library would otherwise
        // optimise whenever memory allows, at a second pass's cost).
        image.defineValue("jpeg", "optimize-coding", m_jpeg.m_optimizeHuffman ? "on" : "off");
        const QVariant limit = GetFormatProperties(suffix).value(VLImageFileWriter::PropertyExportFileSizeLimit);
        if (!limit.isNull() && limit.canConvert<qint64>())
            image.defineValue("jpeg", "extent", QStringLiteral("%1B").arg(limit.toLongLong()).toStdString());
        EmbedProfile(image, m_image.GetProfile());
        break;
    }
    case PNGFormat:
        image.defineValue("png", "compression-level", std::to_string(m_png.m_compression));
        image.interlaceType(m_png.m_interlace != 0 ? Magick::PNGInterlace : Magick::NoInterlace);
        if (m_png.m_colorType == VLPNGCompressionSettings::GrayscaleColor) {
            image.type(Magick::GrayscaleType);
        } else if (m_png.m_colorType == VLPNGCompressionSettings::RGBColor) {
            image.defineValue("png", "bit-depth", "8");
            image.defineValue("png", "color-type", "2");
            image.type(Magick::TrueColorType);
        } else if (m_png.m_colorType == VLPNGCompressionSettings::RGBAColor) {
            image.defineValue("png", "bit-depth", "8");
            image.defineValue("png", "color-type", "6");
        }
        if (m_png.m_embedICCProfile && m_png.m_colorType != VLPNGCompressionSettings::GrayscaleColor)
            EmbedProfile(image, m_image.GetProfile());
        break;
    case TIFFFormat:
        if (m_tiff.m_compression == VLTIFFCompressionSettings::PackBitsCompression)
            image.compressType(Magick::RLECompression);
        else if (m_tiff.m_compression == VLTIFFCompressionSettings::LZWCompression)
            image.compressType(Magick::LZWCompression);
        else
            image.compressType(Magick::NoCompression);
        if (m_tiff.m_colorSpace == VLTIFFCompressionSettings::GrayscaleSpace) {
            image.type(Magick::GrayscaleType);
        } else if (m_tiff.m_colorSpace == VLTIFFCompressionSettings::RGBSpace) {
            image.type(Magick::TrueColorMatteType);
        } else if (m_tiff.m_colorSpace == VLTIFFCompressionSettings::CMYKSpace) {
            image.type(Magick::TrueColorMatteType);
            image.colorSpace(Magick::CMYKColorspace);
            // The type is also kept as a write option, which the encoder
            // would apply again and so bring the pixels back to RGB.
            image.imageInfo()->type = MagickCore::UndefinedType;
        }
        image.defineValue("tiff", "alpha", "associated");
        if (m_tiff.m_embedICCProfile && m_tiff.m_colorSpace == VLTIFFCompressionSettings::RGBSpace) {
            image.type(Magick::TrueColorMatteType);
            EmbedProfile(image, m_image.GetProfile());
        }
        break;
    default:
        // Formats without options, and a write given none, carry the
        // picture's profile wherever the format holds one.
        EmbedProfile(image, m_image.GetProfile());
        break;
    }
    // The JPEG and TIFF encoders write a picture whose pixels are all grey
    // (a black and white photograph) as a grey file, which an RGB profile
    // does not describe: readers drop it and show the picture in another
    // colour space. A file that carries one stays RGB.
    if (image.iccColorProfile().length() > 0 &&
        m_image.GetProfile().GetColorSpace() == VLCMSProfile::RGBColorSpace) {
        if (coder == QLatin1String("JPEG"))
            image.imageInfo()->type = MagickCore::TrueColorType;
        else if (coder == QLatin1String("TIFF"))
            image.imageInfo()->type = MagickCore::TrueColorMatteType;
    }
    image.depth(8);

    MagickCore::SetImageProgressMonitor(image.image(), WriteMonitor, &proxy);
    MagickCore::SetImageInfoProgressMonitor(image.imageInfo(), WriteMonitor, &proxy);
    Magick::Blob encoded;
    try {
        image.write(&encoded, coder.toStdString());
    } catch (const Magick::Warning& warning) {
        VL_CODECS_DEBUG(VLMagickSupport::Message(warning));
    }
    MagickCore::SetImageProgressMonitor(image.image(), nullptr, nullptr);
    MagickCore::SetImageInfoProgressMonitor(image.imageInfo(), nullptr, nullptr);

    if (IsCanceled())
        return;
    if (encoded.length() == 0)
        throw std::runtime_error("the encoder wrote nothing");
    SaveFile([&](QSaveFile& file) {
        if (file.write(static_cast<const char*>(encoded.data()), qint64(encoded.length())) != qint64(encoded.length()))
            throw std::runtime_error(file.errorString().toStdString());
    });
}
