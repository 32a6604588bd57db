#pragma once

// One effect inserted into the document's layer style under undo
// (KTStyleEffectInsertCommandData); the push's first redo inserts it. The
// command remembers whether its redo inserted the effect and where: undo
// removes only that effect, and an insertion the style refuses (a UID that
// names no effect) changes and steps nothing.

#include "KestPropertyCommand.h"

class KTStyleEffectInsertCommand : public KestPropertyCommand
{
public:
    explicit KTStyleEffectInsertCommand(KTDocumentInterface* document);

protected:
    bool Apply(KestCommandData* data, bool redo) override;

private:
    // The row the last redo inserted at; -1 while it stands undone.
    int m_insertedRow = -1;
};
