#pragma once

// Deletes a layer's mask under undo (LayerMaskRemoveCommandData); undo puts
// it back with its pixels, offset, type, enabled state and link. Every redo
// records whether the mask was linked before it deletes it.

#include "KestCommand.h"

class KTDocumentInterface;

class LayerMaskRemoveCommand : public KestCommand
{
public:
    // flag: kept and never read.
    LayerMaskRemoveCommand(KTDocumentInterface* document, bool flag);
    ~LayerMaskRemoveCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    bool m_flag;
};
