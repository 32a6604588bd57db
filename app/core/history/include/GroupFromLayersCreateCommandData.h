#pragma once

// A group to wrap around layers, as the layers panel records it: the
// group's name, blend mode (100: pass-through), colour label, opacity, its
// index when no layers are listed, the layers to group as indices in the
// reordered table, and the new order of the whole table that brings them
// together (entry i: the index before reordering of the layer that goes to
// index i). Written in that order, the colour as "#AARRGGBB" and each list
// as its count (int) and entries.
//
// Without a payload the getters answer an empty name, 0, an invalid colour,
// 1.0, 0 and empty lists.

#include "KestCommandData.h"

#include <QColor>
#include <QList>
#include <QString>

#include <memory>

class GroupFromLayersCreateCommandData : public KestCommandData
{
public:
    // An invalid colour is stored as transparent (no label).
    GroupFromLayersCreateCommandData(const QString& name, int blendMode, const QColor& color, double opacity,
                                     const QList<unsigned int>& layerIndexes, const QList<unsigned int>& layerSequence,
                                     unsigned int position);
    ~GroupFromLayersCreateCommandData() override;

    QString GetName() const;
    int GetBlendingMode() const;
    QColor GetColor() const;
    double GetOpacity() const;
    unsigned int GetPosition() const;
    QList<unsigned int> GetLayerIndexes() const;
    QList<unsigned int> GetLayerSequence() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
