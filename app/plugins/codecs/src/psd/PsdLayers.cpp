/*
 * Turns the layer and mask section into a LayerMaskSection the caller owns. ParseLayerMaskSection
 * sets the bounds and ReadLayerInfo reads the records in order, each through ReadRecord, which
 * fills masks, name, text and adjustments from its extra data. Channel contents are not read:
 * their offsets are worked out once the last record has ended, since they follow the records.
 * Blocks after the layer info may hold a whole layer list that replaces the first. Readers carry
 * the limits and failures, while the damaged flag reports a list that was shortened or dropped.
 */
#include "psd/PsdLayers.h"
#include "psd/PsdLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace psd {

namespace {

// The smallest record a layer can be: rectangle, channel count, signature,
// blend key, four bytes of flags and the extra data length.
constexpr int64_t MinimumRecordBytes = 34;

void DestroyMask(LayerMask*& mask, Allocator* allocator)
{
    if (!mask)
        return;
    allocator->Free(mask->plane);
    Delete(allocator, mask);
    mask = nullptr;
}

// Works on partly read layers too, as ReadRecord counts channels once they are constructed. The
// layer is reset at the end because DestroyLayerMaskSection passes over each slot again, including
// those emptied after a bad record.
void DestroyLayer(Layer& layer, Allocator* allocator)
{
    for (uint32_t c = 0; c < layer.channelCount; ++c)
        allocator->Free(layer.channels[c].plane);
    allocator->Free(layer.channels);
    allocator->Free(layer.unicodeName);
    DestroyMask(layer.layerMask, allocator);
    DestroyMask(layer.vectorMask, allocator);
    Delete(allocator, layer.adjustment);
    if (layer.text) {
        allocator->Free(layer.text->text);
        Delete(allocator, layer.text);
    }
    layer = Layer();
}

// UTF-16 units from the file into a new zero-terminated host-order block;
// false when the range does not hold them.
bool ReadUnits(StreamReader& reader, Allocator* allocator, uint32_t count, uint16_t** target, uint32_t* length)
{
    // The test runs in 64 bits and before the allocation, so a large count from the file neither
    // wraps nor asks for memory its bytes cannot fill.
    if (reader.Failed() || 2 * int64_t(count) > reader.BytesLeft()) {
        reader.Fail();
        return false;
    }
    auto* units = static_cast<uint16_t*>(allocator->Allocate((size_t(count) + 1) * 2, 2));
    if (!units)
        return false;
    uint32_t kept = 0;
    bool ended = false;
    for (uint32_t i = 0; i < count; ++i) {
        // Units after the first zero are still read, so that the reader ends behind the whole
        // string: A, 0, B keeps one unit and moves six bytes.
        const uint16_t unit = reader.U16();
        ended = ended || unit == 0;
        if (!ended)
            units[kept++] = unit;
    }
    units[kept] = 0;
    // A second string for the same field replaces the first, and a failure above leaves the first
    // in place.
    allocator->Free(*target);
    *target = units;
    if (length)
        *length = kept;
    return true;
}

void AssignMask(Layer& layer, const LayerMask& mask, uint8_t flags, Allocator* allocator)
{
    LayerMask*& slot = (flags & MaskFromVector) ? layer.vectorMask : layer.layerMask;
    if (slot) {
        VL_PSD_LOG((flags & MaskFromVector) ? "\n***ASSERT FAILED*** A vector mask already exists."
                                : "\n***ASSERT FAILED*** A layer mask already exists.");
        return;
    }
    slot = New<LayerMask>(allocator, mask);
}

// Reads past the optional values without keeping them and returns how many bytes they took, the
// parameter byte included. Parameters 5 (bits 1 and 4) gives 1 + 1 + 1 = 3; with all four bits it
// is 19.
int64_t ReadMaskParameters(StreamReader& reader)
{
    const uint8_t parameters = reader.U8();
    int64_t used = 1;
    if (parameters & 1) {
        reader.U8();
        used += 1;
    }
    if (parameters & 2) {
        reader.F64();
        used += 8;
    }
    if (parameters & 4) {
        reader.U8();
        used += 1;
    }
    if (parameters & 8) {
        reader.F64();
        used += 8;
    }
    return used;
}

void ReadMaskData(StreamReader& reader, Layer& layer, uint32_t length, Allocator* allocator)
{
    const int64_t start = reader.GetPosition();
    const int64_t outer = reader.SetLimit(start + length);
    LayerMask first;
    first.top = reader.I32();
    first.left = reader.I32();
    first.bottom = reader.I32();
    first.right = reader.I32();
    first.defaultColor = reader.U8();
    const uint8_t flags = reader.U8();
    first.flags = flags;
    // The first rectangle, its colour and its flags take 18 bytes, and a second set takes as many.
    // A length of 20 leaves 2 and has no second set; 36 leaves 18 and has one.
    int64_t remaining = int64_t(length) - 18;
    // At most 28 bytes leave 10 here, too few for a second set, so the parameters come now. In a
    // longer block they are read after the second set, and this function reads them once at most.
    if ((flags & 16) && length <= 28)
        remaining -= ReadMaskParameters(reader);
    bool hasReal = false;
    LayerMask real;
    uint8_t realFlags = 0;
    if (remaining >= 18) {
        realFlags = reader.U8();
        real.flags = realFlags;
        real.defaultColor = reader.U8();
        real.top = reader.I32();
        real.left = reader.I32();
        real.bottom = reader.I32();
        real.right = reader.I32();
        remaining -= 18;
        hasReal = true;
        if ((realFlags & 16) || (flags & 16))
            remaining -= ReadMaskParameters(reader);
    }
    if (remaining < 0)
        VL_PSD_LOG("\n***ASSERT FAILED*** Parsing failed, %lldbytes left.", static_cast<long long>(remaining));
    const bool failed = reader.Failed();
    reader.SetLimit(outer);
    // A failed reader cannot be revived, so a fresh one takes its place; its limit starts at the
    // file's size and has to be narrowed again.
    if (failed && length >= 18) {
        // Only the optional parameters ran past the block: the rectangles
        // were read whole.
        reader = StreamReader(reader.GetFile(), start);
        reader.SetLimit(outer);
    } else if (failed) {
        return;
    }
    // The stated length decides where the mask ends, so padding or unread values do not shift what
    // follows.
    reader.SetPosition(start + length);
    AssignMask(layer, first, flags, allocator);
    if (hasReal)
        AssignMask(layer, real, realFlags, allocator);
}

void ReadTypeTool(StreamReader& reader, Layer& layer, Allocator* allocator)
{
    if (layer.text)
        return;
    layer.text = New<TextData>(allocator);
    if (!layer.text)
        return;
    // The kind is set before the descriptors are parsed, so a layer with a damaged one still
    // counts as text.
    layer.kind = KindText;
    // 56 bytes lie before the text descriptor and 6 between it and the warp descriptor. Both
    // parsers share this reader, so the second starts right only if the first consumed its items
    // exactly.
    reader.Skip(2 + 48 + 6);
    ParseTextDescriptor(reader, allocator, &layer);
    reader.Skip(6);
    ParseWarpDescriptor(reader, &layer);
}

// The additional information blocks of one record, up to end; false when a
// block signature is wrong (the whole parse ends).
bool ReadLayerBlocks(StreamReader& reader, Layer& layer, int64_t end, Allocator* allocator)
{
    while (!reader.Failed() && end - reader.GetPosition() >= 12) {
        const uint32_t signature = reader.U32();
        if (signature != Key("8BIM")) {
            VL_PSD_LOG("\n***ERROR*** [LayerMaskSection] Additional Layer Information section seems to be corrupt, "
                        "signature does not match \"8BIM\".");
            return false;
        }
        const uint32_t key = reader.U32();
        const uint32_t length = reader.U32();
        const int64_t blockStart = reader.GetPosition();
        // Odd lengths are padded to even: 5 bytes of data move the next block 6 on. The end is
        // clamped to the record, as SetLimit itself would allow anything up to the file's size.
        const int64_t blockEnd = std::min(blockStart + int64_t(length) + (length & 1), end);
        // Each block is parsed within its own bytes.
        StreamReader block(reader.GetFile(), blockStart);
        block.SetLimit(blockEnd);
        if (AdjustmentTypeOfKey(key) != UNKNOWN_ADJ) {
            // The first adjustment that parses is kept. A null result leaves the slot open for a
            // later block.
            if (!layer.adjustment) {
                layer.adjustment = ParseAdjustment(key, block, allocator);
                if (layer.adjustment) {
                    layer.kind = KindAdjustment;
                    layer.adjustmentKey = key;
                }
            }
        } else if (key == Key("TySh")) {
            ReadTypeTool(block, layer, allocator);
        } else if (key == Key("lsct")) {
            const uint32_t kind = block.U32();
            // The zero of a failed read would look like a real kind, so it is tested before it
            // replaces one set earlier. The failure stays in this block's reader and the record
            // goes on.
            if (!block.Failed())
                layer.kind = kind;
        } else if (key == Key("lspf")) {
            const uint32_t protection = block.U32();
            if (!block.Failed())
                layer.protection |= protection;
        } else if (key == Key("iOpa")) {
            const uint8_t fill = block.U8();
            if (!block.Failed())
                layer.fillOpacity = fill;
        } else if (key == Key("luni")) {
            const uint32_t count = block.U32();
            ReadUnits(block, allocator, count, &layer.unicodeName, nullptr);
        }
        reader.SetPosition(blockEnd);
    }
    return true;
}

enum class RecordResult
{
    Read,
    Stop,
};

RecordResult ReadRecord(StreamReader& reader, Layer& layer, Allocator* allocator)
{
    layer.top = reader.I32();
    layer.left = reader.I32();
    layer.bottom = reader.I32();
    layer.right = reader.I32();
    const uint16_t channelCount = reader.U16();
    // Each channel entry takes 6 bytes, so 4 channels need 24 left before an array is allocated
    // for them.
    if (reader.Failed() || int64_t(channelCount) * 6 > reader.BytesLeft())
        return RecordResult::Stop;
    if (channelCount) {
        layer.channels = static_cast<Channel*>(allocator->Allocate(sizeof(Channel) * channelCount, 8));
        if (!layer.channels)
            return RecordResult::Stop;
        for (uint16_t c = 0; c < channelCount; ++c) {
            Channel* channel = new (&layer.channels[c]) Channel;
            channel->id = reader.I16();
            channel->dataLength = reader.U32();
        }
        // Set after the entries exist, because DestroyLayer reads as many as this says.
        layer.channelCount = channelCount;
    }
    if (reader.U32() != Key("8BIM")) {
        VL_PSD_LOG("\n***ERROR*** [LayerMaskSection] Layer mask info section seems to be corrupt, signature does not "
                    "match \"8BIM\".");
        return RecordResult::Stop;
    }
    layer.blendKey = reader.U32();
    layer.opacity = reader.U8();
    layer.clipping = reader.U8();
    const uint8_t flags = reader.U8();
    // Flag value 2 hides the layer: flags 3 gives a hidden layer with protection 1.
    layer.visible = (flags & 2) == 0;
    layer.protection = flags & 1;
    reader.U8();
    const uint32_t extraLength = reader.U32();
    const int64_t extraStart = reader.GetPosition();
    if (reader.Failed() || int64_t(extraLength) > reader.BytesLeft())
        return RecordResult::Stop;
    const int64_t extraEnd = extraStart + extraLength;
    // Keeps the mask, ranges, name and blocks inside this record. The early return below leaves
    // the limit narrowed, which ReadLayerInfo undoes when its loop has ended.
    const int64_t outer = reader.SetLimit(extraEnd);

    const uint32_t maskLength = reader.U32();
    if (maskLength) {
        if (int64_t(maskLength) > reader.BytesLeft())
            return RecordResult::Stop;
        ReadMaskData(reader, layer, maskLength, allocator);
    }
    const uint32_t rangesLength = reader.U32();
    reader.Skip(rangesLength);
    const uint8_t nameLength = reader.U8();
    const int64_t nameStart = reader.GetPosition();
    char name[256];
    reader.Read(name, nameLength);
    layer.name.Assign(name, reader.Failed() ? 0 : nameLength);
    // The length byte and the name together are padded to a multiple of 4, counted from the length
    // byte: 3 characters take 4 bytes, 4 take 8.
    reader.SetPosition(nameStart - 1 + ((nameLength + 4) & ~3));
    const bool blocksOk = !reader.Failed() && ReadLayerBlocks(reader, layer, extraEnd, allocator);
    reader.SetLimit(outer);
    reader.SetPosition(extraEnd);
    return blocksOk ? RecordResult::Read : RecordResult::Stop;
}

} // namespace

// The index in the table is the mode, so its order must match the names in BlendModeName: "mul "
// is entry 4, MULTIPLY. An unmatched key gives UNKNOWN.
uint32_t BlendModeOfKey(uint32_t key)
{
    static const uint32_t keys[UNKNOWN] = {
        Key("pass"), Key("norm"), Key("diss"), Key("dark"), Key("mul "), Key("idiv"), Key("lbrn"),
        Key("dkCl"), Key("lite"), Key("scrn"), Key("div "), Key("lddg"), Key("lgCl"), Key("over"),
        Key("sLit"), Key("hLit"), Key("vLit"), Key("lLit"), Key("pLit"), Key("hMix"), Key("diff"),
        Key("smud"), Key("fsub"), Key("fdiv"), Key("hue "), Key("sat "), Key("colr"), Key("lum ")};
    // Some writers put the key's bytes in reverse order ("mron").
    const uint32_t reversed = __builtin_bswap32(key);
    for (uint32_t candidate : {key, reversed}) {
        for (uint32_t mode = 0; mode < UNKNOWN; ++mode) {
            if (keys[mode] == candidate)
                return mode;
        }
    }
    return UNKNOWN;
}

const char* BlendModeName(uint32_t mode)
{
    static const char* const names[] = {
        "PASS_THROUGH", "NORMAL",      "DISSOLVE",     "DARKEN",       "MULTIPLY",  "COLOR_BURN",
        "LINEAR_BURN",  "DARKER_COLOR", "LIGHTEN",     "SCREEN",       "COLOR_DODGE", "LINEAR_DODGE",
        "LIGHTER_COLOR", "OVERLAY",    "SOFT_LIGHT",   "HARD_LIGHT",   "VIVID_LIGHT", "LINEAR_LIGHT",
        "PIN_LIGHT",    "HARD_MIX",    "DIFFERENCE",   "EXCLUSION",    "SUBTRACT",  "DIVIDE",
        "HUE",          "SATURATION",  "COLOR",        "LUMINOSITY",   "UNKNOWN"};
    return mode <= UNKNOWN ? names[mode] : "Unhandled blend mode";
}

LayerMaskSection* ParseLayerMaskSection(const FileHeader* header, File* file, Allocator* allocator)
{
    if (!header || !file || !allocator) {
        VL_PSD_LOG("\n***ASSERT FAILED*** Pointer is null.");
        return nullptr;
    }
    if (header->layerMaskInfo.length == 0) {
        VL_PSD_LOG("\n***ERROR*** [PSD] Document does not contain a layer mask section.");
        return nullptr;
    }
    const int64_t offset = int64_t(header->layerMaskInfo.offset);
    const int64_t length = header->layerMaskInfo.length;
    StreamReader reader(file, offset);
    reader.SetLimit(offset + length);
    const uint32_t layerInfoLength = reader.U32();
    return ReadLayerInfo(header, reader, allocator, offset, length, layerInfoLength);
}

// Also called by itself for a layer list inside a trailing block, with a section length of 0: that
// call skips the trailing blocks, so it goes one level deep.
LayerMaskSection* ReadLayerInfo(const FileHeader* header, StreamReader& reader, Allocator* allocator,
                                int64_t sectionOffset, int64_t sectionLength, int64_t layerInfoLength)
{
    auto* section = New<LayerMaskSection>(allocator);
    if (!section)
        return nullptr;
    const int64_t infoStart = reader.GetPosition();
    const int64_t outer = reader.SetLimit(std::min(infoStart + layerInfoLength, reader.GetLimit()));
    if (layerInfoLength != 0 && !reader.Failed()) {
        // The count may be negative and its sign is dropped here; widening first lets -32768
        // become 32768.
        const int64_t stated = std::abs(int32_t(reader.I16()));
        // No more records than the bytes could hold.
        const int64_t count = std::min(stated, reader.BytesLeft() / MinimumRecordBytes);
        // With 340 bytes left, a stated 100 becomes 10 records and the section is marked damaged.
        section->damaged = count < stated;
        if (count > 0) {
            section->layers = static_cast<Layer*>(allocator->Allocate(sizeof(Layer) * size_t(count), 8));
            if (section->layers) {
                for (int64_t i = 0; i < count; ++i)
                    new (&section->layers[i]) Layer;
                // Set once each slot is constructed, since DestroyLayerMaskSection destroys this
                // many.
                section->capacity = uint32_t(count);
            }
        }
        for (uint32_t i = 0; i < section->capacity; ++i) {
            if (ReadRecord(reader, section->layers[i], allocator) != RecordResult::Read || reader.Failed()) {
                // Stopping here leaves layerCount below capacity, which is how the code below
                // tells a broken list from a whole one.
                DestroyLayer(section->layers[i], allocator);
                break;
            }
            section->layerCount = i + 1;
        }
        if (section->layerCount == section->capacity) {
            // Channel data follows the records, channel after channel.
            int64_t position = reader.GetPosition();
            // Offsets are running sums of the lengths. If the records end at 1000 and the first
            // layer has channels of 50 and 70 bytes, they start at 1000 and 1050 and the next
            // layer at 1120.
            for (uint32_t i = 0; i < section->layerCount; ++i) {
                Layer& layer = section->layers[i];
                for (uint32_t c = 0; c < layer.channelCount; ++c) {
                    layer.channels[c].fileOffset = uint64_t(position);
                    position += layer.channels[c].dataLength;
                }
            }
            // Lengths that run past the layer info would place planes on
            // other bytes.
            section->damaged = section->damaged || position > reader.GetLimit();
        } else {
            // A record that could not be read ends the section: the channel
            // data of the ones before cannot be placed either.
            for (uint32_t i = 0; i < section->layerCount; ++i)
                DestroyLayer(section->layers[i], allocator);
            section->layerCount = 0;
            section->damaged = true;
        }
    }
    reader.SetLimit(outer);

    if (sectionLength != 0) {
        StreamReader blocks(reader.GetFile(), sectionOffset + layerInfoLength + 4);
        const int64_t sectionEnd = sectionOffset + sectionLength;
        blocks.SetLimit(sectionEnd);
        if (blocks.GetPosition() < sectionEnd) {
            const uint32_t globalMaskLength = blocks.U32();
            blocks.Skip(globalMaskLength);
            // Two length fields make the 8: a section of 100 with 40 bytes of layer info and no
            // global mask leaves 52.
            int64_t remaining = sectionLength - layerInfoLength - 8 - globalMaskLength;
            while (remaining > 0 && !blocks.Failed() && blocks.BytesLeft() >= 12) {
                if (blocks.U32() != Key("8BIM")) {
                    VL_PSD_LOG("\n***ERROR*** [AdditionalLayerInfo] Additional Layer Information section seems to be "
                                "corrupt, signature does not match \"8BIM\".");
                    break;
                }
                const uint32_t key = blocks.U32();
                const uint32_t length = blocks.U32();
                // These blocks are padded to 4 bytes, unlike the ones inside a record: 5 becomes
                // 8.
                const uint32_t padded = (length + 3) & ~3u;
                const int64_t blockStart = blocks.GetPosition();
                if (key == Key("Lr16") || key == Key("Lr32")) {
                    StreamReader inner(blocks.GetFile(), blockStart);
                    inner.SetLimit(std::min<int64_t>(blockStart + length, sectionEnd));
                    // The layer info starts with its count: the block's length
                    // is its length. A writer may still put a length of its
                    // own first (the rest of the block, up to its padding).
                    int64_t innerLength = length;
                    const uint32_t first = inner.U32();
                    // For a block of 100, a first value from 92 to 96 is taken as such a length
                    // and the reader stays behind it; otherwise the reader goes back and the same
                    // bytes are read again from the count on. Testing for 4 first keeps the
                    // subtraction from wrapping.
                    if (length >= 4 && first <= length - 4 && first + 4 >= length - 4)
                        innerLength = first;
                    else
                        inner.SetPosition(blockStart);
                    LayerMaskSection* replacement = ReadLayerInfo(header, inner, allocator, 0, 0, innerLength);
                    // The inner list replaces the outer one even when it came out empty or
                    // damaged; a null keeps the outer.
                    if (replacement) {
                        DestroyLayerMaskSection(section, allocator);
                        section = replacement;
                    }
                }
                blocks.SetPosition(blockStart + padded);
                remaining -= int64_t(padded) + 12;
            }
        }
    }
    return section;
}

void DestroyLayerMaskSection(LayerMaskSection*& section, Allocator* allocator)
{
    if (!section || !allocator) {
        VL_PSD_LOG("\n***ASSERT FAILED*** Pointer is null.");
        return;
    }
    // Runs to capacity rather than layerCount, because each slot was constructed in place and
    // needs its destructor called by hand.
    for (uint32_t i = 0; i < section->capacity; ++i) {
        DestroyLayer(section->layers[i], allocator);
        section->layers[i].~Layer();
    }
    allocator->Free(section->layers);
    Delete(allocator, section);
    section = nullptr;
}

// ---- type layers -------------------------------------------------------------

int64_t ParseTextDescriptor(StreamReader& reader, Allocator* allocator, Layer* layer)
{
    const int64_t start = reader.GetPosition();
    // Needs the layer's text to exist already; without it nothing is read and 0 comes back.
    if (!layer || !layer->text)
        return 0;
    TextData* text = layer->text;
    SkipUnicodeString(reader);
    SkipKey(reader);
    const uint32_t count = reader.U32();
    FixedSizeString key;
    for (uint32_t i = 0; i < count && !reader.Failed() && reader.BytesLeft() > 0; ++i) {
        // The key is read to get past it; the type alone selects the item, so a later TEXT
        // replaces an earlier one.
        ReadKey(reader, key);
        const uint32_t type = reader.U32();
        if (type == Key("TEXT")) {
            ReadUnits(reader, allocator, reader.U32(), &text->text, &text->textLength);
        } else if (type == Key("tdta")) {
            const uint32_t length = reader.U32();
            if (reader.Failed() || int64_t(length) > reader.BytesLeft()) {
                reader.Fail();
                break;
            }
            auto* engine = static_cast<char*>(allocator->Allocate(length ? length : 1, 1));
            if (!engine)
                break;
            if (reader.Read(engine, length))
                ParseEngineData(engine, length, text);
            allocator->Free(engine);
        } else {
            // The value has to be passed over exactly, or the next key would be read from its
            // middle.
            SkipItem(reader, type);
        }
    }
    return reader.GetPosition() - start;
}

int64_t ParseWarpDescriptor(StreamReader& reader, Layer* layer)
{
    const int64_t start = reader.GetPosition();
    if (!layer || !layer->text)
        return 0;
    TextData* text = layer->text;
    SkipUnicodeString(reader);
    SkipKey(reader);
    const uint32_t count = reader.U32();
    FixedSizeString key;
    FixedSizeString value;
    for (uint32_t i = 0; i < count && !reader.Failed() && reader.BytesLeft() > 0; ++i) {
        ReadKey(reader, key);
        const uint32_t type = reader.U32();
        if (type == Key("doub") && key == "warpValue") {
            text->warpValue = reader.F64();
        } else if (type == Key("doub") && key == "warpPerspective") {
            text->warpPerspective = reader.F64();
        } else if (type == Key("doub") && key == "warpPerspectiveOther") {
            text->warpPerspectiveOther = reader.F64();
        } else if (type == Key("enum") && key == "warpStyle") {
            // An enum holds two keys, the enumeration's and the value's; the second is the one
            // kept.
            SkipKey(reader);
            ReadKey(reader, text->warpStyle);
        } else if (type == Key("enum") && key == "warpRotate") {
            SkipKey(reader);
            ReadKey(reader, value);
            text->warpRotationHorizontal = value == "Hrzn";
        } else {
            SkipItem(reader, type);
        }
    }
    return reader.GetPosition() - start;
}

namespace {

// The first place of needle in data[from, length), or length.
size_t Find(const char* data, size_t length, size_t from, const char* needle)
{
    // The data may hold zero bytes and has no terminator, so the search goes by length. Returning
    // length for no match lets callers test at < length.
    const size_t n = std::strlen(needle);
    if (from > length)
        return length;
    const char* end = data + length;
    const char* found = std::search(data + from, end, needle, needle + n);
    return found == end ? length : size_t(found - data);
}

std::string Line(const char* data, size_t length, size_t from)
{
    size_t end = from;
    while (end < length && data[end] != '\n')
        ++end;
    return std::string(data + from, end - from);
}

bool RemoveAll(std::string& text, const std::string& part)
{
    bool found = false;
    // Each search starts from the beginning, so a match formed by joining the pieces goes too. The
    // part must not be empty, or the loop would not end.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part)) {
        text.erase(at, part.size());
        found = true;
    }
    return found;
}

} // namespace

// Searches the text for a few tags instead of parsing it, each from the start of the data and
// taking the first match. A missing tag leaves its field as it was.
void ParseEngineData(const char* data, size_t length, TextData* text)
{
    size_t at = Find(data, length, 0, "/FontSize ");
    if (at < length)
        text->fontSize = std::strtod(Line(data, length, at + 10).c_str(), nullptr);

    at = Find(data, length, 0, "/Underline ");
    if (at < length)
        text->underline = Line(data, length, at + 11).find("true") != std::string::npos;

    at = Find(data, length, 0, "/FontSet");
    if (at < length) {
        at = Find(data, length, at, "Name (");
        if (at < length && at + 9 <= length) {
            const size_t begin = at + 9;
            const size_t end = Find(data, length, begin, ")");
            std::string name(data + begin, end - begin);
            // Zero bytes go first, because Bold would not match with zeros between its letters.
            // Arial-BoldItalic then becomes ArialBoldItalic, ArialItalic and Arial, with both
            // flags set.
            name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
            RemoveAll(name, "-");
            text->bold = RemoveAll(name, "Bold");
            text->italic = RemoveAll(name, "Italic");
            text->fontName.Assign(name.c_str(), name.size());
        }
    }

    at = Find(data, length, 0, "/FillColor");
    if (at < length) {
        at = Find(data, length, at, "/Values [ ");
        if (at < length) {
            const size_t begin = at + 10;
            const size_t end = Find(data, length, begin, " ]");
            const std::string values(data + begin, end - begin);
            size_t index = 0;
            size_t from = 0;
            while (from <= values.size()) {
                size_t space = values.find(' ', from);
                if (space == std::string::npos)
                    space = values.size();
                const std::string number = values.substr(from, space - from);
                // A fifth value ends the loop with a message and the four stored before it stay.
                if (index == 4) {
                    VL_PSD_LOG("\n***ASSERT FAILED*** ");
                    break;
                }
                const double x = std::strtod(number.c_str(), nullptr);
                // Clamping comes before the cast, since a double outside the range of uint8_t has
                // no defined conversion. 0.5 gives 128, 2.5 gives 255, and infinity or NaN gives
                // 0.
                const double scaled = std::round(std::min(1.0, std::max(0.0, std::isfinite(x) ? x : 0.0)) * 255);
                text->fillColor[index++] = uint8_t(scaled);
                from = space + 1;
            }
        }
    }
}

} // namespace psd
