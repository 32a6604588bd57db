#pragma once

// A free transform or warp of a whole layer, under undo: redo puts the whole
// warped image in at its offset, undo the recorded one. A text layer keeps
// its text: every redo (the first included) renders it anew through the
// recorded text transform, and undo puts back the image and the transform
// it had. Layers without pixels of their own are refused with a log line.

#include "KestCommand.h"

class KTDocumentInterface;

class WarpLayerCommand : public KestCommand
{
public:
    // flag: false when the warped image is already in the document.
    WarpLayerCommand(KTDocumentInterface* document, bool flag);
    ~WarpLayerCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    bool m_firstRedo;
};
