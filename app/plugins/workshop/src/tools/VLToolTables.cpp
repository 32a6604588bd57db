#include "VLToolTables.h"

#include "GradientTool.h"
#include "ImageMenuModalTool.h"
#include "KTFillTool.h"
#include "VLColorRangeSelect.h"
#include "KTMenuModalTool.h"
#include "TransformationTool.h"
#include "VLOldPluginWrapper.h"
#include "KTViewTool.h"
#include "VLAdjustmentLayerMenu.h"
#include "VLColorFill.h"
#include "VLCropTool.h"
#include "VLDocumentIO.h"
#include "VLFillCanTool.h"
#include "VLLassoAndPolygonTools.h"
#include "VLMagicWandTool.h"
#include "VLQuickSelectionTool.h"
#include "VLSelectionTool.h"

const std::vector<VLGeneralToolRow>& VLWorkshopGeneralTools()
{
    static const std::vector<VLGeneralToolRow> rows = {
        {"Document I/O", []() -> VLGeneralTool* { return new VLDocumentIO; }},
        {"VLSelectionTool", []() -> VLGeneralTool* { return new VLSelectionTool; }},
        {"VLLassoAndPolygonTools", []() -> VLGeneralTool* { return new VLLassoAndPolygonTools; }},
        {"Crop tool", []() -> VLGeneralTool* { return new VLCropTool; }},
        {"VLFillCanTool", []() -> VLGeneralTool* { return new VLFillCanTool; }},
        {"Gradient tool", []() -> VLGeneralTool* { return new GradientTool; }},
        {"Color fill layer menu", []() -> VLGeneralTool* { return new VLColorFill; }},
        {"Adjustment layer menu", []() -> VLGeneralTool* { return new VLAdjustmentLayerMenu; }},
        {"VLQuickSelectionTool", []() -> VLGeneralTool* { return new VLQuickSelectionTool; }},
        {"VLMagicWandTool", []() -> VLGeneralTool* { return new VLMagicWandTool; }},
        {"VLColorRangeSelect", []() -> VLGeneralTool* { return new VLColorRangeSelect; }},
    };
    return rows;
}

const std::vector<VLBasicToolRow>& VLEssentialsBasicTools()
{
    static const std::vector<VLBasicToolRow> rows = {
        {"Fill tool",
         [] {
             return new KTViewTool(new KTFillTool, QStringLiteral("Fill tool"),
                                   QStringLiteral("{B0000000-0000-0000-0000-000000000030}"));
         }},
        {"Image menu",
         [] {
             return new KTMenuModalTool(new ImageMenuModalTool, QStringLiteral("Image menu"),
                                        QStringLiteral("{B0000000-0000-0000-0000-000000000028}"));
         }},
        {"Transform tool",
         [] {
             return new VLOldPluginWrapper(TransformationTool::Instance(), QStringLiteral("Transform tool"),
                                           QStringLiteral("{B0000000-0000-0000-0000-000000000017}"));
         }},
    };
    return rows;
}
