#pragma once

// The layers to make clipping masks, and every clipping mask of the document
// when the last redo began, which undo puts back as the whole clipping
// state. Written as the count of layers (unsigned), the layers, the count of
// the recorded masks (unsigned) and the masks.

#include "KestCommandData.h"

#include <QList>

#include <memory>

class ClippingMaskCreateCommandData : public KestCommandData
{
public:
    explicit ClippingMaskCreateCommandData(const QList<unsigned int>& layers);
    ~ClippingMaskCreateCommandData() override;

    // False without payload.
    bool GetSelLayerIdxs(QList<unsigned int>& layers) const;
    void SetUndoClippingMaskSequence(const QList<unsigned int>& sequence);
    bool GetUndoClippingMaskSequence(QList<unsigned int>& sequence) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
