#pragma once

// Reorders the layer table under undo (ChangeLayersSequenceData; "Move
// layer", "Move layers", "Reverse layer", "Reverse layers"). Redo applies the
// order, lets the layers model place the moved layers into the groups they
// were dropped in, re-evaluates their clipping masks and selects the
// recorded rows; undo puts every layer back where it stood, with its group
// and colour label, the clipping masks of the whole document as they were
// and the panel's selection from before the redo.
//
// An order that is not a permutation of the present table (the table changed
// since, or the undo file was damaged) changes and steps nothing.

#include "KestCommand.h"

#include <QItemSelectionModel>
#include <QList>
#include <QPointer>

class KTDocumentModel;

class ChangeLayersSequence : public KestCommand
{
public:
    ChangeLayersSequence(KTDocumentModel* model, QItemSelectionModel* selection);
    ~ChangeLayersSequence() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    void SaveUndoSel();
    void RestoreUndoSel();
    void RestoreRedoSel(const QList<int>& rows, bool layerSelected);
    void RestoreUndoClippingMaskSel(KestCommandData* data);

    KTDocumentModel* m_model;
    // Held weakly: the panel may go before the history does.
    QPointer<QItemSelectionModel> m_selection;
    QList<int> m_savedRows;
    bool m_savedEditTarget = false;
};
