#pragma once

// The text tool's new-layer command: undo selects the layers its caller
// named instead of the panel's selection at the push.

#include "NewLayerCommand.h"

class NewTextLayerCommand : public NewLayerCommand
{
public:
    NewTextLayerCommand(KTDocumentModel* model, QItemSelectionModel* selectionModel, bool firstRedo);

    // Layer indices.
    void SetSelectionForTextLayer(const QList<unsigned int>& indices);

protected:
    void SaveSelection() override;

private:
    QList<unsigned int> m_textLayerSelection;
};
