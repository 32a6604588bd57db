#include "WarpSelectionCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "KestLoggedExceptions.h"
#include "KestSelectionSupport.h"
#include "WarpSelectionCommandData.h"

namespace {

WarpSelectionCommandData* WarpData(KestCommandData* data)
{
    if (!data || data->GetDataType() != KestDataType_WarpSelectionCommandData)
        return nullptr;
    return static_cast<WarpSelectionCommandData*>(data);
}

} // namespace

WarpSelectionCommand::WarpSelectionCommand(KTDocumentInterface* document)
    : m_document(document)
{
}

WarpSelectionCommand::~WarpSelectionCommand() = default;

void WarpSelectionCommand::RedoExecute(KestCommandData* data)
{
    WarpSelectionCommandData* warp = WarpData(data);
    if (!warp || !m_document)
        return;
    KestWaitCursor cursor;
    KestLogAndPassOn(__FILE__, __LINE__, [&] {
        VLImageRGBA32 mask;
        QPoint offset;
        if (!warp->GetRedoImage(mask, offset))
            return;
        KestInstallSelection(m_document, mask, offset);
        KestStepDocumentState(m_document, +1);
    });
}

void WarpSelectionCommand::UndoExecute(KestCommandData* data)
{
    WarpSelectionCommandData* warp = WarpData(data);
    if (!warp || !m_document)
        return;
    KestWaitCursor cursor;
    KestLogAndPassOn(__FILE__, __LINE__, [&] {
        VLImageRGBA32 mask;
        QPoint offset;
        if (!warp->GetUndoImage(mask, offset))
            return;
        KestInstallSelection(m_document, mask, offset);
        KestStepDocumentState(m_document, -1);
    });
}
