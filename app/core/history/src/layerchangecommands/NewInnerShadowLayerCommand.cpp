/*
 * Runs the base commit step, then saves the panel's selection again with each row lowered by one,
 * replacing the rows saved before.
 */
#include "NewInnerShadowLayerCommand.h"

NewInnerShadowLayerCommand::NewInnerShadowLayerCommand(KTDocumentModel* model, QItemSelectionModel* selectionModel,
                                                       bool firstRedo)
    : NewLayerCommand(model, selectionModel, firstRedo)
{
}

void NewInnerShadowLayerCommand::EndTransaction(KestCommandData* data)
{
    NewLayerCommand::EndTransaction(data);
    SaveInnerShadowSelection();
}
