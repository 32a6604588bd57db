/*
 * Runs one batch, from its text form to its closing message, on a thread of its own. That thread
 * reads and checks the settings and loads what the run shares, then a pool decodes, renders and
 * encodes files ahead in memory while the job thread names, writes and reports them in input
 * order. Errors go through Decide, which applies a policy or asks a question and sleeps until
 * Answer or Cancel wakes it. Pause, Resume, Cancel and Answer reach the run only through fields
 * guarded by m_mutex; the document and the kept paths belong to the job thread.
 */
#include "VLBatchJob.h"

#include "VLBatchCodec.h"
#include "VLBatchEffects.h"
#include "VLCMSTransform.h"
#include "VLCommonInfo.h"
#include "VLConvertImage.h"
#include "VLDiagnostics.h"
#include "VLJpegFile.h"
#include "VLOutputRendering.h"
#include "VLParallel.h"
#include "VLPatternFiles.h"
#include "VLPixelRows.h"
#include "VLResizeImage.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <QTime>
#include <QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <vector>

namespace {

// Message numbers and error codes of the batch protocol.
enum Message {
    // These numbers travel as decimal text in the frame's name, "10" for a log line. A question is
    // kFirstQuestion plus its Kind, so the numbers from 16 upwards are taken by the kinds.
    kFinished = 6, kProgress = 7, kFileInProgress = 8, kFileProcessed = 9, kLog = 10, kProgressRange = 11,
    kPaused = 12, kResumed = 13, kCancelled = 14, kProcessError = 15, kFirstQuestion = 16,
};
enum Error {
    kUnsupportedInput = 1, kErrorReading = 2, kUnsupportedOutput = 3, kErrorWriting = 4, kEmptyDocument = 5,
    kBadSettings = 6, kTooLarge = 10, kNameExists = 11,
};

// Holds for the sides of the input and of the target alike.
constexpr int kMaxSide = 30000;
constexpr int kMaxNameLength = 255;

using Settings = VLBatchJobSettings;

struct Writer
{
    // The name QImageWriter knows the format by; the extension beside it has no dot, since
    // OutputPath adds one.
    QByteArray format;
    QString extension;
};

// The writer of a format id of the settings.
bool WriterFor(const QString& id, Writer* writer)
{
    const QString upper = id.toUpper();
    if (upper == QLatin1String("JPG") || upper == QLatin1String("JPEG"))
        *writer = { "jpeg", QStringLiteral("jpg") };
    else if (upper == QLatin1String("PNG"))
        *writer = { "png", QStringLiteral("png") };
    else if (upper == QLatin1String("BMP"))
        *writer = { "bmp", QStringLiteral("bmp") };
    else if (upper == QLatin1String("TIF") || upper == QLatin1String("TIFF"))
        *writer = { "tiff", QStringLiteral("tif") };
    else
        return false;
    return true;
}

bool IsOriginal(const Settings& s)
{
    // The match is exact in case, unlike that of WriterFor. Callers ask this first, because
    // WriterFor refuses "Original".
    return s.format == QLatin1String("Original");
}

// The target length in pixels; 0 when a physical unit has no resolution.
double TargetPixels(const Settings& s)
{
    switch (s.unit) {
    // The resolution counts pixels per inch, so metric lengths become inches first: 10 cm at 300
    // gives 10 / 2.54 * 300, about 1181 pixels.
    case Settings::Centimeters: return s.size / 2.54 * s.resolution;
    case Settings::Millimeters: return s.size / 25.4 * s.resolution;
    case Settings::Inches: return s.size * s.resolution;
    default: return s.size;
    }
}

QSize TargetSize(const QSize& size, const Settings& s)
{
    // An empty or unknown size is returned as it is, which also keeps the division by the length
    // below away from 0.
    if (s.restriction == Settings::OriginalSize || size.isEmpty())
        return size;
    const double w = size.width();
    const double h = size.height();
    // The longer side is the measure unless the settings name another. AnySide takes the shorter
    // one for a minimum and the longer one for a maximum, so that both sides then keep the limit.
    double length = std::max(w, h);
    switch (s.side) {
    case Settings::Horizontal: length = w; break;
    case Settings::Vertical: length = h; break;
    case Settings::ShorterSide: length = std::min(w, h); break;
    case Settings::AnySide: length = s.restriction == Settings::Minimum ? std::min(w, h) : std::max(w, h); break;
    default: break;
    }
    // With a maximum of 1000 on the longer side, 4000x3000 gets the scale 0.25 and becomes
    // 1000x750, while 800x600 would get 1.25, is held at 1 and keeps its size. A restriction that
    // is neither maximum nor minimum scales both ways.
    const double wanted = TargetPixels(s);
    double scale = wanted / length;
    if (s.restriction == Settings::Maximum)
        scale = std::min(1.0, scale);
    else if (s.restriction == Settings::Minimum)
        scale = std::max(1.0, scale);
    // A side past the largest one taken stays past it: rounding a length
    // beyond the range of an int would wrap it to some small size.
    const auto side = [](double length) {
        // The cap is one past kMaxSide, so that DoWork still sees the target as too large. The
        // floor of 1 keeps thin pictures alive: 3000x2 at a scale of 0.1 becomes 300x1, not 300x0.
        return std::max(1, int(std::lround(std::min(length, double(kMaxSide) + 1))));
    };
    return QSize(side(w * scale), side(h * scale));
}

quint64 AvailableMemory()
{
    static std::mutex guard; // the system query keeps one shared record
    std::lock_guard<std::mutex> lock(guard);
    const VLMemInfo& info = VLCommonInfo::getMemoryInfo();
    // When the system gives no figure the largest value stands in for it, so the memory check lets
    // files through instead of refusing them all.
    return info.valid ? info.availablePhysical : ~quint64(0);
}

QString PartText(const VLBatchNamingPart& part, const QString& inputPath, int index)
{
    switch (part.type) {
    case Settings::OriginalName: return QFileInfo(inputPath).completeBaseName();
    case Settings::Number:
        // The number follows the position in the input list, so a skipped file leaves a gap. A
        // start of 5 with 4 digits gives the third file (index 2) "0007". Adding in 64 bits keeps
        // a start near the top of an int from wrapping.
        return QStringLiteral("%1").arg(qint64(part.start) + index, std::max(1, part.digits), 10, QLatin1Char('0'));
    case Settings::Date: return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    case Settings::Time: return QTime::currentTime().toString(QStringLiteral("hh-mm-ss"));
    case Settings::Custom: return part.custom;
    default: return QString();
    }
}

bool IsUnsafeNamePiece(const QString& text)
{
    // Two dots are refused anywhere, even inside a name such as "a..b". A null character would end
    // the path early once it reaches the system as a C string.
    return text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')) || text.contains(QLatin1String(".."))
        || text.contains(QChar(0));
}

// Whether an uncompressed BMP file holds every row its header declares.
// Its decoder, too, shows a file cut short as a whole picture. Run-length
// and other compressed pixel data are left to the decoder.
bool BmpHoldsItsRows(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // 34 bytes reach to the end of the compression field at 30. The short 12-byte header needs
    // only 26, up to the end of its bit depth at 24.
    const QByteArray head = file.read(34);
    if (head.size() < 26)
        return false;
    // Puts a little-endian number together from its last byte down. It does not check the length
    // of head itself, so offsets must lie within the sizes tested around it.
    const auto at = [&head](int offset, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | quint8(head.at(offset + i));
        return value;
    };
    const quint32 headerSize = at(14, 4);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bits = 0;
    if (headerSize == 12) {
        width = at(18, 2);
        height = at(20, 2);
        bits = at(24, 2);
    } else if (headerSize >= 40 && head.size() >= 34) {
        const quint32 compression = at(30, 4);
        if (compression != 0 && compression != 3 && compression != 6)
            return true; // not plain rows
        width = qint32(at(18, 4));
        // A negative height marks rows stored from the top down and says nothing about their
        // number. Widening before abs() matters for the lowest 32-bit value, which has no positive
        // counterpart in an int.
        height = std::abs(qint64(qint32(at(22, 4))));
        bits = at(28, 2);
    } else {
        return true; // a header the decoder judges itself
    }
    // In doubles: a damaged header may declare more than any integer holds.
    const double stride = std::floor((double(width) * bits + 31) / 32) * 4;
    return width <= 0 || double(file.size()) >= double(at(10, 4)) + stride * double(height);
}

// A background picture as read; empty when it is missing, not a regular
// file (a folder, a pipe), damaged, or larger than the program takes.
VLImage<KTRGBA32i, 128, 128> ReadBackground(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size comes from the header, so an oversized picture is turned away before its pixels are
    // decoded. The product counts too: 30000x30000 passes both side limits but would take 3.6
    // billion bytes.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide
        || qint64(size.width()) * size.height() * 4 > qint64(INT_MAX))
        return {};
    const QImage picture = reader.read();
    if (picture.isNull())
        return {};
    return ConvertImage(picture.convertToFormat(QImage::Format_ARGB32));
}

QString PeakMemory()
{
    // VmHWM is the highest resident size of the whole process so far, not of this job alone.
    // Cutting off the 6 characters of the label leaves a text such as "123456 kB".
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).simplified());
    return QStringLiteral("unknown");
}

} // namespace

// What a worker hands to the job thread for one file: either an error, or the encoded file and the
// writer that names its extension.
struct VLBatchJob::Work
{
    // 0 means that the bytes hold a finished file. Abandoned work also returns 0, with no bytes,
    // but Run sets the abandon flag only after its last call of Settle, so such a result is never
    // written.
    int error = 0;
    // The reason for an error the codes do not tell, for the log.
    QString why;
    Writer writer;
    QByteArray bytes;
};

namespace {

KTOutputTransformation ToOutput(const Settings::Transformation& t)
{
    // A setting added to the transformation has no effect on the output until it is copied here
    // too. The background image is still a path at this point; Prepare loads its pixels into the
    // backdrop.
    KTOutputTransformation out;
    out.enabled = t.state;
    out.angle = t.angle;
    out.margins = t.margins;
    out.compositionMode = t.blending;
    out.opacity = t.opacity;
    out.shadowEnabled = t.shadowEnabled;
    out.shadowColor = t.shadowColor;
    out.shadowMode = t.shadowMode;
    out.shadowOpacity = t.shadowOpacity;
    out.shadowAngle = t.shadowAngle;
    out.shadowDistance = t.shadowDistance;
    out.shadowSize = t.shadowSize;
    out.backgroundType = t.backgroundType;
    out.backgroundOpacity = t.backgroundOpacity;
    out.backgroundPattern = t.backgroundPattern;
    out.backgroundPatternOffset = t.backgroundPatternOffset;
    out.backgroundImage = t.backgroundImage;
    out.backgroundColor = t.backgroundColor;
    out.fixedCanvas = t.customOutput;
    out.canvasSize = t.customSize;
    return out;
}

// Crop, style, transformation and output profile of an output at its
// size, as the styled preview renders them at factor 1: the marks of the
// style go on last, over the composed canvas. The effects are told the size
// of the resized picture, as in the preview. The profile conversion goes
// from the picture's own profile (sRGB when it has none) to the output's.
// An effect that fails leaves its error in `work` and a null picture.
QImage RenderOutput(QImage image, const QByteArray& inputProfile, const QVector<VLBatchEffect>& effects,
                    const VLBatchJob::Prepared& p, VLBatchJob::Work& work)
{
    // Taken before the crop and the canvas change the picture, because both passes need this size.
    const QSize outputSize = image.size();
    if (p.crop.type != 0)
        image = ApplyCrop(image, p.crop, 1.0);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && p.transformation.enabled) {
            image.setDevicePixelRatio(1.0);
            QSize size = image.size();
            image = ComposeTransformation(image, size, p.transformation.canvasSize, p.transformation, p.backdrop);
        }
        // A crop or composition that gives no picture leaves work.error at 0. DoWork tells this
        // from a failed effect by that, and reports it as too large.
        if (image.isNull())
            return image;
        if (const int error = VLBatchEffects::Apply(image, effects, outputSize, pass, &work.why)) {
            work.error = error;
            return QImage();
        }
    }
    if (!p.profile.IsEmpty() && !image.isNull()) {
        VLCMSProfile source = VLCMSProfile::FromByteArray(inputProfile);
        // A missing profile, or one for another colour space than RGB, cannot describe these
        // pixels, so they are taken as sRGB.
        if (source.IsEmpty() || source.GetColorSpace() != VLCMSProfile::RGBColorSpace)
            source = p.sRGB;
        const VLCMSTransform transform = source == p.sRGB ? p.fromSRGB : VLCMSTransform(source, p.profile);
        // The effects leave premultiplied pixels, whose colours are already scaled by their alpha.
        // Converting those would treat a translucent white as a grey, so the picture goes back to
        // plain ARGB32 first.
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        transform(image);
        image.setColorSpace(p.colorSpace);
    }
    return image;
}

// Decodes, resizes and encodes one file; the result stays in memory until
// its turn to be written comes.
VLBatchJob::Work DoWork(const QString& path, const Settings& s, const VLBatchJob::Prepared& prepared,
                        const std::atomic<bool>& abandon)
{
    VLBatchJob::Work work;
    // Files launched ahead but not begun when the run ends return here, which keeps the wait at
    // the end of Run short.
    if (abandon.load())
        return work;

    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        work.error = kErrorReading;
        return work;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        work.error = kUnsupportedInput;
        return work;
    }
    const QByteArray format = reader.format();
    if ((format == "jpeg" && !VLJpegRunsToItsEnd(path)) || (format == "bmp" && !BmpHoldsItsRows(path))) {
        work.error = kErrorReading;
        return work;
    }
    if (IsOriginal(s)) {
        // Some formats can be read but not written, so an input that opened well may still have no
        // writer. Otherwise the file keeps its own suffix as spelled, "JPEG" for photo.JPEG, and
        // one without a suffix gets the format's name.
        if (!QImageWriter::supportedImageFormats().contains(format)) {
            work.error = kUnsupportedOutput;
            return work;
        }
        work.writer = { format, info.suffix().isEmpty() ? QString::fromLatin1(format) : info.suffix() };
    } else if (!WriterFor(s.format, &work.writer)) {
        work.error = kUnsupportedOutput;
        return work;
    }

    // The picture as it is seen: a frame stored on its side (a camera's
    // orientation tag) trades width and height once turned, and the target
    // speaks of the turned picture.
    const QSize stored = reader.size();
    // The Rotate90 bit is also part of the 270-degree turn and of the mirrored quarter turns, so
    // this one test catches them all. A 4000x3000 frame with such a tag counts as 3000x4000 from
    // here on.
    const bool onItsSide = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize size = onItsSide ? stored.transposed() : stored;
    const QSize target = TargetSize(size, s);
    if (size.width() > kMaxSide || size.height() > kMaxSide || target.width() > kMaxSide
        || target.height() > kMaxSide) {
        work.error = kTooLarge;
        return work;
    }
    // The decoded image, its working copies and the result.
    quint64 needed = quint64(std::max(0, size.width())) * quint64(std::max(0, size.height())) * 4 * 2
        + quint64(target.width()) * quint64(target.height()) * 4 * 3;
    // A transformation's canvas, its shadow's silhouette and blur.
    if (prepared.transformation.enabled) {
        // Without a fixed canvas the target's size serves as the estimate.
        const QSize canvas = prepared.transformation.fixedCanvas ? prepared.transformation.canvasSize : target;
        needed += quint64(canvas.width()) * quint64(canvas.height()) * 4 * 4;
    }
    // For 6000x4000 reduced to 1500x1000 the sum is 192 million bytes for the input and 18 million
    // for the result; a transformation without a fixed canvas adds 24 million. The check stands
    // before reader.read(), which is the first large allocation.
    if (needed > AvailableMemory()) {
        work.error = kTooLarge;
        return work;
    }
    // A JPEG reduced a lot decodes at a power-of-two fraction of its size
    // (exact in the decoder) that still covers the target, and is resampled
    // from there. The decoder scales the frame as stored, before it is turned.
    if (format == "jpeg" && target.isValid() && !size.isEmpty()) {
        // For 4000x3000 and a target of 900x675, factor 2 leaves 2000x1500 and factor 4 leaves
        // 1000x750, both large enough; 8 would leave 500x375, so it stays at 4. A side that does
        // not divide evenly stops the search, since rounding would shift the proportions.
        int factor = 1;
        while (factor < 8 && (size.width() / (factor * 2)) >= target.width()
               && (size.height() / (factor * 2)) >= target.height()
               && size.width() % (factor * 2) == 0 && size.height() % (factor * 2) == 0)
            factor *= 2;
        if (factor > 1)
            reader.setScaledSize(QSize(stored.width() / factor, stored.height() / factor));
    }
    // A picture holds at most 2 GiB: a frame past that would fail to decode
    // and pass for an unreadable file.
    const QSize decoded = reader.scaledSize().isValid() ? reader.scaledSize() : stored;
    if (qint64(std::max(0, decoded.width())) * std::max(0, decoded.height()) * 4 > qint64(INT_MAX)) {
        work.error = kTooLarge;
        return work;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        work.error = kErrorReading;
        return work;
    }
    if (abandon.load())
        return work;
    // Read from the decoded picture now, because the resize below replaces it with a newly built
    // one. The dots per metre are carried across by hand for the same reason.
    const QByteArray inputProfile = image.colorSpace().iccProfile();
    if (target.isValid() && image.size() != target) {
        const VLImage<KTRGBA32i, 128, 128> source = ConvertImage(image);
        VLImage<KTRGBA32i, 128, 128> resized(target.width(), target.height(), true);
        if (!VLResizeImage(source, resized, VLResizeLanczos)) {
            work.error = kTooLarge;
            return work;
        }
        const int dpmX = image.dotsPerMeterX();
        const int dpmY = image.dotsPerMeterY();
        image = ConvertImage(resized);
        image.setDotsPerMeterX(dpmX);
        image.setDotsPerMeterY(dpmY);
    }
    image = RenderOutput(image, inputProfile, s.effects, prepared, work);
    // The effect's own error must be looked at before the null test, which would otherwise turn it
    // into kTooLarge.
    if (work.error != 0)
        return work;
    if (image.isNull()) {
        work.error = kTooLarge;
        return work;
    }
    // JPEG and BMP files carry no alpha here: their writers would drop it
    // and show translucent pixels in full colour, so the picture goes over
    // white first.
    if ((work.writer.format == "jpeg" || work.writer.format == "bmp") && image.hasAlphaChannel()) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
            VLPixelRows::OverWhite(row, row, image.width());
        }
        // Both formats share one 32-bit layout and RGB32 ignores the alpha byte, so the finished
        // rows only need a new label, not a conversion.
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    QBuffer buffer(&work.bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, work.writer.format);
    if (work.writer.format == "jpeg")
        writer.setQuality(90);
    if (!writer.write(image)) {
        work.error = kErrorWriting;
        // A failed encoder may have left part of a file in the buffer.
        work.bytes.clear();
    }
    return work;
}

} // namespace

VLBatchJob::VLBatchJob(const QString& id, Sender sender, const VLBatchTesting& testing)
    : m_id(id)
    , m_send(std::move(sender))
    , m_testing(testing)
{
}

VLBatchJob::~VLBatchJob()
{
    // Without the cancel, a thread held by a pause or an open question would never end and join()
    // would wait for good. For the same reason the job must not be destroyed from its own thread,
    // for instance inside the sender.
    Cancel();
    if (m_thread.joinable())
        m_thread.join();
}

bool VLBatchJob::Start(const QString& text, const int policies[KindCount])
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An object serves a single run: the flag stays set after the run has ended, and later calls
    // change nothing.
    if (m_started)
        return false;
    m_started = true;
    // Copied before the thread exists, which is why Decide can read the policies without the lock.
    for (int kind = 0; kind < KindCount; ++kind)
        m_policies[kind] = policies[kind];
    m_thread = std::thread([this, text] { Run(text); });
    return true;
}

void VLBatchJob::Pause()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag is looked at between files only. The file being settled is finished first, and
        // workers already launched go on.
        m_paused = true;
    }
    Send(kPaused, QByteArray());
}

void VLBatchJob::Resume()
{
    // Confirmed before the next file starts, so the editor hears it first.
    Send(kResumed, QByteArray());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paused = false;
    }
    m_wake.notify_all();
}

void VLBatchJob::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Nothing here clears this flag again. The closing kCancelled message comes from Run, once
        // its workers have stopped.
        m_cancelled = true;
    }
    m_wake.notify_all();
}

void VLBatchJob::Answer(int message, int value, bool apply)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the first answer to the open question counts, until Decide opens the next one.
        // While no question is open m_waitingFor is -1, which matches no message number.
        if (message != m_waitingFor || m_answered)
            return; // no such question is open: the answer is stale
        m_answered = true;
        m_answerValue = value;
        m_answerApply = apply;
    }
    m_wake.notify_all();
}

bool VLBatchJob::IsCancelled()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cancelled;
}

bool VLBatchJob::HoldWhilePaused()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A cancel ends the wait even while paused, and the result then tells the caller to stop.
    m_wake.wait(lock, [this] { return !m_paused || m_cancelled; });
    return !m_cancelled;
}

void VLBatchJob::Send(int message, const QByteArray& fields)
{
    QByteArray payload;
    VLBatchCodec::PutString(payload, m_id);
    payload.append(fields);
    // Pause and Resume send from their caller's thread while the job thread sends its own
    // messages, so the sender has to accept calls from several threads. Callers here do not hold
    // m_mutex while they send.
    m_send(VLBatchCodec::Frame(QString::number(message), payload));
}

void VLBatchJob::SendLog(const QString& text)
{
    QByteArray fields;
    VLBatchCodec::PutString(fields, text);
    Send(kLog, fields);
}

void VLBatchJob::SendError(const QString& input, const QString& output, Action action, int code)
{
    QByteArray fields;
    VLBatchCodec::PutString(fields, input);
    VLBatchCodec::PutString(fields, output);
    VLBatchCodec::PutInt(fields, action == Action::Stop ? 1 : 0);
    VLBatchCodec::PutInt(fields, code);
    Send(kProcessError, fields);
}

// The error is reported here, once: before its question (the editor words
// the question with it and counts it as waiting for the answer), or with the
// action taken when no question is asked.
VLBatchJob::Action VLBatchJob::Decide(Kind kind, int code, const QString& input, const QString& output)
{
    const bool naming = kind == Naming;
    // Naming policies run 0 overwrite, 1 skip, 2 stop, 3 ask; those of the other kinds 0 skip, 1
    // stop, 2 ask. In an answer the number for asking means retry instead.
    const int ask = naming ? 3 : 2;
    // An answer kept for the run goes before the policy; a negative entry means that none was
    // kept.
    int value = m_applied[kind] >= 0 ? m_applied[kind] : m_policies[kind];
    const bool asked = value == ask;
    if (asked) {
        QByteArray none;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The question must count as open before it is sent. An answer can arrive before Send
            // returns, and Answer would drop it as stale.
            m_waitingFor = kFirstQuestion + kind;
            m_answered = false;
        }
        SendError(input, output, Action::Skip, code);
        Send(kFirstQuestion + kind, none);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_answered || m_cancelled; });
        // Closes the question under the same lock that woke the wait, so that a late second answer
        // finds nothing to match.
        m_waitingFor = -1;
        if (m_cancelled)
            return Action::Cancelled;
        value = m_answerValue;
        // An answer kept for the run; a retry is asked again next time.
        if (m_answerApply && value != ask)
            m_applied[kind] = value;
    }
    // Values outside the known ones end as a skip, the choice that leaves existing files alone.
    Action action = Action::Skip;
    if (naming) {
        switch (value) {
        case 0: action = Action::Overwrite; break;
        case 2: action = Action::Stop; break;
        case 3: action = Action::Retry; break;
        default: break;
        }
    } else if (value == 1) {
        action = Action::Stop;
    } else if (value == 2 && kind != WriteToFormat) {
        // Retrying cannot give a format a writer it lacks.
        action = Action::Retry;
    }
    // Retry comes only from an answer just given, never from a policy or a kept answer, since both
    // would have led to a question. So no failing file can be retried over and over with nobody
    // there.
    if (!asked && (action == Action::Skip || action == Action::Stop))
        SendError(input, output, action, code);
    return action;
}

bool VLBatchJob::CheckSettings(QString* why) const
{
    const Settings& s = m_document.settings;
    Writer writer;
    if (!IsOriginal(s) && !WriterFor(s.format, &writer)) {
        *why = QStringLiteral("The output format %1 cannot be written").arg(s.format);
        return false;
    }
    if (s.outputPath.isEmpty() || !QDir::isAbsolutePath(s.outputPath)) {
        *why = QStringLiteral("The output folder is not an absolute path");
        return false;
    }
    // This comes before the length test, because a physical unit without a resolution would give 0
    // pixels and the less helpful of the two messages.
    if (s.restriction != Settings::OriginalSize && (s.unit != Settings::Pixels && s.resolution <= 0)) {
        *why = QStringLiteral("A size in a physical unit needs a resolution");
        return false;
    }
    // Written as a negation so that a value that is not a number fails as well. A length under one
    // pixel is refused too: 0.2 mm at 72 comes to about 0.57.
    if (s.restriction != Settings::OriginalSize && !(TargetPixels(s) >= 1)) {
        *why = QStringLiteral("The image size is not a positive length");
        return false;
    }
    // Only tests whether a name could come out empty. Fixed texts are added as they are, and a
    // part filled in for each file counts as one "x".
    QString composed = s.prefixSeparator + s.suffixSeparator;
    for (const VLBatchNamingPart& part : s.parts) {
        // No file name holds more: padding to a count a damaged job gives
        // would only fill the memory.
        if (part.type == Settings::Number && part.digits > kMaxNameLength) {
            *why = QStringLiteral("A number of %1 digits does not fit in a file name").arg(part.digits);
            return false;
        }
        if (part.type == Settings::Custom)
            composed += part.custom;
        if (part.type != Settings::Empty && part.type != Settings::Custom)
            composed += QLatin1Char('x');
    }
    // Only the fixed texts can be judged once for the run. What the input's own name brings in is
    // checked for each file in OutputPath.
    for (const QString& piece : { s.prefixSeparator, s.suffixSeparator, s.parts[0].custom, s.parts[1].custom,
                                  s.parts[2].custom }) {
        if (IsUnsafeNamePiece(piece)) {
            *why = QStringLiteral("A part of the output name holds a folder separator or \"..\"");
            return false;
        }
    }
    if (composed.isEmpty()) {
        *why = QStringLiteral("The output name is empty");
        return false;
    }
    return true;
}

void VLBatchJob::Prepare()
{
    const Settings& s = m_document.settings;
    Prepared& p = m_prepared;
    // Filled before the first worker starts and copied into each task afterwards, so nothing here
    // may depend on a single file.
    p = Prepared();
    p.crop.type = s.cropType;
    p.crop.alignment = s.cropAlignment;
    p.crop.size = s.cropSize;
    p.transformation = ToOutput(s.transformation);
    KTOutputTransformation& t = p.transformation;
    // Only the picture the background type paints is loaded, once a run.
    if (t.enabled && t.backgroundOpacity != 0.0 && t.backgroundType == 1) {
        const QString folder = m_testing.resources.isEmpty()
            ? QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources")
            : m_testing.resources;
        const QStringList patterns = VLListPatternFiles(folder + QStringLiteral("/texture"));
        // An index outside the list leaves the pattern null, the same as an image that does not
        // load. Both cost the run its background, not its files.
        if (t.backgroundPattern >= 0 && t.backgroundPattern < patterns.size())
            p.backdrop.pattern = QImage(patterns.at(t.backgroundPattern));
        if (p.backdrop.pattern.isNull())
            SendLog(QStringLiteral("The background pattern %1 is not there: no background is drawn")
                        .arg(t.backgroundPattern));
    }
    if (t.enabled && t.backgroundOpacity != 0.0 && t.backgroundType == 2) {
        p.backdrop.background = ReadBackground(t.backgroundImage);
        if (p.backdrop.background.IsEmpty())
            SendLog(QStringLiteral("The background picture %1 cannot be read: no background is drawn")
                        .arg(t.backgroundImage));
    }
    if (!s.iccProfile.isEmpty()) {
        const VLCMSProfile profile = VLCMSProfile::FromByteArray(s.iccProfile);
        // The profile in p stays empty here, and that is what RenderOutput tests to leave out the
        // conversion.
        if (profile.IsEmpty() || profile.GetColorSpace() != VLCMSProfile::RGBColorSpace) {
            SendLog(QStringLiteral("The output ICC profile is not a usable RGB profile: each input keeps its own"));
        } else {
            p.profile = profile;
            p.sRGB = VLCMSProfile::CreateSRGB();
            // Built once for the run; only an input with another profile of its own makes
            // RenderOutput build a transform for that file.
            p.fromSRGB = VLCMSTransform(p.sRGB, p.profile);
            p.colorSpace = QColorSpace::fromIccProfile(s.iccProfile);
            if (!p.colorSpace.isValid())
                SendLog(QStringLiteral("The output ICC profile is applied but cannot be embedded"));
        }
    }
}

QString VLBatchJob::OutputPath(int index, const Work& work, QString* why) const
{
    const Settings& s = m_document.settings;
    const VLBatchInputItem& item = m_document.items.at(index);
    // With the parts original name and number (start 1, 3 digits), "_" between them and a jpg
    // writer, cat.png at index 4 becomes cat_005.jpg.
    QString name = PartText(s.parts[0], item.path, index) + s.prefixSeparator + PartText(s.parts[1], item.path, index)
        + s.suffixSeparator + PartText(s.parts[2], item.path, index);
    // Pieces that passed one by one can still join into something refused: a separator "." next to
    // a custom text "." makes "..".
    if (name.isEmpty() || IsUnsafeNamePiece(name)) {
        *why = QStringLiteral("No safe output name for %1").arg(item.path);
        return QString();
    }
    QDir folder(s.outputPath);
    if (s.folderStructure == 0) {
        for (const QString& sub : item.folders) {
            // Only plain names are mirrored: nothing lands outside the
            // output folder.
            if (sub.isEmpty() || sub == QLatin1String(".") || IsUnsafeNamePiece(sub))
                continue;
            folder.setPath(folder.filePath(sub));
        }
    }
    const QString path = QDir::cleanPath(folder.filePath(name + QLatin1Char('.') + work.writer.extension));
    // The slash at the end matters: without it /out2/a.jpg would pass as lying inside /out.
    if (!path.startsWith(QDir::cleanPath(s.outputPath) + QLatin1Char('/'))) {
        *why = QStringLiteral("The output of %1 would leave the output folder").arg(item.path);
        return QString();
    }
    return path;
}

VLBatchJob::Outcome VLBatchJob::Settle(int index, Work& work)
{
    const QString input = m_document.items.at(index).path;
    std::atomic<bool> keep { false };
    // Each retry starts again from the top, so a cancel is noticed and the name and the existing
    // file are looked at afresh.
    for (;;) {
        if (IsCancelled())
            return Outcome::Cancelled;
        if (work.error != 0) {
            if (!work.why.isEmpty())
                SendLog(QStringLiteral("%1: %2").arg(input, work.why));
            // The value 6 is shared with kBadSettings, but DoWork never stores that one in a work,
            // so here it can only mean refused effect data.
            const bool effect = work.error == VLBatchEffects::kMissingAdjustment
                || work.error == VLBatchEffects::kRefusedData;
            const Kind kind = work.error == kTooLarge || effect ? Processing
                : work.error == kUnsupportedOutput             ? WriteToFormat
                : work.error == kErrorWriting                  ? Output
                                                               : Input;
            const Action action = Decide(kind, work.error, input, QString());
            if (action == Action::Cancelled)
                return Outcome::Cancelled;
            if (action == Action::Retry) {
                // Runs on the job thread, not in the pool, and holds up the files behind it. The
                // flag passed along is never set, so this attempt is not abandoned halfway.
                work = DoWork(input, m_document.settings, m_prepared, keep);
                continue;
            }
            return action == Action::Stop ? Outcome::Stop : Outcome::Next;
        }

        QString why;
        const QString output = OutputPath(index, work, &why);
        if (output.isEmpty()) {
            SendLog(why);
            // A name that cannot be used is no matter for a question: the file is reported as
            // skipped and the run goes on.
            SendError(input, QString(), Action::Skip, kBadSettings);
            return Outcome::Next;
        }
        // A link counts as taken even when it leads nowhere: writing through
        // it would land wherever it points.
        const QFileInfo existing(output);
        if (existing.exists() || existing.isSymLink()) {
            const Action action = Decide(Naming, kNameExists, input, output);
            if (action == Action::Cancelled)
                return Outcome::Cancelled;
            // The user may have moved the file in the meantime, and a name with the time in it can
            // come out different on the next turn.
            if (action == Action::Retry)
                continue;
            if (action != Action::Overwrite)
                return action == Action::Stop ? Outcome::Stop : Outcome::Next;
            // Overwriting is for what other runs left: never an input or an
            // output of this run, nor the target of a link.
            if (existing.isSymLink() || m_kept.contains(existing.canonicalFilePath())) {
                // Holds even when the policy is to overwrite. If a/x.jpg and b/x.jpg both lead to
                // out/x.jpg, the second is refused here instead of replacing the first.
                SendLog(QStringLiteral("%1 is a link, an input or an output of this run: not overwritten").arg(output));
                SendError(input, output, Action::Skip, kNameExists);
                return Outcome::Next;
            }
        }

        // Written through a temporary file renamed when complete.
        QSaveFile file(output);
        // mkpath creates the mirrored folders on first use. Comparing the count makes a write that
        // stopped short, as on a full disk, count as a failure.
        const bool written = QDir().mkpath(QFileInfo(output).path()) && file.open(QIODevice::WriteOnly)
            && file.write(work.bytes) == work.bytes.size();
        // The last look before commit() puts the file under its final name; a cancel after this
        // takes effect at the next file.
        if (IsCancelled()) {
            file.cancelWriting();
            return Outcome::Cancelled;
        }
        if (written && file.commit()) {
            // The canonical path is empty for a file that does not exist, so it can be taken only
            // after the commit.
            m_kept.insert(QFileInfo(output).canonicalFilePath());
            QByteArray fields;
            VLBatchCodec::PutString(fields, input);
            VLBatchCodec::PutString(fields, output);
            Send(kFileProcessed, fields);
            return Outcome::Next;
        }
        file.cancelWriting();
        // The encoded bytes are still in work, so a retry writes them again without decoding the
        // picture a second time.
        const Action action = Decide(Output, kErrorWriting, input, output);
        if (action == Action::Cancelled)
            return Outcome::Cancelled;
        if (action == Action::Retry)
            continue;
        return action == Action::Stop ? Outcome::Stop : Outcome::Next;
    }
}

void VLBatchJob::Run(QString text)
{
    QElapsedTimer clock;
    clock.start();
    QString why;
    if (!m_document.Read(text, &why)) {
        SendLog(why);
        // An unreadable job still gets a closing message, so the receiver is not left waiting for
        // one.
        SendError(QString(), QString(), Action::Stop, kEmptyDocument);
        Send(kFinished, QByteArray());
        return;
    }
    const int count = m_document.items.size();
    for (const VLBatchInputItem& item : qAsConst(m_document.items)) {
        // All inputs are entered before anything is written, so that an early output cannot
        // replace an input whose turn comes later. A missing input has no canonical path and is
        // left out.
        const QString canonical = QFileInfo(item.path).canonicalFilePath();
        if (!canonical.isEmpty())
            m_kept.insert(canonical);
    }
    QByteArray range;
    VLBatchCodec::PutInt(range, 0);
    VLBatchCodec::PutInt(range, count);
    // Sends the bytes that Send would build, in two halves 50 ms apart, so that a receiver meets
    // an incomplete frame.
    if (m_testing.splitFrame) {
        QByteArray payload;
        VLBatchCodec::PutString(payload, m_id);
        payload.append(range);
        const QByteArray frame = VLBatchCodec::Frame(QString::number(kProgressRange), payload);
        m_send(frame.left(frame.size() / 2));
        QThread::msleep(50);
        m_send(frame.mid(frame.size() / 2));
    } else {
        Send(kProgressRange, range);
    }
    if (m_testing.shortPayload)
        Send(kProgress, QByteArray());
    if (m_testing.unknownId) {
        QByteArray payload;
        VLBatchCodec::PutString(payload, QStringLiteral("{00000000-0000-0000-0000-0000000000ff}"));
        VLBatchCodec::PutString(payload, QStringLiteral("/nowhere/in.jpg"));
        VLBatchCodec::PutString(payload, QStringLiteral("/nowhere/out.jpg"));
        m_send(VLBatchCodec::Frame(QString::number(kFileProcessed), payload));
    }

    if (!CheckSettings(&why)) {
        SendLog(why);
        SendError(QString(), QString(), Action::Stop, kBadSettings);
        Send(kFinished, QByteArray());
        return;
    }
    Prepare();

    // Files are worked on ahead in parallel; results are taken, settled and
    // reported in input order.
    QThreadPool pool;
    pool.setMaxThreadCount(VLProcessorCount());
    // One more than the pool has threads, so a finished worker finds a file waiting. It also
    // bounds the memory: with 4 threads files 0 to 4 start at once, and file 5 only when the
    // result of file 0 has been taken.
    const int window = pool.maxThreadCount() + 1;
    std::atomic<bool> abandon { false };
    std::vector<QFuture<Work>> futures;
    futures.resize(size_t(count));
    const Settings settings = m_document.settings;
    const Prepared prepared = m_prepared;
    const auto launch = [&](int i) {
        if (i < count) {
            const QString path = m_document.items.at(i).path;
            // Each task owns copies of the path, the settings and the prepared data. Only the
            // abandon flag is shared by reference, so no task may outlive this function.
            futures[size_t(i)] = QtConcurrent::run(
                &pool, [path, settings, prepared, &abandon] { return DoWork(path, settings, prepared, abandon); });
        }
    };
    for (int i = 0; i < window; ++i)
        launch(i);

    Outcome outcome = Outcome::Next;
    for (int i = 0; i < count && outcome == Outcome::Next; ++i) {
        if (!HoldWhilePaused()) {
            outcome = Outcome::Cancelled;
            break;
        }
        QByteArray fields;
        VLBatchCodec::PutString(fields, m_document.items.at(i).path);
        Send(kFileInProgress, fields);
        if (m_testing.delayMs > 0) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(m_testing.delayMs), [this] { return m_cancelled; });
        }
        Work work = futures[size_t(i)].result();
        // Drops the future's share of the encoded bytes, which would otherwise stay in memory
        // until the end of the run.
        futures[size_t(i)] = QFuture<Work>();
        launch(i + window);
        outcome = Settle(i, work);
        // A cancelled file is not counted as progress. One that ends the run with Stop still is.
        if (outcome == Outcome::Cancelled)
            break;
        QByteArray done;
        VLBatchCodec::PutInt(done, i + 1);
        Send(kProgress, done);
        // Both test exits come after the progress message and skip all cleaning up, so the
        // receiver sees the process vanish in the middle of a run.
        if (m_testing.crashAfter == i + 1)
            std::raise(SIGKILL);
        if (m_testing.exitAfter == i + 1)
            std::_Exit(m_testing.exitCode);
    }
    // Set before the wait, so that files launched ahead give up at their next check instead of
    // being decoded for nothing.
    abandon = true;
    pool.waitForDone();

    SendLog(QStringLiteral("Processing time: %1 ms; peak memory: %2").arg(clock.elapsed()).arg(PeakMemory()));
    // Stop also closes with kFinished; only a cancel has a closing message of its own.
    Send(outcome == Outcome::Cancelled ? kCancelled : kFinished, QByteArray());
}
