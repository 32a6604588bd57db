#pragma once

// Puts the result of a merge into the document as one raster layer under
// undo (MergeCommandData). The merge factory pushes it in one macro after
// the removal of the merged layers, which counts the step as a change; this
// command does not step the document state. Redo inserts the image as
// "Merge layer" at the lowest merged index, puts it into that layer's group
// and selects it (the layer, not a mask, as the edit target); undo deletes
// it and gives the panel back the selection it had before the redo.

#include "KestCommand.h"

#include <QItemSelectionModel>
#include <QList>
#include <QPointer>

class KTDocumentModel;

class MergeCommand : public KestCommand
{
public:
    MergeCommand(KTDocumentModel* model, QItemSelectionModel* selection);
    ~MergeCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    void SaveSelection();
    void RestoreSelection();
    void SelectMerge(int row);

    KTDocumentModel* m_model;
    // Held weakly: the panel may go before the history does.
    QPointer<QItemSelectionModel> m_selection;
    // The panel's rows when the last redo began and, with one row, whether
    // the layer rather than its mask was the edit target.
    QList<int> m_savedRows;
    bool m_savedEditTarget = false;
    // The last redo inserted the layer.
    bool m_inserted = false;
};
