/*
 * Arranges a list of templates row by row in a fixed number of columns. Indexes carry the item
 * pointers themselves, and no code here deletes the items, so they must stay alive while indexes
 * to them are in use.
 */
#include "VLTemplatesModel.h"

#include "VLTemplateItem.h"

VLTemplatesModel::VLTemplatesModel(QObject* parent) : QAbstractTableModel(parent) {}

void VLTemplatesModel::SetTemplates(const QList<VLTemplateItem*>& templates)
{
    beginResetModel();
    m_templates = templates;
    endResetModel();
}

QModelIndex VLTemplatesModel::index(int row, int column, const QModelIndex&) const
{
    const int position = column + row * columnCount();
    if (row < 0 || column < 0 || column >= columnCount() || position >= m_templates.size())
        return QModelIndex();
    return createIndex(row, column, m_templates.at(position));
}

int VLTemplatesModel::rowCount(const QModelIndex&) const
{
    const int size = m_templates.size();
    // Rounds up: if kColumns were 4, nine templates would need 2 + 1 rows.
    return size / kColumns + (size % kColumns > 0 ? 1 : 0);
}

int VLTemplatesModel::columnCount(const QModelIndex&) const
{
    return kColumns;
}

QVariant VLTemplatesModel::data(const QModelIndex&, int) const
{
    return QVariant();
}
