#pragma once

// What a pixel change of one layer's mask recorded: the same values as a
// layer's change, for the mask (LayerPaintCommandData).

#include "LayerPaintCommandData.h"

class LayerMaskPaintCommandData : public LayerPaintCommandData
{
public:
    unsigned int GetDataType() const override;
};
