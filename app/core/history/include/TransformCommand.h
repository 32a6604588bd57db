#pragma once

// A flip or rotation of layers, or of their masks, under undo. Each redo
// resamples the recorded images afresh (bicubic) through the transform, so
// repeated undo and redo lose nothing; a text layer is rendered anew through
// it instead. Undo puts the recorded images, positions and text
// transformation back. Adjustment, group and fill layers are left alone.
//
// Blending is held back while the layers change and the whole canvas is
// composed anew on every way out. A redo or undo that fails half-way puts
// the layers it changed back as they were, does not step the document
// state, and makes the next execution of the step (the history's way of
// taking it back) change nothing.

#include "KestCommand.h"

class KTDocumentInterface;

class TransformCommand : public KestCommand
{
public:
    // maskFlag: the masks of the listed layers are transformed, not the
    // layers themselves.
    TransformCommand(KTDocumentInterface* document, bool maskFlag);
    ~TransformCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    bool m_maskFlag;
    // The last execution failed and was put back; the history's next
    // execution of this step has nothing to take back.
    bool m_rolledBack = false;
};
