#pragma once

// The PNG coding of velx pixel planes. Only PNG is decoded: the signature is
// checked before anything else, the size is read and checked against the
// limits and the free memory before any pixel memory exists, and the rows
// stream from the device (never more than the stated byte count) straight
// into the tiles. Pixels are the program's 32-bit words (blue, green, red,
// alpha in memory); PNGs are 8-bit RGBA.

#include <QString>

#include <KTRGBA32i.h>
#include <VLImage.h>

#include <functional>

class QIODevice;
class QImage;

namespace VLVelxPng {

// Decoding reports the percentage after each row and asks cancelled before
// each row; encoding does both per band of rows (progress on the calling
// thread only).
struct Callbacks
{
    std::function<bool()> cancelled;
    std::function<void(int percent)> progress;
};

enum class Result
{
    Ok,
    Cancelled,   // stopped between rows; what came so far is kept
    ReadError,   // the device ran short of the stated bytes
    NotPng,      // not a PNG stream
    TooLarge,    // wider or higher than the limit
    OutOfMemory, // the pixels would not fit into free memory
    Broken,      // a damaged PNG stream
    WriteError,
};

// The widest and tallest plane read or written: the PNG library's own bound
// on a header. Layers and masks reach past the canvas (a crop that keeps the
// pixels outside it, Image size over such layers), so a plane is not held to
// the canvas limit; whether its pixels fit is the memory check's to say.
constexpr int MaxDimension = 1000000;
// The zlib level of every PNG the format writes.
constexpr int CompressionLevel = 1;

// An image as PNG into the device; a tiled or flat image alike, filtered
// and compressed in bands on the thread pool (VLPngBands). Cancelled writes
// nothing.
Result Encode(const VLImage<KTRGBA32i, 128, 128>& image, QIODevice* device, const Callbacks& callbacks,
              QString* error = nullptr);
Result Encode(const QImage& image, QIODevice* device, QString* error = nullptr);

// Decodes a PNG of byteCount bytes at the device's position into a new tiled
// image of the PNG's size. maxDimension bounds width and height.
Result Decode(QIODevice* device, qint64 byteCount, VLImage<KTRGBA32i, 128, 128>* target,
              const Callbacks& callbacks, int maxDimension = MaxDimension, QString* error = nullptr);
// The same into a QImage (Format_ARGB32), refused above maxDimension.
Result Decode(QIODevice* device, qint64 byteCount, QImage* target, int maxDimension, QString* error = nullptr);

// Width and height from the PNG header at the device's position, without
// decoding (the position moves).
bool Ping(QIODevice* device, qint64 byteCount, int* width, int* height);

// Whether width x height pixels of four bytes may be allocated now.
bool MemoryAvailable(quint64 width, quint64 height);

} // namespace VLVelxPng
