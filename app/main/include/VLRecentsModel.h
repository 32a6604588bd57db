#pragma once

// The recent and favourite files of the start page as a grid whose size
// the page sets. The delegate turns presses on a filled cell into the click
// signals.

#include <QAbstractTableModel>
#include <QStringList>

class VLRecentsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit VLRecentsModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void SetFiles(const QStringList& files);
    void Clear();
    void SetGrid(int columns, int rows);
    const QStringList& GetFiles() const { return m_files; }
    // The path of a filled cell's index, null for any other.
    static const QString* PathOf(const QModelIndex& index);

signals:
    void leftClick(QModelIndex index);
    void rightClick(QModelIndex index);

private:
    QStringList m_files;
    int m_columns = 0;
    int m_rows = 0;
};
