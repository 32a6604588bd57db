#pragma once

// A free transform or warp of a layer's mask, under undo: redo puts the whole
// warped mask in at its offset, undo the recorded one. The transformation
// thread has already warped the mask when it pushes, so it passes the
// first-redo flag false. A layer without a mask is refused with a log line.

#include "KestCommand.h"

class KTDocumentInterface;

class WarpMaskCommand : public KestCommand
{
public:
    // flag: false when the warped mask is already in the document.
    WarpMaskCommand(KTDocumentInterface* document, bool flag);
    ~WarpMaskCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    bool m_firstRedo;
};
