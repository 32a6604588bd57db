#pragma once

// A command whose change the caller may already have made on the document
// before pushing it (a drag, an alignment, a guide the view moved): built
// with the first-redo flag false, its first redo only records the change.
// Redo and undo check the data's type id ("Error input data.") and the
// document ("Error command.") and step the document state only when the
// change took place: +1 after a redo (the recording one included), -1
// after an undo.

#include "KestCommand.h"

class KTDocumentInterface;

class KestFirstRedoCommand : public KestCommand
{
public:
    void RedoExecute(KestCommandData* data) override;
    void UndoExecute(KestCommandData* data) override;

protected:
    // flag: the first-redo flag; false when the caller already made the
    // change. dataType: the type id of the command's data.
    KestFirstRedoCommand(KTDocumentInterface* document, bool flag, unsigned int dataType);

    // Perform or revert the change from data of the command's type; true
    // when it took place (a failure is logged by the override).
    virtual bool Redo(KestCommandData* data) = 0;
    virtual bool Undo(KestCommandData* data) = 0;

    KTDocumentInterface* Document() const { return m_document; }

private:
    bool Check(KestCommandData* data) const;

    KTDocumentInterface* m_document;
    bool m_firstRedo;
    unsigned int m_dataType;
};
