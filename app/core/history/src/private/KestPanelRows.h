#pragma once

// The layers panel's selection as the layer-structure commands keep it in
// the command itself: the selected rows (layer index - 1) and, with exactly
// one row, whether the layer itself rather than its mask is the edit target.

#include <QList>

class KTDocumentModel;
class QItemSelectionModel;

struct KestPanelRows
{
    QList<int> rows;
    bool layerIsTarget = true;
};

// The rows selected now, in the order the selection model gives them.
// Without a selection model or layers model: no rows.
KestPanelRows KestSavePanelRows(QItemSelectionModel* selection, KTDocumentModel* model);

// Deselects every row (its layer and its mask as edit targets), then selects
// the given rows that exist; with exactly one row that row's layer or mask
// becomes the edit target. Nothing without a selection model or layers
// model.
void KestShowPanelRows(QItemSelectionModel* selection, KTDocumentModel* model, const KestPanelRows& shown);

class QListView;

// Hides the list's rows of layers inside collapsed groups and shows the
// others, after the groups changed. Nothing without both.
void KestHideCollapsedRows(KTDocumentModel* model, QListView* listView);
