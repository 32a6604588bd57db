/*
 * Turns a camera raw file into a 32-bit image, a thumbnail, an EXIF list or a size by driving a
 * crudoClass decoder. Run opens and unpacks the file, then develops it while the status is still
 * StatusOk; SetupParameters turns the stored settings into decoder parameters just before an
 * extended development. Results are left in m_status, m_image and m_thumbnail for the getters. A
 * progress proxy that lives only as long as one run links the decoder to the reader's signals and
 * to the cancel flag, which m_lock guards. ReadRawExif and ReadRawImageSize use decoders of their
 * own.
 */
#include "VLCodecsRAWReadProcessor.h"

#include "VLCodecsCommon.h"
#include "VLCodecsReadProcessor.h"
#include "VLMagickSupport.h"
#include "VLProgressProxy.h"

#include <KTDocumentInterface.h>
#include <KTDocumentManager.h>
#include <VLImageFileReader.h>
#include <VLParallel.h>
#include <crudoClass.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Heads each record SerializeSettings writes. RestoreSettings ignores a record with another tag,
// so a change in the field layout needs a new text here, and a new text drops the settings stored
// under the old one.
const char kSettingsTag[] = "VLCodecsRAWReadProcessor 1.0";

QString TrRaw(const char* text)
{
    return QCoreApplication::translate("VLCodecsRAWReadProcessor", text);
}

void LogCode(int code)
{
    VL_CODECS_DEBUG(QStringLiteral("CRUDOLIB RAW ERROR CODE = %1").arg(code));
}

// The stage the decoder reports, as the progress dialog shows it.
int ProgressCallback(void* data, crudoProgress stage, int done, int total)
{
    auto* proxy = static_cast<VLProgressProxy*>(data);
    // Uninstall leaves this callback registered with null data; a call made then ends here and
    // lets the decoder go on.
    if (!proxy)
        return 0;
    // A nonzero return asks the decoder to stop; its call then ends with
    // CRUDO_CANCELLED_BY_CALLBACK, which the steps turn into StatusCancelled.
    if (proxy->IsCanceled())
        return 1;
    if (stage == CRUDO_PROGRESS_LOAD_RAW)
        proxy->ChangeStage(TrRaw("Reading..."), 0);
    else
        proxy->ChangeStage(TrRaw("Processing..."), 1);
    proxy->ChangeRange(0, total);
    proxy->ChangeValue(done);
    return 0;
}

QByteArray Path(const QString& fileName)
{
    return fileName.toUtf8();
}

// NaN and infinities give the fallback and not a bound, since comparisons with NaN would let it
// slip through min and max. Clamp(7, 1, 5, 2.222) gives 5, Clamp(NaN, 1, 5, 2.222) gives 2.222.
double Clamp(double value, double low, double high, double fallback)
{
    if (!std::isfinite(value))
        return fallback;
    return std::min(std::max(value, low), high);
}

// The decoder's flip trades rows and columns (quarter turns, and the
// mirrored frames that are turned on their side).
bool FlipOnItsSide(int flip)
{
    return (flip & 4) != 0;
}

// The stored picture as it is seen: displayed pixel (x, y) comes from the
// stored one the decoder's flip names, as for the developed image.
QImage UprightThumbnail(const QImage& stored, int flip)
{
    if (stored.isNull() || (flip & 7) == 0)
        return stored;
    const int w = stored.width(), h = stored.height();
    QImage seen = FlipOnItsSide(flip) ? QImage(h, w, stored.format()) : QImage(w, h, stored.format());
    if (seen.isNull())
        return QImage();
    for (int y = 0; y < seen.height(); ++y) {
        // Rows are addressed as QRgb, so the stored image must have 32-bit pixels; both kinds of
        // thumbnail ReadThumbnail passes are Format_ARGB32.
        auto* row = reinterpret_cast<QRgb*>(seen.scanLine(y));
        for (int x = 0; x < seen.width(); ++x) {
            // The trade comes first because bits 2 and 1 count in stored rows and columns. A
            // stored picture 4 wide and 3 high with flip 6 is seen 3 wide and 4 high; seen pixel
            // (0, 0) starts at stored (0, 0) and bit 2 moves it to row 3 - 1 - 0 = 2, so the
            // stored bottom left becomes the seen top left, a quarter turn clockwise.
            int sx = FlipOnItsSide(flip) ? y : x, sy = FlipOnItsSide(flip) ? x : y;
            if (flip & 2)
                sy = h - 1 - sy;
            if (flip & 1)
                sx = w - 1 - sx;
            row[x] = reinterpret_cast<const QRgb*>(stored.constScanLine(sy))[sx];
        }
    }
    return seen;
}

// Three multipliers divided by their smallest, written even when one lies
// outside 1 to 5; nothing is written when the smallest is not above 0.
bool Normalized(double red, double green, double blue, double& r, double& g, double& b)
{
    // Returning before the outputs are touched lets a caller preset them and keep its own values,
    // as SetupParameters does with 1, 1, 1.
    if (!(std::min({red, green, blue}) > 0))
        return false;
    r = red;
    g = green;
    b = blue;
    // Divides in place, which is why the outputs are filled first: 2000, 1000, 1500 become 2, 1,
    // 1.5.
    return VLRAWProcessor::NormalizeMultipliers(r, g, b);
}

} // namespace

// Only makes the decoder; the file is first touched by Run or ReadThumbnail. Vendor and model stay
// "Unknown" until OpenAndUnpack succeeds.
VLCodecsRAWReadProcessor::VLCodecsRAWReadProcessor(const QString& fileName, QObject* reader)
    : m_decoder(crudoClass::create()), m_reader(reader), m_fileName(fileName), m_vendor(TrRaw("Unknown")),
      m_model(TrRaw("Unknown"))
{
}

VLCodecsRAWReadProcessor::~VLCodecsRAWReadProcessor()
{
    m_decoder->setProgressHandler(nullptr, nullptr);
}

// Chooses what CheckSize asks memory for: 12 bytes a pixel for a document, 4 otherwise. It has to
// be set before the development it is meant for.
void VLCodecsRAWReadProcessor::SetMemoryEstimate(bool document)
{
    m_documentEstimate = document;
}

// The flags combine StepRead, StepDevelop and StepHalfSize and stay in force for later runs until
// set again.
void VLCodecsRAWReadProcessor::SetMode(int flags)
{
    m_mode = flags;
}

void VLCodecsRAWReadProcessor::Install(VLProgressProxy& proxy)
{
    if (!crudoClass::isProgressHandlerSupported())
        return;
    // A reader of another type gets no signals, yet the callback below is installed all the same,
    // because it also carries the cancel request to the decoder.
    if (auto* reader = qobject_cast<VLImageFileReader*>(m_reader)) {
        // Queued connections deliver in the reader's own thread, whichever thread the decoder
        // reports from.
        QObject::connect(&proxy, &VLProgressProxy::RangeChanged, reader,
                         &VLImageFileReader::ReadProgressRangeChanged, Qt::QueuedConnection);
        QObject::connect(&proxy, &VLProgressProxy::ValueChanged, reader, &VLImageFileReader::ReadProgressChanged,
                         Qt::QueuedConnection);
        QObject::connect(&proxy, &VLProgressProxy::StageChanged, reader, &VLImageFileReader::ProgressStageChanged,
                         Qt::QueuedConnection);
    }
    m_decoder->setProgressHandler(&ProgressCallback, &proxy);
}

void VLCodecsRAWReadProcessor::Uninstall()
{
    // The proxy is a local of the method that installed it, so the decoder must lose its address
    // before that method returns.
    if (crudoClass::isProgressHandlerSupported())
        m_decoder->setProgressHandler(&ProgressCallback, nullptr);
}

// Without a reader nothing runs and the status stays as it was. Development needs StatusOk, so it
// is skipped after a failed open or unpack, and also when a status from an earlier run was not
// cleared with ResetStatus. Reading and developing may be two separate runs on the same decoder.
void VLCodecsRAWReadProcessor::Run()
{
    if (!m_reader)
        return;
    VLProgressProxy proxy(&m_lock, &m_cancelled);
    Install(proxy);
    if (m_mode & StepRead)
        OpenAndUnpack();
    if (m_status == StatusOk && (m_mode & StepDevelop)) {
        if (crudoClass::isExtendedParamsSupported())
            ProcessExtended();
        else
            ProcessSimple();
    }
    Uninstall();
}

// Does only what the decoder's progress flags show as still to do: the file is opened while they
// are 0 and unpacked while CRUDO_PROGRESS_LOAD_RAW is missing, so new settings can be developed
// without reading the file again. Without progress support the flags are not consulted and both
// steps are done each time.
void VLCodecsRAWReadProcessor::OpenAndUnpack()
{
    const bool progress = crudoClass::isProgressHandlerSupported();
    // Kept in a local because both decoder calls below take a bare pointer into it.
    const QByteArray path = Path(m_fileName);
    if (!progress || m_decoder->imgdata.progress_flags == 0) {
        const int code = m_decoder->openFile(path.constData());
        if (code != CRUDO_SUCCESS) {
            LogCode(code);
            m_decoder->recycle();
            m_status = code == CRUDO_FILE_UNSUPPORTED      ? StatusUnsupported
                       : code == CRUDO_IO_ERROR            ? StatusBroken
                       : code == CRUDO_UNSUFFICIENT_MEMORY ? StatusOutOfMemory
                                                           : StatusDecoderError;
            return;
        }
    }
    if (!progress || !(m_decoder->imgdata.progress_flags & CRUDO_PROGRESS_LOAD_RAW)) {
        const int code = m_decoder->unpack(path.constData());
        if (code != CRUDO_SUCCESS) {
            LogCode(code);
            // The file has already been recognised by openFile, so a code without a status of its
            // own counts here as a broken file, where opening reports a decoder error.
            m_status = code == CRUDO_FILE_UNSUPPORTED        ? StatusUnsupported
                       : code == CRUDO_UNSUFFICIENT_MEMORY   ? StatusOutOfMemory
                       : code == CRUDO_CANCELLED_BY_CALLBACK ? StatusCancelled
                                                             : StatusBroken;
            return;
        }
        const crudoImageData& d = m_decoder->imgdata;
        // make and model are character arrays of fixed size; qstrnlen stops at the array's end
        // even when no zero byte is found.
        m_vendor = QString::fromLatin1(d.make, int(qstrnlen(d.make, sizeof d.make)));
        m_model = QString::fromLatin1(d.model, int(qstrnlen(d.model, sizeof d.model)));
        // Copied out of the decoder, so the getters still answer after Clear has recycled it.
        m_iso = d.iso_speed;
        m_aperture = d.aperture;
        m_shutter = d.shutter;
        m_focalLength = d.focal_len;
        // The decoder's sizes shrink to the output's after a half-size
        // development; the full size is the one the file gave.
        m_rawWidth = d.width;
        m_rawHeight = d.height;
        BuildPresets();
    }
}

// Codes without a case, such as 5 to 8 or 16, get the default name, so several presets can carry
// the same name; the preset key tells them apart.
QString VLCodecsRAWReadProcessor::LightSourceName(int code)
{
    switch (code) {
    case 1: return TrRaw("Daylight");
    case 2: return TrRaw("Fluorescent");
    case 3: return TrRaw("Tungsten");
    case 4: return TrRaw("Flash");
    case 9: return TrRaw("Fine weather");
    case 10: return TrRaw("Cloudy weather");
    case 11: return TrRaw("Shade");
    case 12: return TrRaw("Daylight fluorescent");
    case 13: return TrRaw("Day white fluorescent");
    case 14: return TrRaw("Cool white fluorescent");
    case 15: return TrRaw("White fluorescent");
    case 17: return TrRaw("Standard light A");
    case 18: return TrRaw("Standard light B");
    case 19: return TrRaw("Standard light C");
    case 20: return TrRaw("D55");
    case 21: return TrRaw("D65");
    case 22: return TrRaw("D75");
    case 23: return TrRaw("D50");
    case 24: return TrRaw("ISO studio tungsten");
    case 255: return TrRaw("Other light source");
    default: return TrRaw("Unknown light source");
    }
}

void VLCodecsRAWReadProcessor::BuildPresets()
{
    // Cleared before the support check, so presets of an earlier unpack never remain, not even
    // when no new ones can be built.
    m_presetNames.clear();
    m_presetMultipliers.clear();
    if (!crudoClass::isExtendedParamsSupported())
        return;
    const crudoImageData& d = m_decoder->imgdata;
    int key = 0;
    const auto add = [&](const QString& name, double red, double green, double blue) {
        std::array<double, 3> m{};
        // The result can be ignored: both loops below pass only values above 0, so m is always
        // filled, also when a ratio lies outside 1 to 5.
        Normalized(red, green, blue, m[0], m[1], m[2]);
        m_presetNames.insert(key, name);
        m_presetMultipliers.insert(key, m);
        // Keys run from 0 without gaps, light sources first and colour temperatures after them,
        // which lets a caller go from 0 to GetPresetCount() - 1.
        ++key;
    };
    for (int code = 0; code < 255; ++code) {
        const int* c = d.WB_Coeffs[code];
        if (c[0] > 0 && c[1] > 0 && c[2] > 0)
            add(LightSourceName(code), c[0], c[1], c[2]);
    }
    // A row holds a temperature and then its three multipliers: 5000, 2, 1, 1.5 becomes the preset
    // "5000 K". A row with a value not above 0 is skipped.
    for (const auto& c : d.WBCT_Coeffs) {
        if (c[0] > 0 && c[1] > 0 && c[2] > 0 && c[3] > 0)
            add(QStringLiteral("%1 K").arg(double(c[0])), c[1], c[2], c[3]);
    }
}

bool VLCodecsRAWReadProcessor::GreyBox(const QRect& card, int rotation, int width, int height, unsigned box[4])
{
    // The decoder's flip: bit 4 trades rows and columns, then bit 2 turns
    // the rows and bit 1 the columns end to end (3 a half turn, 5 and 6
    // quarter turns, the others mirrored frames).
    if (rotation < 0 || rotation > 7)
        return false;
    // Takes the card from the upright picture to the decoder's unturned frame, by the same rule as
    // UprightThumbnail. With flip 6, a frame of 6000 x 4000 and a card at (100, 200) of 300 x 50,
    // the trade gives (200, 100) of 50 x 300, and bit 2 sets the top to 4000 - 100 - 300 = 3600.
    // The 64-bit values keep the subtractions from overflowing.
    qint64 b[4] = {card.left(), card.top(), card.width(), card.height()};
    if (rotation & 4) {
        std::swap(b[0], b[1]);
        std::swap(b[2], b[3]);
    }
    if (rotation & 2)
        b[1] = height - b[1] - b[3];
    if (rotation & 1)
        b[0] = width - b[0] - b[2];
    // A card reaching past the image's edge starts at the edge.
    for (int i = 0; i < 4; ++i)
        box[i] = unsigned(std::max<qint64>(0, std::min<qint64>(b[i], std::numeric_limits<unsigned>::max())));
    return true;
}

// Builds the whole parameter set anew from the decoder's reset values, so nothing lingers from an
// earlier development. Setters and RestoreSettings store numbers unchecked; their ranges are
// enforced here.
void VLCodecsRAWReadProcessor::SetupParameters()
{
    crudoOParams p;
    m_decoder->resetImageData(p);
    const double gamma = Clamp(m_gamma, 1.0, 5.0, 2.222);
    // The decoder is given the inverse: a gamma of 2.222 becomes about 0.45. The lower bound of 1
    // also rules out a division by zero.
    p.gamm[0] = 1.0 / gamma;
    p.gamm[1] = Clamp(m_slope, 0.0, 15.0, 4.5);
    p.bright = float(Clamp(m_brightness, 0.0001, 5.0, 1.0));
    p.half_size = (m_mode & StepHalfSize) ? 1 : 0;
    // Zero stands for no noise reduction; once it is on, the threshold is at least 100.
    p.threshold = m_noiseReduction ? float(Clamp(m_noiseThreshold, 100.0, 1000.0, 100.0)) : 0.0f;
    p.aberRed = double(float(Clamp(m_aberrationRed, 0.999, 1.001, 1.0)));
    p.aberBlue = double(float(Clamp(m_aberrationBlue, 0.999, 1.001, 1.0)));
    p.use_camera_matrix = 1;
    const unsigned all = std::numeric_limits<unsigned>::max();
    const unsigned whole[4] = {0, 0, all, all};
    const auto setBox = [&p](const unsigned box[4]) { std::copy(box, box + 4, p.greybox); };
    const auto setMultipliers = [&p](double r, double g, double b) {
        p.user_mul[0] = float(r);
        p.user_mul[1] = float(g);
        p.user_mul[2] = float(b);
        p.user_mul[3] = float(g);
    };
    switch (m_whiteBalance) {
    case WhiteBalanceAsShot: {
        // These ones stay when neither the camera's multipliers nor the decoder's own can be used.
        // The as-shot balance is handed over as user multipliers, which is why use_camera_wb can
        // be 0 in each mode.
        double r = 1, g = 1, b = 1;
        GetCameraMultipliers(r, g, b);
        setMultipliers(r, g, b);
        p.use_auto_wb = 0;
        setBox(whole);
        break;
    }
    case WhiteBalanceAuto:
        setMultipliers(0, 0, 0);
        p.use_auto_wb = 1;
        setBox(whole);
        break;
    case WhiteBalanceGreyCard: {
        setMultipliers(0, 0, 0);
        p.use_auto_wb = 1;
        unsigned box[4];
        // The full sizes kept by OpenAndUnpack are used, since the decoder's may have shrunk. If
        // the flip is out of range, the box keeps its reset value and the automatic balance still
        // applies.
        if (GreyBox(m_greyCard, m_decoder->imgdata.flip, m_rawWidth, m_rawHeight, box))
            setBox(box);
        break;
    }
    case WhiteBalanceCustom:
        setMultipliers(Clamp(m_red, 1.0, 5.0, 1.0), Clamp(m_green, 1.0, 5.0, 1.0), Clamp(m_blue, 1.0, 5.0, 1.0));
        p.use_auto_wb = 0;
        setBox(whole);
        break;
    // A mode from a restored record can be any number; an unknown one leaves the multipliers and
    // the box at their reset values.
    default:
        break;
    }
    p.use_camera_wb = 0;
    m_decoder->setupImageData(p);
}

// Sets the status itself when it refuses, so the callers simply return. A side above the document
// limit is reported as too large before memory is considered.
bool VLCodecsRAWReadProcessor::CheckSize(int width, int height)
{
    const int most = int(KTDocumentInterface::MAX_DOC_DIMENSION);
    if (width > most || height > most) {
        m_status = VLImageFileReader::StatusTooLarge;
        return false;
    }
    // Multiplied in 64 bits, as the product could overflow an int: 6000 x 4000 asks for 96,000,000
    // bytes, or 288,000,000 for a document. Negative sides count as 0. Without a document manager
    // the memory question is skipped.
    const quint64 bytes = quint64(std::max(width, 0)) * quint64(std::max(height, 0)) * (m_documentEstimate ? 12 : 4);
    if (KTDocumentManager* manager = KTDocumentManager::Instance()) {
        if (!manager->CheckAvailableMemory(bytes)) {
            m_status = StatusOutOfMemory;
            return false;
        }
    }
    return true;
}

void VLCodecsRAWReadProcessor::ProcessExtended()
{
    // Nothing is unpacked yet, so there is nothing to develop; the status is left as it is.
    if (!(m_decoder->imgdata.progress_flags & CRUDO_PROGRESS_LOAD_RAW))
        return;
    SetupParameters();
    const int half = (m_mode & StepHalfSize) ? 1 : 0;
    // Half sizes round up: 4001 gives (4001 + 1) >> 1 = 2001. Checking before dcrawProcess spares
    // the costly development of a picture that could not be held. The sides need no turning, as
    // both have the same limit.
    if (!CheckSize((m_rawWidth + half) >> half, (m_rawHeight + half) >> half))
        return;
    int code = m_decoder->dcrawProcess();
    if (code != CRUDO_SUCCESS) {
        LogCode(code);
        m_status = code == CRUDO_CANCELLED_BY_CALLBACK ? StatusCancelled : StatusDecoderError;
        return;
    }
    // Its buffer belongs to the decoder library and must go back through dcrawClearMem on each way
    // out from here, the failed ones included.
    crudoProcessedImage made;
    code = m_decoder->dcrawMakeMemImage(made);
    if (code != CRUDO_SUCCESS) {
        LogCode(code);
        crudoClass::dcrawClearMem(made);
        m_status = code == CRUDO_CANCELLED_BY_CALLBACK ? StatusCancelled : StatusBroken;
        return;
    }
    const int width = made.width, height = made.height, colors = made.colors;
    const int bytesPerSample = made.bits == 16 ? 2 : 1;
    // The loops below read by these numbers without further checks, so the buffer is measured
    // first: 6000 x 4000 with three colours of 16 bits needs 144,000,000 bytes.
    const quint64 needed = quint64(width) * quint64(height) * quint64(std::max(colors, 0)) * quint64(bytesPerSample);
    if ((made.bits != 8 && made.bits != 16) || (colors != 1 && colors != 3) || !made.data ||
        quint64(made.data_size) < needed) {
        VL_CODECS_DEBUG(QStringLiteral("The developed image does not hold its pixels."));
        crudoClass::dcrawClearMem(made);
        m_status = StatusBroken;
        return;
    }
    try {
        // Built apart and handed to m_image only when complete, so a cancelled or failed
        // development leaves the earlier picture in place.
        VLImage<KTRGBA32i, 128, 128> image(width, height, false);
        KTRGBA32i* target = image.Bits();
        const unsigned char* source = made.data;
        // 16-bit samples are the host's words; their high byte is the 8-bit
        // sample.
        const int high = bytesPerSample == 2 ? (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 1 : 0) : 0;
        const int step = colors * bytesPerSample;
        // Bands of rows on the pool; the cancel flag is read once a band.
        constexpr int kBand = 64;
        // The band count rounds up: 150 rows give (150 + 63) / 64 = 3 bands, the last with rows
        // 128 to 149. No two bands write the same row, so they need no lock among themselves.
        VLParallelFor((height + kBand - 1) / kBand, [&](int band) {
            if (IsCanceled())
                return;
            const int last = std::min(height, (band + 1) * kBand);
            for (int y = band * kBand; y < last; ++y) {
                const unsigned char* row = source + size_t(y) * size_t(width) * size_t(step);
                KTRGBA32i* out = target + size_t(y) * size_t(width);
                for (int x = 0; x < width; ++x, row += step) {
                    // A one-colour picture repeats its sample in all three channels. Samples 0x12,
                    // 0x34 and 0x56 pack to the opaque pixel 0xFF123456.
                    const quint32 r = row[high];
                    const quint32 g = colors == 3 ? row[bytesPerSample + high] : r;
                    const quint32 b = colors == 3 ? row[2 * bytesPerSample + high] : r;
                    out[x].value = 0xFF000000u | r << 16 | g << 8 | b;
                }
            }
        });
        // Asked again after the loop, because a band that saw the flag left its rows unwritten.
        if (IsCanceled())
            m_status = StatusCancelled;
        else
            m_image = image;
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, the base of std::bad_alloc,
        // or running out of memory would be reported as a decoder error.
        m_status = StatusOutOfMemory;
    } catch (const std::exception& error) {
        VL_CODECS_DEBUG(QString::fromLocal8Bit(error.what()));
        m_status = StatusDecoderError;
    }
    crudoClass::dcrawClearMem(made);
}

// Used when the decoder takes no extended parameters: it already holds a finished Magick image,
// which is only copied. Gamma, white balance, half size and the other settings have no effect on
// this path.
void VLCodecsRAWReadProcessor::ProcessSimple()
{
    const int width = m_decoder->imgdata.iwidth, height = m_decoder->imgdata.iheight;
    if (!CheckSize(width, height))
        return;
    Magick::Image* source = m_decoder->imgdata.image;
    try {
        // An image smaller than the stated size is refused, since the request would reach outside
        // it. Each failed test ends in the same null pointer, handled once below.
        const Magick::PixelPacket* pixels =
            source && width > 0 && height > 0 && int(source->columns()) >= width && int(source->rows()) >= height
                ? source->getConstPixels(0, 0, size_t(width), size_t(height))
                : nullptr;
        if (!pixels) {
            VL_CODECS_DEBUG(QStringLiteral("Source image data is NULL"));
            m_status = StatusBroken;
            return;
        }
        VLImage<KTRGBA32i, 128, 128> image(width, height, false);
        auto* target = reinterpret_cast<uchar*>(image.Bits());
        const bool alpha = source->matte();
        // The pixels come as one block without gaps between rows, so row y starts at y * width;
        // the target takes 4 bytes a pixel.
        for (int y = 0; y < height && !IsCanceled(); ++y)
            VLMagickSupport::ExportRow(pixels + size_t(y) * size_t(width), target + size_t(y) * size_t(width) * 4,
                                       width, alpha);
        if (IsCanceled())
            m_status = StatusCancelled;
        else
            m_image = image;
    } catch (const std::exception& error) {
        VL_CODECS_DEBUG(VLMagickSupport::Message(error));
        m_status = StatusDecoderError;
    } catch (...) {
        VL_CODECS_DEBUG(QStringLiteral("Unexpected exception"));
        m_status = StatusDecoderError;
    }
}

// Gives a null image when there is no preview or it cannot be read, and sets no status itself;
// ReadThumbnail then stores the null image.
QImage VLCodecsRAWReadProcessor::DecodeJpegThumbnail()
{
    QImage result;
    const crudoImageData& d = m_decoder->imgdata;
    if (!d.thumb || d.tlength == 0)
        return result;
    // The decoder takes the pixel cache of the frame's size before it finds
    // the data missing: a preview that cannot hold its picture is not
    // decoded, as a JPEG file is not.
    if (VLMagickSupport::HoldsTooLittle(QStringLiteral("JPEG"), reinterpret_cast<const uchar*>(d.thumb), d.tlength)) {
        VL_CODECS_DEBUG(QStringLiteral("Image=%1. Its preview declares far more pixels than its %2 bytes can hold.")
                            .arg(m_fileName)
                            .arg(d.tlength));
        return result;
    }
    try {
        VLMagickSupport::Initialize();
        Magick::Blob blob(d.thumb, d.tlength);
        Magick::Image image;
        // The coder is named: the bytes are never asked what they are.
        VLMagickSupport::PrepareRead(image, QStringLiteral("JPEG"));
        image.read(blob);
        Magick::Geometry fit(256, 256);
        // Fits the picture into 256 x 256 with its proportions kept: 3000 x 2000 becomes 256 x
        // 171. The size is therefore read back afterwards and not assumed.
        image.resize(fit);
        const int width = int(image.columns()), height = int(image.rows());
        if (width <= 0 || height <= 0)
            return result;
        // Done before the pixels are fetched, as a preview may be stored in another colour space.
        image.colorSpace(Magick::sRGBColorspace);
        result = QImage(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height && !IsCanceled(); ++y) {
            const Magick::PixelPacket* row = image.getConstPixels(0, y, size_t(width), 1);
            if (!row)
                break;
            VLMagickSupport::ExportRow(row, result.scanLine(y), width, image.matte());
        }
    } catch (const std::exception& error) {
        VL_CODECS_DEBUG(VLMagickSupport::Message(error));
    }
    return result;
}

void VLCodecsRAWReadProcessor::ReadThumbnail()
{
    if (!crudoClass::isThumbnailSupported()) {
        m_status = StatusNoThumbnail;
        return;
    }
    if (!m_reader)
        return;
    // The decoder holds this local's address from Install on, so each return below calls finish
    // first.
    VLProgressProxy proxy(&m_lock, &m_cancelled);
    Install(proxy);
    const bool progress = crudoClass::isProgressHandlerSupported();
    const auto finish = [this] { Uninstall(); };
    if (!progress || m_decoder->imgdata.progress_flags == 0) {
        const int code = m_decoder->openFile(Path(m_fileName).constData());
        if (code != CRUDO_SUCCESS) {
            LogCode(code);
            m_decoder->recycle();
            // Apart from an unsupported file, failures here mean only that there is no thumbnail;
            // they are not reported as a broken file.
            m_status = code == CRUDO_FILE_UNSUPPORTED ? StatusUnsupported : StatusNoThumbnail;
            finish();
            return;
        }
    }
    // The decoder is shared with Run: once the raw data is loaded, the preview is not fetched and
    // m_thumbnail stays as it was.
    if (!progress || !(m_decoder->imgdata.progress_flags & CRUDO_PROGRESS_LOAD_RAW)) {
        const int code = m_decoder->unpackThumb();
        if (code != CRUDO_SUCCESS) {
            LogCode(code);
            m_status = StatusNoThumbnail;
            finish();
            return;
        }
        const crudoImageData& d = m_decoder->imgdata;
        QImage thumbnail;
        if (d.tformat == CRUDO_THUMBNAIL_JPEG) {
            thumbnail = DecodeJpegThumbnail();
        } else if (d.tformat == CRUDO_THUMBNAIL_BITMAP && d.twidth > 0 && d.theight > 0) {
            // Three bytes a pixel: 160 x 120 needs 57,600. A shorter buffer is refused, because
            // the copy loop steps through it unchecked.
            const quint64 needed = quint64(d.twidth) * d.theight * 3;
            if (!d.thumb || d.tlength < needed) {
                m_status = StatusNoThumbnail;
                finish();
                return;
            }
            thumbnail = QImage(d.twidth, d.theight, QImage::Format_ARGB32);
            const auto* source = reinterpret_cast<const uchar*>(d.thumb);
            for (int y = 0; y < d.theight; ++y) {
                uchar* row = thumbnail.scanLine(y);
                for (int x = 0; x < d.twidth; ++x, source += 3, row += 4) {
                    row[0] = source[0];
                    row[1] = source[1];
                    row[2] = source[2];
                    row[3] = 0xFF;
                }
            }
        }
        // 16-bit bitmaps and unknown formats give no thumbnail. The file's
        // preview is stored as the sensor saw it, like its raw data.
        m_thumbnail = UprightThumbnail(thumbnail, d.flip);
    }
    finish();
}

// Meant to be called from another thread during a run. It only raises the flag, which the
// decoder's callback and the copy loops look at, so the run ends a little later. The flag stays up
// until ResetStatus.
void VLCodecsRAWReadProcessor::Cancel()
{
    QWriteLocker locker(&m_lock);
    m_cancelled = true;
}

bool VLCodecsRAWReadProcessor::IsCanceled()
{
    QReadLocker locker(&m_lock);
    return m_cancelled;
}

// Needed before a new run after a failure or a cancel, since either would stop that run too.
// m_status is written outside the lock, so no run may be in progress.
void VLCodecsRAWReadProcessor::ResetStatus()
{
    m_status = StatusOk;
    QWriteLocker locker(&m_lock);
    m_cancelled = false;
}

// Hands out the member itself, so Clear or the next finished development changes what the caller's
// reference shows.
VLImage<KTRGBA32i, 128, 128>& VLCodecsRAWReadProcessor::GetImage()
{
    return m_image;
}

QImage& VLCodecsRAWReadProcessor::GetThumbnail()
{
    return m_thumbnail;
}

int VLCodecsRAWReadProcessor::GetStatus()
{
    return m_status;
}

QString VLCodecsRAWReadProcessor::GetVendor()
{
    return m_vendor;
}

QString VLCodecsRAWReadProcessor::GetModel()
{
    return m_model;
}

double VLCodecsRAWReadProcessor::GetISO()
{
    return m_iso;
}

double VLCodecsRAWReadProcessor::GetAperture()
{
    return m_aperture;
}

double VLCodecsRAWReadProcessor::GetShutter()
{
    return m_shutter;
}

double VLCodecsRAWReadProcessor::GetFocalLength()
{
    return m_focalLength;
}

void VLCodecsRAWReadProcessor::SetWhiteBalanceMode(int mode)
{
    m_whiteBalance = mode;
}

// The rectangle is in pixels of the upright picture at full size, also when the development is at
// half size, because GreyBox maps it with the full sizes.
void VLCodecsRAWReadProcessor::SetGreyCardRect(const QRect& rect)
{
    m_greyCard = rect;
}

// Used only with WhiteBalanceCustom, where SetupParameters limits each factor to 1 to 5.
void VLCodecsRAWReadProcessor::SetMultipliers(double red, double green, double blue)
{
    m_red = red;
    m_green = green;
    m_blue = blue;
}

// Kept as given, like the numbers of the setters below. The limits apply only to what the decoder
// receives, so SerializeSettings writes the unlimited value.
void VLCodecsRAWReadProcessor::SetBrightness(double brightness)
{
    m_brightness = brightness;
}

void VLCodecsRAWReadProcessor::SetGamma(double gamma)
{
    m_gamma = gamma;
}

void VLCodecsRAWReadProcessor::SetSlope(double slope)
{
    m_slope = slope;
}

void VLCodecsRAWReadProcessor::SetNoiseReduction(bool on)
{
    m_noiseReduction = on;
}

void VLCodecsRAWReadProcessor::SetNoiseThreshold(double threshold)
{
    m_noiseThreshold = threshold;
}

void VLCodecsRAWReadProcessor::SetAberrationRM(double factor)
{
    m_aberrationRed = factor;
}

void VLCodecsRAWReadProcessor::SetAberrationBM(double factor)
{
    m_aberrationBlue = factor;
}

bool VLCodecsRAWReadProcessor::Rotated() const
{
    return FlipOnItsSide(m_decoder->imgdata.flip);
}

// A stored frame of 6000 x 4000 with flip 6 has a full width of 4000. The sizes come from
// unpacking, so a half-size development does not change them; after Clear they are 0.
int VLCodecsRAWReadProcessor::GetFullWidth()
{
    return Rotated() ? m_rawHeight : m_rawWidth;
}

int VLCodecsRAWReadProcessor::GetFullHeight()
{
    return Rotated() ? m_rawWidth : m_rawHeight;
}

// Follows the decoder's current size, which is the smaller one after a half-size development,
// turned as the picture is seen.
int VLCodecsRAWReadProcessor::GetOutputWidth()
{
    return Rotated() ? m_decoder->imgdata.iheight : m_decoder->imgdata.iwidth;
}

int VLCodecsRAWReadProcessor::GetOutputHeight()
{
    return Rotated() ? m_decoder->imgdata.iwidth : m_decoder->imgdata.iheight;
}

// Follows the mode flags as they are set now, not those of the last development.
int VLCodecsRAWReadProcessor::GetScaleFactor()
{
    return (m_mode & StepHalfSize) ? 2 : 1;
}

bool VLCodecsRAWReadProcessor::GetCameraMultipliers(double& red, double& green, double& blue)
{
    const float* m = m_decoder->imgdata.cam_mul;
    // Only a smallest value of exactly 0 leads to the decoder's own multipliers. With a negative
    // one Normalized returns false and the outputs keep what the caller put in.
    if (std::min({m[0], m[1], m[2]}) == 0.0f)
        return GetPreMultipliers(red, green, blue);
    return Normalized(m[0], m[1], m[2], red, green, blue);
}

bool VLCodecsRAWReadProcessor::GetPreMultipliers(double& red, double& green, double& blue)
{
    const float* m = m_decoder->imgdata.pre_mul;
    return Normalized(m[0], m[1], m[2], red, green, blue);
}

bool VLCodecsRAWReadProcessor::GetAppliedMultipliers(double& red, double& green, double& blue)
{
    return GetPreMultipliers(red, green, blue);
}

int VLCodecsRAWReadProcessor::GetBlackLevel()
{
    return m_decoder->imgdata.black;
}

// Frees the pictures and the decoder's data. Status, cancel flag, camera details, presets and
// settings stay; the first two are cleared by ResetStatus.
void VLCodecsRAWReadProcessor::Clear()
{
    m_image = VLImage<KTRGBA32i, 128, 128>();
    m_thumbnail = QImage();
    m_rawWidth = m_rawHeight = 0;
    m_decoder->recycle();
}

QByteArray VLCodecsRAWReadProcessor::SerializeSettings()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The order and types must match the reads in RestoreSettings exactly, as the stream carries
    // no field names. The casts to qint32 fix the width of the mode and the switch. The step flags
    // are not part of the record.
    out << QString::fromLatin1(kSettingsTag) << m_red << m_green << m_blue << m_brightness << m_gamma << m_slope
        << qint32(m_whiteBalance) << m_greyCard << qint32(m_noiseReduction ? 1 : 0) << m_noiseThreshold
        << m_aberrationRed << m_aberrationBlue;
    return bytes;
}

void VLCodecsRAWReadProcessor::RestoreSettings(const QByteArray& settings)
{
    // An empty record means nothing was stored, so the current settings stay and nothing is
    // logged.
    if (settings.isEmpty())
        return;
    QDataStream in(settings);
    QString tag;
    in >> tag;
    if (tag != QLatin1String(kSettingsTag)) {
        VL_CODECS_DEBUG(QStringLiteral("Unpack data error."));
        return;
    }
    // Read into locals first, so the members change all together or not at all.
    double red, green, blue, brightness, gamma, slope, threshold, aberrationRed, aberrationBlue;
    qint32 mode, noise;
    QRect card;
    in >> red >> green >> blue >> brightness >> gamma >> slope >> mode >> card >> noise >> threshold >>
        aberrationRed >> aberrationBlue;
    // A cut record restores nothing.
    if (in.status() != QDataStream::Ok) {
        VL_CODECS_DEBUG(QStringLiteral("Unpack data error."));
        return;
    }
    m_red = red;
    m_green = green;
    m_blue = blue;
    m_brightness = brightness;
    m_gamma = gamma;
    m_slope = slope;
    m_whiteBalance = mode;
    m_greyCard = card;
    m_noiseReduction = noise != 0;
    m_noiseThreshold = threshold;
    m_aberrationRed = aberrationRed;
    m_aberrationBlue = aberrationBlue;
}

QString VLCodecsRAWReadProcessor::GetFileName()
{
    return m_fileName;
}

// Belongs after the development, which replaces m_image as a whole and with it a profile set
// earlier; the same holds for SetExif.
void VLCodecsRAWReadProcessor::SetProfile(const VLCMSProfile& profile)
{
    m_image.SetProfile(profile);
}

void VLCodecsRAWReadProcessor::SetExif(const QList<VLEXIFElement>& exif)
{
    m_image.SetEXIF(exif);
}

int VLCodecsRAWReadProcessor::GetPresetCount()
{
    return m_presetNames.size();
}

// An unknown key gives an empty name.
QString VLCodecsRAWReadProcessor::GetPresetName(int key)
{
    return m_presetNames.value(key);
}

// An unknown key returns false and leaves the outputs untouched.
bool VLCodecsRAWReadProcessor::GetPresetMultipliers(int key, double& red, double& green, double& blue)
{
    const auto found = m_presetMultipliers.constFind(key);
    if (found == m_presetMultipliers.constEnd())
        return false;
    red = (*found)[0];
    green = (*found)[1];
    blue = (*found)[2];
    return true;
}

// Takes the EXIF data from the JPEG preview inside the raw file, so a file with another kind of
// preview, or none, gives an empty list. It works on its own decoder, without progress or
// cancelling.
QList<VLEXIFElement> VLCodecsRAWReadProcessor::ReadRawExif(const QString& fileName)
{
    QList<VLEXIFElement> list;
    if (!crudoClass::isThumbnailSupported())
        return list;
    std::unique_ptr<crudoClass> decoder(crudoClass::create());
    decoder->setProgressHandler(nullptr, nullptr);
    int code = decoder->openFile(Path(fileName).constData());
    if (code != CRUDO_SUCCESS) {
        LogCode(code);
        decoder->recycle();
        return list;
    }
    code = decoder->unpackThumb();
    if (code != CRUDO_SUCCESS) {
        LogCode(code);
        return list;
    }
    const crudoImageData& d = decoder->imgdata;
    if (d.tformat != CRUDO_THUMBNAIL_JPEG || !d.thumb || d.tlength == 0)
        return list;
    try {
        VLMagickSupport::Initialize();
        Magick::Blob blob(d.thumb, d.tlength);
        Magick::Image image;
        VLMagickSupport::PrepareRead(image, QStringLiteral("JPEG"));
        // ping reads the header and metadata without decoding the pixels, which is all that is
        // needed here.
        image.ping(blob);
        list = ReadExifElements(image);
        // The developed image stands as the camera's orientation says.
        MarkUpright(list);
    } catch (const std::exception& error) {
        VL_CODECS_DEBUG(VLMagickSupport::Message(error));
    }
    return list;
}

QSize VLCodecsRAWReadProcessor::ReadRawImageSize(const QString& fileName)
{
    std::unique_ptr<crudoClass> decoder(crudoClass::create());
    // Opening alone gives the sizes and the flip, so the raw data is never unpacked.
    const int code = decoder->openFile(Path(fileName).constData());
    if (code != CRUDO_SUCCESS) {
        LogCode(code);
        // The default QSize is invalid, which tells a failure apart from a real size.
        return QSize();
    }
    // UprightThumbnail, as the picture opens.
    const QSize stored(decoder->imgdata.iwidth, decoder->imgdata.iheight);
    return FlipOnItsSide(decoder->imgdata.flip) ? stored.transposed() : stored;
}

// The processor is only borrowed and must outlive the dialog.
VLCodecsRAWReadPrompt::VLCodecsRAWReadPrompt(VLRAWProcessor* processor, QWidget* parent)
    : KTOperationProgress(parent), m_processor(processor)
{
}

VLCodecsRAWReadPrompt::~VLCodecsRAWReadPrompt()
{
    // Must happen in this destructor: Run uses m_processor, which is gone once the base class is
    // being destroyed.
    WaitForFinished();
}

void VLCodecsRAWReadPrompt::Run()
{
    // The outcome stays in the processor, where the caller reads its status and image after the
    // dialog has ended.
    m_processor->Run();
}
