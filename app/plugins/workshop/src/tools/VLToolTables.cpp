#include "VLToolTables.h"

#include "ImageMenuModalTool.h"
#include "KTMenuModalTool.h"
#include "KTViewTool.h"
#include "TextTool_p.h"
#include "VLCropTool.h"
#include "VLDocumentIO.h"
#include "VLLassoAndPolygonTools.h"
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
        {"Text tool",
         [] {
             return new KTViewTool(new TextToolPrivate, QStringLiteral("Text tool"),
                                   QStringLiteral("{B0000000-0000-0000-0000-000000000011}"));
         }},
    };
    return rows;
}
