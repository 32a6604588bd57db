#pragma once

// The data of a command that changes one value of one layer (opacity, blend
// mode, adjustment parameters, name): the value before the change, the value
// after it and the layer's index in the flat layer table, in one payload
// written and read in that order. The named classes give the values their
// names; their getters answer false (the argument unchanged) without a
// payload, their setters make it.

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandData.h"
#include "KestLazyPayload.h"

#include <memory>

template <class Value, unsigned int Type>
class KestValueChangeData : public KestCommandData
{
public:
    bool Serialize(IWriter* writer) override
    {
        return writer && m_payload && writer->Write(m_payload->oldValue) && writer->Write(m_payload->newValue) &&
               writer->Write(m_payload->layer);
    }
    // Starts from an empty payload, so nothing read before survives.
    bool Deserialize(IReader* reader) override
    {
        if (!reader)
            return false;
        m_payload.reset(new Payload);
        return reader->Read(m_payload->oldValue) && reader->Read(m_payload->newValue) &&
               reader->Read(m_payload->layer);
    }
    void ReleaseSerializeData() override { m_payload.reset(); }
    unsigned int GetDataType() const override { return Type; }

protected:
    void SetOldValue(const Value& value) { EnsurePayload(m_payload).oldValue = value; }
    void SetNewValue(const Value& value) { EnsurePayload(m_payload).newValue = value; }
    void SetLayer(unsigned int layer) { EnsurePayload(m_payload).layer = layer; }
    bool GetOldValue(Value& value) const { return ReadPayload(m_payload, &Payload::oldValue, value); }
    bool GetNewValue(Value& value) const { return ReadPayload(m_payload, &Payload::newValue, value); }
    bool GetLayer(unsigned int& layer) const { return ReadPayload(m_payload, &Payload::layer, layer); }

private:
    struct Payload
    {
        Value oldValue{};
        Value newValue{};
        unsigned int layer = 0;
    };

    std::unique_ptr<Payload> m_payload;
};
