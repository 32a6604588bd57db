#pragma once

// Releases clipping masks under undo (ClippingMaskRemoveCommandData:
// "Release clipping mask", and the first step of ungrouping and of grouping
// layers). Redo records which layers it released; undo makes exactly those
// clipping masks again. A redo that releases nothing changes and steps
// nothing, and neither does its undo.

#include "KestCommand.h"

class KTDocumentInterface;

class ClippingMaskRemoveCommand : public KestCommand
{
public:
    // flag: kept and never read.
    ClippingMaskRemoveCommand(KTDocumentInterface* document, bool flag);
    ~ClippingMaskRemoveCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    bool m_flag;
};
