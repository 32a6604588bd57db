#include "VLMagickSupport.h"

#include "VLCodecsCommon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>

namespace VLMagickSupport {

namespace {

void FatalErrorHandler(const MagickCore::ExceptionType, const char* reason, const char* description)
{
    const QString text = QStringLiteral("reason=\"%1\"\ndescription=\"%2\"")
                             .arg(QString::fromLocal8Bit(reason ? reason : ""),
                                  QString::fromLocal8Bit(description ? description : ""));
    VL_CODECS_DEBUG(QString::fromLatin1(text.toLatin1()));
}

bool StartsWith(const QByteArray& head, const char* signature, int offset = 0)
{
    const int length = int(std::strlen(signature));
    return head.size() >= offset + length && std::memcmp(head.constData() + offset, signature, size_t(length)) == 0;
}

// Brands of the ISO media files the HEIF coder reads.
bool IsHeif(const QByteArray& head)
{
    if (!StartsWith(head, "ftyp", 4))
        return false;
    static const char* const brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"};
    for (const char* brand : brands) {
        if (StartsWith(head, brand, 8))
            return true;
    }
    return false;
}

} // namespace

QString ConfigurationFolder()
{
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.isEmpty())
        return QString();
    return QStringLiteral("%1/IM").arg(QFileInfo(arguments.first()).absoluteDir().absolutePath());
}

void Initialize()
{
    const QString folder = ConfigurationFolder();
    if (!folder.isEmpty()) {
        // The library takes its coder modules only from this variable when it
        // is set, so the system's module folder follows the program's.
        const QByteArray coders = QStringLiteral("%1:%2").arg(folder, QStringLiteral(VL_MAGICK_CODER_PATH)).toUtf8();
        qputenv("MAGICK_CODER_MODULE_PATH", coders);
        qputenv("MAGICK_CONFIGURE_PATH", folder.toUtf8());
    }
    Magick::InitializeMagick(nullptr);
    MagickCore::SetFatalErrorHandler(FatalErrorHandler);
}

QString DetectReadCoder(const QByteArray& head, const QString& suffix)
{
    if (StartsWith(head, "\xFF\xD8\xFF"))
        return QStringLiteral("JPEG");
    if (StartsWith(head, "\x89PNG\r\n\x1A\n"))
        return QStringLiteral("PNG");
    if (StartsWith(head, "GIF87a") || StartsWith(head, "GIF89a"))
        return QStringLiteral("GIF");
    if (StartsWith(head, "II*") || StartsWith(head, "MM") || StartsWith(head, "II+")) {
        if (StartsWith(head, "II*\0") || StartsWith(head, "MM\0*") || StartsWith(head, "II+\0") ||
            StartsWith(head, "MM\0+"))
            return QStringLiteral("TIFF");
    }
    if (StartsWith(head, "BM"))
        return QStringLiteral("BMP");
    if (StartsWith(head, "RIFF") && StartsWith(head, "WEBP", 8))
        return QStringLiteral("WEBP");
    if (IsHeif(head))
        return QStringLiteral("HEIC");
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' &&
        QByteArray(" \t\r\n#").contains(head[2]))
        return QStringLiteral("PNM");
    if (StartsWith(head, "/* XPM */"))
        return QStringLiteral("XPM");
    if (StartsWith(head, "#define "))
        return QStringLiteral("XBM");
    if (suffix == QLatin1String("tga"))
        return QStringLiteral("TGA");
    return QString();
}

QString WriteCoder(const QString& suffix)
{
    static const QHash<QString, QString> coders = {
        {QStringLiteral("bmp"), QStringLiteral("BMP")},   {QStringLiteral("pbm"), QStringLiteral("PBM")},
        {QStringLiteral("pgm"), QStringLiteral("PGM")},   {QStringLiteral("ppm"), QStringLiteral("PPM")},
        {QStringLiteral("xbm"), QStringLiteral("XBM")},   {QStringLiteral("xpm"), QStringLiteral("XPM")},
        {QStringLiteral("jpg"), QStringLiteral("JPEG")},  {QStringLiteral("jpeg"), QStringLiteral("JPEG")},
        {QStringLiteral("jpe"), QStringLiteral("JPEG")},  {QStringLiteral("jfif"), QStringLiteral("JPEG")},
        {QStringLiteral("png"), QStringLiteral("PNG")},   {QStringLiteral("tiff"), QStringLiteral("TIFF")},
        {QStringLiteral("tif"), QStringLiteral("TIFF")},  {QStringLiteral("gif"), QStringLiteral("GIF")},
        {QStringLiteral("tga"), QStringLiteral("TGA")},   {QStringLiteral("webp"), QStringLiteral("WEBP")},
    };
    return coders.value(suffix);
}

bool LoadFile(const QString& fileName, Magick::Blob& blob, QByteArray* head)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size <= 0 || quint64(size) > std::numeric_limits<size_t>::max() / 2)
        return false;
    // The blob takes this buffer over without copying it.
    char* data = static_cast<char*>(std::malloc(size_t(size)));
    if (!data)
        return false;
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(data + done, size - done);
        if (got <= 0)
            break;
        done += got;
    }
    if (done == 0) {
        std::free(data);
        return false;
    }
    if (head)
        *head = QByteArray(data, int(qMin<qint64>(done, 64)));
    blob.updateNoCopy(data, size_t(done), Magick::Blob::MallocAllocator);
    return true;
}

void PrepareRead(Magick::Image& image, const QString& coder)
{
    image.magick(coder.toStdString());
    image.subImage(0);
    image.subRange(1);
}

QString Message(const std::exception& error)
{
    return QString::fromLocal8Bit(error.what());
}

bool IsCoderWarning(const Magick::Warning& warning)
{
    return dynamic_cast<const Magick::WarningCoder*>(&warning) != nullptr;
}

} // namespace VLMagickSupport
