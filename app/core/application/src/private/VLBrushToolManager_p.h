#pragma once

#include "VLIdentifierRegistry_p.h"

class VLBrushPlugin;

class VLBrushToolManagerPrivate
{
public:
    VLIdentifierRegistry<VLBrushPlugin> registry;
    // GUI thread only, so outside the registry's mutex.
    VLBrushPlugin* mainBrushPlugin = nullptr;
};
