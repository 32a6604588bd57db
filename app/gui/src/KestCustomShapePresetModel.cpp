#include "KestCustomShapePresetModel.h"

#include <VLDiagnostics.h>

#include <QStandardItem>

KestCustomShapePresetModel::KestCustomShapePresetModel(QObject* parent)
    : QStandardItemModel(parent)
{
    connect(this, SIGNAL(rowsAboutToBeRemoved(QModelIndex, int, int)), this,
            SLOT(rowsAboutToBeRemoved(QModelIndex, int, int)));
}

KestCustomShapePresetModel::~KestCustomShapePresetModel()
{
    m_paths.clear();
}

void KestCustomShapePresetModel::InsertPath(int row, const QPainterPath& path, const QIcon& icon, const QString& name)
{
    // A row past the end (or before the start) would put rows and outlines
    // out of step.
    if (row < 0 || row > m_paths.size()) {
        VL_LOG(QStringLiteral("Wrong path index."));
        return;
    }
    insertRow(row, new QStandardItem(icon, name));
    m_paths.insert(row, path);
}

void KestCustomShapePresetModel::PushBackPath(const QPainterPath& path, const QIcon& icon, const QString& name)
{
    InsertPath(GetPathCount(), path, icon, name);
}

void KestCustomShapePresetModel::RemovePath(int row)
{
    removeRow(row);
}

QPainterPath KestCustomShapePresetModel::GetPath(int row) const
{
    if (row < 0 || row >= m_paths.size()) {
        VL_LOG(QStringLiteral("Wrong path index."));
        return QPainterPath();
    }
    return m_paths.at(row);
}

QString KestCustomShapePresetModel::GetName(int row) const
{
    const QModelIndex at = index(row, 0);
    if (!at.isValid()) {
        VL_LOG(QStringLiteral("Wrong path index."));
        return QString();
    }
    return at.data(Qt::DisplayRole).toString();
}

QIcon KestCustomShapePresetModel::GetIcon(int row) const
{
    const QModelIndex at = index(row, 0);
    if (!at.isValid()) {
        VL_LOG(QStringLiteral("Wrong path index."));
        return QIcon();
    }
    const QVariant data = at.data(Qt::DecorationRole);
    return data.canConvert<QIcon>() ? data.value<QIcon>() : QIcon();
}

void KestCustomShapePresetModel::rowsAboutToBeRemoved(QModelIndex parent, int start, int end)
{
    if (parent.isValid())
        return;
    for (int row = qMin(end, m_paths.size() - 1); row >= start && row >= 0; --row)
        m_paths.removeAt(row);
}
