#pragma once

// A move of the selection outline (the mask's offset), under undo. The tool
// stores the offset before the drag, pushes the command delayed and moves
// the selection live; at the commit the command records where the selection
// ended. Redo and undo only set the offset; the mask's pixels stay. The
// whole gesture raises the document state by one.

#include "KestCommand.h"

class KTDocumentInterface;

class SelectionMoveCommand : public KestCommand
{
public:
    explicit SelectionMoveCommand(KTDocumentInterface* document);
    ~SelectionMoveCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;
    // Records the present offset as the redo position.
    void EndTransaction(KestCommandData* data) override;
    void BeginTransaction() override;

private:
    KTDocumentInterface* m_document;
};
