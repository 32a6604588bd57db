/*
 * Two ordered tables pair a tool's name with a function that makes it: one for tools built on
 * VLGeneralTool, the other for tools that need an adapter around them. Reading a table makes no
 * tool; calling a row's function does. VLWorkshop::Initialize walks the general table from top to
 * bottom, so the row order is also the order in which tools are registered, initialised and have
 * their settings loaded. A row's name serves the log when its tool could not be made and so cannot
 * name itself.
 */
#include "VLToolTables.h"

#include "GradientTool.h"
#include "ClipboardTool.h"
#include "ImageMenuModalTool.h"
#include "KTFillTool.h"
#include "VLColorRangeSelect.h"
#include "KTMenuModalTool.h"
#include "MoveTool.h"
#include "TransformationTool.h"
#include "VLOldPluginWrapper.h"
#include "KTViewTool.h"
#include "VLAdjustmentLayerMenu.h"
#include "VLBlurTool.h"
#include "VLBrushTool.h"
#include "VLBurnTool.h"
#include "TextTool_p.h"
#include "ColorSampler_p.h"
#include "Ruler_p.h"
#include "VLColorPickerTool.h"
#include "VLGuidesTool.h"
#include "VLCropTool.h"
#include "VLZoomTool.h"
#include "VLDocumentIO.h"
#include "VLPlaceEmbeddedLayer.h"
#include "VLDodgeTool.h"
#include "VLEraserTool.h"
#include "VLColorFill.h"
#include "VLFillCanTool.h"
#include "VLHealingBrushTool.h"
#include "VLLassoAndPolygonTools.h"
#include "VLMagicWandTool.h"
#include "VLQuickSelectionTool.h"
#include "VLRedEyeCorrection.h"
#include "VLLiquifyTool.h"
#include "SelectionMenuTool.h"
#include "VLSelectionTool.h"
#include "VLSpotHealingTool.h"
#include "VLStampTool.h"

// The table is built on the first call and lives until the program ends, so the returned reference
// may be kept. A row's function returns a new object that the caller owns: VLWorkshop deletes it
// in LeaveOut or Release.
const std::vector<VLGeneralToolRow>& VLWorkshopGeneralTools()
{
    // The fill menu's row has to stay before the adjustment menu's. Both add entries to the same
    // menu of the layers panel from their Initialize, and this order puts Solid Color, Gradient
    // and their separator above the adjustments.
    static const std::vector<VLGeneralToolRow> rows = {
        {"Document I/O", []() -> VLGeneralTool* { return new VLDocumentIO; }},
        {"Move tool", []() -> VLGeneralTool* { return new MoveTool; }},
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
        {"Brush Tool", []() -> VLGeneralTool* { return new VLBrushTool; }},
        {"Eraser Tool", []() -> VLGeneralTool* { return new VLEraserTool; }},
        {"Blur Tool", []() -> VLGeneralTool* { return new VLBlurTool; }},
        {"Dodge Tool", []() -> VLGeneralTool* { return new VLDodgeTool; }},
        {"Burn Tool", []() -> VLGeneralTool* { return new VLBurnTool; }},
        {"Spot Healing Tool", []() -> VLGeneralTool* { return new VLSpotHealingTool; }},
        {"Healing Brush Tool", []() -> VLGeneralTool* { return new VLHealingBrushTool; }},
        {"RedEye", []() -> VLGeneralTool* { return new VLRedEyeCorrection; }},
        {"Stamp Tool", []() -> VLGeneralTool* { return new VLStampTool; }},
        {"Liquify Tool", []() -> VLGeneralTool* { return new VLLiquifyTool; }},
        {"Color picker", []() -> VLGeneralTool* { return new VLColorPickerTool; }},
        {"Zoom tool", []() -> VLGeneralTool* { return new VLZoomTool; }},
    };
    return rows;
}

// Each row wraps a tool in one of three adapters, KTViewTool, KTMenuModalTool or
// VLOldPluginWrapper, and gives it a name and an id in braces. The name is written twice, as the
// row's name and as the adapter's argument, so a change has to be made in both places. The ids
// differ from row to row, and a new row needs one of its own.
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
             // The tool comes from Instance() where the other rows use new, so this function makes
             // only the wrapper and has no fresh tool of its own to hand over.
             return new VLOldPluginWrapper(TransformationTool::Instance(), QStringLiteral("Transform tool"),
                                           QStringLiteral("{B0000000-0000-0000-0000-000000000017}"));
         }},
        {"Selection menu",
         [] {
             return new VLOldPluginWrapper(new SelectionMenuTool, QStringLiteral("Selection menu"),
                                           QStringLiteral("{B0000000-0000-0000-0000-000000000023}"));
         }},
        {"Clipboard",
         [] {
             return new VLOldPluginWrapper(new ClipboardTool, QStringLiteral("Clipboard"),
                                           QStringLiteral("{B0000000-0000-0000-0000-000000000027}"));
         }},
        {"Text tool",
         [] {
             // TextToolPrivate is itself the object handed to the adapter, as ColorSamplerPrivate
             // and RulerPrivate are below, hence the _p.h headers among the includes.
             return new KTViewTool(new TextToolPrivate, QStringLiteral("Text tool"),
                                   QStringLiteral("{B0000000-0000-0000-0000-000000000011}"));
         }},
        {"Color sampler",
         [] {
             return new KTViewTool(new ColorSamplerPrivate, QStringLiteral("Color sampler"),
                                   QStringLiteral("{B0000000-0000-0000-0000-000000000015}"));
         }},
        {"Ruler tool",
         [] {
             return new KTViewTool(new RulerPrivate, QStringLiteral("Ruler tool"),
                                   QStringLiteral("{B0000000-0000-0000-0000-000000000016}"));
         }},
        {"Guides",
         [] {
             return new VLOldPluginWrapper(new VLGuidesTool, QStringLiteral("Guides"),
                                           QStringLiteral("{B0000000-0000-0000-0000-000000000029}"));
         }},
        {"Place Embedded",
         [] {
             return new VLOldPluginWrapper(new VLPlaceEmbeddedLayer, QStringLiteral("Place Embedded"),
                                           QStringLiteral("{B0000000-0000-0000-0000-000000000031}"));
         }},
    };
    return rows;
}
