#pragma once

#include <QtGlobal>

// The machine's memory status at the last query.
class VLMemInfo
{
public:
    bool valid = false;
    quint64 totalPhysical = 0;      // bytes
    quint64 availablePhysical = 0;  // bytes
    quint32 memoryLoad = 0;         // percent in use
};
