#pragma once

// Gives a layer the mask its data computed (LayerMaskCreateCommandData)
// under undo; undo deletes the mask again. Pushed for a layer without a
// mask: the command records no earlier one, so a layer that has a mask keeps
// it, redo and undo leave it alone. The layers panel's selection is left
// alone.

#include "KestCommand.h"

class KTDocumentInterface;
class KTDocumentModel;

class LayerMaskCreateCommand : public KestCommand
{
public:
    // flag: kept and never read; model: kept, not used.
    LayerMaskCreateCommand(KTDocumentInterface* document, bool flag, KTDocumentModel* model);
    ~LayerMaskCreateCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    bool m_flag;
    KTDocumentModel* m_model;
    // The last redo found a mask on the layer and changed nothing.
    bool m_refused = false;
};
