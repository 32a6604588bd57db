#pragma once

// The payload of the data of a command that changes one value of one layer
// (opacity, blend mode, adjustment parameters, name): the value before the
// change, the value after it and the layer's index, written and read in that
// order. The data classes keep it as their payload record and answer their
// getters through KestGetField.

#include "IReader.h"
#include "IWriter.h"

#include <memory>

template <class Value>
struct KestValueChange
{
    Value oldValue{};
    Value newValue{};
    unsigned int layer = 0;

    bool Write(IWriter* writer) const
    {
        return writer->Write(oldValue) && writer->Write(newValue) && writer->Write(layer);
    }
    bool Read(IReader* reader) { return reader->Read(oldValue) && reader->Read(newValue) && reader->Read(layer); }
};

// A payload's field copied out: false (out unchanged) without a payload.
template <class Payload, class Owner, class Field, class Out>
bool KestGetField(const std::unique_ptr<Payload>& payload, Field Owner::*field, Out& out)
{
    if (!payload)
        return false;
    out = (*payload).*field;
    return true;
}

// The payload, made when it is missing (every setter starts here).
template <class Payload>
Payload& KestEnsurePayload(std::unique_ptr<Payload>& payload)
{
    if (!payload)
        payload.reset(new Payload);
    return *payload;
}

template <class Payload>
bool KestWritePayload(const std::unique_ptr<Payload>& payload, IWriter* writer)
{
    return writer && payload && payload->Write(writer);
}

// A read starts from an empty payload, so nothing read before survives.
template <class Payload>
bool KestReadPayload(std::unique_ptr<Payload>& payload, IReader* reader)
{
    if (!reader)
        return false;
    payload.reset(new Payload);
    return payload->Read(reader);
}
