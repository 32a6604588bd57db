/*
 * Turns a layered picture's channel data, stored plain, PackBits-packed or zipped with or without
 * prediction, into planes of samples in host byte order. LoadLayerChannels sizes a channel from
 * the layer's or a mask's rectangle, cuts that to KeptArea and has DecodeChannel fill
 * channel.plane; DecodeClipped takes over when part of the plane falls away. The rectangles are
 * narrowed to what the planes hold after the decoding, which needs them as the file states them,
 * and mask planes then move from the channels to their LayerMask. LoadMergedImage reads the
 * flattened picture through the same row decoders. A failure returns false and leaves the planes
 * made so far attached to their channel or array slot.
 */
#include "psd/PsdChannels.h"
#include "psd/PsdLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <zlib.h>

namespace psd {

namespace {

// An empty plane still asks for one byte, so a null result means that memory ran out and not that
// the rectangle was empty.
void* NewPlane(Allocator* allocator, size_t bytes, uint8_t fill)
{
    if (fill == 0)
        return allocator->AllocateZeroed(bytes ? bytes : 1, 16);
    void* plane = allocator->Allocate(bytes ? bytes : 1, 16);
    if (plane)
        std::memset(plane, fill, bytes ? bytes : 1);
    return plane;
}

// count bytes of the channel into a new block; null when they are not there.
uint8_t* ReadCompressed(StreamReader& reader, Allocator* allocator, int64_t count)
{
    // The count comes from the file, so it is held against the bytes left before it sizes an
    // allocation.
    if (count < 0 || count > reader.BytesLeft()) {
        reader.Fail();
        return nullptr;
    }
    auto* bytes = static_cast<uint8_t*>(allocator->Allocate(size_t(count ? count : 1), 4));
    // The block belongs to the caller once returned; on a short read it is released here, so null
    // leaves nothing to free.
    if (bytes && !reader.Read(bytes, uint32_t(count))) {
        allocator->Free(bytes);
        return nullptr;
    }
    return bytes;
}

// PackBits rows of rowBytes each, lengths[y] bytes for row y, all read in
// one block; false when the bytes are not there or a row decodes short.
bool DecodeRows(StreamReader& reader, Allocator* allocator, const std::vector<uint16_t>& lengths, size_t first,
                int64_t height, uint8_t* plane, size_t rowBytes)
{
    // The 16-bit lengths are summed in 64 bits. first is the index of the plane's first row in a
    // table that may cover several channels.
    int64_t sum = 0;
    for (int64_t y = 0; y < height; ++y)
        sum += lengths[first + size_t(y)];
    uint8_t* packed = ReadCompressed(reader, allocator, sum);
    if (!packed)
        return false;
    bool ok = true;
    size_t at = 0;
    for (int64_t y = 0; y < height && ok; ++y) {
        const size_t length = lengths[first + size_t(y)];
        ok = DecompressRle(packed + at, length, plane + size_t(y) * rowBytes, rowBytes);
        // The next row starts where the length table says, not where the decoder stopped, so
        // surplus bytes at the end of one row do not shift the rows after it.
        at += length;
    }
    allocator->Free(packed);
    return ok;
}

// count row lengths; false when the bytes are not there.
bool ReadRowLengths(StreamReader& reader, int64_t count, std::vector<uint16_t>& lengths)
{
    // Each length takes two bytes; checking that before the resize keeps a large stated height
    // from allocating a table the data could not fill.
    if (2 * count > reader.BytesLeft())
        return false;
    lengths.resize(size_t(count));
    for (uint16_t& length : lengths)
        length = reader.U16();
    return !reader.Failed();
}

// Samples of 8 bits have no byte order and pass unchanged. Call it once per plane: a second swap
// would undo the first.
void SwapToHost(void* plane, uint32_t bits, int64_t width, int64_t height)
{
    if (bits == 16)
        SwapEndian16(static_cast<uint16_t*>(plane), width, height);
    else if (bits == 32)
        SwapEndian32(static_cast<uint32_t*>(plane), width, height);
}

// Channel -2 belongs to the vector mask, or to the layer mask when there is no vector mask; -3
// belongs to the layer mask. Null for other ids tells callers to use the layer's own rectangle.
// The hand-over at the end of LoadLayerChannels makes the same choice and has to stay in step with
// this one.
const LayerMask* MaskOfChannel(const Layer* layer, int16_t id)
{
    if (id == -2)
        return layer->vectorMask ? layer->vectorMask : layer->layerMask;
    if (id == -3)
        return layer->layerMask;
    return nullptr;
}

// Each byte is stored as its difference from the left neighbour, restarting on every row. Sums
// wrap at 256: stored 250, 10 gives 250, 4.
void Unpredict8(uint8_t* plane, int64_t width, int64_t height)
{
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* row = plane + y * width;
        for (int64_t x = 1; x < width; ++x)
            row[x] = uint8_t(row[x] + row[x - 1]);
    }
}

// The differences are between sample values, so each sample is swapped to host order before it is
// added. Stored bytes 01 00 00 05 are the values 256 and 5 and give 256, 261. The result is
// already in host order and must not go through SwapToHost.
void Unpredict16(uint16_t* plane, int64_t width, int64_t height)
{
    for (int64_t y = 0; y < height; ++y) {
        uint16_t* row = plane + y * width;
        for (int64_t x = 0; x < width; ++x) {
            const uint16_t value = uint16_t(row[x] << 8 | row[x] >> 8);
            row[x] = x ? uint16_t(value + row[x - 1]) : value;
        }
    }
}

// The kept part of a plane of width x height samples: columns x to x + width
// and rows y to y + height of it.
struct Clip
{
    // Relative to the plane's own top left corner, not to the canvas.
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;
};

// One row of a plane as the file holds it, made what a whole plane's
// decoding makes of it (prediction undone, samples in host order).
void FinishRow(uint8_t* row, uint8_t* scratch, uint32_t bits, uint16_t method, int64_t width)
{
    if (method == 3) {
        if (bits == 8) {
            Unpredict8(row, width, 1);
        } else if (bits == 16) {
            Unpredict16(reinterpret_cast<uint16_t*>(row), width, 1);
        } else {
            // For 32 bits the prediction runs over the bytes of the whole row, through all four
            // byte groups without a restart at their borders.
            const size_t rowBytes = size_t(width) * 4;
            for (size_t i = 1; i < rowBytes; ++i)
                row[i] = uint8_t(row[i] + row[i - 1]);
            // The samples are assembled in the row itself, and writing the first would overwrite
            // bytes later ones still need, hence the copy.
            std::memcpy(scratch, row, rowBytes);
            auto* values = reinterpret_cast<uint32_t*>(row);
            for (int64_t x = 0; x < width; ++x) {
                // The row holds the top bytes of all samples, then the second bytes, and so on.
                // With width 2, the summed bytes 3F 40 80 00 00 00 00 00 give 3F800000 (1.0) and
                // 40000000 (2.0). The shifts build host values directly, so no swap follows.
                values[x] = uint32_t(scratch[x]) << 24 | uint32_t(scratch[width + x]) << 16 |
                            uint32_t(scratch[2 * width + x]) << 8 | uint32_t(scratch[3 * width + x]);
            }
        }
        return;
    }
    SwapToHost(row, bits, width, 1);
}

// Decodes the rows of one channel that reach into its kept part into a
// zeroed plane of that part only; false when damaged. The checks are those
// of the whole plane where data is read: the data must be there, a PackBits
// row must fill its samples and ZIP data must fill the rows kept.
bool DecodeClipped(StreamReader& reader, Allocator* allocator, uint32_t bits, uint16_t method, Channel& channel,
                   int64_t width, int64_t height, const Clip& clip)
{
    const int64_t bytesPerSample = bits / 8;
    const size_t rowBytes = size_t(width * bytesPerSample);
    const size_t keptBytes = size_t(clip.width * bytesPerSample);
    const int64_t end = clip.y + clip.height;
    // Both buffers span the full width of the stored row, since packing and prediction start at
    // its left edge even when the kept columns begin further in.
    std::vector<uint8_t> row(rowBytes), scratch(rowBytes);
    uint8_t* plane = nullptr;
    // The channel gets the plane at once, so a failure further on leaves it there with the rows
    // kept so far and zeros below them.
    const auto newPlane = [&] {
        plane = static_cast<uint8_t*>(NewPlane(allocator, keptBytes * size_t(clip.height), 0));
        channel.plane = plane;
        return plane != nullptr;
    };
    // Finishes the whole row before cutting it, because a kept sample depends on the ones to its
    // left. Needs newPlane to have succeeded and y to lie within the clip's rows.
    const auto keep = [&](int64_t y) {
        FinishRow(row.data(), scratch.data(), bits, method, width);
        std::memcpy(plane + size_t(y - clip.y) * keptBytes, row.data() + size_t(clip.x * bytesPerSample), keptBytes);
    };
    switch (method) {
    case 0: {
        // Plain rows have a fixed size, so a kept row is reached by its offset from here and the
        // rows above and below are not read.
        const int64_t start = reader.GetPosition();
        if (int64_t(rowBytes) * height > reader.BytesLeft() || !newPlane())
            return false;
        for (int64_t y = clip.y; y < end; ++y) {
            reader.SetPosition(start + y * int64_t(rowBytes));
            if (!reader.Read(row.data(), uint32_t(rowBytes)))
                return false;
            keep(y);
        }
        return true;
    }
    case 1: {
        std::vector<uint16_t> lengths;
        if (!ReadRowLengths(reader, height, lengths))
            return false;
        // For row lengths 10, 20, 30, 5 with rows 1 and 2 kept, above is 10, kept is 50 and all is
        // 65: ten bytes are skipped and fifty read.
        int64_t above = 0, kept = 0, all = 0;
        for (int64_t y = 0; y < height; ++y) {
            all += lengths[size_t(y)];
            if (y < clip.y)
                above += lengths[size_t(y)];
            else if (y < end)
                kept += lengths[size_t(y)];
        }
        // The rows that are not kept must be present as well, so a cut-off channel fails here just
        // as it does when the whole plane is decoded.
        if (all > reader.BytesLeft()) {
            reader.Fail();
            return false;
        }
        reader.Skip(above);
        uint8_t* packed = ReadCompressed(reader, allocator, kept);
        if (!packed)
            return false;
        bool ok = newPlane();
        size_t at = 0;
        for (int64_t y = clip.y; y < end && ok; ++y) {
            const size_t length = lengths[size_t(y)];
            ok = DecompressRle(packed + at, length, row.data(), rowBytes);
            at += length;
            if (ok)
                keep(y);
        }
        allocator->Free(packed);
        return ok;
    }
    case 2:
    case 3: {
        const int64_t compressed = int64_t(channel.dataLength) - 2;
        uint8_t* zipped = ReadCompressed(reader, allocator, compressed);
        if (!zipped)
            return false;
        z_stream stream;
        std::memset(&stream, 0, sizeof stream);
        // The stream is only initialised once the plane exists, and inflateEnd sits inside the
        // branch that follows, so it runs only after a successful inflateInit.
        bool ok = newPlane() && inflateInit(&stream) == Z_OK;
        if (ok) {
            stream.next_in = zipped;
            stream.avail_in = uInt(compressed);
            // A zipped stream has no entry points, so the rows above the clip are inflated too and
            // overwritten in the row buffer. The loop stops after the last kept row, and what
            // follows in the stream is not inflated.
            for (int64_t y = 0; y < end && ok; ++y) {
                stream.next_out = row.data();
                stream.avail_out = uInt(rowBytes);
                int result = Z_OK;
                while (stream.avail_out != 0 && result == Z_OK)
                    result = inflate(&stream, Z_NO_FLUSH);
                // The stream may end exactly with this row. If it ends earlier, avail_out stays
                // above 0 and the row counts as damage.
                ok = stream.avail_out == 0 && (result == Z_OK || result == Z_STREAM_END);
                if (ok && y >= clip.y)
                    keep(y);
            }
            inflateEnd(&stream);
            if (!ok)
                VL_PSD_LOG("\n***ERROR*** [PsdExtract] Error while unzipping channel data.");
        }
        allocator->Free(zipped);
        return ok;
    }
    default:
        return false;
    }
}

// Decodes one channel into a zeroed plane; false when damaged.
bool DecodeChannel(StreamReader& reader, Allocator* allocator, uint32_t bits, Channel& channel, int64_t width,
                   int64_t height, const Clip& clip, bool* stop)
{
    // The method is the first two bytes of the channel's data and is counted in dataLength, which
    // is why 2 is taken off that length further down.
    const uint16_t method = reader.U16();
    if (reader.Failed())
        return false;
    // A channel of nothing but its method has no data, whatever the method
    // says: masks then take their default colour.
    if (channel.dataLength <= 2 && method != 2 && method != 3)
        return true;
    // Other depths leave the channel without a plane but are not reported as damage.
    if (bits != 8 && bits != 16 && bits != 32)
        return true;
    const int64_t bytesPerSample = bits / 8;
    const int64_t samples = width * height;
    const size_t planeBytes = size_t(samples * bytesPerSample);
    // Comparing sizes is enough: KeptArea only moves edges inwards, so a non-empty part of the
    // same size is also at the same place.
    const bool clipped = clip.width != width || clip.height != height;
    // An unknown method is kept out of this branch so that it reaches the default case below,
    // which sets stop.
    if (clipped && samples != 0 && method <= 3) {
        // Nothing of the plane is kept: nothing to read.
        if (clip.width == 0 || clip.height == 0 || (method >= 2 && channel.dataLength <= 2))
            return true;
        return DecodeClipped(reader, allocator, bits, method, channel, width, height, clip);
    }
    switch (method) {
    case 0: {
        if (samples == 0)
            return true;
        void* plane = NewPlane(allocator, planeBytes, 0);
        if (!plane)
            return false;
        // The plane is attached before the data is checked, so a truncated channel returns false
        // but still has a plane of its full size.
        channel.plane = plane;
        if (int64_t(planeBytes) > reader.BytesLeft() || !reader.Read(plane, uint32_t(planeBytes)))
            return false;
        break;
    }
    case 1: {
        std::vector<uint16_t> lengths;
        // The length table is read even for a plane without samples, so a table that is cut short
        // is still reported.
        if (!ReadRowLengths(reader, height, lengths))
            return false;
        if (samples == 0)
            return true;
        void* plane = NewPlane(allocator, planeBytes, 0);
        if (!plane)
            return false;
        channel.plane = plane;
        // Each row is packed on its own and must fill its samples: a short
        // row is damage, not a row of zeros.
        if (!DecodeRows(reader, allocator, lengths, 0, height, static_cast<uint8_t*>(plane),
                        size_t(width * bytesPerSample)))
            return false;
        break;
    }
    case 2:
    case 3: {
        if (channel.dataLength < 2)
            VL_PSD_LOG("\n***ASSERT FAILED*** Invalid channel data size %d.", int(channel.dataLength));
        const int64_t compressed = channel.dataLength < 2 ? 0 : int64_t(channel.dataLength) - 2;
        if (compressed == 0)
            return true;
        // Predicted 32-bit samples have their bytes regrouped within each row, which the
        // sample-wise undoing below cannot handle. The function may return a plane together with
        // ok false, and the channel keeps it either way.
        if (bits == 32 && method == 3) {
            bool ok = true;
            channel.plane = InflateInterleaved32(reader, allocator, width, height, uint32_t(compressed), &ok);
            return ok;
        }
        uint8_t* zipped = ReadCompressed(reader, allocator, compressed);
        if (!zipped)
            return false;
        void* plane = NewPlane(allocator, planeBytes, 0);
        if (!plane) {
            allocator->Free(zipped);
            return false;
        }
        channel.plane = plane;
        const bool inflated = Inflate(zipped, size_t(compressed), static_cast<uint8_t*>(plane), planeBytes);
        allocator->Free(zipped);
        if (!inflated) {
            VL_PSD_LOG("\n***ERROR*** [PsdExtract] Error while unzipping channel data.");
            return false;
        }
        // Only 8 and 16 bits get here with method 3. Unpredict16 swaps the bytes itself, so this
        // returns before SwapToHost would swap them back.
        if (method == 3) {
            if (bits == 8)
                Unpredict8(static_cast<uint8_t*>(plane), width, height);
            else
                Unpredict16(static_cast<uint16_t*>(plane), width, height);
            return true;
        }
        SwapToHost(plane, bits, width, height);
        return true;
    }
    default:
        // No method of the format: the record's planes cannot be read.
        VL_PSD_LOG("\n***ASSERT FAILED*** Unsupported compression type %d", int(method));
        *stop = true;
        return false;
    }
    // Reached by the plain and PackBits cases alone; both have set channel.plane by now.
    SwapToHost(channel.plane, bits, width, height);
    return true;
}

} // namespace

// The size of the plane as the file stores it, before any cut to KeptArea. The edges are widened
// to 64 bits because the difference of two 32-bit edges can exceed 32 signed bits. An inverted
// rectangle counts as empty, as does a mask channel without a mask.
PlaneSize ChannelDataSize(const Layer* layer, const Channel& channel)
{
    int64_t top = layer->top, left = layer->left, bottom = layer->bottom, right = layer->right;
    if (channel.id == -2 || channel.id == -3) {
        const LayerMask* mask = MaskOfChannel(layer, channel.id);
        if (!mask) {
            if (channel.id == -2)
                VL_PSD_LOG("\n***ASSERT FAILED*** The code failed to create a mask for this type internally. This "
                            "should never happen.");
            return {};
        }
        top = mask->top;
        left = mask->left;
        bottom = mask->bottom;
        right = mask->right;
    }
    PlaneSize size;
    size.width = right - left > 0 ? right - left : 0;
    size.height = bottom - top > 0 ? bottom - top : 0;
    return size;
}

// Keeps at most one canvas size beyond each side. On a canvas 1000 wide, -5000 to 5000 becomes
// -1000 to 2000. For 3000 to 4000 the right edge is first cut to 2000 and then raised back to
// 3000, so the width is 0 and never negative.
Area KeptArea(const FileHeader* header, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    const int64_t width = header->width, height = header->height;
    Area area;
    area.left = std::max(left, -width);
    area.top = std::max(top, -height);
    area.right = std::max(area.left, std::min(right, 2 * width));
    area.bottom = std::max(area.top, std::min(bottom, 2 * height));
    return area;
}

// True when the layer misses the canvas altogether, even if it lies within the margin KeptArea
// allows, or when no channel with an id of -1 or above has data. Mask channels do not count, and a
// layer without channels holds no pixels. Right and bottom are exclusive, so a right edge of 0 is
// outside.
bool HoldsNoPixels(const FileHeader* header, const Layer* layer)
{
    if (!header || !layer)
        return false;
    const bool outside = int64_t(layer->right) <= 0 || int64_t(layer->bottom) <= 0
                         || int64_t(layer->left) >= int64_t(header->width) || int64_t(layer->top) >= int64_t(header->height);
    if (outside)
        return true;
    // A channel of nothing but its method holds no data (DecodeChannel).
    for (uint32_t c = 0; c < layer->channelCount; ++c) {
        if (layer->channels[c].id >= -1 && layer->channels[c].dataLength > 2)
            return false;
    }
    return true;
}

// Changes the layer in place: planes, rectangles, masks and channel ids. A damaged channel makes
// the result false, but the channels after it are still decoded, so the layer can hold usable
// planes after a false return.
bool LoadLayerChannels(const FileHeader* header, File* file, Allocator* allocator, Layer* layer)
{
    if (!header || !file || !allocator || !layer) {
        VL_PSD_LOG("Pointer is null.");
        return false;
    }
    const uint32_t bits = header->bitsPerChannel;
    bool ok = true;
    bool stop = false;
    // A rectangle of any size costs nothing when nothing of it can show.
    const bool noPixels = HoldsNoPixels(header, layer);
    // Collapsing the rectangle onto its top left corner makes it agree with the colour channels,
    // which get no plane below. It comes before layerKept is taken.
    if (noPixels) {
        layer->right = layer->left;
        layer->bottom = layer->top;
    }
    // What is kept of each rectangle, taken before any of them changes (a
    // mask's rectangle may size two channels).
    const auto kept = [header](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return KeptArea(header, left, top, right, bottom);
    };
    const Area layerKept = kept(layer->left, layer->top, layer->right, layer->bottom);
    LayerMask* const masks[2] = {layer->layerMask, layer->vectorMask};
    Area masksKept[2];
    for (int m = 0; m < 2; ++m)
        if (masks[m])
            masksKept[m] = kept(masks[m]->left, masks[m]->top, masks[m]->right, masks[m]->bottom);
    // Gives the kept area relative to the plane. On a canvas 100 wide, a layer at left -250 with
    // width 400 is kept from -100 to 150, so x is 150 and width 250.
    const auto clipOf = [&](const Channel& channel, const PlaneSize& size) {
        int64_t left = layer->left, top = layer->top;
        if (const LayerMask* mask = MaskOfChannel(layer, channel.id)) {
            left = mask->left;
            top = mask->top;
        }
        const Area area = KeptArea(header, left, top, left + size.width, top + size.height);
        return Clip{area.left - left, area.top - top, area.Width(), area.Height()};
    };
    for (uint32_t c = 0; c < layer->channelCount; ++c) {
        Channel& channel = layer->channels[c];
        // Mask channels go on, because a mask has a rectangle of its own that may matter where the
        // layer has no pixels.
        if (noPixels && channel.id >= -1)
            continue;
        const PlaneSize size = ChannelDataSize(layer, channel);
        // Bounds the sides before they are multiplied into plane sizes. The stored size is tested
        // rather than the clip, since the decoder's row buffers span the full width.
        if (size.width > MaxPlaneSide || size.height > MaxPlaneSide)
            return false;
        const Clip clip = clipOf(channel, size);
        // After an unknown method nothing more is decoded, but the loop goes on so that the
        // remaining mask channels get their default planes.
        if (!stop) {
            if (channel.plane)
                VL_PSD_LOG("\n***ASSERT FAILED*** Channel data has already been loaded.");
            else {
                // Each channel gets a reader placed at its own offset and limited to its own
                // length, so damage in one neither runs into the next nor shifts where it starts.
                StreamReader reader(file, int64_t(channel.fileOffset));
                reader.SetLimit(int64_t(channel.fileOffset) + channel.dataLength);
                if (!DecodeChannel(reader, allocator, bits, channel, size.width, size.height, clip, &stop))
                    ok = false;
            }
        }
        // Also covers a decode that failed before it made a plane, and channel -1, which belongs
        // to no mask and is filled with 0.
        if (channel.id < 0 && !channel.plane) {
            uint8_t fill = 0;
            if (const LayerMask* mask = MaskOfChannel(layer, channel.id))
                fill = mask->defaultColor;
            else if (channel.id == -2)
                VL_PSD_LOG("\n***ASSERT FAILED*** The code failed to create a mask for this type internally. This "
                            "should never happen.");
            // Repeating the byte gives the same level at 16 bits: 128 becomes 0x8080, and 32896 /
            // 65535 equals 128 / 255. It does not hold for 32-bit floating point, which is
            // refilled below.
            channel.plane = NewPlane(allocator, size_t(clip.width * bits * clip.height / 8), fill);
            if (!channel.plane)
                return false;
            if (bits == 32 && fill != 0) {
                // Floating point samples: the level, not a byte pattern.
                const float level = fill / 255.0f;
                auto* samples = static_cast<float*>(channel.plane);
                std::fill(samples, samples + clip.width * clip.height, level);
            }
        }
    }
    // The planes hold the kept parts: so do the rectangles, but for a text
    // record's, which places its text (its planes are not shown).
    const auto narrow = [](const Area& area, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
        left = int32_t(area.left);
        top = int32_t(area.top);
        right = int32_t(area.right);
        bottom = int32_t(area.bottom);
    };
    if (!noPixels && layer->kind != KindText)
        narrow(layerKept, layer->left, layer->top, layer->right, layer->bottom);
    for (int m = 0; m < 2; ++m)
        if (masks[m])
            narrow(masksKept[m], masks[m]->left, masks[m]->top, masks[m]->right, masks[m]->bottom);
    // The mask planes then stay with their channels, and the masks receive none.
    if (stop)
        return ok;
    for (uint32_t c = 0; c < layer->channelCount; ++c) {
        Channel& channel = layer->channels[c];
        if (channel.id != -2 && channel.id != -3)
            continue;
        LayerMask* mask = channel.id == -2 ? (layer->vectorMask ? layer->vectorMask : layer->layerMask)
                                           : layer->layerMask;
        if (!mask) {
            VL_PSD_LOG(channel.id == -3 ? "\n***ASSERT FAILED*** Layer mask must already exist."
                                         : "\n***ASSERT FAILED*** The code failed to create a mask for this type "
                                           "internally. This should never happen.");
            continue;
        }
        // Without a vector mask, channels -2 and -3 both lead to the layer mask. The first in
        // channel order supplies its plane; the second keeps its own, which must not replace one
        // already handed over.
        if (mask->plane) {
            VL_PSD_LOG(mask == layer->vectorMask ? "\n***ASSERT FAILED*** Vector mask data has already been assigned."
                                                  : "\n***ASSERT FAILED*** Layer mask data has already been assigned.");
            continue;
        }
        // Ownership moves to the mask; clearing the channel's pointer below leaves the plane with
        // a single owner.
        mask->plane = channel.plane;
        mask->fileOffset = channel.fileOffset;
        channel.plane = nullptr;
        channel.id = HandedOverChannel;
        channel.fileOffset = 0;
    }
    return ok;
}

// Fills planes[0] to planes[count - 1], each stored in its slot before its data is read. After
// false, the slots reached hold planes or null, and the later ones are untouched.
bool LoadMergedImage(const FileHeader* header, File* file, Allocator* allocator, uint32_t count, void** planes)
{
    if (!header || !file || !allocator || !planes) {
        VL_PSD_LOG("\n***ASSERT FAILED*** Pointer is null.");
        return false;
    }
    const uint32_t bits = header->bitsPerChannel;
    const int64_t width = header->width, height = header->height;
    if (count > header->channelCount || (bits != 8 && bits != 16 && bits != 32) || width > MaxPlaneSide ||
        height > MaxPlaneSide)
        return false;
    const size_t rowBytes = size_t(width) * (bits / 8);
    const size_t planeBytes = rowBytes * size_t(height);
    StreamReader reader(file, int64_t(header->imageDataOffset));
    const uint16_t method = reader.U16();
    std::vector<uint16_t> lengths;
    // PackBits data starts with the row lengths of every channel.
    if (reader.Failed() || (method != 0 && method != 1) ||
        (method == 1 && !ReadRowLengths(reader, height * header->channelCount, lengths)))
        return false;
    // The length table covers all channels even when fewer are wanted, as the packed data starts
    // behind it. With 4 channels of 100 rows it has 400 entries, and channel 2 uses those from 200
    // on.
    for (uint32_t c = 0; c < count; ++c) {
        auto* plane = static_cast<uint8_t*>(NewPlane(allocator, planeBytes, 0));
        planes[c] = plane;
        if (!plane)
            return false;
        const bool read = method == 0 ? int64_t(planeBytes) <= reader.BytesLeft() &&
                                            reader.Read(plane, uint32_t(planeBytes))
                                      : DecodeRows(reader, allocator, lengths, size_t(c) * size_t(height), height,
                                                   plane, rowBytes);
        if (!read)
            return false;
        SwapToHost(plane, bits, width, height);
    }
    return true;
}

// Succeeds only when the output is filled; input left over after that is ignored. The bytes 254,
// 7, 1, 9, 8 give 7 7 7 9 8: 257 - 254 = 3 repeats, then 1 + 1 literals.
bool DecompressRle(const uint8_t* input, size_t inputLength, uint8_t* output, size_t outputLength)
{
    size_t in = 0;
    size_t out = 0;
    while (out < outputLength) {
        if (in >= inputLength) {
            VL_PSD_LOG("\n***ERROR*** [DecompressRle] Malformed RLE data encountered");
            return false;
        }
        const uint8_t n = input[in++];
        // 128 is a filler code that yields nothing and has no data byte.
        if (n == 128)
            continue;
        if (n < 128) {
            // A literal that would overrun either side is cut there.
            size_t count = size_t(n) + 1;
            // The input position still moves on by the full stated count. If the input was too
            // short, it ends up past the end, and the check at the top of the loop reports that
            // unless the output is already full.
            count = std::min(count, inputLength - in);
            count = std::min(count, outputLength - out);
            std::memcpy(output + out, input + in, count);
            in += size_t(n) + 1;
            out += count;
        } else {
            if (in >= inputLength) {
                VL_PSD_LOG("\n***ERROR*** [DecompressRle] Malformed RLE data encountered");
                return false;
            }
            const size_t count = std::min(size_t(257 - n), outputLength - out);
            std::memset(output + out, input[in++], count);
            out += count;
        }
    }
    return true;
}

bool Inflate(const uint8_t* input, size_t inputLength, uint8_t* output, size_t outputLength)
{
    z_stream stream;
    // Zeroed fields select zlib's default allocator and start both avail counts at 0, so the first
    // pass of the loop loads the first pieces.
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(input);
    stream.next_out = output;
    size_t inLeft = inputLength;
    size_t outLeft = outputLength;
    int result = Z_OK;
    // zlib counts in 32 bits; large planes go in pieces.
    for (;;) {
        if (stream.avail_in == 0 && inLeft) {
            stream.avail_in = uInt(std::min<size_t>(inLeft, 1u << 30));
            inLeft -= stream.avail_in;
        }
        if (stream.avail_out == 0 && outLeft) {
            stream.avail_out = uInt(std::min<size_t>(outLeft, 1u << 30));
            outLeft -= stream.avail_out;
        }
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_OK)
            continue;
        // Z_BUF_ERROR only says that no progress was possible with the current pieces. It is final
        // once neither side can be refilled, which is how a truncated stream or one larger than
        // the plane leaves the loop.
        if (result == Z_BUF_ERROR && ((stream.avail_in == 0 && inLeft) || (stream.avail_out == 0 && outLeft)))
            continue;
        break;
    }
    inflateEnd(&stream);
    // A stream that is corrupt, cut short, larger than the plane or that
    // ends before filling it is damaged.
    return result == Z_STREAM_END && stream.avail_out == 0 && outLeft == 0;
}

// Null with ok true means there was nothing to decode. If inflating fails, ok is false but the
// plane still comes back for the caller to own; if memory or input is short, null comes back and
// everything taken here is released.
void* InflateInterleaved32(StreamReader& reader, Allocator* allocator, int64_t width, int64_t height,
                           uint32_t compressedLength, bool* ok)
{
    *ok = true;
    if (compressedLength == 0)
        return nullptr;
    const size_t rowBytes = size_t(width) * 4;
    const size_t bytes = rowBytes * size_t(height);
    if (bytes == 0)
        return nullptr;
    uint8_t* zipped = ReadCompressed(reader, allocator, compressedLength);
    if (!zipped) {
        *ok = false;
        return nullptr;
    }
    auto* plane = static_cast<uint8_t*>(NewPlane(allocator, bytes, 0));
    // One row of scratch serves the whole plane, since the bytes are regrouped row by row.
    auto* scratch = static_cast<uint8_t*>(allocator->Allocate(rowBytes, 16));
    if (!plane || !scratch) {
        allocator->Free(zipped);
        allocator->Free(plane);
        allocator->Free(scratch);
        *ok = false;
        return nullptr;
    }
    if (!Inflate(zipped, compressedLength, plane, bytes)) {
        VL_PSD_LOG("\n***ERROR*** [PsdExtract] Error while unzipping channel data.");
        *ok = false;
    }
    allocator->Free(zipped);
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* row = plane + size_t(y) * rowBytes;
        // The running sum starts anew on each row, and then the four byte groups are joined as in
        // FinishRow.
        for (size_t i = 1; i < rowBytes; ++i)
            row[i] = uint8_t(row[i] + row[i - 1]);
        std::memcpy(scratch, row, rowBytes);
        auto* values = reinterpret_cast<uint32_t*>(row);
        for (int64_t x = 0; x < width; ++x) {
            values[x] = uint32_t(scratch[x]) << 24 | uint32_t(scratch[width + x]) << 16 |
                        uint32_t(scratch[2 * width + x]) << 8 | uint32_t(scratch[3 * width + x]);
        }
    }
    allocator->Free(scratch);
    return plane;
}

void SwapEndian16(uint16_t* buffer, int64_t width, int64_t height)
{
    // A plain loop the compiler turns into byte shuffles.
    const int64_t count = width * height;
    for (int64_t i = 0; i < count; ++i)
        buffer[i] = uint16_t(buffer[i] << 8 | buffer[i] >> 8);
}

// Works on the raw bits as integers; floating point samples are valid floats only after this swap.
void SwapEndian32(uint32_t* buffer, int64_t width, int64_t height)
{
    const int64_t count = width * height;
    for (int64_t i = 0; i < count; ++i)
        buffer[i] = __builtin_bswap32(buffer[i]);
}

} // namespace psd
