#pragma once

// What the style panel records when it inserts one effect into the layer
// style: the row, the effect's UID, its data block and its enabled flag.

#include "KTStyleEffectData.h"

class KTStyleEffectInsertCommandData : public KTStyleEffectData
{
public:
    KTStyleEffectInsertCommandData();

    void SetRow(int row);
    int GetRow() const;

    unsigned int GetDataType() const override;
};
