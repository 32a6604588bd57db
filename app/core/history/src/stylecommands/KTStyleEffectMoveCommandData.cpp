/*
 * Maps the source and destination of a move onto the shared effect record. Passing true makes the
 * destination part of the serialized form, which the move command needs in both directions.
 */
#include "KTStyleEffectMoveCommandData.h"

#include "KestCommandDataType.h"

KTStyleEffectMoveCommandData::KTStyleEffectMoveCommandData()
    : KTStyleEffectData(true)
{
}

void KTStyleEffectMoveCommandData::SetSourceRow(int row)
{
    SetRowValue(row);
}

int KTStyleEffectMoveCommandData::GetSourceRow() const
{
    return RowValue();
}

void KTStyleEffectMoveCommandData::SetDestinationRow(int row)
{
    SetDestinationValue(row);
}

int KTStyleEffectMoveCommandData::GetDestinationRow() const
{
    return DestinationValue();
}

unsigned int KTStyleEffectMoveCommandData::GetDataType() const
{
    return KestDataType_KTStyleEffectMoveCommandData;
}
