#pragma once

// One effect of the document's layer style moved by drag and drop under
// undo (KTStyleEffectMoveCommandData). The model has moved the row already:
// the command is pushed with the first-redo flag false and its first redo
// only records the move. Later redos and undos move the effect between its
// source row and where the move put it (destination - 1 below its source,
// the destination above it), inserting the copy before removing the
// original, so an effect the style no longer accepts is never lost; an
// effect not where the record says changes and steps nothing.

#include "KestPropertyCommand.h"

class KTStyleEffectMoveCommand : public KestPropertyCommand
{
public:
    KTStyleEffectMoveCommand(KTDocumentInterface* document, bool firstRedoFlag);

protected:
    bool Apply(KestCommandData* data, bool redo) override;

private:
    bool m_firstRedo;
};
