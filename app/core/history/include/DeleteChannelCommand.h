#pragma once

// Alpha channels deleted under undo. Redo deletes the recorded channels,
// highest number first, and when the channels panel is left with nothing
// selected selects its composite rows; undo inserts them back, lowest
// number first, each with its name, image and position.

#include "KestCommand.h"

class KTDocumentInterface;
class QItemSelectionModel;

class DeleteChannelCommand : public KestCommand
{
public:
    // selection: the channels panel's selection model; may be null.
    DeleteChannelCommand(KTDocumentInterface* document, QItemSelectionModel* selection);

    void RedoExecute(KestCommandData* data) override;
    void UndoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    QItemSelectionModel* m_selection;
};
