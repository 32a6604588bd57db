#pragma once

// Adds one empty raster layer or one text layer (LayerCreateCommandData) at
// its index under undo, and deletes it again on undo; the layers panel's
// selection follows (SelectionData). Every redo creates the layer: a text
// layer with its settings, the identity transformation and its image.

#include "KestCommand.h"

class KTDocumentInterface;

class LayerCreateCommand : public KestCommand
{
public:
    // flag: kept and never read.
    LayerCreateCommand(KTDocumentInterface* document, bool flag);
    ~LayerCreateCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    bool m_flag;
};
