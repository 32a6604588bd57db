#pragma once

// A seam for tests: what the installed decoder answers about its build, and
// a factory that makes doubles instead of decoders. Both stay until reset.

class crudoClass;

namespace crudoTesting {

struct Capabilities
{
    bool extendedParams = true;
    bool progressHandler = true;
    bool thumbnail = true;
};

void SetCapabilities(const Capabilities& capabilities);
// Null restores the real decoder.
void SetFactory(crudoClass* (*factory)());
void Reset();

} // namespace crudoTesting
