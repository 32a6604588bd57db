#pragma once

// The new-layer record of a colour-fill layer filled with one colour (fill
// type 0). Written as the colour ("#AARRGGBB"), then the base record; the
// fill type follows from the class.

#include "NewLayerData.h"

class NewSolidColorFillLayerData : public NewLayerData
{
public:
    NewSolidColorFillLayerData();
    ~NewSolidColorFillLayerData() override;

    // The fill type: 0, or -1 without payload.
    int GetType() const;
    // The fill colour (hiding NewLayerData's colour label of the same
    // name; reach the label through NewLayerData::). Invalid without payload.
    void SetColor(const QColor& color);
    QColor GetColor() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_fill;
};
