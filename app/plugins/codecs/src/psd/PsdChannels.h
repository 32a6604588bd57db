#pragma once

// Loading and decoding the channel data of one layer record: raw samples,
// PackBits runs, and ZIP without and with prediction, at 8, 16 and 32 bits.
// Planes are zeroed before decoding, so bytes that a file does not supply
// are 0, never what memory held before.

#include "psd/PsdLayers.h"

namespace psd {

// Largest plane side the parser decodes.
constexpr int64_t MaxPlaneSide = 30000;

struct PlaneSize
{
    int64_t width = 0;
    int64_t height = 0;
};

PlaneSize ChannelDataSize(const Layer* layer, const Channel& channel);

// A rectangle in canvas coordinates, in 64 bits.
struct Area
{
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
    int64_t Width() const { return right > left ? right - left : 0; }
    int64_t Height() const { return bottom > top ? bottom - top : 0; }
    bool IsEmpty() const { return Width() == 0 || Height() == 0; }
};

// The part of a layer's or mask's rectangle whose pixels are kept: the
// canvas and one canvas width and height beyond each of its edges. Pixels
// off the canvas are kept as the document keeps them, but farther out
// nothing is allocated or decoded, so a small file cannot claim planes many
// times the size of its canvas.
Area KeptArea(const FileHeader* header, int64_t left, int64_t top, int64_t right, int64_t bottom);

// Whether the record's own pixels (its colour and transparency channels)
// come to nothing: its rectangle lies wholly outside the canvas, or none of
// those channels holds data. Such a record is read as an empty layer, and
// nothing is allocated or decoded for those channels.
bool HoldsNoPixels(const FileHeader* header, const Layer* layer);

// Reads and decodes every channel of the record and hands mask planes to
// its masks. Planes hold only the kept part of their rectangle (KeptArea):
// when a rectangle reaches beyond it, the rows above are skipped by their
// lengths, those below never read, the columns beside dropped, and the
// record's or mask's rectangle becomes its kept part. False when the data is damaged: a read falls short, a length
// passes the data that exists, ZIP data does not inflate, or a plane is
// larger than MaxPlaneSide on a side. Planes are zeroed first, so a false
// leaves zeros where data was missing.
bool LoadLayerChannels(const FileHeader* header, File* file, Allocator* allocator, Layer* layer);

// The first `count` planes of the merged image (the image data section),
// decoded like layer planes into planes[0..count); raw or PackBits. False
// when the file has fewer channels or the data is damaged or in another
// method; the planes made are the caller's to free.
bool LoadMergedImage(const FileHeader* header, File* file, Allocator* allocator, uint32_t count, void** planes);

// PackBits; never reads past inputLength nor writes past outputLength.
// False, with a message, when the input ends before the output is full.
bool DecompressRle(const uint8_t* input, size_t inputLength, uint8_t* output, size_t outputLength);
// zlib data into exactly the output; false when it does not inflate.
bool Inflate(const uint8_t* input, size_t inputLength, uint8_t* output, size_t outputLength);
// 32-bit ZIP-with-prediction data; null when n is 0, the read fails or the
// data does not inflate (*ok then says which).
void* InflateInterleaved32(StreamReader& reader, Allocator* allocator, int64_t width, int64_t height,
                           uint32_t compressedLength, bool* ok);
void SwapEndian16(uint16_t* buffer, int64_t width, int64_t height);
void SwapEndian32(uint32_t* buffer, int64_t width, int64_t height);

} // namespace psd
