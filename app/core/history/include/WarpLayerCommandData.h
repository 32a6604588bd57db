#pragma once

// What a free transform or warp of a whole layer recorded: the values of a
// mask's warp (WarpMaskCommandData) for the layer's image, and for a text
// layer its text transform before and after.

#include "WarpMaskCommandData.h"

class QTransform;

class WarpLayerCommandData : public WarpMaskCommandData
{
public:
    void SetUndoTextTransform(const QTransform& transform);
    void SetRedoTextTransform(const QTransform& transform);
    // False without a payload.
    bool GetUndoTextTransform(QTransform& transform) const;
    bool GetRedoTextTransform(QTransform& transform) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    unsigned int GetDataType() const override;
};
