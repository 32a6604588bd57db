#pragma once

// The root of the filter plug-in: creates the filter objects in their
// order, then their menu actions and the base sessions of the dialog
// filters.

#include <VLIPluginContainer.h>
#include <VLPluginContainer.h>

class KTImageFilter : public VLPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "filters/1.0")
    Q_INTERFACES(VLIPluginContainer)

public:
    void Initialize() override;
    void Release() override;
    void OnUIReady() override {}
};
