#pragma once

// What the style panel records when the model has moved one effect of the
// layer style by drag and drop: the source row and the destination row as
// the model reports them (the destination counts rows with the effect still
// at its source), the effect's UID, its data block and its enabled flag.

#include "KTStyleEffectData.h"

class KTStyleEffectMoveCommandData : public KTStyleEffectData
{
public:
    KTStyleEffectMoveCommandData();

    void SetSourceRow(int row);
    int GetSourceRow() const;
    void SetDestinationRow(int row);
    int GetDestinationRow() const;

    unsigned int GetDataType() const override;
};
