#pragma once

// Descriptors (the typed key-value structures in which PSD files keep the
// settings of the type tool, warps and some adjustments) and the records of
// the adjustment layer blocks.
//
// Descriptor readers return the bytes they consumed. They never go past the
// reader's limit, nest at most MaxDescriptorDepth deep, and stop (marking the
// reader failed) at an item type they do not know, since its size is
// unknown and whatever follows would be read from the wrong place.

#include "psd/PsdResources.h"

namespace psd {

constexpr int MaxDescriptorDepth = 32;

int64_t ReadKey(StreamReader& reader, FixedSizeString& key);
int64_t SkipKey(StreamReader& reader);
int64_t SkipUnicodeString(StreamReader& reader);
int64_t SkipDescriptor(StreamReader& reader, int depth = 0);
int64_t SkipItem(StreamReader& reader, uint32_t type, int depth = 0);

enum AdjustmentType : uint32_t
{
    BRIGHTNESS,
    LEVELS,
    CURVES,
    EXPOSURE,
    VIBRANCE,
    OLD_HUE_SATURATION,
    NEW_HUE_SATURATION,
    COLOR_BALANCE,
    BLACK_AND_WHITE,
    PHOTO_FILTER,
    CHANNEL_MIXER,
    COLOR_LOOKUP,
    INVERT,
    POSTERIZE,
    THRESHOLD,
    GRADIENT_MAP,
    SELECTIVE_COLOR,
    UNKNOWN_ADJ,
};

uint32_t AdjustmentTypeOfKey(uint32_t key);
const char* AdjustmentTypeName(uint32_t type);

class AdjustmentLayer
{
public:
    explicit AdjustmentLayer(uint32_t type) : m_type(type) {}
    virtual ~AdjustmentLayer();
    virtual int64_t GetConsumedSize() const { return m_consumed; }
    uint32_t GetType() const { return m_type; }

protected:
    uint32_t m_type;
    int64_t m_consumed = 0;
    friend AdjustmentLayer* ParseAdjustment(uint32_t, StreamReader&, Allocator*);
};

struct BrightnessAdjustment : AdjustmentLayer
{
    BrightnessAdjustment() : AdjustmentLayer(BRIGHTNESS) {}
    int16_t brightness = 0, contrast = 0, meanValue = 0;
    bool labOnly = false;
};

struct LevelsRecord
{
    uint16_t inputFloor = 0, inputCeiling = 0, outputFloor = 0, outputCeiling = 0, gamma = 0;
};

struct LevelsAdjustment : AdjustmentLayer
{
    LevelsAdjustment() : AdjustmentLayer(LEVELS) {}
    // Composite, red, green, blue.
    LevelsRecord records[4];
};

struct ExposureAdjustment : AdjustmentLayer
{
    ExposureAdjustment() : AdjustmentLayer(EXPOSURE) {}
    uint16_t version = 0;
    float exposure = 0, offset = 0, gamma = 0;
};

struct HueSaturationAdjustment : AdjustmentLayer
{
    explicit HueSaturationAdjustment(uint32_t type) : AdjustmentLayer(type) {}
    bool colorize = false;
    int16_t colorizeHue = 0, colorizeSaturation = 0, colorizeLightness = 0;
    int16_t masterHue = 0, masterSaturation = 0, masterLightness = 0;
};

struct ColorBalanceAdjustment : AdjustmentLayer
{
    ColorBalanceAdjustment() : AdjustmentLayer(COLOR_BALANCE) {}
    // Shadows, midtones, highlights; each cyan-red, magenta-green,
    // yellow-blue.
    int16_t values[3][3] = {};
    bool preserveLuminosity = false;
};

struct BlackAndWhiteAdjustment : AdjustmentLayer
{
    BlackAndWhiteAdjustment() : AdjustmentLayer(BLACK_AND_WHITE) {}
    int32_t red = 0, yellow = 0, green = 0, cyan = 0, blue = 0, magenta = 0;
    bool useTint = false;
    double tintColor[3] = {};
};

struct PhotoFilterAdjustment : AdjustmentLayer
{
    PhotoFilterAdjustment() : AdjustmentLayer(PHOTO_FILTER) {}
    uint16_t version = 0;
    uint16_t colorSpace = 0;
    uint16_t components[4] = {};
    int32_t lab[3] = {};
    uint32_t density = 0;
    bool preserveLuminosity = false;
};

struct PosterizeAdjustment : AdjustmentLayer
{
    PosterizeAdjustment() : AdjustmentLayer(POSTERIZE) {}
    uint16_t levels = 0;
};

struct ThresholdAdjustment : AdjustmentLayer
{
    ThresholdAdjustment() : AdjustmentLayer(THRESHOLD) {}
    uint16_t level = 0;
};

// The record of an adjustment block's content; null for a key that is no
// adjustment (or when the allocator fails).
AdjustmentLayer* ParseAdjustment(uint32_t key, StreamReader& reader, Allocator* allocator);

} // namespace psd
