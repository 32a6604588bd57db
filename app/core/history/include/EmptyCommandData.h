#pragma once

// The data of a command that records nothing: nothing is written or read,
// and the payload it does not have is never released.

#include "KestCommandData.h"
#include "KestCommandDataType.h"

class EmptyCommandData : public KestCommandData
{
public:
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;
};
