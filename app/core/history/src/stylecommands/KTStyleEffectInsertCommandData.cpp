/*
 * Names the shared effect record's row for an insertion and gives it its own type code; passing
 * false leaves the destination out of the serialized form.
 */
#include "KTStyleEffectInsertCommandData.h"

#include "KestCommandDataType.h"

KTStyleEffectInsertCommandData::KTStyleEffectInsertCommandData()
    : KTStyleEffectData(false)
{
}

void KTStyleEffectInsertCommandData::SetRow(int row)
{
    SetRowValue(row);
}

int KTStyleEffectInsertCommandData::GetRow() const
{
    return RowValue();
}

unsigned int KTStyleEffectInsertCommandData::GetDataType() const
{
    return KestDataType_KTStyleEffectInsertCommandData;
}
