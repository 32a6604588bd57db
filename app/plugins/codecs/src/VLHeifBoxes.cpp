/*
 * Finds the items of a HEIF file held in memory and tells where their bytes, references and
 * properties lie, without decoding a picture. ReadMetas walks the top-level boxes and notes the
 * ranges of the inner ones; the item functions then take that Meta together with the same data
 * pointer, because a Box holds offsets and not bytes. Boxes are cut by ReadBox, which keeps a
 * child inside its parent, and lists of fields inside a box go through a cursor that checks the
 * box's end. A box whose end is 0 stands for one that was not found. Pieces point into the
 * caller's data, which must outlive them.
 */
#include "VLHeifBoxes.h"

#include <algorithm>
#include <cstring>

namespace VLHeifBoxes {

// Has no end to check against, so the caller must have made sure that the bytes are there. The
// bytes 01 2C give 1 * 256 + 44 = 300; a count of 0 gives 0, which the location box relies on for
// fields it leaves out.
quint64 BigEndianField(const uchar* at, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | at[i];
    return value;
}

namespace {

// Fields of a box body one after the other, each checked against its end.
class Fields
{
public:
    Fields(const uchar* data, size_t at, size_t end) : m_data(data), m_at(at), m_end(end) {}
    bool Take(int bytes, quint64* value)
    {
        // A failed Take moves nothing and leaves the value as it was. Taking 0 bytes succeeds and
        // yields 0.
        if (bytes < 0 || m_at + size_t(bytes) > m_end)
            return false;
        *value = BigEndianField(m_data + m_at, bytes);
        m_at += size_t(bytes);
        return true;
    }
    bool Skip(quint64 bytes)
    {
        // Compared with what is left instead of adding first, since a 64-bit count from the file
        // could wrap the sum. This needs m_at to be no greater than m_end, which holds after a
        // successful Take.
        if (bytes > m_end - m_at)
            return false;
        m_at += size_t(bytes);
        return true;
    }
    size_t At() const { return m_at; }

private:
    const uchar* m_data;
    size_t m_at;
    size_t m_end;
};

// A box that was read ends at least 8 bytes into the data, so an end of 0 can serve as the mark of
// a missing box. ReadBox closes the type with a zero, which strcmp needs.
bool Is(const Box& box, const char* type)
{
    return box.end != 0 && std::strcmp(box.type, type) == 0;
}

} // namespace

// Reads the box header at the given offset and leaves the output untouched on failure. A header of
// 00 00 00 14 and four type letters at offset 100 gives a body at 108 and an end at 120.
bool ReadBox(const uchar* data, size_t end, size_t at, Box* box)
{
    if (at + 8 > end)
        return false;
    quint64 size = BigEndianField(data + at, 4);
    size_t body = at + 8;
    // A size of 1 means that the real size follows the type in 8 bytes, which moves the body 8
    // bytes on; a size of 0 means that the box runs to the end of its parent.
    if (size == 1) {
        if (at + 16 > end)
            return false;
        size = BigEndianField(data + at + 8, 8);
        body = at + 16;
    } else if (size == 0) {
        size = end - at;
    }
    // The size counts the header too, so a smaller one is refused. That also guarantees that a box
    // ends after it starts, without which the loop in Children would not advance.
    if (size < body - at || size > end - at)
        return false;
    std::memcpy(box->type, data + at + 4, 4);
    box->type[4] = 0;
    box->body = body;
    box->end = at + size_t(size);
    return true;
}

// Stops at the first header that cannot be read and reports no error: the boxes before it are
// kept, and what follows it is ignored. An empty range gives an empty list.
std::vector<Box> Children(const uchar* data, size_t from, size_t end)
{
    std::vector<Box> boxes;
    Box box;
    for (size_t at = from; ReadBox(data, end, at, &box); at = box.end)
        boxes.push_back(box);
    return boxes;
}

std::vector<Meta> ReadMetas(const uchar* data, size_t size)
{
    std::vector<Meta> metas;
    // Where a box occurs more than once, the single member keeps the first one, while the lists
    // next to it collect them all for ItemReadings.
    const auto first = [](Box& kept, const Box& box) {
        if (kept.end == 0)
            kept = box;
    };
    for (const Box& top : Children(data, 0, size)) {
        // The children of a meta box start after 4 bytes of version and flags.
        if (!Is(top, "meta") || top.body + 4 > top.end)
            continue;
        Meta meta;
        meta.valid = true;
        bool primary = false;
        for (const Box& box : Children(data, top.body + 4, top.end)) {
            // The version byte decides between an item id of 2 and of 4 bytes. A box too short for
            // its version leaves primary false, so that a later one can still supply the id.
            if (Is(box, "pitm") && box.body + 6 <= box.end && !primary) {
                const int bytes = data[box.body] == 0 ? 2 : 4;
                if (box.body + 4 + size_t(bytes) <= box.end) {
                    meta.primary = quint32(BigEndianField(data + box.body + 4, bytes));
                    primary = true;
                }
            } else if (Is(box, "iinf")) {
                first(meta.information, box);
                meta.informations.push_back(box);
            } else if (Is(box, "iloc")) {
                first(meta.location, box);
                meta.locations.push_back(box);
            } else if (Is(box, "idat")) {
                first(meta.itemData, box);
                meta.itemDatas.push_back(box);
            } else if (Is(box, "iref")) {
                // Properties and associations are taken from one and the same iprp box, because
                // the associations count into the property list beside them. Once a box has given
                // either of the two, later ones are passed over.
                first(meta.references, box);
            } else if (Is(box, "iprp") && meta.properties.end == 0 && meta.associations.end == 0) {
                for (const Box& inner : Children(data, box.body, box.end)) {
                    if (Is(inner, "ipco"))
                        first(meta.properties, inner);
                    else if (Is(inner, "ipma"))
                        first(meta.associations, inner);
                }
            }
        }
        metas.push_back(meta);
    }
    return metas;
}

Meta ReadMeta(const uchar* data, size_t size)
{
    // With several top-level meta boxes the last one counts here; with none the result is a
    // default Meta.
    std::vector<Meta> metas = ReadMetas(data, size);
    return metas.empty() ? Meta() : metas.back();
}

std::vector<Item> Items(const uchar* data, const Meta& meta)
{
    return Items(data, meta.information);
}

// Lists the items in file order and drops entries that are too short or too old to name a type.
// Duplicate ids are kept.
std::vector<Item> Items(const uchar* data, const Box& information)
{
    std::vector<Item> items;
    if (information.end == 0 || information.body + 4 > information.end)
        return items;
    // The entry count, 2 bytes in version 0 and 4 otherwise, is stepped over and not used: the
    // entries are boxes themselves and are found by walking them.
    const size_t first = information.body + 4 + (data[information.body] == 0 ? 2 : 4);
    for (const Box& entry : Children(data, first, information.end)) {
        if (!Is(entry, "infe") || entry.body + 4 > entry.end)
            continue;
        const int version = data[entry.body];
        // Entries before version 2 carry no four-letter item type, so there is nothing to read at
        // that place.
        if (version < 2)
            continue;
        const int idBytes = version == 2 ? 2 : 4;
        size_t at = entry.body + 4;
        // The 6 bytes are the protection index (2) and the type (4).
        if (at + size_t(idBytes) + 6 > entry.end)
            continue;
        Item item;
        item.id = quint32(BigEndianField(data + at, idBytes));
        at += size_t(idBytes) + 2; // the protection index
        item.type = QByteArray(reinterpret_cast<const char*>(data + at), 4);
        at += 4;
        // The item's name, then for "mime" its content type and encoding.
        const auto string = [&](size_t from) -> size_t {
            // Gives the position of the closing zero, or the entry's end when there is none, so a
            // string cut off by the end of the box does not lead the search out of it.
            const void* zero = from < entry.end ? std::memchr(data + from, 0, entry.end - from) : nullptr;
            return zero ? size_t(static_cast<const uchar*>(zero) - data) : entry.end;
        };
        // With a name "a" at 100, its zero is at 101; the content type "text/xml" closes at 110,
        // and an encoding "deflate" starts at 111 with length 7. If the content type has no
        // closing zero, the encoding fields keep their defaults.
        if (item.type == "mime") {
            const size_t name = string(at);
            const size_t type = name < entry.end ? string(name + 1) : entry.end;
            if (type < entry.end) {
                item.encoding = type + 1;
                item.encodingLength = string(item.encoding) - item.encoding;
            }
        }
        items.push_back(item);
    }
    return items;
}

namespace {

// An extent as the location box states it, not yet checked against the data; EntryPieces does
// that.
struct Extent
{
    quint64 offset = 0, length = 0;
};

// One entry of a location box: extent offsets count from base, and method tells what base counts
// from.
struct Location
{
    quint64 id = 0, method = 0, base = 0;
    std::vector<Extent> extents;
};

// Hands each entry of the item in the location box to visit, in order,
// until visit returns false; false where the box cannot be read as far as
// that.
template <typename Visit>
bool WalkLocations(const uchar* data, const Box& location, quint32 item, Visit visit)
{
    if (location.end == 0 || location.body + 8 > location.end)
        return false;
    const int version = data[location.body];
    const size_t sizes = location.body + 4;
    // Field widths are packed in half bytes: 44 00 means 4-byte offsets, 4-byte lengths, and
    // neither base nor index. A width of 0 makes Take yield 0 without moving.
    const int offsetBytes = data[sizes] >> 4, lengthBytes = data[sizes] & 15, baseBytes = data[sizes + 1] >> 4;
    const int indexBytes = version == 1 || version == 2 ? data[sizes + 1] & 15 : 0;
    for (const int bytes : {offsetBytes, lengthBytes, baseBytes, indexBytes}) {
        if (bytes != 0 && bytes != 4 && bytes != 8)
            return false;
    }
    Fields fields(data, sizes + 2, location.end);
    // The entry count has the same width as the item ids, which is why one variable serves both.
    const int idBytes = version < 2 ? 2 : 4;
    quint64 count = 0;
    if (!fields.Take(idBytes, &count))
        return false;
    for (quint64 i = 0; i < count; ++i) {
        Location entry;
        quint64 reference = 0, extents = 0;
        // The order of these reads is the order of the fields in the file, and || keeps it. The
        // construction method exists in versions 1 and 2 and stays 0 otherwise.
        if (!fields.Take(idBytes, &entry.id) || ((version == 1 || version == 2) && !fields.Take(2, &entry.method)) ||
            !fields.Take(2, &reference) || !fields.Take(baseBytes, &entry.base) || !fields.Take(2, &extents))
            return false;
        entry.method &= 15;
        // Extents of other items are read as well, since entries have no length of their own and
        // the next one can only be found by stepping through this one.
        for (quint64 e = 0; e < extents; ++e) {
            quint64 index = 0;
            Extent extent;
            if (!fields.Take(indexBytes, &index) || !fields.Take(offsetBytes, &extent.offset) ||
                !fields.Take(lengthBytes, &extent.length))
                return false;
            if (entry.id == item)
                entry.extents.push_back(extent);
        }
        // A visitor that has enough ends the walk with success, so damage further on in the box
        // does not spoil an entry already found.
        if (entry.id == item && !visit(entry))
            return true;
    }
    return true;
}

// The pieces of an entry, its data in the file (construction method 0) or
// in the item data box (1); false where they cannot be told.
bool EntryPieces(const uchar* data, size_t size, const Location& entry, const Box& itemData, Reading* reading)
{
    for (const Extent& extent : entry.extents) {
        size_t start = 0, end = size;
        if (entry.method == 1) {
            if (itemData.end == 0)
                return false;
            start = itemData.body;
            end = itemData.end;
        } else if (entry.method != 0) {
            return false;
        }
        // Each part is compared with the room still left, so that large 64-bit values cannot wrap.
        // In a range of 400 bytes with base 50, an offset of 350 is just accepted and leaves an
        // empty piece, while 351 is refused.
        if (entry.base > end - start || extent.offset > end - start - entry.base)
            return false;
        start += size_t(entry.base + extent.offset);
        // A length of 0 means everything up to the end of the range; the reading is marked so that
        // the caller can tell.
        if (extent.length == 0)
            reading->emptyExtent = true;
        // A length reaching past the end is cut and not refused: with 1200 bytes, offset 1000 and
        // length 500 give a piece of 200.
        const size_t piece =
            extent.length == 0 ? end - start : size_t(std::min<quint64>(extent.length, end - start));
        reading->pieces.push_back({data + start, piece});
    }
    return true;
}

} // namespace

// Takes only the item's first entry in the first location box. Pieces are appended, and only after
// the whole entry was resolved, so on failure the caller's list is as it was.
bool ItemPieces(const uchar* data, size_t size, const Meta& meta, quint32 item, std::vector<Piece>* pieces)
{
    bool found = false, told = false;
    WalkLocations(data, meta.location, item, [&](const Location& entry) {
        found = true;
        Reading reading;
        told = EntryPieces(data, size, entry, meta.itemData, &reading);
        if (told)
            pieces->insert(pieces->end(), reading.pieces.begin(), reading.pieces.end());
        return false;
    });
    return found && told;
}

// Collects each way the file can be read where it repeats its boxes: two location boxes with one
// method 1 entry each and three item data boxes make six readings. False means that at least one
// could not be told, although the list may hold entries by then.
bool ItemReadings(const uchar* data, size_t size, const Meta& meta, quint32 item, std::vector<Reading>* readings)
{
    bool told = true;
    for (const Box& location : meta.locations) {
        const bool walked = WalkLocations(data, location, item, [&](const Location& entry) {
            if (entry.method != 1) {
                Reading reading;
                // Once told is false, && skips EntryPieces, so later readings are added without
                // pieces. The empty box is enough here because only method 1 looks at it.
                told = told && EntryPieces(data, size, entry, Box(), &reading);
                readings->push_back(reading);
                return true;
            }
            if (meta.itemDatas.empty())
                told = false;
            for (const Box& itemData : meta.itemDatas) {
                Reading reading;
                told = told && EntryPieces(data, size, entry, itemData, &reading);
                readings->push_back(reading);
            }
            return true;
        });
        told = told && walked;
    }
    return told && !readings->empty();
}

// Targets come in file order, gathered from all boxes of the type that start at the item;
// duplicates stay. A list cut off by its box's end keeps the targets read up to there.
std::vector<quint32> References(const uchar* data, const Meta& meta, quint32 item, const char* type)
{
    std::vector<quint32> targets;
    const Box& references = meta.references;
    if (references.end == 0 || references.body + 4 > references.end)
        return targets;
    const int idBytes = data[references.body] == 0 ? 2 : 4;
    for (const Box& reference : Children(data, references.body + 4, references.end)) {
        if (!Is(reference, type))
            continue;
        Fields fields(data, reference.body, reference.end);
        quint64 from = 0, count = 0;
        if (!fields.Take(idBytes, &from) || !fields.Take(2, &count) || from != item)
            continue;
        for (quint64 i = 0; i < count; ++i) {
            quint64 to = 0;
            if (!fields.Take(idBytes, &to))
                break;
            targets.push_back(quint32(to));
        }
    }
    return targets;
}

// Gives the first property of the type in the order of the item's associations, not in the order
// of the property list.
bool ItemProperty(const uchar* data, const Meta& meta, quint32 item, const char* type, Box* property)
{
    const Box& associations = meta.associations;
    if (meta.properties.end == 0 || associations.end == 0 || associations.body + 8 > associations.end)
        return false;
    const std::vector<Box> properties = Children(data, meta.properties.body, meta.properties.end);
    const int version = data[associations.body];
    // The lowest flag bit selects links of 2 bytes instead of 1.
    const bool wide = data[associations.body + 3] & 1;
    Fields fields(data, associations.body + 4, associations.end);
    quint64 count = 0;
    if (!fields.Take(4, &count))
        return false;
    for (quint64 i = 0; i < count; ++i) {
        quint64 id = 0, links = 0;
        if (!fields.Take(version < 1 ? 2 : 4, &id) || !fields.Take(1, &links))
            return false;
        for (quint64 l = 0; l < links; ++l) {
            quint64 link = 0;
            if (!fields.Take(wide ? 2 : 1, &link))
                return false;
            // The top bit is a flag and no part of the index: a one-byte link 83 (hex) means index
            // 3, which is properties[2]. An index beyond the list is passed over.
            const quint64 index = link & (wide ? 0x7FFF : 0x7F); // from 1; 0 is none
            if (id == item && index != 0 && index <= properties.size() && Is(properties[size_t(index - 1)], type)) {
                *property = properties[size_t(index - 1)];
                return true;
            }
        }
    }
    return false;
}

// The property holds 4 bytes of version and flags, then width and height, hence the 12 bytes asked
// for. On failure both outputs keep their values.
bool ItemExtent(const uchar* data, const Meta& meta, quint32 item, quint32* width, quint32* height)
{
    Box extent;
    if (!ItemProperty(data, meta, item, "ispe", &extent) || extent.body + 12 > extent.end)
        return false;
    *width = quint32(BigEndianField(data + extent.body + 4, 4));
    *height = quint32(BigEndianField(data + extent.body + 8, 4));
    return true;
}

namespace {

// The bits of an HEVC parameter set, its emulation prevention bytes (the 3
// of 0 0 3) left out.
class ParameterBits
{
public:
    ParameterBits(const uchar* data, size_t size)
    {
        m_bytes.reserve(size);
        int zeros = 0;
        for (size_t i = 0; i < size; ++i) {
            // The bytes 00 00 03 01 become 00 00 01. The zero count starts again after a dropped
            // byte, as the next 3 needs two new zeros before it to be dropped.
            if (zeros >= 2 && data[i] == 3) {
                zeros = 0;
                continue;
            }
            zeros = data[i] == 0 ? zeros + 1 : 0;
            m_bytes.push_back(data[i]);
        }
    }
    // Reads the highest bit first. When the data runs out it returns false with the bits so far in
    // the value and the position at the end.
    bool Bits(int count, quint64* value)
    {
        *value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_bit >= m_bytes.size() * 8)
                return false;
            *value = *value << 1 | ((m_bytes[m_bit / 8] >> (7 - m_bit % 8)) & 1);
            ++m_bit;
        }
        return true;
    }
    bool Skip(int count)
    {
        quint64 ignored = 0;
        while (count > 32) {
            if (!Bits(32, &ignored))
                return false;
            count -= 32;
        }
        return Bits(count, &ignored);
    }
    // An unsigned exponential-Golomb number.
    bool Number(quint64* value)
    {
        // After n zeros and a one, n further bits follow, and the value is 2^n - 1 plus those
        // bits: 00101 has n = 2 and rest 1, so it reads as 4.
        int zeros = 0;
        quint64 bit = 0;
        while (Bits(1, &bit) && bit == 0) {
            if (++zeros > 31)
                return false;
        }
        // The loop also ends when the data does; Bits has then set bit to 0, which tells that case
        // from a real one.
        if (bit != 1)
            return false;
        quint64 rest = 0;
        if (!Bits(zeros, &rest))
            return false;
        *value = (quint64(1) << zeros) - 1 + rest;
        return true;
    }

private:
    std::vector<uchar> m_bytes;
    size_t m_bit = 0;
};

// The picture size a sequence parameter set codes (its luma samples).
bool SequenceSize(const uchar* nal, size_t size, quint32* width, quint32* height)
{
    if (size < 3)
        return false;
    ParameterBits bits(nal + 2, size - 2); // after the unit's header
    quint64 subLayers = 0, flags = 0, value = 0;
    // Parameter set id (4 bits), number of sub-layers less one (3), nesting flag (1).
    if (!bits.Skip(4) || !bits.Bits(3, &subLayers) || !bits.Skip(1))
        return false;
    // The profile, tier and level: 96 bits, then two flags a sub-layer
    // padded to eight, then what those flags announce.
    if (!bits.Skip(96))
        return false;
    std::vector<int> present;
    for (quint64 i = 0; i < subLayers; ++i) {
        if (!bits.Bits(2, &flags))
            return false;
        present.push_back(int(flags));
    }
    // The padding exists only where there are sub-layers: two of them take 4 bits of flags and 12
    // of padding, 16 in all.
    if (subLayers > 0 && !bits.Skip(int(2 * (8 - subLayers))))
        return false;
    for (const int announced : present) {
        if (((announced & 2) && !bits.Skip(88)) || ((announced & 1) && !bits.Skip(8)))
            return false;
    }
    quint64 chroma = 0, w = 0, h = 0;
    // In order: the set's id, the chroma format, one extra flag for format 3 alone, width, height.
    // The cropping window after them is not read, so a picture shown with 1080 lines may report
    // 1088.
    if (!bits.Number(&value) || !bits.Number(&chroma) || (chroma == 3 && !bits.Skip(1)) || !bits.Number(&w) ||
        !bits.Number(&h) || w > 0xFFFFFFFFu || h > 0xFFFFFFFFu)
        return false;
    *width = quint32(w);
    *height = quint32(h);
    return true;
}

} // namespace

// Unlike ItemExtent, which returns the size the container states, this reads the size from the
// HEVC parameter set in the item's decoder configuration.
bool CodedSize(const uchar* data, const Meta& meta, quint32 item, quint32* width, quint32* height)
{
    Box configuration;
    if (!ItemProperty(data, meta, item, "hvcC", &configuration))
        return false;
    // The configuration's fixed fields, then its arrays of units.
    Fields fields(data, configuration.body + 22, configuration.end);
    quint64 arrays = 0;
    if (!fields.Take(1, &arrays))
        return false;
    for (quint64 a = 0; a < arrays; ++a) {
        quint64 kind = 0, units = 0;
        if (!fields.Take(1, &kind) || !fields.Take(2, &units))
            return false;
        for (quint64 u = 0; u < units; ++u) {
            quint64 length = 0;
            if (!fields.Take(2, &length) || length > configuration.end - fields.At())
                return false;
            // The low six bits are the unit type, and 33 is a sequence parameter set. One that
            // cannot be parsed does not end the search; the next unit is tried.
            if ((kind & 0x3F) == 33 && SequenceSize(data + fields.At(), size_t(length), width, height))
                return true;
            fields.Skip(length);
        }
    }
    return false;
}

} // namespace VLHeifBoxes
