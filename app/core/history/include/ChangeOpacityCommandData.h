#pragma once

// What a change of one layer's opacity recorded: the opacity before the
// edit, the opacity after it (0 to 1) and the layer's index in the flat
// layer table. The new value the caller gives is replaced at the commit by
// the value the layer then has.

#include "KestCommandDataType.h"
#include "KestValueChangeData.h"

class ChangeOpacityCommandData : public KestValueChangeData<double, KestDataType_ChangeOpacityCommandData>
{
public:
    void SetOldOpacity(double opacity) { SetOldValue(opacity); }
    void SetNewOpacity(double opacity) { SetNewValue(opacity); }
    void SetLayerNuber(unsigned int layer) { SetLayer(layer); }
    bool GetOldOpacity(double& opacity) const { return GetOldValue(opacity); }
    bool GetNewOpacity(double& opacity) const { return GetNewValue(opacity); }
    bool GetLayerNumber(unsigned int& layer) const { return GetLayer(layer); }
};
