#pragma once

// A selection made from a shape, under undo: select all, deselect, the crop
// tool and a selection from a path. Each redo combines the recorded shape
// with the selection present at that moment; the undo puts back the whole
// recorded mask and offset. Data whose payload could not be read back
// changes nothing in either direction.

#include "KestCommand.h"

class KTDocumentInterface;

class SelectionCommand : public KestCommand
{
public:
    explicit SelectionCommand(KTDocumentInterface* document);
    ~SelectionCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
};
