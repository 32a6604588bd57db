#include "VLToolTables.h"

#include "ImageMenuModalTool.h"
#include "KTMenuModalTool.h"
#include "MoveTool.h"
#include "TransformationTool.h"
#include "VLOldPluginWrapper.h"
#include "VLCropTool.h"
#include "VLDocumentIO.h"
#include "VLLassoAndPolygonTools.h"
#include "VLSelectionTool.h"

const std::vector<VLGeneralToolRow>& VLWorkshopGeneralTools()
{
    static const std::vector<VLGeneralToolRow> rows = {
        {"Document I/O", []() -> VLGeneralTool* { return new VLDocumentIO; }},
        {"Move tool", []() -> VLGeneralTool* { return new MoveTool; }},
        {"VLSelectionTool", []() -> VLGeneralTool* { return new VLSelectionTool; }},
        {"VLLassoAndPolygonTools", []() -> VLGeneralTool* { return new VLLassoAndPolygonTools; }},
        {"Crop tool", []() -> VLGeneralTool* { return new VLCropTool; }},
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
        {"Transform tool",
         [] {
             return new VLOldPluginWrapper(TransformationTool::Instance(), QStringLiteral("Transform tool"),
                                           QStringLiteral("{B0000000-0000-0000-0000-000000000017}"));
         }},
    };
    return rows;
}
