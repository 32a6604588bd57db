/*
 * Keeps two lists of rows for one selection model and exchanges them on request.
 * copyCurrentSelection fills the saved list from the live selection, while selectNew applies the
 * other list. Rows just saved are therefore selected again only after swapSelection and then
 * selectNew.
 */
#include "SelectionData.h"

#include <QItemSelectionModel>

SelectionData::SelectionData(QItemSelectionModel* selectionModel, int value)
    : m_selectionModel(selectionModel)
    , m_value(value)
{
}

// The base part is default-constructed, so only the four members here are carried over.
SelectionData::SelectionData(const SelectionData& other)
    : KestCommandData()
    , m_selectionModel(other.m_selectionModel)
    , m_savedRows(other.m_savedRows)
    , m_rowsToSelect(other.m_rowsToSelect)
    , m_value(other.m_value)
{
}

SelectionData& SelectionData::operator=(const SelectionData& other)
{
    m_selectionModel = other.m_selectionModel;
    m_savedRows = other.m_savedRows;
    m_rowsToSelect = other.m_rowsToSelect;
    m_value = other.m_value;
    return *this;
}

SelectionData::~SelectionData() = default;

QItemSelectionModel* SelectionData::SelectionModel() const
{
    return m_selectionModel.data();
}

void SelectionData::copyCurrentSelection()
{
    if (!m_selectionModel)
        return;
    const QModelIndexList selected = m_selectionModel->selectedIndexes();
    // With nothing selected, the rows saved earlier stay as they are.
    if (selected.isEmpty())
        return;
    m_savedRows.clear();
    // There is one index per selected cell, so a row with two selected columns is stored twice.
    for (const QModelIndex& index : selected)
        m_savedRows.append(index.row());
}

void SelectionData::selectNew()
{
    if (!m_selectionModel)
        return;
    m_selectionModel->clear();
    QAbstractItemModel* model = m_selectionModel->model();
    if (!model)
        return;
    for (int row : qAsConst(m_rowsToSelect)) {
        const QModelIndex index = model->index(row, 0, QModelIndex());
        // Select adds to the selection without clearing it, so the rows accumulate; the last valid
        // one ends up current.
        if (index.isValid())
            m_selectionModel->setCurrentIndex(index, QItemSelectionModel::Select);
    }
}

void SelectionData::swapSelection()
{
    if (!m_selectionModel)
        return;
    m_savedRows.swap(m_rowsToSelect);
}
