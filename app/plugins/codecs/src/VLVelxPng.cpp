#include "VLVelxPng.h"

#include "VLPngBands.h"

#include <KTDocumentManager.h>
#include <VLCommonInfo.h>

#include <QIODevice>
#include <QImage>
#include <QMutex>

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

namespace VLVelxPng {

namespace {

constexpr png_alloc_size_t ChunkMemoryLimit = 8u << 20;

// State shared with libpng's callbacks; they never throw, errors longjmp.
struct Stream
{
    QIODevice* device = nullptr;
    qint64 remaining = 0;
    bool shortRead = false;
    bool shortWrite = false;
    QString message;
};

void OnError(png_structp png, png_const_charp text)
{
    auto* stream = static_cast<Stream*>(png_get_error_ptr(png));
    if (stream && stream->message.isEmpty())
        stream->message = QString::fromLatin1(text);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep data, png_size_t length)
{
    auto* stream = static_cast<Stream*>(png_get_io_ptr(png));
    if (qint64(length) > stream->remaining ||
        stream->device->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length)) {
        stream->shortRead = true;
        png_error(png, "Read raster error.");
    }
    stream->remaining -= qint64(length);
}

void OnWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* stream = static_cast<Stream*>(png_get_io_ptr(png));
    if (stream->device->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length)) {
        stream->shortWrite = true;
        png_error(png, "Write error.");
    }
}

void OnFlush(png_structp) {}

// Writes rows handed out by fetch(y, row) as RGBA from blue-green-red-alpha
// words.
Result EncodeRows(int width, int height, QIODevice* device, const std::function<bool()>& cancelled,
                  const std::function<void(int)>& progress, const std::function<void(int, quint32*)>& fetch,
                  QString* error)
{
    if (width <= 0 || height <= 0 || !device)
        return Result::WriteError;
    Stream stream;
    stream.device = device;
    std::vector<quint32> row(size_t(width), 0u);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &stream, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return Result::OutOfMemory;
    }
    // Set before a longjmp and read after it.
    volatile Result result = Result::Ok;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (error)
            *error = stream.message;
        return result == Result::Cancelled ? result : Result::WriteError;
    }
    png_set_write_fn(png, &stream, OnWrite, OnFlush);
    // The fastest zlib level over rows with the Sub filter: on photographs
    // it keeps files within a sixth of level 6 with every filter tried, at a
    // fraction of the time (docs/performance.md).
    png_set_compression_level(png, CompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < height; ++y) {
        if (cancelled && cancelled()) {
            result = Result::Cancelled;
            png_error(png, "Cancelled.");
        }
        fetch(y, row.data());
        png_write_row(png, reinterpret_cast<png_bytep>(row.data()));
        if (progress)
            progress(int(qint64(y) * 100 / height));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return Result::Ok;
}

// Decodes into rows handed to store(y, row); prepare(width, height) makes the
// target once the size is known and accepted.
Result DecodeRows(QIODevice* device, qint64 byteCount, int maxDimension, const Callbacks& callbacks,
                  const std::function<bool(int, int)>& prepare, const std::function<void(int, quint32*)>& load,
                  const std::function<void(int, const quint32*)>& store, QString* error)
{
    if (!device || byteCount < 8)
        return Result::ReadError;
    png_byte signature[8];
    if (device->read(reinterpret_cast<char*>(signature), 8) != 8)
        return Result::ReadError;
    if (png_sig_cmp(signature, 0, 8) != 0)
        return Result::NotPng;

    Stream stream;
    stream.device = device;
    stream.remaining = byteCount - 8;
    std::vector<quint32> row;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &stream, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Result::OutOfMemory;
    }
    volatile Result result = Result::Broken;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (error)
            *error = stream.message;
        if (stream.shortRead)
            return Result::ReadError;
        return result;
    }
    png_set_read_fn(png, &stream, OnRead);
    png_set_sig_bytes(png, 8);
    // The size check below reports a size above the limit as too large; the
    // library's own bound (above every limit given here) only keeps absurd
    // headers out.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(png, ChunkMemoryLimit);
    png_set_chunk_cache_max(png, 128);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > png_uint_32(maxDimension) || height > png_uint_32(maxDimension)) {
        result = Result::TooLarge;
        png_error(png, "Image is too large.");
    }
    if (!MemoryAvailable(width, height)) {
        result = Result::OutOfMemory;
        png_error(png, "Not enough memory.");
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(width) * 4)
        png_error(png, "Unexpected row layout.");
    if (!prepare(int(width), int(height))) {
        result = Result::OutOfMemory;
        png_error(png, "Not enough memory.");
    }
    row.assign(size_t(width), 0u);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            if (callbacks.cancelled && callbacks.cancelled()) {
                png_destroy_read_struct(&png, &info, nullptr);
                return Result::Cancelled;
            }
            if (passes > 1)
                load(int(y), row.data());
            png_read_row(png, reinterpret_cast<png_bytep>(row.data()), nullptr);
            store(int(y), row.data());
            if (callbacks.progress)
                callbacks.progress(int((qint64(pass) * height + y) * 100 / (qint64(passes) * height)));
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return Result::Ok;
}

// The band coders' callbacks for ours: rows done as a percentage of the
// picture's height, read when called (a decoder learns it on the way).
VLPngBands::Callbacks BandCallbacks(const Callbacks& callbacks, const int& height)
{
    VLPngBands::Callbacks bands;
    bands.cancelled = callbacks.cancelled;
    if (callbacks.progress) {
        bands.progress = [&callbacks, &height](int rows) {
            callbacks.progress(height > 0 ? int(qint64(rows) * 100 / height) : 0);
        };
    }
    return bands;
}

} // namespace

bool MemoryAvailable(quint64 width, quint64 height)
{
    // In the program the document manager decides, as for every other
    // format: it keeps the memory in use within its share of the machine,
    // so a document of many planes is refused before it drives the system
    // into swapping.
    if (KTDocumentManager* manager = KTDocumentManager::Instance())
        return manager->CheckAvailableMemory(width * height * 4);
    // The system query fills one shared record.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    const VLMemInfo& memory = VLCommonInfo::getMemoryInfo();
    return !memory.valid || width * height * 4 <= memory.availablePhysical;
}

Result Encode(const VLImage<KTRGBA32i, 128, 128>& image, QIODevice* device, const Callbacks& callbacks,
              QString* error)
{
    // Bands on the pool: a photograph's one plane is coded on every core,
    // in the same stream form (the Sub filter at the same level).
    const int width = image.Width();
    const int height = image.Height();
    // What no reader takes is not written: the save fails instead.
    if (width > MaxDimension || height > MaxDimension) {
        if (error)
            *error = QStringLiteral("A plane is larger than the format keeps.");
        return Result::TooLarge;
    }
    VLPngBands::Options options;
    options.level = CompressionLevel;
    options.filters = VLPngBands::Options::Filters::Sub;
    // So that a reader may inflate the bands side by side.
    options.independentBands = true;
    const VLPngBands::Callbacks bands = BandCallbacks(callbacks, height);
    switch (VLPngBands::Encode(width, height, VLRowBands::RowsOf(image), options, device, bands, error)) {
    case VLPngBands::Result::Ok:
        return Result::Ok;
    case VLPngBands::Result::Cancelled:
        return Result::Cancelled;
    case VLPngBands::Result::Failed:
        return Result::OutOfMemory;
    case VLPngBands::Result::WriteError:
        break;
    }
    return Result::WriteError;
}

Result Encode(const QImage& source, QIODevice* device, QString* error)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    return EncodeRows(width, image.height(), device, nullptr, nullptr,
                      [&image, width](int y, quint32* row) {
                          std::memcpy(row, image.constScanLine(y), size_t(width) * 4);
                      },
                      error);
}

// The largest plane read whole for the bands; a larger one streams.
constexpr qint64 MaxBandedPlane = qint64(1) << 30;

Result Decode(QIODevice* device, qint64 byteCount, VLImage<KTRGBA32i, 128, 128>* target, const Callbacks& callbacks,
              int maxDimension, QString* error)
{
    // A plane written in independent bands is decoded on every core; any
    // other PNG, and one the bands' checks refuse, is decoded row by row
    // from the same place, which also names what is wrong.
    if (device && !device->isSequential() && byteCount > 8 && byteCount <= MaxBandedPlane &&
        byteCount <= device->size() - device->pos()) {
        const qint64 start = device->pos();
        QByteArray file;
        try {
            file = device->read(byteCount);
        } catch (const std::bad_alloc&) {
            file.clear();
        }
        if (file.size() == byteCount) {
            int height = 0;
            const VLPngBands::Callbacks bands = BandCallbacks(callbacks, height);
            const auto prepare = [target, &height](int w, int h) {
                if (!MemoryAvailable(quint64(w), quint64(h)))
                    return false;
                height = h;
                *target = VLImage<KTRGBA32i, 128, 128>(w, h, true);
                return !target->IsEmpty();
            };
            const auto sink = [target](int y, const KTRGBA32i* row) {
                target->WriteLine(y, 0, row, target->Width() * 4);
            };
            switch (VLPngBands::Decode(file, maxDimension, prepare, sink, bands)) {
            case VLPngBands::DecodeResult::Decoded:
                return Result::Ok;
            case VLPngBands::DecodeResult::Cancelled:
                return Result::Cancelled;
            case VLPngBands::DecodeResult::NotBands:
                break;
            }
        }
        file.clear();
        if (!device->seek(start))
            return Result::ReadError;
    }
    int width = 0;
    return DecodeRows(
        device, byteCount, maxDimension, callbacks,
        [target, &width](int w, int h) {
            width = w;
            *target = VLImage<KTRGBA32i, 128, 128>(w, h, true);
            return !target->IsEmpty();
        },
        [target, &width](int y, quint32* row) { target->ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(row), width * 4); },
        [target, &width](int y, const quint32* row) {
            target->WriteLine(y, 0, reinterpret_cast<const KTRGBA32i*>(row), width * 4);
        },
        error);
}

Result Decode(QIODevice* device, qint64 byteCount, QImage* target, int maxDimension, QString* error)
{
    int width = 0;
    return DecodeRows(
        device, byteCount, maxDimension, Callbacks(),
        [target, &width](int w, int h) {
            width = w;
            *target = QImage(w, h, QImage::Format_ARGB32);
            return !target->isNull();
        },
        [target, &width](int y, quint32* row) { std::memcpy(row, target->constScanLine(y), size_t(width) * 4); },
        [target, &width](int y, const quint32* row) { std::memcpy(target->scanLine(y), row, size_t(width) * 4); },
        error);
}

bool Ping(QIODevice* device, qint64 byteCount, int* width, int* height)
{
    // Signature (8), IHDR length and type (8), width and height (8).
    if (!device || byteCount < 24)
        return false;
    const QByteArray head = device->read(24);
    if (head.size() != 24 || png_sig_cmp(reinterpret_cast<png_const_bytep>(head.constData()), 0, 8) != 0 ||
        head.mid(12, 4) != "IHDR")
        return false;
    const png_uint_32 w = png_get_uint_32(reinterpret_cast<png_const_bytep>(head.constData()) + 16);
    const png_uint_32 h = png_get_uint_32(reinterpret_cast<png_const_bytep>(head.constData()) + 20);
    if (w > PNG_UINT_31_MAX || h > PNG_UINT_31_MAX)
        return false;
    *width = int(w);
    *height = int(h);
    return true;
}

} // namespace VLVelxPng
