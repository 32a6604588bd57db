#pragma once

// How the codecs plug-in uses the image library: the process set-up, the
// bytes of a file handed over as a blob with the coder chosen here (never by
// the library from the name or the content), warnings told apart from errors,
// and the coders of the formats the plug-in reads and writes.
//
// Decisions recorded here:
// - File names never reach the library: a name could choose a coder
//   ("text:", "msl:"), frames ("[...]") or a file list ("@"). The reader
//   hands over the file's bytes, the writer takes the encoded bytes back.
// - The coder is chosen from the file's leading bytes among the reader's own
//   formats; TGA, which has no signature, is taken by its extension. Anything
//   else is refused before the library sees it.
// - Only the first frame of a file is decoded.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <Magick++.h>

namespace VLMagickSupport {

// Points the library at the folder "IM" beside the program (its policy
// there, then the system's; the system's coder modules after that folder's)
// and initialises it, once per process; callers on other threads wait
// for the first. Call it before anything else touches the library.
void Initialize();
// The folder "IM" beside the program file; empty without arguments.
QString ConfigurationFolder();
// A block the library acquired through the aligned memory methods that
// Initialize sets: the bytes it asked for, and the bytes mapped for it when
// it is large (0 when it came from the C library).
struct BlockSize
{
    size_t bytes = 0;
    size_t mapped = 0;
};
BlockSize BlockSizeOf(const void* memory);

// The coder for bytes that begin with head, or empty when they are none of
// the reader's formats. suffix (lower case) decides only where the bytes
// carry no signature.
QString DetectReadCoder(const QByteArray& head, const QString& suffix);
// The coder that writes files with this lower-case suffix; empty for others.
QString WriteCoder(const QString& suffix);

// The file's bytes as a blob, or false (missing or unreadable file). head
// receives the first bytes for DetectReadCoder.
bool LoadFile(const QString& fileName, Magick::Blob& blob, QByteArray* head);

// Prepares image to read only the first frame with coder.
void PrepareRead(Magick::Image& image, const QString& coder);

// The width and height a PNG's header (IHDR) declares; an empty size when
// the bytes do not start with one.
QSize PngHeaderSize(const uchar* data, size_t size);

// Whether the chunks of a PNG file each fit in the file. The PNG decoder
// allocates a chunk's claimed length before it reads the chunk, so a few
// bytes could make it ask for gigabytes; such a file is damaged anyway.
bool PngChunksFit(const uchar* data, size_t size);

// Whether a file's bytes are too few for the picture its header declares,
// even at the densest coding its format has (VLPackedBounds). The decoders
// take the pixel cache of the declared size before they find the data
// missing, so such a file, which is damaged, is refused first. Formats and
// compressions without such a bound answer false.
bool HoldsTooLittle(const QString& coder, const uchar* data, size_t size);

// What the library holds a pixel in while it decodes (its 16-bit samples).
constexpr quint64 LibraryBytesPerPixel = sizeof(MagickCore::PixelPacket);
// Whether the library keeps a decoded picture of that many pixels on disk
// (past its area limit) rather than in memory.
bool KeptOnDisk(quint64 pixels);
// Whether it would, and the disk limit cannot hold them. Initialize sets the
// disk limit to what the temporary folder can spare.
bool DiskRefuses(quint64 pixels);
// Gives back the large block kept for the next image (after a failed
// decode: the memory goes back before the user reads why).
void ReleaseSpareBlock();

// The pixels of a whole image as one block the library keeps in memory (or
// maps), for direct access from several threads; null when the library keeps
// them otherwise (on disk), where rows are exported one at a time.
const MagickCore::PixelPacket* WholePixels(const Magick::Image& image);
MagickCore::PixelPacket* WholePixelsForWrite(Magick::Image& image);

// A zeroed block of memory for a large image, taken from the system in huge
// pages where it can (fewer page faults on the first pass over it); null when
// there is no memory. Released with ReleasePixelMemory (whose signature fits
// VLImage's release function).
void* AcquirePixelMemory(size_t bytes);
void ReleasePixelMemory(void* context, void* data);

// One row of 8-bit samples, blue, green, red, alpha, from and to the
// library's 16-bit samples, rounded as the library rounds.
void ExportRow(const MagickCore::PixelPacket* source, uchar* target, int width, bool alpha);
void ImportRow(const uchar* source, MagickCore::PixelPacket* target, int width);

// The text of a library exception.
QString Message(const std::exception& error);
// Whether a warning came from a coder (logged with the file's name).
bool IsCoderWarning(const Magick::Warning& warning);

} // namespace VLMagickSupport
