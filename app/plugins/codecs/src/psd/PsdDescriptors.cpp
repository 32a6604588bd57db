/*
 * Walks PSD descriptors item by item and turns adjustment blocks into typed records.
 * SkipDescriptor, SkipItem and SkipList call one another to follow nesting, and the small helpers
 * under them check lengths and counts against the reader's range before moving. ParseAdjustment
 * maps a block key to a type, allocates the matching record and fills it from fixed-order fields,
 * or from a descriptor for black and white. All of them share the reader's position and its failed
 * flag, so bytes must be taken strictly in file order, including those whose values are not kept.
 */
#include "psd/PsdDescriptors.h"
#include "psd/PsdLog.h"

#include <cstdio>

namespace psd {

namespace {

// Passes over count bytes that the reader's range must hold.
int64_t SkipBytes(StreamReader& reader, int64_t count)
{
    // The range is tested before Skip is called, so a length taken from the file cannot carry the
    // reader past its limit.
    if (count < 0 || count > reader.BytesLeft()) {
        reader.Fail();
        return 0;
    }
    reader.Skip(count);
    return count;
}

// A count of elements, each at least minimum bytes long, that the range
// can hold; 0 (and failed) otherwise.
uint32_t CheckedCount(StreamReader& reader, int64_t minimum)
{
    // The product is formed in 64 bits, so a huge count cannot wrap and pass. With 24 bytes left
    // and a minimum of 12, a count of 2 is accepted and 3 fails. This also bounds the callers'
    // loops by the data present.
    const uint32_t count = reader.U32();
    if (reader.Failed() || int64_t(count) * minimum > reader.BytesLeft()) {
        reader.Fail();
        return 0;
    }
    return count;
}

// Elements carry no keys, only a 4-byte type before each value, hence the minimum of 4. An element
// sits one level deeper than its list, so lists within lists run into the depth limit instead of
// exhausting the stack.
int64_t SkipList(StreamReader& reader, int depth)
{
    const int64_t start = reader.GetPosition();
    const uint32_t count = CheckedCount(reader, 4);
    for (uint32_t i = 0; i < count && !reader.Failed(); ++i)
        SkipItem(reader, reader.U32(), depth + 1);
    return reader.GetPosition() - start;
}

} // namespace

// A stored length of 0 stands for a four-character key. So 0 followed by "Rd  " returns 8, while 7
// followed by "useTint" returns 11. When the range cannot hold the key, it becomes empty and only
// the length field is counted.
int64_t ReadKey(StreamReader& reader, FixedSizeString& key)
{
    const uint32_t length = reader.U32();
    const uint32_t count = length ? length : 4;
    if (reader.Failed() || int64_t(count) > reader.BytesLeft()) {
        reader.Fail();
        key.Assign("");
        return 4;
    }
    char buffer[FixedSizeString::Capacity + 1];
    // Only what fits the fixed string is kept. The rest is still skipped and counted, so the
    // reader ends just after the whole key.
    const uint32_t kept = count < FixedSizeString::Capacity ? count : FixedSizeString::Capacity;
    reader.Read(buffer, kept);
    reader.Skip(count - kept);
    key.Assign(buffer, kept);
    return 4 + int64_t(count);
}

int64_t SkipKey(StreamReader& reader)
{
    const uint32_t length = reader.U32();
    return 4 + SkipBytes(reader, length ? length : 4);
}

// The count is in 2-byte units: 3 units give 4 + 6 = 10 bytes. Widening before doubling keeps a
// count near the 32-bit limit from wrapping to a small size.
int64_t SkipUnicodeString(StreamReader& reader)
{
    const uint32_t count = reader.U32();
    return 4 + SkipBytes(reader, 2 * int64_t(count));
}

// Passes over a name, a class key and then counted key, type and value entries. A descriptor
// nested as an item uses two depth levels, one for the item and one for itself, so nesting
// starting at 0 reaches the limit of 32 after sixteen steps.
int64_t SkipDescriptor(StreamReader& reader, int depth)
{
    const int64_t start = reader.GetPosition();
    if (depth > MaxDescriptorDepth) {
        reader.Fail();
        return 0;
    }
    SkipUnicodeString(reader);
    SkipKey(reader);
    // An item is at least a key (8 bytes) and a type (4).
    const uint32_t count = CheckedCount(reader, 12);
    for (uint32_t i = 0; i < count && !reader.Failed(); ++i) {
        SkipKey(reader);
        SkipItem(reader, reader.U32(), depth + 1);
    }
    return reader.GetPosition() - start;
}

// The caller has already read the type code, so the returned size covers the value alone.
int64_t SkipItem(StreamReader& reader, uint32_t type, int depth)
{
    const int64_t start = reader.GetPosition();
    // If reading the type failed, its value means nothing and must not choose a case.
    if (reader.Failed())
        return 0;
    if (depth > MaxDescriptorDepth) {
        reader.Fail();
        return 0;
    }
    switch (type) {
    case Key("obj "):
    case Key("VlLs"):
        SkipList(reader, depth);
        break;
    case Key("Objc"):
    case Key("GlbO"):
        SkipDescriptor(reader, depth + 1);
        break;
    case Key("doub"):
    case Key("comp"):
        SkipBytes(reader, 8);
        break;
    case Key("UntF"):
        SkipBytes(reader, 12);
        break;
    case Key("TEXT"):
    case Key("name"):
        SkipUnicodeString(reader);
        break;
    case Key("enum"):
        SkipKey(reader);
        SkipKey(reader);
        break;
    case Key("long"):
    case Key("indx"):
    case Key("Idnt"):
        SkipBytes(reader, 4);
        break;
    case Key("bool"):
        SkipBytes(reader, 1);
        break;
    case Key("type"):
    case Key("GlbC"):
        SkipUnicodeString(reader);
        SkipKey(reader);
        break;
    case Key("alis"):
    case Key("tdta"):
        // The length is read before SkipBytes runs, so it is checked against what remains after
        // the length field.
        SkipBytes(reader, reader.U32());
        break;
    case Key("prop"):
        SkipUnicodeString(reader);
        SkipKey(reader);
        SkipKey(reader);
        break;
    case Key("Enmr"):
        SkipUnicodeString(reader);
        SkipKey(reader);
        SkipKey(reader);
        SkipKey(reader);
        break;
    case Key("rele"):
        SkipUnicodeString(reader);
        SkipKey(reader);
        SkipBytes(reader, 4);
        break;
    default:
        // An unknown type has no known size: the descriptor ends here.
        reader.Fail();
        break;
    }
    return reader.GetPosition() - start;
}

// The index in the table is the enum value, so the keys must stay in the order of AdjustmentType:
// "hue2" at index 6 gives NEW_HUE_SATURATION. A new type needs its key at the same place here and
// its name at the same place in AdjustmentTypeName.
uint32_t AdjustmentTypeOfKey(uint32_t key)
{
    static const uint32_t keys[UNKNOWN_ADJ] = {Key("brit"), Key("levl"), Key("curv"), Key("expA"), Key("vibA"),
                                               Key("hue "), Key("hue2"), Key("blnc"), Key("blwh"), Key("phfl"),
                                               Key("mixr"), Key("clrL"), Key("nvrt"), Key("post"), Key("thrs"),
                                               Key("grdm"), Key("selc")};
    for (uint32_t type = 0; type < UNKNOWN_ADJ; ++type) {
        if (keys[type] == key)
            return type;
    }
    return UNKNOWN_ADJ;
}

const char* AdjustmentTypeName(uint32_t type)
{
    static const char* const names[] = {"BRIGHTNESS",   "LEVELS",        "CURVES",           "EXPOSURE",
                                        "VIBRANCE",     "OLD_HUE_SATURATION", "NEW_HUE_SATURATION", "COLOR_BALANCE",
                                        "BLACK_AND_WHITE", "PHOTO_FILTER", "CHANNEL_MIXER",   "COLOR_LOOKUP",
                                        "INVERT",       "POSTERIZE",     "THRESHOLD",        "GRADIENT_MAP",
                                        "SELECTIVE_COLOR", "UNKNOWN_ADJ"};
    // UNKNOWN_ADJ has its own entry, so the bound is inclusive; larger values get the fallback
    // text.
    return type <= UNKNOWN_ADJ ? names[type] : "Unhandled adjustrent mode";
}

// Virtual, because ParseAdjustment hands out derived records through base pointers.
AdjustmentLayer::~AdjustmentLayer() = default;

namespace {

// Follows the same layout as SkipDescriptor but picks out known keys, in whatever order they come.
// Keys that are absent leave their fields at the defaults, and unknown ones are skipped by type.
void ReadBlackAndWhite(StreamReader& reader, BlackAndWhiteAdjustment& record)
{
    reader.Skip(4);
    SkipUnicodeString(reader);
    SkipKey(reader);
    const uint32_t count = CheckedCount(reader, 12);
    FixedSizeString key;
    for (uint32_t i = 0; i < count && !reader.Failed(); ++i) {
        ReadKey(reader, key);
        const uint32_t type = reader.U32();
        int32_t* colour = nullptr;
        if (key == "Rd  ")
            colour = &record.red;
        else if (key == "Yllw")
            colour = &record.yellow;
        else if (key == "Grn ")
            colour = &record.green;
        else if (key == "Cyn ")
            colour = &record.cyan;
        else if (key == "Bl  ")
            colour = &record.blue;
        else if (key == "Mgnt")
            colour = &record.magenta;
        // Key and type must both match. A "Rd  " entry of type "doub" falls through to SkipItem,
        // which passes its 8 bytes, so red stays 0 and the next key is still read from the right
        // place.
        if (colour && type == Key("long")) {
            *colour = reader.I32();
        } else if (key == "useTint" && type == Key("bool")) {
            record.useTint = reader.U8() != 0;
        } else if (key == "tintColor" && type == Key("Objc")) {
            SkipUnicodeString(reader);
            SkipKey(reader);
            const uint32_t components = CheckedCount(reader, 12);
            // Components are stored by position; their keys are not looked at. One that is not a
            // "doub" is skipped and keeps its 0.
            if (components == 3) {
                for (double& component : record.tintColor) {
                    SkipKey(reader);
                    const uint32_t componentType = reader.U32();
                    if (componentType == Key("doub"))
                        component = reader.F64();
                    else
                        SkipItem(reader, componentType, 1);
                }
            } else {
                // With another number of components the colour is left alone, but its entries must
                // still be walked to reach the next key.
                for (uint32_t c = 0; c < components && !reader.Failed(); ++c) {
                    SkipKey(reader);
                    SkipItem(reader, reader.U32(), 1);
                }
            }
        } else {
            SkipItem(reader, type);
        }
    }
}

} // namespace

// An unknown key returns before the reader is touched. Otherwise a failed read does not turn the
// result into null, so the caller has to ask the reader whether the fields were really there.
AdjustmentLayer* ParseAdjustment(uint32_t key, StreamReader& reader, Allocator* allocator)
{
    const uint32_t type = AdjustmentTypeOfKey(key);
    if (type == UNKNOWN_ADJ)
        return nullptr;
    const int64_t start = reader.GetPosition();
    AdjustmentLayer* result = nullptr;
    switch (type) {
    case BRIGHTNESS: {
        auto* record = New<BrightnessAdjustment>(allocator);
        // Assigns and tests at once: if allocation failed, nothing is read.
        if ((result = record)) {
            record->brightness = reader.I16();
            record->contrast = reader.I16();
            record->meanValue = reader.I16();
            record->labOnly = reader.U8() != 0;
            // Read only to move past it, which brings the consumed size to 8.
            reader.U8();
        }
        break;
    }
    case LEVELS: {
        auto* record = New<LevelsAdjustment>(allocator);
        if ((result = record)) {
            // This value is not kept. With it, the four 10-byte records make 42 bytes consumed;
            // anything after them in the block stays unread.
            reader.U16();
            for (LevelsRecord& levels : record->records) {
                levels.inputFloor = reader.U16();
                levels.inputCeiling = reader.U16();
                levels.outputFloor = reader.U16();
                levels.outputCeiling = reader.U16();
                levels.gamma = reader.U16();
            }
        }
        break;
    }
    case EXPOSURE: {
        auto* record = New<ExposureAdjustment>(allocator);
        if ((result = record)) {
            record->version = reader.U16();
            // Another version consumes just its 2 bytes and leaves the values at 0; version 1
            // consumes 14.
            if (record->version == 1) {
                record->exposure = reader.F32();
                record->offset = reader.F32();
                record->gamma = reader.F32();
            }
        }
        break;
    }
    case OLD_HUE_SATURATION:
    case NEW_HUE_SATURATION: {
        // Both keys share one layout, and the type passed on lets GetType tell them apart.
        auto* record = New<HueSaturationAdjustment>(allocator, type);
        if ((result = record)) {
            reader.U16();
            record->colorize = reader.U8() == 1;
            reader.U8();
            record->colorizeHue = reader.I16();
            // Brings a negative hue into the positive half of the circle: -30 becomes 330.
            // masterHue keeps its sign.
            if (record->colorizeHue < 0)
                record->colorizeHue = int16_t(record->colorizeHue + 360);
            record->colorizeSaturation = reader.I16();
            record->colorizeLightness = reader.I16();
            record->masterHue = reader.I16();
            record->masterSaturation = reader.I16();
            record->masterLightness = reader.I16();
        }
        break;
    }
    case COLOR_BALANCE: {
        auto* record = New<ColorBalanceAdjustment>(allocator);
        if ((result = record)) {
            for (auto& range : record->values) {
                for (int16_t& value : range)
                    value = reader.I16();
            }
            record->preserveLuminosity = reader.U8() == 1;
        }
        break;
    }
    case BLACK_AND_WHITE: {
        auto* record = New<BlackAndWhiteAdjustment>(allocator);
        if ((result = record))
            ReadBlackAndWhite(reader, *record);
        break;
    }
    case PHOTO_FILTER: {
        auto* record = New<PhotoFilterAdjustment>(allocator);
        if ((result = record)) {
            record->version = reader.U16();
            // The two versions differ only in how the colour is stored: 10 bytes in version 2, 12
            // in version 3. Density and the flag follow either, giving 17 or 19 bytes in all. For
            // other versions the layout is not assumed and only the version is read.
            if (record->version == 2 || record->version == 3) {
                if (record->version == 2) {
                    record->colorSpace = reader.U16();
                    for (uint16_t& component : record->components)
                        component = reader.U16();
                } else {
                    for (int32_t& component : record->lab)
                        component = reader.I32();
                }
                record->density = reader.U32();
                record->preserveLuminosity = reader.U8() != 0;
            }
        }
        break;
    }
    case POSTERIZE: {
        auto* record = New<PosterizeAdjustment>(allocator);
        if ((result = record)) {
            record->levels = reader.U16();
            VL_PSD_LOG("adjustment->level %u\n", unsigned(record->levels));
        }
        break;
    }
    case THRESHOLD: {
        auto* record = New<ThresholdAdjustment>(allocator);
        if ((result = record))
            record->level = reader.U16();
        break;
    }
    default:
        // Types without a case above, such as CURVES or INVERT, get a plain record that holds just
        // the type. Nothing is read, so GetConsumedSize is 0 and the block's content is still
        // ahead of the reader.
        result = New<AdjustmentLayer>(allocator, type);
        break;
    }
    if (result)
        result->m_consumed = reader.GetPosition() - start;
    return result;
}

} // namespace psd
