#pragma once

// The paths of one document: one item-model row per path (text and tool tip
// the path's name, decoration a thumbnail of its shape) kept parallel with
// the path data. Path tools, the view, undo commands and the layered file
// read and change paths only through this model and the element-list
// functions of KTPathElement.h.
//
// Locking: one recursive read/write lock guards the paths, the thumbnail
// scale and the space size. A change holds the write lock only for the data;
// the thumbnail and the signals follow under the read lock, so a directly
// connected handler may read the model but must not change it.

#include "KTPathElement.h"

#include <QImage>
#include <QPainterPath>
#include <QReadWriteLock>
#include <QSize>
#include <QStandardItemModel>
#include <QStringList>

class KTPathsListModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum LogicalOp {
        Replace = 0,
        Unite = 1,
        Subtract = 2,
        Intersect = 3,
        Exclude = 4,
    };

    explicit KTPathsListModel(QObject* parent = nullptr);
    ~KTPathsListModel() override;

    // The list's own editor renames a path here (its text, under the lock
    // the file writer reads names under, and its tool tip). The rename is no
    // undo step, yet the file keeps the name: the document this model
    // belongs to (its parent) counts it as a direct change.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // ---- queries ----------------------------------------------------------

    KTPath GetPath(int index) const;
    QString GetPathName(int index) const;
    QList<KTPath> GetPaths() const;
    QStringList GetPathsNames() const;
    bool GetSubPath(int path, int sub, QList<KTPathElement>& elements, LogicalOp& op) const;
    // -1 for an invalid index.
    int GetSubPathsCount(int path) const;
    // The shape of a path: sub-path 0 as it stands, every later one combined
    // by its operation.
    QPainterPath CalcShape(const KTPath& path) const;

    // ---- changes ----------------------------------------------------------

    void InsertPath(int row, const KTPath& path, const QString& name);
    void PushBackPath(const KTPath& path, const QString& name);
    void RemovePath(int row);
    void RemoveAll();
    bool SetPath(int path, const KTPath& subPaths);
    bool SetPathName(int path, const QString& name);
    bool AddSubPath(int path, const QList<KTPathElement>& elements, LogicalOp op, bool commit);
    bool InsertSubPath(int path, int sub, const QList<KTPathElement>& elements, LogicalOp op);
    bool RemoveSubPath(int path, int sub);
    bool SetSubPath(int path, int sub, const QList<KTPathElement>& elements, LogicalOp op, bool commit);
    bool SetSubPath(int path, int sub, const QList<KTPathElement>& elements, bool commit);
    bool SetSubPath(int path, int sub, LogicalOp op, bool commit);
    bool CommitSubpathChanges(int path, int sub);
    // These two take no lock: the editor calls them while it owns the path.
    bool SetActivePoints(int path, int sub, bool active);
    bool SetOneActivePoint(int path, int sub, int element, bool active);
    // The canvas the paths live in; sets the thumbnail scale.
    void SetSpaceSize(const QSize& size);

    // The thumbnail scale and the canvas size.
    double GetDecorationScale() const;
    QSize GetSpaceSize() const;

signals:
    void SubpathInserted(int pathIndex, int subpathIndex);
    void SubpathChanged(int pathIndex, int subpathIndex);
    void ChangesCommitted(int pathIndex, int subpathIndex);
    void SubpathRemoved(int pathIndex, int subpathIndex);
    // Declared for listeners; removal shows through the model's own row
    // signals.
    void PathRemoved(int pathIndex);

public slots:
    // Connected to the model's own rowsRemoved: drops the rows' path data.
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end);
    // Draws the row's thumbnail from a shape computed elsewhere.
    void ComposeShapeComplete(int index, QPainterPath shape);

private:
    bool ValidPath(int path) const { return path >= 0 && path < m_paths.size(); }
    bool ValidSub(int path, int sub) const
    {
        return ValidPath(path) && sub >= 0 && sub < m_paths.at(path).size();
    }
    void UpdateItemDecoration(int row);
    void UpdateItemsDecorations();
    void DrawDecoration(int row, const QPainterPath& shape, const KTPath& path, int ratio);
    bool ChangeSubPath(int path, int sub, const QList<KTPathElement>* elements, const LogicalOp* op, bool commit);

    mutable QReadWriteLock m_lock{QReadWriteLock::Recursive};
    QList<KTPath> m_paths;
    double m_scale = 1.0;
    const QSize m_thumbnailBox{48, 48};
    QSize m_spaceSize;
};
