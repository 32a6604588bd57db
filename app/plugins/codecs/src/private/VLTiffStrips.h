#pragma once

// The bitmap writer's TIFF encoder for RGB pictures: strips of rows are
// compressed on the thread pool (each strip is its own LZW or PackBits
// stream, as the format has it) and the TIFF library lays them out with the
// directory. The samples are 8-bit RGBA with associated alpha (colours
// premultiplied, exactly rounded), in one plane; LZW strips hold them
// through the horizontal predictor (differences along the row).
//
// The LZW codes are those of the TIFF library's own encoder, code for code:
// 9 to 12 bits, most significant bit first, a clear code at the start and
// whenever the table fills, the width growing once the next free code no
// longer fits, an end code last.

#include <KTRGBA32i.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class QIODevice;

namespace VLTiffStrips {

enum class Compression
{
    None,
    PackBits,
    LZW,
};

struct Options
{
    Compression compression = Compression::PackBits;
    int dpi = 0;           // resolution tags when above 0
    QByteArray iccProfile; // the profile tag when not empty
};

// Row y of the picture: a pointer to width words, either into the picture
// or into scratch. Called from several threads at once.
using RowSource = std::function<const KTRGBA32i*(int y, KTRGBA32i* scratch)>;

struct Callbacks
{
    std::function<bool()> cancelled;        // asked before each strip
    std::function<void(int rows)> progress; // rows done so far; calling thread only
};

enum class Result
{
    Ok,
    Cancelled,  // nothing was written
    WriteError, // the device took less than it was given
    Failed,     // the TIFF library refused (memory, sizes)
};

Result Encode(int width, int height, const RowSource& rows, const Options& options, QIODevice* device,
              const Callbacks& callbacks = {}, QString* error = nullptr);

// The two codes on their own (for tests): one strip's bytes compressed.
// PackBits packs each row of rowBytes apart.
QByteArray PackBits(const uchar* data, size_t size, size_t rowBytes);
QByteArray LZW(const uchar* data, size_t size);

// Rows per strip for a width (for tests).
int RowsPerStrip(int width);

} // namespace VLTiffStrips
