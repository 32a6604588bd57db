/*
 * Puts the selection at a recorded position on redo and undo, and brackets the live drag before
 * it. BeginTransaction steps the document state up, EndTransaction records where the selection
 * ended and steps it down, and the first RedoExecute steps it up again for the finished move.
 */
#include "SelectionMoveCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"
#include "SelectionMoveCommandData.h"

namespace {

SelectionMoveCommandData* MoveData(KestCommandData* data)
{
    if (!data || data->GetDataType() != KestDataType_SelectionMoveCommandData)
        return nullptr;
    return static_cast<SelectionMoveCommandData*>(data);
}

} // namespace

SelectionMoveCommand::SelectionMoveCommand(KTDocumentInterface* document)
    : m_document(document)
{
}

SelectionMoveCommand::~SelectionMoveCommand() = default;

void SelectionMoveCommand::BeginTransaction()
{
    // The live drag counts as a change while it goes on.
    if (m_document)
        KestStepDocumentState(m_document, +1);
}

void SelectionMoveCommand::EndTransaction(KestCommandData* data)
{
    if (!m_document) {
        KEST_LOG_DEBUG(QStringLiteral("No document."));
        return;
    }
    // Null or foreign data skips only the recording; the state is still stepped down to balance
    // BeginTransaction.
    if (SelectionMoveCommandData* move = MoveData(data))
        move->SetRedoPosition(m_document->GetSelectionGeometry().topLeft());
    // The first redo counts the step from here on.
    KestStepDocumentState(m_document, -1);
}

void SelectionMoveCommand::RedoExecute(KestCommandData* data)
{
    if (!m_document) {
        KEST_LOG_DEBUG(QStringLiteral("No document."));
        return;
    }
    QPoint position;
    SelectionMoveCommandData* move = MoveData(data);
    // Leaving here keeps both the selection and the document state as they were, so a redo that
    // moves nothing is not counted.
    if (!move || !move->RedoPosition(position)) {
        KEST_LOG_DEBUG(QStringLiteral("No redo data."));
        return;
    }
    m_document->MoveToSelection(position);
    KestStepDocumentState(m_document, +1);
}

void SelectionMoveCommand::UndoExecute(KestCommandData* data)
{
    if (!m_document) {
        KEST_LOG_DEBUG(QStringLiteral("No document."));
        return;
    }
    QPoint position;
    SelectionMoveCommandData* move = MoveData(data);
    // EndTransaction fills in only the redo side, so the undo position has to be put into the data
    // separately.
    if (!move || !move->UndoPosition(position)) {
        KEST_LOG_DEBUG(QStringLiteral("No undo data."));
        return;
    }
    m_document->MoveToSelection(position);
    KestStepDocumentState(m_document, -1);
}
