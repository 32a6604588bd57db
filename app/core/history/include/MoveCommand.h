#pragma once

// A move of layers and layer masks by one whole-pixel offset under undo;
// the selection, when there is one, moves with them. The move tool moves
// live and pushes with the first-redo flag false (the push only records the
// move); the align actions push with it true and let the push move. Redo
// and undo work with the offset alone: they move whatever the listed layers
// and masks hold at that moment.

#include "KestFirstRedoCommand.h"

class MoveCommand : public KestFirstRedoCommand
{
public:
    // flag: the first-redo flag; false when the caller already moved.
    MoveCommand(KTDocumentInterface* document, bool flag);

protected:
    bool Redo(KestCommandData* data) override { return Apply(data, true); }
    bool Undo(KestCommandData* data) override { return Apply(data, false); }

private:
    bool Apply(KestCommandData* data, bool redo);
};
