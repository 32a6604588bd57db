#pragma once

// Compressed texts, profiles and metadata items of the files the reader hands
// to the image library, inflated only to a bound.
//
// The image library has the PNG decoder inflate zTXt, compressed iTXt and
// iCCP chunks whole, at any size (its chunk limit is its largest memory
// request, unbounded here), and keeps copies as the image's texts and
// profile: a megabyte of zTXt that inflates to a gigabyte cost 3 GB. The
// HEIF library inflates a metadata item stored with the "deflate" content
// encoding whole as it reads the file's boxes (1 GB for the same megabyte).
// The reader weighs those chunks and items itself first, inflating into a
// scratch buffer it throws away: a PNG chunk that would take the file past
// the bound is left out of the bytes it hands over (the other chunks' check
// sums stand), and such a HEIF item has its content encoding blanked in
// place, so that the library takes its bytes as they are stored without
// inflating them; so has a HEIF item whose stream is damaged or cut short
// (the library inflates one of those without end), weighed by every box
// that could give it where boxes repeat. The picture opens without them.
//
// The bound holds for all of a file's compressed metadata together, in the
// order it comes: 16 MiB, far above any real text or profile (colour
// profiles of pictures are kilobytes, a few megabytes at the most; an XMP
// packet, some hundred kilobytes). The other formats keep their texts and
// profiles uncompressed, bounded by the file's own size.

#include <QString>
#include <QStringList>

#include <Magick++.h>

namespace VLCompressedMetadata {

constexpr quint64 InflatedBound = quint64(16) << 20;

// Bounds the compressed metadata of the blob, a file of the image library's
// coder (PNG chunks must fit in the file: VLMagickSupport::PngChunksFit):
// what it left out, a sentence each for the log. *ok is false, and the blob
// as it was, where the memory for the changed copy was missing.
QStringList Bound(const QString& coder, Magick::Blob& blob, quint64 bound = InflatedBound, bool* ok = nullptr);

} // namespace VLCompressedMetadata
