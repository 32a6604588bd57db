#pragma once

// An align or distribute action of the move tool under undo. The tool
// moves the layers itself and pushes the command with the first-redo flag
// false, so the push only records the step; undo puts the recorded offsets
// and text transformations back, a later redo applies the new ones again and
// renders the text layers anew.

#include "KestCommand.h"

class KTDocumentInterface;

class AlignmentCommand : public KestCommand
{
public:
    // flag: the first-redo flag; false when the tool already aligned.
    AlignmentCommand(KTDocumentInterface* document, bool flag);

    void RedoExecute(KestCommandData* data) override;
    void UndoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    bool m_firstRedo;
};
