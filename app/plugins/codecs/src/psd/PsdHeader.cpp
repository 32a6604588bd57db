/*
 * Reads the fixed start of a PSD file and finds its sections without reading their contents.
 * ParseHeader checks signature, version and reserved bytes before it allocates, so those failures
 * have nothing to free. The header it returns belongs to the caller, who hands it to DestroyHeader
 * with the same allocator.
 */
#include "psd/PsdHeader.h"
#include "psd/PsdLog.h"

#include <cstdio>
#include <cstring>

namespace psd {

FileHeader* ParseHeader(File* file, Allocator* allocator)
{
    if (!file || !allocator) {
        VL_PSD_LOG("\n***ASSERT FAILED*** Pointer is null.");
        return nullptr;
    }
    StreamReader reader(file);
    char signature[4];
    reader.Read(signature, 4);
    if (reader.Failed() || std::memcmp(signature, "8BPS", 4) != 0) {
        VL_PSD_LOG("\n***ERROR*** [PsdExtract] File seems to be corrupt, signature does not match \"8BPS\".");
        return nullptr;
    }
    if (reader.U16() != 1) {
        VL_PSD_LOG("\n***ERROR*** [PsdExtract] File seems to be corrupt, version does not match 1.");
        return nullptr;
    }
    // A file that ends here leaves zeros and passes this loop; the failed flag is tested after the
    // sections.
    uint8_t reserved[6];
    reader.Read(reserved, 6);
    for (uint8_t byte : reserved) {
        if (byte != 0) {
            VL_PSD_LOG("\n***ERROR*** [PsdExtract] File seems to be corrupt, reserved bytes are not zero.");
            return nullptr;
        }
    }
    auto* header = New<FileHeader>(allocator);
    if (!header)
        return nullptr;
    header->channelCount = reader.U16();
    header->height = reader.U32();
    header->width = reader.U32();
    header->bitsPerChannel = reader.U16();
    header->colorMode = reader.U16();
    for (Section* section : {&header->colorModeData, &header->imageResources, &header->layerMaskInfo}) {
        // The offset is that of the contents, after the length. The first length lies at byte 26;
        // if it is 10, its contents start at 30 and the next length at 40.
        section->length = reader.U32();
        section->offset = uint64_t(reader.GetPosition());
        reader.Skip(section->length);
    }
    // A header cut short, or sections that claim more than the file holds,
    // is a damaged file.
    const uint64_t size = file->GetSize();
    // Skip does not fail past the end, so a last section that is too long shows in the position
    // alone. After this test the subtraction below cannot wrap.
    if (reader.Failed() || uint64_t(reader.GetPosition()) > size) {
        VL_PSD_LOG("\n***ERROR*** [PsdExtract] File seems to be corrupt, sections exceed the file.");
        Delete(allocator, header);
        return nullptr;
    }
    header->imageDataOffset = uint64_t(reader.GetPosition());
    header->imageDataLength = size - header->imageDataOffset;
    return header;
}

void DestroyHeader(FileHeader*& header, Allocator* allocator)
{
    if (!header || !allocator) {
        VL_PSD_LOG("\n***ASSERT FAILED*** Pointer is null.");
        return;
    }
    Delete(allocator, header);
    header = nullptr;
}

} // namespace psd
