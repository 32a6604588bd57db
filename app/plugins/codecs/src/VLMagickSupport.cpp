#include "VLMagickSupport.h"

#include "VLCodecsCommon.h"

#include "VLPackedBounds.h"

#include <VLImageBlock.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

#include <sys/mman.h>

// The conversions below are those of the library's 16-bit build.
static_assert(MAGICKCORE_QUANTUM_DEPTH == 16 && !MAGICKCORE_HDRI_ENABLE, "16-bit samples expected");

namespace VLMagickSupport {

namespace {

constexpr size_t HugePage = size_t(2) << 20;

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

// Large blocks of the library (its pixel caches) come from the system in
// huge pages, and the last one released is kept for the next image: opening
// a photograph and saving it, or saving it in several formats, then reuses
// one block instead of faulting in and zeroing a fresh one each time. Small
// blocks go through the C library as usual. Every block carries a header
// with its kind and size in front of what the library sees.
constexpr size_t LargeBlock = size_t(16) << 20;
constexpr size_t BlockHeader = 64;

struct BlockInfo
{
    size_t capacity; // mapped bytes of a large block; 0 for a small one
    size_t bytes;    // what the library asked for
};

std::mutex g_spareMutex;
void* g_spare = nullptr; // a mapped large block kept for reuse, or null

// The library hands its handler the size it wants and the alignment it
// needs (a cache line), not a count and an element size.
void* AcquireBlock(const size_t bytes, const size_t alignment)
{
    // The header keeps every block aligned to its own size, which covers the
    // cache line the library asks for.
    if (alignment > BlockHeader || (alignment & (alignment - 1)) != 0)
        return nullptr;
    if (bytes > std::numeric_limits<size_t>::max() - BlockHeader - HugePage)
        return nullptr;
    if (bytes < LargeBlock) {
        void* block = nullptr;
        if (::posix_memalign(&block, BlockHeader, bytes + BlockHeader) != 0)
            return nullptr;
        static_cast<BlockInfo*>(block)->capacity = 0;
        static_cast<BlockInfo*>(block)->bytes = bytes;
        return static_cast<char*>(block) + BlockHeader;
    }
    const size_t capacity = (bytes + BlockHeader + HugePage - 1) / HugePage * HugePage;
    {
        std::lock_guard<std::mutex> lock(g_spareMutex);
        // A spare block serves when it is large enough and not more than
        // twice as large as needed.
        if (g_spare) {
            const size_t spare = static_cast<BlockInfo*>(g_spare)->capacity;
            if (spare >= capacity && spare / 2 <= capacity) {
                void* block = g_spare;
                g_spare = nullptr;
                static_cast<BlockInfo*>(block)->bytes = bytes;
                return static_cast<char*>(block) + BlockHeader;
            }
        }
    }
    void* block = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    ::madvise(block, capacity, MADV_HUGEPAGE);
    static_cast<BlockInfo*>(block)->capacity = capacity;
    static_cast<BlockInfo*>(block)->bytes = bytes;
    return static_cast<char*>(block) + BlockHeader;
}

// The spare block goes when the program's work is closed (nothing will
// decode soon); the image library calls this while the plug-in is in.
void DropSpare()
{
    void* released = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_spareMutex);
        std::swap(g_spare, released);
    }
    if (released)
        ::munmap(released, static_cast<BlockInfo*>(released)->capacity);
}

struct SpareKeeper
{
    SpareKeeper() { VLImageBlocks::AddFreeMemoryKeeper(&DropSpare); }
    ~SpareKeeper() { VLImageBlocks::RemoveFreeMemoryKeeper(&DropSpare); }
} g_spareKeeper;

void RelinquishBlock(void* memory)
{
    if (!memory)
        return;
    void* block = static_cast<char*>(memory) - BlockHeader;
    const size_t capacity = static_cast<BlockInfo*>(block)->capacity;
    if (capacity == 0) {
        std::free(block);
        return;
    }
    void* released = block;
    {
        std::lock_guard<std::mutex> lock(g_spareMutex);
        std::swap(g_spare, released);
    }
    if (released)
        ::munmap(released, static_cast<BlockInfo*>(released)->capacity);
}

} // namespace

BlockSize BlockSizeOf(const void* memory)
{
    if (!memory)
        return {};
    const auto* info = reinterpret_cast<const BlockInfo*>(static_cast<const char*>(memory) - BlockHeader);
    return {info->bytes, info->capacity};
}

QString ConfigurationFolder()
{
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.isEmpty())
        return QString();
    return QStringLiteral("%1/IM").arg(QFileInfo(arguments.first()).absoluteDir().absolutePath());
}

void Initialize()
{
    // Once per process, and every caller waits until it is done: the
    // library reads its configuration folders the first time anything asks
    // for a policy, so a reader on another thread that came first would
    // leave the process with the system's limits alone; and setting the
    // variables again while other threads read the environment is a race.
    static std::once_flag once;
    std::call_once(once, [] {
        const QString folder = ConfigurationFolder();
        if (!folder.isEmpty()) {
            // The library takes its coder modules only from this variable
            // when it is set, so the system's module folder follows the
            // program's.
            const QByteArray coders =
                QStringLiteral("%1:%2").arg(folder, QStringLiteral(VL_MAGICK_CODER_PATH)).toUtf8();
            qputenv("MAGICK_CODER_MODULE_PATH", coders);
            qputenv("MAGICK_CONFIGURE_PATH", folder.toUtf8());
        }
        // Before the library allocates anything: blocks made by one pair of
        // methods must go back to the same pair.
        MagickCore::SetMagickAlignedMemoryMethods(AcquireBlock, RelinquishBlock);
        Magick::InitializeMagick(nullptr);
        MagickCore::SetFatalErrorHandler(FatalErrorHandler);
        // Pixels past the area limit go to a file in the temporary folder:
        // at most half of what it has free, so a picture there never
        // fills the disk the program and the system write to.
        const QStorageInfo storage(QDir::tempPath());
        const qint64 available = storage.isValid() ? storage.bytesAvailable() : -1;
        if (available >= 0) {
            const auto fits = MagickCore::MagickSizeType(available / 2);
            if (fits < MagickCore::GetMagickResourceLimit(MagickCore::DiskResource))
                MagickCore::SetMagickResourceLimit(MagickCore::DiskResource, fits);
        }
    });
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

QSize PngHeaderSize(const uchar* data, size_t size)
{
    // Signature, the first chunk's length and type, then width and height.
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return QSize();
    const auto big = [data](size_t at) {
        return quint32(data[at]) << 24 | quint32(data[at + 1]) << 16 | quint32(data[at + 2]) << 8 | quint32(data[at + 3]);
    };
    const quint32 width = big(16);
    const quint32 height = big(20);
    const quint32 most = quint32(std::numeric_limits<int>::max());
    return QSize(int(qMin(width, most)), int(qMin(height, most)));
}

bool PngChunksFit(const uchar* data, size_t size)
{
    size_t offset = 8;
    while (offset + 8 <= size) {
        const quint32 length = quint32(data[offset]) << 24 | quint32(data[offset + 1]) << 16 |
                               quint32(data[offset + 2]) << 8 | quint32(data[offset + 3]);
        // Length, type, data and check sum.
        if (length > 0x7FFFFFFFu || size - offset < size_t(length) + 12)
            return false;
        if (std::memcmp(data + offset + 4, "IEND", 4) == 0)
            return true;
        offset += size_t(length) + 12;
    }
    return true;
}

bool HoldsTooLittle(const QString& coder, const uchar* data, size_t size)
{
    return VLPackedBounds::HoldsTooLittle(coder, data, size);
}

bool KeptOnDisk(quint64 pixels)
{
    return pixels >= MagickCore::GetMagickResourceLimit(MagickCore::AreaResource);
}

bool DiskRefuses(quint64 pixels)
{
    return KeptOnDisk(pixels) &&
           pixels * LibraryBytesPerPixel > MagickCore::GetMagickResourceLimit(MagickCore::DiskResource);
}

void ReleaseSpareBlock()
{
    DropSpare();
}

const MagickCore::PixelPacket* WholePixels(const Magick::Image& image)
{
    const MagickCore::Image* raw = image.constImage();
    const MagickCore::CacheType type = MagickCore::GetImagePixelCacheType(raw);
    if (type != MagickCore::MemoryCache && type != MagickCore::MapCache)
        return nullptr;
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    const MagickCore::PixelPacket* pixels =
        MagickCore::GetVirtualPixels(raw, 0, 0, raw->columns, raw->rows, exception);
    MagickCore::DestroyExceptionInfo(exception);
    return pixels;
}

MagickCore::PixelPacket* WholePixelsForWrite(Magick::Image& image)
{
    MagickCore::Image* raw = image.image();
    const MagickCore::CacheType type = MagickCore::GetImagePixelCacheType(raw);
    if (type != MagickCore::MemoryCache && type != MagickCore::MapCache)
        return nullptr;
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::PixelPacket* pixels = MagickCore::GetAuthenticPixels(raw, 0, 0, raw->columns, raw->rows, exception);
    MagickCore::DestroyExceptionInfo(exception);
    if (pixels) {
        // A fresh block has not been touched yet: huge pages spare most of
        // the page faults of the first pass.
        const quintptr start = (quintptr(pixels) + HugePage - 1) / HugePage * HugePage;
        const quintptr end = (quintptr(pixels + raw->columns * raw->rows)) / HugePage * HugePage;
        if (end > start)
            ::madvise(reinterpret_cast<void*>(start), size_t(end - start), MADV_HUGEPAGE);
    }
    return pixels;
}

namespace {

// The block's mapped size, kept in front of the pixels.
constexpr size_t Header = 64;

} // namespace

void* AcquirePixelMemory(size_t bytes)
{
    const size_t total = (bytes + Header + HugePage - 1) / HugePage * HugePage;
    void* block = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    ::madvise(block, total, MADV_HUGEPAGE);
    std::memcpy(block, &total, sizeof total);
    return static_cast<char*>(block) + Header;
}

void ReleasePixelMemory(void*, void* data)
{
    if (!data)
        return;
    char* block = static_cast<char*>(data) - Header;
    size_t total = 0;
    std::memcpy(&total, block, sizeof total);
    ::munmap(block, total);
}

void ExportRow(const MagickCore::PixelPacket* source, uchar* target, int width, bool alpha)
{
    // The library's own rounding of 16-bit samples to 8 bits.
    auto toChar = [](unsigned int q) { return uchar(((q + 128u) - ((q + 128u) >> 8)) >> 8); };
    for (int x = 0; x < width; ++x) {
        const MagickCore::PixelPacket& p = source[x];
        target[0] = toChar(p.blue);
        target[1] = toChar(p.green);
        target[2] = toChar(p.red);
        target[3] = alpha ? toChar(65535u - p.opacity) : uchar(0xFF);
        target += 4;
    }
}

void ImportRow(const uchar* source, MagickCore::PixelPacket* target, int width)
{
    for (int x = 0; x < width; ++x) {
        MagickCore::PixelPacket& p = target[x];
        p.blue = MagickCore::Quantum(source[0] * 257u);
        p.green = MagickCore::Quantum(source[1] * 257u);
        p.red = MagickCore::Quantum(source[2] * 257u);
        p.opacity = MagickCore::Quantum(65535u - source[3] * 257u);
        source += 4;
    }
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
