#pragma once

// A new alpha channel under undo, empty or holding a copy of the selection
// mask at the selection's place. The push performs the change.

#include "KestCommand.h"

class KTDocumentInterface;

class InsertChannelCommand : public KestCommand
{
public:
    explicit InsertChannelCommand(KTDocumentInterface* document);

    void RedoExecute(KestCommandData* data) override;
    void UndoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
};
