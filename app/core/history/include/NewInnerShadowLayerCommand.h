#pragma once

// The inner shadow filter's new-layer command: the filter has put its
// result in a new layer above the selected one, so the push remembers every
// selected row minus one for undo.

#include "NewLayerCommand.h"

class NewInnerShadowLayerCommand : public NewLayerCommand
{
public:
    NewInnerShadowLayerCommand(KTDocumentModel* model, QItemSelectionModel* selectionModel, bool firstRedo);

    void EndTransaction(KestCommandData* data) override;
};
