#pragma once

// A warp of the selection (or a selection placed with an embedded image),
// under undo: redo installs the recorded mask after the warp, undo the one
// before, each with its offset. Both show the wait cursor; exceptions are
// logged and passed on, and a step whose data could not be read back
// changes nothing and leaves the document state.

#include "KestCommand.h"

class KTDocumentInterface;

class WarpSelectionCommand : public KestCommand
{
public:
    explicit WarpSelectionCommand(KTDocumentInterface* document);
    ~WarpSelectionCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    // Installs the recorded mask after (redo) or before the warp.
    void Apply(KestCommandData* data, bool redo);

    KTDocumentInterface* m_document;
};
