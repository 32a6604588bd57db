/*
 * Remembers which rows of the layer panel are selected, and for a single row whether the layer or
 * its mask is the target, so that the same state can be shown again later, and hides the rows the
 * model reports as collapsed.
 */
#include "KestPanelRows.h"

#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>

#include <QItemSelectionModel>
#include <QListView>

KestPanelRows KestSavePanelRows(QItemSelectionModel* selection, KTDocumentModel* model)
{
    KestPanelRows saved;
    if (!selection || !model)
        return saved;
    for (const QModelIndex& index : selection->selectedIndexes())
        saved.rows.append(index.row());
    if (saved.rows.size() == 1)
        saved.layerIsTarget = model->GetLayerSelected(saved.rows.first());
    return saved;
}

void KestShowPanelRows(QItemSelectionModel* selection, KTDocumentModel* model, const KestPanelRows& shown)
{
    if (!selection || !model)
        return;
    KTDocumentInterface* document = model->GetDocument();
    // Panel rows count from 0 and the document's layers from 1, so row 2 asks for layer 3.
    auto hasMask = [document](int row) { return document && document->HasLayerMask(unsigned(row + 1)); };
    // The flags are cleared while the selection still lists the rows; after clear() they could not
    // be found this way.
    for (const QModelIndex& index : selection->selectedIndexes()) {
        const int row = index.row();
        if (hasMask(row))
            model->SetMaskSelected(row, false);
        model->SetLayerSelected(row, false);
    }
    selection->clear();
    QList<int> valid;
    for (int row : shown.rows) {
        const QModelIndex index = model->index(row, 0);
        if (!index.isValid())
            continue;
        selection->select(index, QItemSelectionModel::Select);
        valid.append(row);
    }
    // A target was saved just for a single row. With rows 2 and 5 saved and 5 gone, one row is
    // left but no target is applied.
    if (shown.rows.size() != 1 || valid.size() != 1)
        return;
    const int row = valid.first();
    model->SetLayerSelected(row, shown.layerIsTarget);
    if (hasMask(row))
        model->SetMaskSelected(row, !shown.layerIsTarget);
}

void KestHideCollapsedRows(KTDocumentModel* model, QListView* listView)
{
    if (!model || !listView)
        return;
    for (int row = 0; row < model->rowCount(); ++row)
        listView->setRowHidden(row, model->IsLayerCollapsed(row));
}
