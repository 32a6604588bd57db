#pragma once

// The fill of a colour-fill layer: a solid colour (SolidColorFillLayerData)
// or a gradient (GradientFillLayerData). The document takes over the object
// handed to InsertFillLayer and shares it between copies of the layer.

class FillLayerDataBase
{
public:
    FillLayerDataBase() = default;
    FillLayerDataBase(const FillLayerDataBase&) = default;
    FillLayerDataBase& operator=(const FillLayerDataBase&) = default;
    virtual ~FillLayerDataBase();

    // 0 solid colour, 1 gradient.
    virtual int GetFillType() const = 0;
};
