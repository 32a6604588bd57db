#pragma once

// What a renaming of a layer recorded: the old name, the new name and the
// layer's index in the flat layer table.

#include "KestCommandDataType.h"
#include "KestValueChangeData.h"

#include <QString>

class LayerNameChangeCommandData : public KestValueChangeData<QString, KestDataType_LayerNameChangeCommandData>
{
public:
    void SetOldName(const QString& name) { SetOldValue(name); }
    void SetNewName(const QString& name) { SetNewValue(name); }
    void SetLayerID(unsigned int layer) { SetLayer(layer); }
    bool GetOldName(QString& name) const { return GetOldValue(name); }
    bool GetNewName(QString& name) const { return GetNewValue(name); }
    bool GetLayerID(unsigned int& layer) const { return GetLayer(layer); }
};
