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

#include "VLRowBands.h"

#include <KTRGBA32i.h>

#include <QByteArray>
#include <QString>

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

using RowSource = VLRowBands::RowSource;
using Callbacks = VLRowBands::Callbacks;
using Result = VLRowBands::Result;

Result Encode(int width, int height, const RowSource& rows, const Options& options, QIODevice* device,
              const Callbacks& callbacks = {}, QString* error = nullptr);

// The two codes on their own (for tests): one strip's bytes compressed.
// PackBits packs each row of rowBytes apart.
QByteArray PackBits(const uchar* data, size_t size, size_t rowBytes);
QByteArray LZW(const uchar* data, size_t size);

// Rows per strip for a width (for tests).
int RowsPerStrip(int width);

// What the first directory of a TIFF file's bytes declares, read by the
// TIFF library from the directory alone (no pixels decoded): the bytes its
// pixels take once decoded (as stored: subsampled colour counts its
// samples), the bytes its strips or tiles are stored in, and where the first
// of them is.
struct Declared
{
    bool valid = false;
    quint64 rows = 0;
    quint64 pixels = 0;
    quint64 decodedBytes = 0;
    quint64 storedBytes = 0;
    quint64 firstOffset = 0;
    quint64 firstCount = 0;
    int compression = 0; // the TIFF compression code
};
Declared ReadDeclared(const uchar* data, size_t size);

} // namespace VLTiffStrips
