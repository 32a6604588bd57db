#pragma once

// The input of a batch view in two forms, one shown at a time: the list (a
// tree over the document's input model) and the gallery (a table over a
// flat model of that input, every folder a section row spanning the width,
// the files of an open folder three to a row). The gallery comes first.
//
// Both forms share one selection and one current item: what the user
// selects in the form shown is copied into the other with the copy's
// signals blocked, so one action announces one change, from the form the
// user acted in. Both take files and folders dropped from outside through
// the batch manager's drop handler, and refuse every drag while they show
// no input. The items are painted by the delegates the batch view installs.
//
// GUI thread only.

#include <QTableView>
#include <QTreeView>
#include <QWidget>

class KTBatchInputModel;
class QStackedLayout;
class VLBatchInputTableModel;

class VLBatchInputTreeView : public QTreeView
{
    Q_OBJECT
public:
    using QTreeView::QTreeView;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class VLBatchInputTableView : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class VLBatchInputView : public QWidget
{
    Q_OBJECT
public:
    enum ViewMode { ListMode = 0, GalleryMode = 1 };

    // Gallery rows: a folder's section and a row of three file cells.
    static constexpr int kFolderRowHeight = 25;
    static constexpr int kFilesRowHeight = 125;

    explicit VLBatchInputView(QWidget* parent = nullptr);

    // Shows the model (not owned; null shows nothing) in both forms, with a
    // new gallery model each time.
    void SetInputModel(KTBatchInputModel* model);
    KTBatchInputModel* SourceModel() const { return m_source; }
    // The delegates stay the caller's.
    void SetTreeDelegate(QAbstractItemDelegate* delegate);
    void SetTableDelegate(QAbstractItemDelegate* delegate);
    void SetViewMode(int mode);
    int GetViewMode() const { return m_viewMode; }

    // Every SetInputModel gives both forms new selection models; the
    // caller disposes of the old ones.
    QItemSelectionModel* TreeSelectionModel() const;
    QItemSelectionModel* TableSelectionModel() const;
    // Null before the first SetInputModel.
    VLBatchInputTableModel* TableModel() const { return m_tableModel; }
    VLBatchInputTreeView* Tree() const { return m_tree; }
    VLBatchInputTableView* Table() const { return m_table; }
    // The form shown.
    QAbstractItemView* CurrentView() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void RebuildTableView();
    void UpdateTableSelectionModel();

private:
    void UpdateTableSpans();
    void SyncTableSelection();
    void SyncTreeSelection();
    void SyncTableCurrent(const QModelIndex& current);
    void SyncTreeCurrent(const QModelIndex& current);
    void SetColumnWidths();

    VLBatchInputTreeView* m_tree = nullptr;
    VLBatchInputTableView* m_table = nullptr;
    QStackedLayout* m_layout = nullptr;
    KTBatchInputModel* m_source = nullptr;
    VLBatchInputTableModel* m_tableModel = nullptr;
    QMetaObject::Connection m_folderInserted;
    int m_viewMode = GalleryMode;
    bool m_rowsFit = true;
    int m_rowsHeight = 0;
};
