#pragma once

// The recorded values of one undoable change. A command-data class keeps its
// values in one payload record of its own, allocated by its setters and freed
// by ReleaseSerializeData; Serialize writes the payload's fields in a fixed
// order and Deserialize reads them back in the same order. Between two
// executions of its command the history writes the payload to a temporary
// file on a worker thread and frees it, and reads it back just before the
// command runs again.
//
// The rules every data class keeps:
// - getters answer false while there is no payload;
// - Serialize answers false without payload or writer, else the AND of its
//   writes;
// - Deserialize answers false without reader; it first empties the payload
//   (allocating it when absent) so that nothing read before survives, then
//   answers the AND of its reads;
// - values that must survive a release live beside the payload and are never
//   written;
// - GetDataType answers the class's constant (KestCommandDataType.h), which
//   commands compare before they use a data object.
//
// Serialize and ReleaseSerializeData run on the history's worker thread;
// everything else runs on the GUI thread. A data object belongs to one
// command and is never copied.

class IReader;
class IWriter;

class KestCommandData
{
public:
    KestCommandData() = default;
    virtual ~KestCommandData();

    KestCommandData(const KestCommandData&) = delete;
    KestCommandData& operator=(const KestCommandData&) = delete;

    virtual bool Serialize(IWriter* writer) = 0;
    virtual bool Deserialize(IReader* reader) = 0;
    virtual void ReleaseSerializeData() = 0;
    virtual unsigned int GetDataType() const = 0;
};
