#pragma once

// The layers whose clipping masks are to be released; after a redo, the
// layers that redo really released (the layers above the first one that
// rested on the same base are released with it). Written as the count (int)
// and the layers.

#include "KestCommandData.h"

#include <QList>

#include <memory>

class ClippingMaskRemoveCommandData : public KestCommandData
{
public:
    explicit ClippingMaskRemoveCommandData(const QList<unsigned int>& layers);
    ~ClippingMaskRemoveCommandData() override;

    // False without payload.
    bool GetSelLayerIdxs(QList<unsigned int>& layers) const;
    void SetSelLayerIdxs(const QList<unsigned int>& layers);

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    std::unique_ptr<QList<unsigned int>> m_layers;
};
