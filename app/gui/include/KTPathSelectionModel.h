#pragma once

// The selection over one document's paths model that each document view
// keeps: which path is current, and which of its sub-paths the path tools
// work on. The paths panel shows it in its list; the path editing tools read
// the selected sub-paths and the points mode. A new current path starts with
// no selected sub-paths.
//
// Interface thread only.

#include <QItemSelectionModel>
#include <QList>

class KTPathsListModel;

class KTPathSelectionModel : public QItemSelectionModel
{
    Q_OBJECT

public:
    explicit KTPathSelectionModel(KTPathsListModel* model);

    // Replaces the selected sub-path indexes and announces them; always true.
    bool SelectSubpaths(const QList<int>& subpaths);
    // Removes the first occurrence of the index; false when it was not
    // selected. Announces nothing.
    bool RemoveSubPath(int subpath);
    QList<int> CurrentSubpaths() const;
    void SetPointsMode(bool on);
    bool GetPointsMode() const;

signals:
    void SubpathSelectionChange(QList<int> subpaths);
    void SubpathPointsSelectionChange(QList<int> subpaths);

public slots:
    void OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

private:
    QList<int> m_subpaths;
    bool m_pointsMode = false;
};
