#pragma once

// The bitmap writer's PNG encoder: a photograph's rows are filtered and
// compressed band by band on the thread pool, and the bands join into one
// zlib stream. Each band's compressor starts with the last 32 KiB of the
// band before it as its dictionary and ends on a byte boundary (a sync
// flush), so the stream compresses almost as well as one made in a single
// pass, and any PNG reader takes it. Bands made independent (no dictionary)
// can be decoded band by band on the pool as well (Decode). Filters are
// chosen per row as the reference PNG library chooses them (the least sum of
// the filtered bytes taken as signed) or are all Sub; none at level 0, where
// nothing is compressed.
//
// Pixels are the program's 32-bit words (blue, green, red, alpha in memory,
// straight alpha); the file is 8-bit RGB or RGBA, not interlaced.

#include "VLRowBands.h"

#include <KTRGBA32i.h>

#include <QByteArray>
#include <QString>

#include <functional>


class QIODevice;

namespace VLPngBands {

struct Options
{
    enum class Filters
    {
        Adaptive, // the least sum per row, as the reference library chooses
        Sub,      // every row with Sub: nearly as small at level 1, faster
    };
    int level = 6;         // zlib level, 0 to 9
    Filters filters = Filters::Adaptive;
    bool alpha = true;     // colour type 6 (RGBA), else 2 (RGB; alpha dropped)
    int dpi = 0;           // a pHYs chunk when above 0
    QByteArray iccProfile; // an iCCP chunk when not empty
    // Each band compressed without the band before as its dictionary, so a
    // reader can inflate the bands side by side (a little larger).
    bool independentBands = false;
};

using RowSource = VLRowBands::RowSource;
using Callbacks = VLRowBands::Callbacks;
using Result = VLRowBands::Result;

// The whole file into the device: signature, header, resolution, profile,
// pixels, end.
Result Encode(int width, int height, const RowSource& rows, const Options& options, QIODevice* device,
              const Callbacks& callbacks = {}, QString* error = nullptr);

// Rows per band for a width: about a megabyte of pixels each.
int RowsPerBand(int width, bool alpha);

// ---- reading -------------------------------------------------------------

enum class DecodeResult
{
    Decoded,   // every row went to the sink
    NotBands,  // not of that form, or damaged: decode it the ordinary way
    Cancelled, // stopped between bands; some rows may have gone to the sink
};

// Where the rows go: row y as width words, from several threads at once
// (different rows).
using RowSink = std::function<void(int y, const KTRGBA32i* row)>;

// Decodes, band by band on the pool, what Encode writes with independent
// bands, in RGBA with the Sub filter (or none): a PNG of the chunks IHDR,
// IDAT and IEND alone, 8-bit RGBA, not interlaced, whose IDAT chunks are
// the bands of RowsPerBand rows, each inflated on its own, its rows
// filtered without the row above. Every chunk's CRC, the zlib header, each
// band's size and end and the stream's checksum are checked. Anything else
// gives NotBands: before prepare(width, height) is called (false from it
// also gives NotBands) or after some rows went to the sink, so the caller
// starts over the ordinary way, which also reports what is damaged.
DecodeResult Decode(const QByteArray& file, int maxDimension, const std::function<bool(int, int)>& prepare,
                    const RowSink& rows, const Callbacks& callbacks = {});

} // namespace VLPngBands
