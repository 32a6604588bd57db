#pragma once

// A change of the pixels of one layer's mask, under undo (mask painting,
// pasting into a mask, fills of a mask): as LayerPaintCommand, for the mask.
// Where the mask grows, the new area takes the mask's background: opaque
// black for a mask whose type is set, nothing otherwise. A layer without a
// mask is refused with a log line.

#include "KestCommand.h"

class KTDocumentInterface;

class LayerMaskPaintCommand : public KestCommand
{
public:
    // flag: false when the change is already in the document.
    LayerMaskPaintCommand(KTDocumentInterface* document, bool flag);
    ~LayerMaskPaintCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    bool m_firstRedo;
};
