#pragma once

// A change of the pixels of one layer, under undo: brush strokes, fills,
// pasted pixels, adjustments and filters applied to a layer. Redo copies the
// recorded new pixels into the layer, undo the old ones back; a change that
// reached beyond the layer grows it on redo and shrinks it back on undo.
//
// A caller that has already changed the layer passes the first-redo flag
// false: the push then only announces the change. Layers without pixels of
// their own (adjustment and group layers) are refused with a log line.

#include "KestCommand.h"

class KTDocumentInterface;

class LayerPaintCommand : public KestCommand
{
public:
    // flag: false when the change is already in the document.
    LayerPaintCommand(KTDocumentInterface* document, bool flag);
    ~LayerPaintCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    bool m_firstRedo;
};
