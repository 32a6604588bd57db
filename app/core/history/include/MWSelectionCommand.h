#pragma once

// A selection given as a ready-made mask, under undo: the magic wand, the
// marquee and lasso tools, quick selection, colour range, invert selection,
// a channel or a layer mask loaded as a selection, refine selection. Each
// redo combines the recorded mask with the selection present at that
// moment; the undo puts back the previous mask, or clears the selection
// when there was none. The document state is never stepped: a selection of
// this kind does not count as a change of the document. Data whose payload
// could not be read back changes nothing in either direction.

#include "KestCommand.h"

class KTDocumentInterface;

class MWSelectionCommand : public KestCommand
{
public:
    // flag: false when the caller has already put the selection in.
    MWSelectionCommand(KTDocumentInterface* document, bool flag);
    ~MWSelectionCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    bool m_firstRedo;
};
