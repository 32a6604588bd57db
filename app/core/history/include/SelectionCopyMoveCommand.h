#pragma once

// The step of a move of a copy of selected pixels. The pixels themselves are
// moved by the layer's own paint step; this step only marks the move in the
// history: its redo and undo leave the document and its state as they are.

#include "KestCommand.h"

class KTDocumentInterface;
class SelectionCopyMoveCommandData;

class SelectionCopyMoveCommand : public KestCommand
{
public:
    explicit SelectionCopyMoveCommand(KTDocumentInterface* document);
    ~SelectionCopyMoveCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

    // The data as its own class when it is one (type id), else null.
    static SelectionCopyMoveCommandData* data_cast(KestCommandData* data);

private:
    KTDocumentInterface* m_document;
};
