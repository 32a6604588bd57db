#pragma once

// An align or distribute action of the move tool under undo. The tool
// moves the layers itself and pushes the command with the first-redo flag
// false, so the push only records the step; undo puts the recorded offsets
// and text transformations back, a later redo applies the new ones again;
// both draw the text layers anew. A text layer's redo transform places its
// drawn bounds (a translation to the new place); the transformation it
// ends with is what the drawing made of it, or that transform itself for a
// text that had none.

#include "KestFirstRedoCommand.h"

class AlignmentCommand : public KestFirstRedoCommand
{
public:
    // flag: the first-redo flag; false when the tool already aligned.
    AlignmentCommand(KTDocumentInterface* document, bool flag);

protected:
    bool Redo(KestCommandData* data) override;
    bool Undo(KestCommandData* data) override;
};
