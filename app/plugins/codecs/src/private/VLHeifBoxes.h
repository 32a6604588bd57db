#pragma once

// The boxes of HEIF files (ISO base media), read only as far as the reader
// weighs them before the image library sees the bytes: the metadata box with
// its primary item, item information, locations, item data, properties and
// references. Every offset and length is checked against the bytes.

#include <QByteArray>

#include <cstddef>
#include <vector>

namespace VLHeifBoxes {

// The whole number of the bytes at the address, most significant first
// (the boxes' fields, and the lengths of PNG chunks).
quint64 BigEndianField(const uchar* at, int bytes);

struct Box
{
    char type[5] = {};
    size_t body = 0; // after the size and type
    size_t end = 0;  // 0 for a box that is not there
};

// The box at the offset, within end; false for none that fits.
bool ReadBox(const uchar* data, size_t end, size_t at, Box* box);
// The boxes inside [from, end), in order.
std::vector<Box> Children(const uchar* data, size_t from, size_t end);

// A metadata box. Of a box that repeats, the library reads the first;
// every one is kept as well, for the weighing that must not miss any.
struct Meta
{
    bool valid = false;
    quint32 primary = 0;
    Box information, location, itemData, properties, associations, references;
    std::vector<Box> informations, locations, itemDatas;
};
// The file's metadata boxes, in order.
std::vector<Meta> ReadMetas(const uchar* data, size_t size);
// The metadata box the library reads: the file's last.
Meta ReadMeta(const uchar* data, size_t size);

// An item's entry of the item information: its type and, for "mime"
// items, where the content encoding's name starts and its length.
struct Item
{
    quint32 id = 0;
    QByteArray type;
    size_t encoding = 0, encodingLength = 0;
};
std::vector<Item> Items(const uchar* data, const Meta& meta);
// The entries of one item information box.
std::vector<Item> Items(const uchar* data, const Box& information);

struct Piece
{
    const uchar* data;
    size_t size;
};
// The stored pieces of an item by its location; false where they cannot be
// told (another item's data, a location the file does not hold).
bool ItemPieces(const uchar* data, size_t size, const Meta& meta, quint32 item, std::vector<Piece>* pieces);

// One way the item's stored bytes could be read: by one location entry of
// one location box, against one item data box. An extent of length 0 is
// read to the end of its data here; the library takes it as no bytes.
struct Reading
{
    std::vector<Piece> pieces;
    bool emptyExtent = false;
};
// Every such reading of the item, over all the metadata box's location,
// entry and item data boxes; false where one of them cannot be told, or
// where the item has none.
bool ItemReadings(const uchar* data, size_t size, const Meta& meta, quint32 item, std::vector<Reading>* readings);

// The items an item refers to by the reference type ("dimg": a grid's
// tiles), in order.
std::vector<quint32> References(const uchar* data, const Meta& meta, quint32 item, const char* type);

// An item's property of the type ("ispe", "hvcC"); false without one.
bool ItemProperty(const uchar* data, const Meta& meta, quint32 item, const char* type, Box* property);
// The width and height of an item's spatial extent property (the size the
// library allocates for it); false without one.
bool ItemExtent(const uchar* data, const Meta& meta, quint32 item, quint32* width, quint32* height);
// The coded width and height of an HEVC item, from the sequence parameters
// in its decoder configuration; false where they cannot be read.
bool CodedSize(const uchar* data, const Meta& meta, quint32 item, quint32* width, quint32* height);

} // namespace VLHeifBoxes
