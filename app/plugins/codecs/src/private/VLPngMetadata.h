#pragma once

// Compressed text and profile chunks of PNG files, inflated only to a bound.
// The image library has the PNG decoder inflate zTXt, compressed iTXt and
// iCCP chunks whole, at any size (its chunk limit is its largest memory
// request, unbounded here), and then keeps copies as the image's texts and
// profile: a megabyte of zTXt that inflates to a gigabyte cost 3 GB. The
// reader weighs those chunks itself first, inflating into a scratch buffer
// that is thrown away, and leaves out of the bytes it hands over every chunk
// that would take the file past the bound; the picture opens without it.
//
// The bound holds for all of a file's compressed chunks together, in the
// order they come: 16 MiB, far above any real text or profile (colour
// profiles of pictures are kilobytes, a few megabytes at the most; an XMP
// packet, a few hundred kilobytes).

#include <QByteArray>
#include <QString>

#include <Magick++.h>

#include <cstddef>
#include <vector>

namespace VLPngMetadata {

constexpr quint64 InflatedBound = quint64(16) << 20;

struct Chunk
{
    size_t offset = 0; // of its length field
    size_t size = 0;   // length, type, data and check sum
    QByteArray type;
};

// The compressed chunks of a PNG's bytes that would inflate past what the
// bound leaves them, in file order. The bytes' chunks must fit in them
// (VLMagickSupport::PngChunksFit).
std::vector<Chunk> OversizedChunks(const uchar* data, size_t size, quint64 bound = InflatedBound);

// The blob's bytes without those chunks (the other chunks' check sums
// stand as they were); false, and the blob as it was, without the memory
// for the copy.
bool LeaveOut(Magick::Blob& blob, const std::vector<Chunk>& chunks);

} // namespace VLPngMetadata
