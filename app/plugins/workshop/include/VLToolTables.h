#pragma once

// The creation-order tables of the two tool containers: one row per tool,
// made, initialised and loaded in table order. Later tools add their rows
// to src/tools/VLToolTables.cpp; the general tools keep VLColorFill before
// VLAdjustmentLayerMenu, so the fill-layer entries come first in the
// layers panel's adjustment-layer menu.

#include <functional>
#include <vector>

class VLGeneralTool;
class VLPlugin;

struct VLGeneralToolRow
{
    const char* name;
    std::function<VLGeneralTool*()> create;
};

// A basic tool comes as its plug-in object (KTViewTool, KTMenuModalTool,
// VLOldPluginWrapper), which implements the basic-tool interfaces.
struct VLBasicToolRow
{
    const char* name;
    std::function<VLPlugin*()> create;
};

const std::vector<VLGeneralToolRow>& VLWorkshopGeneralTools();
const std::vector<VLBasicToolRow>& VLEssentialsBasicTools();
