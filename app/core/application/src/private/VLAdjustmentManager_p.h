/*
 * Holds the registry of adjustments on behalf of the manager.
 */
#pragma once

#include "VLIdentifierRegistry_p.h"

class VLAdjustment;

class VLAdjustmentManagerPrivate
{
public:
    VLIdentifierRegistry<VLAdjustment> registry;
};
