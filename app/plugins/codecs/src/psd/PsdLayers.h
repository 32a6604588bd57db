#pragma once

// The layer and mask information section of a PSD file: one record per
// layer with its rectangle, channels, masks, blend key, opacity, clipping,
// visibility, names, kind, and the text and warp of type layers.

#include "psd/PsdDescriptors.h"

namespace psd {

struct Channel
{
    // 0, 1, 2 colour, -1 transparency, -2 user mask, -3 real user mask;
    // 0x7FFF once its plane went to a mask.
    int16_t id = 0;
    // Bytes in the file, the 2-byte compression method included.
    uint32_t dataLength = 0;
    uint64_t fileOffset = 0;
    // Decoded samples in host order, or null.
    void* plane = nullptr;
};

constexpr int16_t HandedOverChannel = 0x7FFF;

struct LayerMask
{
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    uint64_t fileOffset = 0;
    void* plane = nullptr;
    uint8_t defaultColor = 0;
    uint8_t flags = 0;
};

// Bits of a mask's flags.
enum MaskFlag : uint8_t
{
    MaskDisabled = 2,
    // Rendered from other data: the vector mask.
    MaskFromVector = 8,
};

struct TextData
{
    // UTF-16 in host order; length in units.
    uint16_t* text = nullptr;
    uint32_t textLength = 0;
    FixedSizeString fontName;
    double fontSize = 0;
    bool underline = false, bold = false, italic = false;
    uint8_t fillColor[4] = {}; // alpha, red, green, blue
    FixedSizeString warpStyle;
    double warpValue = 0, warpPerspective = 0, warpPerspectiveOther = 0;
    bool warpRotationHorizontal = false;
};

enum LayerKind : uint32_t
{
    KindAny = 0,
    KindOpenFolder = 1,
    KindClosedFolder = 2,
    KindSectionDivider = 3,
    KindAdjustment = 4,
    KindFillLayer = 5,
    KindText = 6,
};

struct Layer
{
    FixedSizeString name;
    // Zero-terminated UTF-16 in host order, or null.
    uint16_t* unicodeName = nullptr;
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    Channel* channels = nullptr;
    uint32_t channelCount = 0;
    LayerMask* layerMask = nullptr;
    LayerMask* vectorMask = nullptr;
    uint32_t blendKey = 0;
    uint8_t opacity = 255;
    // Of the layer's content (not its effects), from an "iOpa" block.
    uint8_t fillOpacity = 255;
    uint8_t clipping = 0;
    bool visible = true;
    // Bit 0 of the record's flags, or the locks of an "lspf" block: bit 0
    // transparency, bit 1 pixels, bit 2 position, bit 31 everything.
    uint32_t protection = 0;
    uint32_t kind = KindAny;
    AdjustmentLayer* adjustment = nullptr;
    uint32_t adjustmentKey = 0;
    TextData* text = nullptr;
};

struct LayerMaskSection
{
    // Only records read in full are counted.
    Layer* layers = nullptr;
    uint32_t layerCount = 0;
    // The records made, read or not (what the release frees).
    uint32_t capacity = 0;
    // A record could not be read: the file is damaged, and the records
    // that were read cannot be used either.
    bool damaged = false;
};

enum BlendMode : uint32_t
{
    PASS_THROUGH,
    NORMAL,
    DISSOLVE,
    DARKEN,
    MULTIPLY,
    COLOR_BURN,
    LINEAR_BURN,
    DARKER_COLOR,
    LIGHTEN,
    SCREEN,
    COLOR_DODGE,
    LINEAR_DODGE,
    LIGHTER_COLOR,
    OVERLAY,
    SOFT_LIGHT,
    HARD_LIGHT,
    VIVID_LIGHT,
    LINEAR_LIGHT,
    PIN_LIGHT,
    HARD_MIX,
    DIFFERENCE,
    EXCLUSION,
    SUBTRACT,
    DIVIDE,
    HUE,
    SATURATION,
    COLOR,
    LUMINOSITY,
    UNKNOWN,
};

uint32_t BlendModeOfKey(uint32_t key);
const char* BlendModeName(uint32_t mode);

// Null, with a message, when the file has no layer and mask section.
LayerMaskSection* ParseLayerMaskSection(const FileHeader* header, File* file, Allocator* allocator);
LayerMaskSection* ReadLayerInfo(const FileHeader* header, StreamReader& reader, Allocator* allocator,
                                int64_t sectionOffset, int64_t sectionLength, int64_t layerInfoLength);
void DestroyLayerMaskSection(LayerMaskSection*& section, Allocator* allocator);

int64_t ParseTextDescriptor(StreamReader& reader, Allocator* allocator, Layer* layer);
int64_t ParseWarpDescriptor(StreamReader& reader, Layer* layer);
// The search of a type layer's engine data for size, underline, font and
// colour.
void ParseEngineData(const char* data, size_t length, TextData* text);

} // namespace psd
