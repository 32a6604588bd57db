#pragma once

// Adds one empty raster layer or one text layer (LayerCreateCommandData) at
// its index under undo, and deletes it again on undo; the layers panel's
// selection follows (SelectionData). Every redo creates the layer: a text
// layer with its settings, the identity transformation and its image. An
// index outside the layer table (0, the cache layer, or past the bottom) is
// refused: that redo logs it and changes and steps nothing, and neither does
// its undo.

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
    // The last redo made the layer.
    bool m_created = false;
};
