#pragma once

// What a move of layers and masks by one whole-pixel offset recorded: the
// offset, the layers that move, the layers whose masks move, and the text
// transformations the moved text layers take: one pair per layer where the
// caller gave it (text layers with different transformations each keep
// their own), and a common pair for every other moved layer.

#include "KestCommandData.h"

#include <QList>
#include <QPoint>
#include <QTransform>

#include <memory>

class MoveCommandData : public KestCommandData
{
public:
    MoveCommandData();
    ~MoveCommandData() override;

    void SetDelta(const QPoint& delta);
    bool GetDelta(QPoint& delta) const;
    void SetLayers(const QList<uint>& layers);
    bool GetLayers(QList<uint>& layers) const;
    void SetMasks(const QList<uint>& masks);
    bool GetMasks(QList<uint>& masks) const;

    // The common pair: what undo (old) and redo (new) set on a moved layer
    // that has no pair of its own.
    void SetTextLayerOldTransformation(const QTransform& transform);
    bool GetTextLayerOldTransformation(QTransform& transform) const;
    void SetTextLayerNewTransformation(const QTransform& transform);
    bool GetTextLayerNewTransformation(QTransform& transform) const;

    // One layer's own pair, set on it also when its mask moves with it.
    void SetTextLayerTransformations(uint layer, const QTransform& before, const QTransform& after);
    // False without payload or without a pair of the layer's own.
    bool GetTextLayerTransformations(uint layer, QTransform& before, QTransform& after) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
