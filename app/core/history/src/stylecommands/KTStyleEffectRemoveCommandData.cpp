/*
 * Names the shared effect record's row for a removal and gives it its own type code; passing false
 * leaves the destination out of the serialized form.
 */
#include "KTStyleEffectRemoveCommandData.h"

#include "KestCommandDataType.h"

KTStyleEffectRemoveCommandData::KTStyleEffectRemoveCommandData()
    : KTStyleEffectData(false)
{
}

void KTStyleEffectRemoveCommandData::SetRow(int row)
{
    SetRowValue(row);
}

int KTStyleEffectRemoveCommandData::GetRow() const
{
    return RowValue();
}

unsigned int KTStyleEffectRemoveCommandData::GetDataType() const
{
    return KestDataType_KTStyleEffectRemoveCommandData;
}
