#pragma once

// The fewest bytes each bitmap format's coding can spend on the picture its
// header declares. The image library's decoders take the pixel cache of the
// declared size (8 bytes a pixel, whatever the file's depth) and fill it
// whole before they find out that the data ran out, so a file of a few
// hundred bytes declaring 20000 x 20000 pixels cost gigabytes of memory or of
// the temporary folder. Such a file is damaged: the reader refuses it before
// anything is decoded.
//
// Every bound is a true one, reached by no real file: it takes each format's
// densest coding at its limit, never a typical ratio.
// - JPEG: every 8 x 8 block of every component carries a Huffman-coded DC
//   difference (at least one bit) and, in a sequential scan, at least an
//   end-of-block code (one bit more). Blocks are counted per component at its
//   own sampling, without the padding of interleaved scans. Only the
//   entropy-coded bytes of the scans count, up to the end marker.
//   Arithmetic-coded and hierarchical files are not weighed: their coder can
//   spend far less than a bit a block.
// - PNG: deflate gives at most 1032 bytes for one (a 258-byte match in two
//   one-bit codes); the decoded rows are the packed rows with their filter
//   bytes, those of the seven passes for an interlaced file.
// - GIF: an LZW code of b bits (at most 12) stands for at most 2^b bytes, so
//   a byte of codes gives at most 8 x 4096 / 12 pixels.
// - TIFF by its compression: none 1 (with a margin of 2), PackBits 64
//   (a two-byte run of 128), LZW as GIF, deflate 1032, zstd 32768 (a
//   four-byte run block of 128 KiB), JPEG a bit a block of the full-size
//   component, fax codes a bit a row. Other compressions are not weighed.
// - BMP and TGA without compression, XPM and XBM: their pixels' bytes or
//   characters; TGA's runs 128 pixels for a header and one pixel.
// - HEIF: the extent the primary picture declares (which the library
//   allocates) may not pass what its HEVC parameter sets code, a grid's
//   what its tiles cover.
// - BMP's runs, WebP and the HEVC data itself are not weighed: a valid file
//   of a few bytes may declare a large picture there (an end-of-picture
//   code, a lossless code of zero bits a pixel, an arithmetic coder).

#include <QString>

#include <cstddef>

namespace VLPackedBounds {

// Whether the bytes of a file of the image library's coder are too few for
// the picture their header declares. Formats, compressions and headers that
// cannot be weighed answer false.
bool HoldsTooLittle(const QString& coder, const uchar* data, size_t size);

} // namespace VLPackedBounds
