#pragma once

// The stream form of the program's RGBA images in the undo temporary files.
//
//   tiled flag (int32: 1 tiled, 0 one flat buffer), width, height (int32)
//   tiled: count of tiles written (int32), then per tile its slot index
//          (int32), the size of its LZ4 block (int32) and the block: the
//          tile's 65,536 bytes compressed at acceleration 100
//   flat:  per row, the size of its LZ4 block (int32) and the block: the
//          row's width x 4 bytes compressed at acceleration 100
//
// Every tile that holds storage is written, also when several slots share
// one block (a filled image), so an image reads back with the pixels it had;
// absent tiles are not written and read back absent (zero). The position,
// profile and other metadata of an image are not part of the form.
//
// Reading refuses what a writer never writes, before it allocates or copies
// anything: a flag other than 0 or 1, a side below 0 or above kMaxSide, a
// count or a row count the bytes left cannot hold, a slot index outside the
// tile table, a block size of 0, above the LZ4 bound of the raw size or above
// the bytes left, and a block that does not decompress to exactly the tile's
// or the row's bytes. The target is then the null image and the stream's
// status ReadCorruptData.

#include <VLImage.h>

class QDataStream;

namespace KestImageStream {

// The largest side read back: four times the largest canvas, room for
// layers that reach past it, while a corrupt header cannot ask for a tile
// table of more than a few megabytes.
constexpr int kMaxSide = 1 << 17;

// The bytes still to read from the stream's device (0 without one): what a
// length read from the stream may claim at most.
qint64 BytesLeft(QDataStream& stream);

// False when LZ4 failed on a block or the stream failed.
bool Write(QDataStream& stream, const VLImageRGBA32& image);
// False (target null) when the stream was not Ok on entry, ended early or
// held what a writer never writes.
bool Read(QDataStream& stream, VLImageRGBA32& image);

} // namespace KestImageStream
