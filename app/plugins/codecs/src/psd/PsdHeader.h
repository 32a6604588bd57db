#pragma once

// The file header of a PSD file and the places of its four sections.

#include "psd/PsdFile.h"

namespace psd {

struct Section
{
    uint64_t offset = 0;
    uint32_t length = 0;
};

struct FileHeader
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channelCount = 0;
    uint32_t bitsPerChannel = 0;
    uint32_t colorMode = 0;
    Section colorModeData;
    Section imageResources;
    Section layerMaskInfo;
    // Its length is the rest of the file.
    uint64_t imageDataOffset = 0;
    uint64_t imageDataLength = 0;
};

enum ColorMode : uint32_t
{
    ColorModeRGB = 3,
};

// Null, with a message, when the signature, version or reserved bytes are
// wrong or the file ends inside the header.
FileHeader* ParseHeader(File* file, Allocator* allocator);
void DestroyHeader(FileHeader*& header, Allocator* allocator);

} // namespace psd
