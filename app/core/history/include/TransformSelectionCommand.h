#pragma once

// An affine transform of the selection, under undo (free transform of a
// selection, its flips and rotations). Each redo resamples the recorded mask
// through the transform (bicubic) into a new mask cut to its selected
// pixels; the undo installs the recorded mask again. Both show the wait
// cursor; exceptions are logged and passed on, and a step whose data could
// not be read back changes nothing and leaves the document state.

#include "KestCommand.h"

class KTDocumentInterface;

class TransformSelectionCommand : public KestCommand
{
public:
    explicit TransformSelectionCommand(KTDocumentInterface* document);
    ~TransformSelectionCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
};
