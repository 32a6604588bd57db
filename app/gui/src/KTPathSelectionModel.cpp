/*
 * Adds a list of selected subpaths and a points-mode flag to the selection of a path list. When
 * the current path changes, the list is emptied through SelectSubpaths, so listeners are told of
 * that as well.
 */
#include "KTPathSelectionModel.h"

#include <KTPathsListModel.h>

KTPathSelectionModel::KTPathSelectionModel(KTPathsListModel* model) : QItemSelectionModel(model, nullptr)
{
    connect(this, &QItemSelectionModel::currentChanged, this, &KTPathSelectionModel::OnCurrentChanged);
}

bool KTPathSelectionModel::SelectSubpaths(const QList<int>& subpaths)
{
    m_subpaths = subpaths;
    emit SubpathSelectionChange(m_subpaths);
    return true;
}

bool KTPathSelectionModel::RemoveSubPath(int subpath)
{
    // Drops the first match only and, unlike SelectSubpaths, emits nothing.
    return m_subpaths.removeOne(subpath);
}

QList<int> KTPathSelectionModel::CurrentSubpaths() const
{
    return m_subpaths;
}

void KTPathSelectionModel::SetPointsMode(bool on)
{
    m_pointsMode = on;
}

bool KTPathSelectionModel::GetPointsMode() const
{
    return m_pointsMode;
}

void KTPathSelectionModel::OnCurrentChanged(const QModelIndex&, const QModelIndex&)
{
    SelectSubpaths(QList<int>());
}
