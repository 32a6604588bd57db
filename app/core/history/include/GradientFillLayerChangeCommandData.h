#pragma once

// A new gradient for a gradient fill layer: the gradient before and after
// (all eight fields) and the layer. Written as layer index, then each
// gradient as base line, additional value, stop count, stops, style, angle,
// scale, reverse and draw outside.

#include "KestCommandData.h"

#include <memory>

class GradientFillLayerData;

class GradientFillLayerChangeCommandData : public KestCommandData
{
public:
    GradientFillLayerChangeCommandData();
    ~GradientFillLayerChangeCommandData() override;

    void SetLayerID(unsigned int index);
    bool GetLayerID(unsigned int& index) const;
    void SetPrevData(const GradientFillLayerData& gradient);
    bool GetPrevData(GradientFillLayerData& gradient) const;
    void SetNewData(const GradientFillLayerData& gradient);
    bool GetNewData(GradientFillLayerData& gradient) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
