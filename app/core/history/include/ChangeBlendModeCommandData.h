#pragma once

// What a change of one layer's blend mode recorded: the mode before the
// edit, the mode after it (the document's layer blend modes, 100 for a
// pass-through group) and the layer's index in the flat layer table.

#include "KestCommandDataType.h"
#include "KestValueChangeData.h"

class ChangeBlendModeCommandData : public KestValueChangeData<unsigned int, KestDataType_ChangeBlendModeCommandData>
{
public:
    void SetOldMode(unsigned int mode) { SetOldValue(mode); }
    void SetNewMode(unsigned int mode) { SetNewValue(mode); }
    void SetLayerNuber(unsigned int layer) { SetLayer(layer); }
    bool GetOldMode(unsigned int& mode) const { return GetOldValue(mode); }
    bool GetNewMode(unsigned int& mode) const { return GetNewValue(mode); }
    bool GetLayerNumber(unsigned int& layer) const { return GetLayer(layer); }
};
