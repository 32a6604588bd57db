#pragma once

// A new solid colour for a colour-fill layer: the colour before and after
// and the layer. Written as previous colour, new colour ("#AARRGGBB" each)
// and layer index.

#include "KestCommandData.h"

#include <memory>

class QColor;

class ColorFillLayerChangeCommandData : public KestCommandData
{
public:
    ColorFillLayerChangeCommandData();
    ~ColorFillLayerChangeCommandData() override;

    void SetLayerID(unsigned int index);
    bool GetLayerID(unsigned int& index) const;
    void SetPrevColor(const QColor& color);
    bool GetPrevColor(QColor& color) const;
    void SetNewColor(const QColor& color);
    bool GetNewColor(QColor& color) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
