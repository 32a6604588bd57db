#pragma once

// What a change of an adjustment layer's parameters recorded: the session
// blob of the layer's adjustment before the edit and after it (opaque bytes
// that belong to the adjustment) and the layer's index in the flat layer
// table. The new parameters are read from the adjustment at the commit.

#include "KestCommandDataType.h"
#include "KestValueChangeData.h"

#include <QByteArray>

class AdjustmentChangeCommandData
    : public KestValueChangeData<QByteArray, KestDataType_AdjustmentChangeCommandData>
{
public:
    void SetPrevParams(const QByteArray& params) { SetOldValue(params); }
    void SetNewParams(const QByteArray& params) { SetNewValue(params); }
    void SetLayerID(unsigned int layer) { SetLayer(layer); }
    bool GetPrevParams(QByteArray& params) const { return GetOldValue(params); }
    bool GetNewParams(QByteArray& params) const { return GetNewValue(params); }
    bool GetLayerID(unsigned int& layer) const { return GetLayer(layer); }
};
