#include "VLToolTables.h"

#include "ImageMenuModalTool.h"
#include "KTMenuModalTool.h"
#include "VLBlurTool.h"
#include "VLBrushTool.h"
#include "VLBurnTool.h"
#include "VLCropTool.h"
#include "VLDocumentIO.h"
#include "VLDodgeTool.h"
#include "VLEraserTool.h"
#include "VLHealingBrushTool.h"
#include "VLLassoAndPolygonTools.h"
#include "VLLiquifyTool.h"
#include "VLSelectionTool.h"
#include "VLSpotHealingTool.h"
#include "VLStampTool.h"

const std::vector<VLGeneralToolRow>& VLWorkshopGeneralTools()
{
    static const std::vector<VLGeneralToolRow> rows = {
        {"Document I/O", []() -> VLGeneralTool* { return new VLDocumentIO; }},
        {"VLSelectionTool", []() -> VLGeneralTool* { return new VLSelectionTool; }},
        {"VLLassoAndPolygonTools", []() -> VLGeneralTool* { return new VLLassoAndPolygonTools; }},
        {"Crop tool", []() -> VLGeneralTool* { return new VLCropTool; }},
        {"Brush Tool", []() -> VLGeneralTool* { return new VLBrushTool; }},
        {"Eraser Tool", []() -> VLGeneralTool* { return new VLEraserTool; }},
        {"Blur Tool", []() -> VLGeneralTool* { return new VLBlurTool; }},
        {"Dodge Tool", []() -> VLGeneralTool* { return new VLDodgeTool; }},
        {"Burn Tool", []() -> VLGeneralTool* { return new VLBurnTool; }},
        {"Spot Healing Tool", []() -> VLGeneralTool* { return new VLSpotHealingTool; }},
        {"Healing Brush Tool", []() -> VLGeneralTool* { return new VLHealingBrushTool; }},
        {"Stamp Tool", []() -> VLGeneralTool* { return new VLStampTool; }},
        {"Liquify Tool", []() -> VLGeneralTool* { return new VLLiquifyTool; }},
    };
    return rows;
}

const std::vector<VLBasicToolRow>& VLEssentialsBasicTools()
{
    static const std::vector<VLBasicToolRow> rows = {
        {"Image menu",
         [] {
             return new KTMenuModalTool(new ImageMenuModalTool, QStringLiteral("Image menu"),
                                        QStringLiteral("{B0000000-0000-0000-0000-000000000028}"));
         }},
    };
    return rows;
}
