/*
 * Takes the rows to restore on undo from layer indices handed in beforehand, not from the panel's
 * current selection.
 */
#include "NewTextLayerCommand.h"

NewTextLayerCommand::NewTextLayerCommand(KTDocumentModel* model, QItemSelectionModel* selectionModel, bool firstRedo)
    : NewLayerCommand(model, selectionModel, firstRedo)
{
}

void NewTextLayerCommand::SetSelectionForTextLayer(const QList<unsigned int>& indices)
{
    m_textLayerSelection = indices;
}

void NewTextLayerCommand::SaveSelection()
{
    SetSelectedRows(m_textLayerSelection);
}
