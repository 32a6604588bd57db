#pragma once

// What the band encoders of the bitmap writer share (VLPngBands,
// VLTiffStrips): where rows come from, how the caller follows and stops the
// work, how it ended, and the loop that runs the bands on the thread pool.

#include <KTRGBA32i.h>
#include <VLImage.h>

#include <functional>

namespace VLRowBands {

// Row y of the picture: a pointer to width words, either into the picture
// or into scratch (width words the callee may fill). Called from several
// threads at once.
using RowSource = std::function<const KTRGBA32i*(int y, KTRGBA32i* scratch)>;

// The rows of an image (a copy is kept; it shares the pixels): straight
// from a flat image's buffer, read into the scratch from a tiled one (zeros
// for a flat image not yet written).
RowSource RowsOf(const VLImage<KTRGBA32i, 128, 128>& image);

struct Callbacks
{
    std::function<bool()> cancelled;        // asked before each band
    std::function<void(int rows)> progress; // rows done so far; on the calling thread only
};

enum class Result
{
    Ok,
    Cancelled,  // nothing was written
    WriteError, // the device took less than it was given
    Failed,     // the coder failed (memory)
};

// work(band) for bands 0 to bands - 1 on the pool, the caller working
// along. No band starts once one failed (work answered false or ran out of
// memory) or the caller cancelled; the rows of each finished band count
// towards progress.
Result Run(int bands, int rowsPerBand, int height, const Callbacks& callbacks,
           const std::function<bool(int band)>& work);

} // namespace VLRowBands
