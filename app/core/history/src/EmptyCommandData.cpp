/*
 * Carries no payload, so writing and reading both succeed without touching the stream.
 */
#include "EmptyCommandData.h"

bool EmptyCommandData::Serialize(IWriter*)
{
    return true;
}

bool EmptyCommandData::Deserialize(IReader*)
{
    return true;
}

void EmptyCommandData::ReleaseSerializeData()
{
}

unsigned int EmptyCommandData::GetDataType() const
{
    return KestDataType_EmptyCommandData;
}
