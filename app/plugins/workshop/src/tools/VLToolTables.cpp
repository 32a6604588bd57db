#include "VLToolTables.h"

#include "ClipboardTool.h"
#include "ImageMenuModalTool.h"
#include "KTMenuModalTool.h"
#include "VLCropTool.h"
#include "VLDocumentIO.h"
#include "VLLassoAndPolygonTools.h"
#include "SelectionMenuTool.h"
#include "VLOldPluginWrapper.h"
#include "VLSelectionTool.h"

const std::vector<VLGeneralToolRow>& VLWorkshopGeneralTools()
{
    static const std::vector<VLGeneralToolRow> rows = {
        {"Document I/O", []() -> VLGeneralTool* { return new VLDocumentIO; }},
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
    };
    return rows;
}
