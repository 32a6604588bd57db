#pragma once

// The root of the adjustments plug-in: creates the adjustment objects in
// their order, then their Adjust-menu actions and the dialog sessions of
// those with a dialog; without a menu manager (the batch program) the
// adjustments still serve adjustment layers and effects.

#include <VLIPluginContainer.h>
#include <VLPluginContainer.h>

class ImageAdjustmentPlugin : public VLPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "adjustments/1.0")
    Q_INTERFACES(VLIPluginContainer)

public:
    void Initialize() override;
    void Release() override;
    // Connects the layers panel's mask "Invert" entry to Invert's mask road.
    void OnUIReady() override;
};
