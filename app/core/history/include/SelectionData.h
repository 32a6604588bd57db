#pragma once

// The layers panel's selection around a change of the layer structure: the
// common base of the data of the commands that create, remove, duplicate,
// merge and move layers. After every redo and undo the panel shows the rows
// that were selected at the matching moment.
//
// Protocol of those commands: every RedoExecute and UndoExecute that passes
// its checks calls copyCurrentSelection() before its first document
// operation, and selectNew() then swapSelection() after its last one. So an
// undo shows the selection from before the matching redo, and a later redo
// the selection that was shown when it was undone.
//
// The rows live only in memory: the history writes and frees the derived
// classes' payloads, never these. A null selection model makes every
// operation do nothing. GUI thread only.

#include "KestCommandData.h"

#include <QPointer>
#include <QVector>

class QItemSelectionModel;

class SelectionData : public KestCommandData
{
public:
    // value: kept and never read (the derived classes pass -1, or their last
    // constructor argument).
    SelectionData(QItemSelectionModel* selectionModel, int value);
    SelectionData(const SelectionData& other);
    SelectionData& operator=(const SelectionData& other);
    ~SelectionData() override;

    // The rows selected now become the saved rows; nothing changes while no
    // row is selected.
    void copyCurrentSelection();
    // The panel's selection becomes the rows to select (rows that no longer
    // exist are skipped; the last valid one becomes the current row).
    void selectNew();
    // Exchanges the saved rows and the rows to select.
    void swapSelection();

protected:
    // Commands that compute the selection their step ends with (moves) fill
    // it here.
    QVector<int>& RowsToSelect() { return m_rowsToSelect; }
    QItemSelectionModel* SelectionModel() const;

private:
    // Not owned; the panel's model may go before the history does.
    QPointer<QItemSelectionModel> m_selectionModel;
    QVector<int> m_savedRows;
    QVector<int> m_rowsToSelect;
    int m_value;
};
