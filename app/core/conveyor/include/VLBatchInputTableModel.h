#pragma once

// The input tree of a batch as a flat table of three columns: every folder,
// at any depth, is a section row (one cell in column 0, spanned by the
// view); the files directly inside an expanded folder follow its section
// three to a row; the loose files of the top level come last. A read-only
// proxy rebuilt from scratch when the source is reset or refilled
// (ModelUpdated); folders are expanded one at a time.

#include <QAbstractTableModel>
#include <QHash>
#include <QPersistentModelIndex>
#include <QVector>

class KTBatchInputModel;

class VLBatchInputTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum RowKind { FolderRow = 0, FilesRow = 1 };

    struct TableRow
    {
        int kind = FolderRow;
        QPersistentModelIndex folder;
        QVector<QPersistentModelIndex> files;
    };

    VLBatchInputTableModel(KTBatchInputModel* source, QObject* parent = nullptr);
    ~VLBatchInputTableModel() override;

    KTBatchInputModel* sourceModel() const { return m_source; }

    void toggleFolder(const QModelIndex& sourceIndex);
    bool isFolderExpanded(const QModelIndex& sourceIndex) const;
    bool isFolderRow(int row) const;
    bool HasFolder() const;
    void UpdateSelection(bool pending);

    QModelIndex mapToSource(const QModelIndex& index) const;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

public slots:
    void rebuild();

signals:
    void UpdateSelectionModel();

private:
    void AddFolderSections(const QModelIndex& topFolder);
    void AddFilesRows(const QVector<QPersistentModelIndex>& files);

    KTBatchInputModel* m_source;
    QVector<TableRow> m_rows;
    // Expanded folders by their entry; a stale key (its entry removed) holds
    // an invalid index and matches nothing.
    QHash<const void*, QPersistentModelIndex> m_expandedFolders;
    // The cell of every entry the table shows, by its entry, so mapping an
    // entry to its cell is a look-up rather than a search of the rows.
    QHash<const void*, QPair<int, int>> m_cells;
    bool m_selectionPending = false;
};
