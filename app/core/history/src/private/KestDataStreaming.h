#pragma once

// Counted lists and maps in the undo files: an int count, then the items
// (for a map each key as an int, then its value), through the IWriter and
// IReader overloads of the item types. Reading refuses a negative count and
// stops at the first value that fails: the reader fails every later value
// anyway, and a count read from a damaged file must not drive a long loop.

#include "IReader.h"
#include "IWriter.h"

template <class List>
bool KestWriteList(IWriter* writer, const List& list)
{
    bool ok = writer->Write(int(list.size()));
    for (auto it = list.begin(); ok && it != list.end(); ++it)
        ok = writer->Write(*it);
    return ok;
}

// Appends to the list.
template <class List>
bool KestReadList(IReader* reader, List& list)
{
    int count = 0;
    if (!reader->Read(count) || count < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        typename List::value_type item;
        if (!reader->Read(item))
            return false;
        list.push_back(item);
    }
    return true;
}

template <class Map>
bool KestWriteMap(IWriter* writer, const Map& map)
{
    bool ok = writer->Write(int(map.size()));
    for (auto it = map.cbegin(); ok && it != map.cend(); ++it)
        ok = writer->Write(int(it.key())) && writer->Write(it.value());
    return ok;
}

// Inserts into the map; a key read twice keeps the later value.
template <class Map>
bool KestReadMap(IReader* reader, Map& map)
{
    int count = 0;
    if (!reader->Read(count) || count < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        int key = 0;
        typename Map::mapped_type value;
        if (!reader->Read(key) || !reader->Read(value))
            return false;
        map.insert(typename Map::key_type(key), value);
    }
    return true;
}
