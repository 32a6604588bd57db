/*
 * Narrows a general command record to the copy-move type by comparing its type code before the
 * static_cast, so a null or foreign record comes back as null.
 */
#include "SelectionCopyMoveCommand.h"

#include "KestCommandDataType.h"
#include "SelectionCopyMoveCommandData.h"

SelectionCopyMoveCommand::SelectionCopyMoveCommand(KTDocumentInterface* document)
    : m_document(document)
{
}

SelectionCopyMoveCommand::~SelectionCopyMoveCommand() = default;

SelectionCopyMoveCommandData* SelectionCopyMoveCommand::data_cast(KestCommandData* data)
{
    if (!data || data->GetDataType() != KestDataType_SelectionCopyMoveCommandData)
        return nullptr;
    return static_cast<SelectionCopyMoveCommandData*>(data);
}

void SelectionCopyMoveCommand::RedoExecute(KestCommandData* data)
{
    data_cast(data);
}

void SelectionCopyMoveCommand::UndoExecute(KestCommandData* data)
{
    data_cast(data);
}
