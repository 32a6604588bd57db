#pragma once

// The image resources section of a PSD file (ICC profile, thumbnail, EXIF
// and XMP blocks) and the parser's bounded string.

#include "psd/PsdHeader.h"

namespace psd {

// Up to 1023 characters of 8-bit text, zero-terminated.
struct FixedSizeString
{
    static constexpr uint32_t Capacity = 1023;

    void Assign(const char* text);
    // Longer texts print a message and keep what fits.
    void Assign(const char* text, size_t length);
    const char* c_str() const { return data; }
    bool operator==(const char* text) const;

    char data[Capacity + 1] = {};
    uint32_t length = 0;
};

struct Thumbnail
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t dataLength = 0;
    uint8_t* data = nullptr;
};

struct ImageResources
{
    uint8_t* iccProfile = nullptr;
    uint32_t iccProfileLength = 0;
    uint8_t* exifData = nullptr;
    uint32_t exifDataLength = 0;
    uint8_t* xmpData = nullptr;
    bool hasRealMergedData = true;
    Thumbnail* thumbnail = nullptr;
};

// The empty record for an empty section; resources stop at a bad signature
// (those read stay). Null only when the allocator fails.
ImageResources* ParseImageResources(const FileHeader* header, File* file, Allocator* allocator);
void DestroyImageResources(ImageResources*& resources, Allocator* allocator);

} // namespace psd
