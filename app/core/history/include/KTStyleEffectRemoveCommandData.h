#pragma once

// What the style panel records when it removes one effect from the layer
// style: the row, the effect's UID, its data block and its enabled flag.

#include "KTStyleEffectData.h"

class KTStyleEffectRemoveCommandData : public KTStyleEffectData
{
public:
    KTStyleEffectRemoveCommandData();

    void SetRow(int row);
    int GetRow() const;

    unsigned int GetDataType() const override;
};
