/*
 * Walks a PSD file's image resources one after another and copies the few it knows into a single
 * ImageResources record. ParseImageResources reads signature, id, name and size, has ReadBlock
 * copy the payload, then restarts the reader at the next resource, so damage inside one payload
 * stays there. The copied blocks belong to the record and come from the caller's allocator, so
 * DestroyImageResources must be given the same one. FixedSizeString, a bounded copy of 8-bit text,
 * takes no part in that walk.
 */
#include "psd/PsdResources.h"
#include "psd/PsdLog.h"

#include <cstdio>
#include <cstring>

namespace psd {

void FixedSizeString::Assign(const char* text)
{
    Assign(text, text ? std::strlen(text) : 0);
}

void FixedSizeString::Assign(const char* text, size_t count)
{
    if (count > Capacity) {
        VL_PSD_LOG("\n***ASSERT FAILED*** String \"%.*s\" does not fit into FixedSizeString.", int(Capacity), text);
        count = Capacity;
    }
    // A null text arrives here with a count of 0 from the other overload, and memcpy must not be
    // given a null pointer.
    if (count)
        std::memcpy(data, text, count);
    // data has one byte more than Capacity, so the zero fits even after a cut: at 1023 characters
    // it goes to data[1023], the last byte.
    data[count] = 0;
    length = uint32_t(count);
}

bool FixedSizeString::operator==(const char* text) const
{
    return std::strcmp(data, text) == 0;
}

namespace {

// count bytes of the section into a new block, replacing *block; false when
// the section does not hold them.
bool ReadBlock(StreamReader& reader, Allocator* allocator, uint32_t count, uint8_t** block)
{
    // Checked before allocating, so a damaged count cannot ask for more memory than the section
    // has bytes.
    if (int64_t(count) > reader.BytesLeft()) {
        reader.Fail();
        return false;
    }
    auto* bytes = static_cast<uint8_t*>(allocator->Allocate(count, 1));
    if (!bytes)
        return false;
    if (!reader.Read(bytes, count)) {
        allocator->Free(bytes);
        return false;
    }
    // The old block goes only once the new one is complete, so a repeated resource that cannot be
    // read leaves the earlier data in place.
    if (*block)
        allocator->Free(*block);
    *block = bytes;
    return true;
}

} // namespace

ImageResources* ParseImageResources(const FileHeader* header, File* file, Allocator* allocator)
{
    if (!header || !file || !allocator) {
        VL_PSD_LOG("\n***ASSERT FAILED*** Pointer is null.");
        return nullptr;
    }
    auto* resources = New<ImageResources>(allocator);
    if (!resources || header->imageResources.length == 0)
        return resources;
    StreamReader reader(file, int64_t(header->imageResources.offset));
    const int64_t end = int64_t(header->imageResources.offset) + header->imageResources.length;
    reader.SetLimit(end);
    while (!reader.Failed() && reader.GetPosition() < end) {
        const uint32_t signature = reader.U32();
        if (signature != Key("8BIM") && signature != Key("psdM")) {
            VL_PSD_LOG("\n***ERROR*** [ImageResources] Image resources section seems to be corrupt, signature does "
                        "not match \"8BIM\".");
            break;
        }
        const uint16_t id = reader.U16();
        const uint8_t nameLength = reader.U8();
        // The length byte, already read, and the name together fill an even number of bytes. A
        // length of 3 skips 3 (4 in all), a length of 4 skips 5 (6 in all), and an empty name
        // skips 1.
        reader.Skip(((nameLength + 2) & ~1) - 1);
        const uint32_t size = reader.U32();
        const uint32_t padded = size + (size & 1);
        const int64_t dataStart = reader.GetPosition();
        if (reader.Failed() || int64_t(padded) > end - dataStart)
            break;
        // Each resource is read within its own bytes.
        reader.SetLimit(dataStart + padded);
        switch (id) {
        case 1036: {
            Thumbnail thumbnail;
            reader.U32(); // format
            thumbnail.width = reader.U32();
            thumbnail.height = reader.U32();
            reader.U32(); // row bytes
            reader.U32(); // total size
            thumbnail.dataLength = reader.U32();
            reader.U16(); // bits per pixel
            reader.U16(); // planes
            if (ReadBlock(reader, allocator, thumbnail.dataLength, &thumbnail.data)) {
                if (resources->thumbnail) {
                    allocator->Free(resources->thumbnail->data);
                    Delete(allocator, resources->thumbnail);
                }
                // The new struct takes over the pointer to the data; if it cannot be made, nothing
                // else would free that block.
                resources->thumbnail = New<Thumbnail>(allocator, thumbnail);
                if (!resources->thumbnail)
                    allocator->Free(thumbnail.data);
            }
            break;
        }
        case 1039:
            if (resources->iccProfile)
                VL_PSD_LOG("\n***ASSERT FAILED*** File contains more than one ICC profile.");
            if (ReadBlock(reader, allocator, padded, &resources->iccProfile))
                resources->iccProfileLength = padded;
            break;
        case 1057:
            reader.Skip(4);
            resources->hasRealMergedData = reader.U8() != 0;
            break;
        case 1058:
            if (resources->exifData)
                VL_PSD_LOG("\n***ASSERT FAILED*** File contains more than one EXIF data block.");
            if (ReadBlock(reader, allocator, padded, &resources->exifData))
                resources->exifDataLength = padded;
            break;
        case 1060:
            if (resources->xmpData)
                VL_PSD_LOG("\n***ASSERT FAILED*** File contains more than one XMP metadata resource.");
            ReadBlock(reader, allocator, padded, &resources->xmpData);
            break;
        default:
            break;
        }
        // A resource whose own fields are damaged does not end the section.
        reader = StreamReader(file, dataStart + padded);
        // The limit went with the reader just replaced, so the section's end has to be set again.
        reader.SetLimit(end);
    }
    return resources;
}

void DestroyImageResources(ImageResources*& resources, Allocator* allocator)
{
    if (!resources || !allocator) {
        VL_PSD_LOG("\n***ASSERT FAILED*** Pointer is null.");
        return;
    }
    // The pixel data is a block of its own, reached only through the struct, so it is freed first.
    if (resources->thumbnail) {
        allocator->Free(resources->thumbnail->data);
        Delete(allocator, resources->thumbnail);
    }
    allocator->Free(resources->xmpData);
    allocator->Free(resources->exifData);
    allocator->Free(resources->iccProfile);
    Delete(allocator, resources);
    resources = nullptr;
}

} // namespace psd
