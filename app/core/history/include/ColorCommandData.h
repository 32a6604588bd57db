#pragma once

// What a colour label change recorded: the layers' indexes and the one
// label they all get. The labels they had before live in the command.

#include "KestCommandData.h"

#include <QColor>
#include <QList>

#include <memory>

class ColorCommandData : public KestCommandData
{
public:
    ColorCommandData();
    ColorCommandData(QList<int> layerIndexes, const QColor& color);
    ~ColorCommandData() override;

    // An empty list and a transparent colour without a payload.
    QList<int> GetLayerIndexes() const;
    QColor GetColor() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;
    std::unique_ptr<Payload> m_payload;
};
