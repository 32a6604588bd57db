#pragma once

// Guides inserted, removed or dragged, under undo. The guides belong to the
// document view, which listens to the document's guide signals; the command
// only makes the document emit EmitInsertGuides, EmitClearGuides or
// EmitMoveGuides with the recorded keys, guides and lines.
//
// The view changes its guides before it pushes, so it builds the command
// with the first-redo flag false: the push only records the step. The
// document state is stepped only when a step took place (the recording
// redo included), one up for a redo and one down for an undo.

#include "KestFirstRedoCommand.h"

class GuideCommand : public KestFirstRedoCommand
{
public:
    // flag: the first-redo flag; false when the view already made the change.
    GuideCommand(KTDocumentInterface* document, bool flag);

protected:
    bool Redo(KestCommandData* data) override { return Emit(data, true); }
    bool Undo(KestCommandData* data) override { return Emit(data, false); }

private:
    // The document signal of one direction; false (logged) when the data
    // lacks what it needs.
    bool Emit(KestCommandData* data, bool redo);
};
