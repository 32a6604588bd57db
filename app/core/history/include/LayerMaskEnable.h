#pragma once

// Switches one layer's mask on or off under undo ("Enable mask", "Disable
// mask"); undo sets the other state. A redo that changed the switch counts
// as a change of the document (the file keeps it); one that found no mask or
// the switch already set counts as none, and its undo changes nothing.

#include "KestCommand.h"

class KTDocumentInterface;

class LayerMaskEnable : public KestCommand
{
public:
    LayerMaskEnable(KTDocumentInterface* document, unsigned int index, bool enable);
    ~LayerMaskEnable() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    unsigned int m_index;
    bool m_enable;
    // The last redo changed the switch.
    bool m_switched = false;
};
