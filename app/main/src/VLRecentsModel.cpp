/*
 * Lays a flat list of paths over a grid, row by row, with the grid's size set separately from the
 * list. A valid index carries a pointer to its string in m_files, which PathOf reads back, so
 * data() has nothing to return.
 */
#include "VLRecentsModel.h"

VLRecentsModel::VLRecentsModel(QObject* parent) : QAbstractTableModel(parent) {}

QModelIndex VLRecentsModel::index(int row, int column, const QModelIndex&) const
{
    // With 4 columns, row 1 and column 2 give position 6. Cells past the end of the list get an
    // invalid index.
    const int position = column + row * columnCount();
    if (row < 0 || column < 0 || column >= m_columns || row >= m_rows || position >= m_files.size())
        return QModelIndex();
    return createIndex(row, column, const_cast<QString*>(&m_files.at(position)));
}

int VLRecentsModel::rowCount(const QModelIndex&) const { return m_rows; }
int VLRecentsModel::columnCount(const QModelIndex&) const { return m_columns; }
QVariant VLRecentsModel::data(const QModelIndex&, int) const { return QVariant(); }

const QString* VLRecentsModel::PathOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<const QString*>(index.internalPointer()) : nullptr;
}

void VLRecentsModel::SetFiles(const QStringList& files)
{
    // Replacing the list invalidates the string pointers in existing indexes, so views must be
    // told to drop them.
    beginResetModel();
    m_files = files;
    endResetModel();
}

void VLRecentsModel::Clear()
{
    beginResetModel();
    m_columns = 0;
    m_rows = 0;
    m_files.clear();
    endResetModel();
}

void VLRecentsModel::SetGrid(int columns, int rows)
{
    beginResetModel();
    m_columns = columns;
    m_rows = rows;
    endResetModel();
}
