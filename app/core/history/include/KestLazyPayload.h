#pragma once

// The lazily made payload of a command's data: nothing is allocated until
// the first value is set, and a value asked for before any was set is
// answered with false, the caller's variable left as it was.

#include <memory>

// The payload, made (default-initialised) on first use.
template <class Payload>
Payload& EnsurePayload(std::unique_ptr<Payload>& payload)
{
    if (!payload)
        payload.reset(new Payload);
    return *payload;
}

// Copies the payload's field into value; false while there is no payload.
template <class Payload, class Field, class Value>
bool ReadPayload(const std::unique_ptr<Payload>& payload, Field Payload::*field, Value& value)
{
    if (!payload)
        return false;
    value = (*payload).*field;
    return true;
}
