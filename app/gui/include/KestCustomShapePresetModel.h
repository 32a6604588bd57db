#pragma once

// An item model of custom shape presets: one row per shape with its name
// and icon, the shape's outline kept beside the row. The outlines follow
// the rows whichever way rows are removed.

#include <QIcon>
#include <QList>
#include <QPainterPath>
#include <QStandardItemModel>

class KestCustomShapePresetModel : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit KestCustomShapePresetModel(QObject* parent = nullptr);
    ~KestCustomShapePresetModel() override;

    // A row outside 0..GetPathCount() is refused with a diagnostic.
    void InsertPath(int row, const QPainterPath& path, const QIcon& icon, const QString& name);
    void PushBackPath(const QPainterPath& path, const QIcon& icon, const QString& name);
    void RemovePath(int row);
    int GetPathCount() const { return m_paths.size(); }
    QPainterPath GetPath(int row) const;
    QString GetName(int row) const;
    QIcon GetIcon(int row) const;

private slots:
    void rowsAboutToBeRemoved(QModelIndex parent, int start, int end);

private:
    QList<QPainterPath> m_paths;
};
