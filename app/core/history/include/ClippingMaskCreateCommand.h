#pragma once

// Makes layers clipping masks of the layers below them under undo
// (ClippingMaskCreateCommandData, "Create clipping mask"). Each redo records
// every clipping mask of the document first; undo releases all of them and
// makes the recorded ones clipping masks again. A redo the document refuses
// (a layer with no base below it) changes and steps nothing, and neither
// does its undo.

#include "KestCommand.h"

class KTDocumentInterface;
class KTDocumentModel;

class ClippingMaskCreateCommand : public KestCommand
{
public:
    // flag and model: kept and never read.
    ClippingMaskCreateCommand(KTDocumentInterface* document, bool flag, KTDocumentModel* model);
    ~ClippingMaskCreateCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    void SaveUndoClippingMaskSel(KestCommandData* data);
    void RestoreUndoClippingMaskSel(KestCommandData* data);

    KTDocumentInterface* m_document;
    bool m_flag;
    KTDocumentModel* m_model;
    // The last redo made the masks.
    bool m_created = false;
};
