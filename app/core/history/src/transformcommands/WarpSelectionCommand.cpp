/*
 * Redoes and undoes a selection warp by installing the recorded mask at its recorded offset. Both
 * directions run through Apply, which differs only in the pair it fetches and the sign of the
 * state step.
 */
#include "WarpSelectionCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "KestLoggedExceptions.h"
#include "KestSelectionSupport.h"
#include "WarpSelectionCommandData.h"

namespace {

WarpSelectionCommandData* WarpData(KestCommandData* data)
{
    // Null and data of another type both end as null here, so Apply needs a single test.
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
    Apply(data, true);
}

void WarpSelectionCommand::UndoExecute(KestCommandData* data)
{
    Apply(data, false);
}

void WarpSelectionCommand::Apply(KestCommandData* data, bool redo)
{
    WarpSelectionCommandData* warp = WarpData(data);
    if (!warp || !m_document)
        return;
    KestWaitCursor cursor;
    KestLogAndPassOn(__FILE__, __LINE__, [&] {
        VLImageRGBA32 mask;
        QPoint offset;
        // Without a recorded payload nothing is installed and the state is not stepped.
        if (!(redo ? warp->GetRedoImage(mask, offset) : warp->GetUndoImage(mask, offset)))
            return;
        KestInstallSelection(m_document, mask, offset);
        KestStepDocumentState(m_document, redo ? +1 : -1);
    });
}
