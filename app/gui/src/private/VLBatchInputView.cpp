/*
 * Shows one batch input in two forms, a tree and a three-column gallery, stacked so that one is
 * visible at a time. The tree works on the input model itself, while the gallery works on a
 * VLBatchInputTableModel made for it, so indexes are mapped whenever they pass from one to the
 * other. Selection and current item are copied both ways by the Sync methods, each of which blocks
 * the signals of the side it writes to, or the two would answer each other. Row heights, spans and
 * column widths are computed here and must be redone when the gallery's rows change.
 */
#include "VLBatchInputView.h"

#include <KTBatchInputModel.h>
#include <KTBatchManager.h>
#include <VLBatchInputTableModel.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QHoverEvent>
#include <QMimeData>
#include <QStackedLayout>

namespace {

// The drop handler when it takes the data into the input; null while no
// input is shown, without a batch manager or handler, or for data it
// refuses.
KTBatchManager::KTInputDnDHandler* InputDropHandler(const QMimeData* data, KTBatchInputModel* input)
{
    KTBatchManager* manager = KTBatchManager::Instance();
    KTBatchManager::KTInputDnDHandler* handler = manager ? manager->InputDragAndDropHandler() : nullptr;
    // The order matters: the data is dereferenced last, after the null checks.
    return data && input && handler && handler->IsAccept(*data) ? handler : nullptr;
}

// Drag enter and drag move alike: no drop indicator, no scrolling.
void OfferDrop(QDragMoveEvent* event, KTBatchInputModel* input)
{
    // An enter event is also a move event, so one helper serves both. Data that is refused is
    // ignored, which lets a parent widget be asked instead.
    if (InputDropHandler(event->mimeData(), input))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The drop is handed over and left as it came: the view never tells the
// source the data moved, so nothing is deleted at the other end.
void Drop(QDropEvent* event, KTBatchInputModel* input)
{
    if (KTBatchManager::KTInputDnDHandler* handler = InputDropHandler(event->mimeData(), input))
        handler->DropData(input, *event->mimeData());
}

KTBatchInputModel* TreeInput(const QAbstractItemView* view)
{
    return qobject_cast<KTBatchInputModel*>(view->model());
}

KTBatchInputModel* TableInput(const QAbstractItemView* view)
{
    // The gallery's own model is not the input, so the drop target is the input behind it; a view
    // without a gallery model yields null and refuses the drop.
    auto* table = qobject_cast<VLBatchInputTableModel*>(view->model());
    return table ? table->sourceModel() : nullptr;
}

} // namespace

void VLBatchInputTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    OfferDrop(event, TreeInput(this));
}

void VLBatchInputTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    OfferDrop(event, TreeInput(this));
}

void VLBatchInputTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void VLBatchInputTreeView::dropEvent(QDropEvent* event)
{
    Drop(event, TreeInput(this));
}

void VLBatchInputTableView::dragEnterEvent(QDragEnterEvent* event)
{
    OfferDrop(event, TableInput(this));
}

void VLBatchInputTableView::dragMoveEvent(QDragMoveEvent* event)
{
    OfferDrop(event, TableInput(this));
}

void VLBatchInputTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void VLBatchInputTableView::dropEvent(QDropEvent* event)
{
    Drop(event, TableInput(this));
}

VLBatchInputView::VLBatchInputView(QWidget* parent)
    : QWidget(parent)
{
    // Named before the forms exist: setting them up polishes them, and the
    // theme's rules for the input address them by this name.
    setObjectName(QStringLiteral("BATCHINPUTVIEW"));
    m_tree = new VLBatchInputTreeView(this);
    m_table = new VLBatchInputTableView(this);
    m_layout = new QStackedLayout(this);
    // The two forms select differently: an entry is a whole row in the tree but a single cell in
    // the gallery, where one row holds up to three files. The Sync methods translate between the
    // two.
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setAcceptDrops(true);
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows take their heights from the list delegate.
    m_tree->setUniformRowHeights(false);

    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setAcceptDrops(true);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setMouseTracking(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::StrongFocus);
    // The column widths are set to fit the view, so there is nothing to scroll sideways.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two filters are needed: the table itself reports its resizing, and its viewport reports the
    // mouse leaving.
    m_table->installEventFilter(this);
    // The item views tell their delegates of no leave: the gallery's hears
    // it from here, so no arrow stays lit after the mouse went.
    m_table->viewport()->installEventFilter(this);

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_tree);
    m_layout->addWidget(m_table);
    m_layout->setCurrentWidget(m_table);
}

void VLBatchInputView::SetInputModel(KTBatchInputModel* model)
{
    // This must come before setModel(), which gives the views new selection models; the old ones
    // could otherwise go on calling the Sync slots. Setting the same input again keeps the tree's
    // selection model, and the disconnect then prevents double connections. On the first call a
    // view may have none, hence the null check.
    for (QItemSelectionModel* old : {TreeSelectionModel(), TableSelectionModel()}) {
        if (old)
            disconnect(old, nullptr, this, nullptr);
    }
    disconnect(m_folderInserted);
    VLBatchInputTableModel* oldTable = m_tableModel;

    m_source = model;
    m_tree->setModel(model);
    m_tableModel = new VLBatchInputTableModel(model, this);
    // An input filled before it is shown (a batch read from a file) is in
    // the gallery at once, not at its next change.
    m_tableModel->rebuild();
    m_table->setModel(m_tableModel);
    // The old gallery model is released after the table has moved to the new one, so the view does
    // not stand on a deleted model.
    if (oldTable)
        oldTable->deleteLater();
    UpdateTableSpans();

    // The connections go to the selection models that setModel() has just created, so they cannot
    // be made any earlier.
    connect(TreeSelectionModel(), &QItemSelectionModel::selectionChanged, this, &VLBatchInputView::SyncTableSelection);
    connect(TreeSelectionModel(), &QItemSelectionModel::currentChanged, this, &VLBatchInputView::SyncTableCurrent);
    connect(TableSelectionModel(), &QItemSelectionModel::selectionChanged, this, &VLBatchInputView::SyncTreeSelection);
    connect(TableSelectionModel(), &QItemSelectionModel::currentChanged, this, &VLBatchInputView::SyncTreeCurrent);
    connect(m_tableModel, &QAbstractItemModel::modelReset, this, &VLBatchInputView::RebuildTableView);
    connect(m_tableModel, &VLBatchInputTableModel::UpdateSelectionModel, this,
            &VLBatchInputView::UpdateTableSelectionModel);
    // A folder added to the input opens in both forms.
    if (model) {
        // The connection is kept in m_folderInserted so that the next call can drop it; a replaced
        // input would otherwise go on opening folders here.
        m_folderInserted = connect(model, &KTBatchInputModel::FolderInserted, this, [this](const QModelIndex& folder) {
            m_tree->expand(folder);
            if (m_tableModel)
                m_tableModel->toggleFolder(folder);
        });
    }
    // rebuild() ran before modelReset was connected, so the first layout has to be asked for by
    // hand.
    RebuildTableView();
}

void VLBatchInputView::SetTreeDelegate(QAbstractItemDelegate* delegate)
{
    m_tree->setItemDelegate(delegate);
}

void VLBatchInputView::SetTableDelegate(QAbstractItemDelegate* delegate)
{
    m_table->setItemDelegate(delegate);
}

QItemSelectionModel* VLBatchInputView::TreeSelectionModel() const
{
    return m_tree->selectionModel();
}

QItemSelectionModel* VLBatchInputView::TableSelectionModel() const
{
    return m_table->selectionModel();
}

QAbstractItemView* VLBatchInputView::CurrentView() const
{
    // Any mode other than ListMode counts as the gallery.
    if (m_viewMode == ListMode)
        return m_tree;
    return m_table;
}

void VLBatchInputView::UpdateTableSpans()
{
    // Spans belong to row numbers, not to entries, so the old ones are cleared first; a file row
    // that takes a folder's former place would otherwise stay merged into one cell.
    m_table->clearSpans();
    auto* table = qobject_cast<VLBatchInputTableModel*>(m_table->model());
    if (!table)
        return;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->isFolderRow(row))
            m_table->setSpan(row, 0, 1, 3);
    }
}

void VLBatchInputView::RebuildTableView()
{
    if (!m_tableModel)
        return;
    UpdateTableSpans();
    // Fixed sections keep the heights set below, which neither the user nor the contents can then
    // change.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_rowsHeight = 0;
    for (int row = 0; row < m_tableModel->rowCount(); ++row) {
        const int height = m_tableModel->isFolderRow(row) ? kFolderRowHeight : kFilesRowHeight;
        m_table->setRowHeight(row, height);
        m_rowsHeight += height;
    }
    // The rows must be strictly lower than the view: rows of 400 in a view of 400 count as not
    // fitting. eventFilter() makes the same comparison, and the two must agree, or a resize would
    // rebuild at the wrong moment.
    m_rowsFit = m_table->rect().height() > m_rowsHeight;
    SetColumnWidths();
}

// Three columns over the whole width, or a little narrower beside the
// vertical scroll bar.
void VLBatchInputView::SetColumnWidths()
{
    // The narrow set adds up to 309 and the wide one to 316, the place where a folder's band ends
    // when no scroll bar is shown.
    const int widths[2][3] = {{103, 103, 103}, {105, 105, 106}};
    for (int column = 0; column < 3; ++column)
        m_table->setColumnWidth(column, widths[m_rowsFit ? 1 : 0][column]);
}

bool VLBatchInputView::eventFilter(QObject* watched, QEvent* event)
{
    // A resize rebuilds the rows only when it changes the answer to whether they fit. With rows of
    // 400, going from 500 to 450 does nothing, while going from 450 to 390 switches to the narrow
    // columns.
    if (watched == m_table && event->type() == QEvent::Resize && (m_rowsHeight < m_table->height()) != m_rowsFit)
        RebuildTableView();
    if (watched == m_table->viewport() && event->type() == QEvent::Leave) {
        if (QAbstractItemDelegate* delegate = m_table->itemDelegate()) {
            // The leave is passed on as a hover event outside the view with an invalid index. The
            // delegate finds the view to repaint through option.widget, so that field has to be
            // set.
            QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1));
            QStyleOptionViewItem option;
            option.widget = m_table;
            delegate->editorEvent(&leave, m_table->model(), option, QModelIndex());
        }
    }
    // The filter only watches; returning false lets the table and its viewport handle the events
    // as usual.
    return false;
}

void VLBatchInputView::SetViewMode(int mode)
{
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    if (mode == ListMode) {
        m_layout->setCurrentWidget(m_tree);
        m_table->setMouseTracking(false);
        m_table->viewport()->setMouseTracking(false);
        return;
    }
    QItemSelectionModel* selection = TableSelectionModel();
    // Showing the gallery can give it the focus and with it a current cell. Blocked signals keep
    // that from reaching the tree's selection, and the earlier blocking state is put back at the
    // end.
    const bool blocked = selection && selection->blockSignals(true);
    m_layout->setCurrentWidget(m_table);
    m_table->setMouseTracking(true);
    // The delegate lights the folder arrows from moves made without a pressed button, and the
    // viewport receives those only with tracking on.
    m_table->viewport()->setMouseTracking(true);
    RebuildTableView();
    if (selection)
        selection->blockSignals(blocked);
}

void VLBatchInputView::SyncTableSelection()
{
    QItemSelectionModel* table = TableSelectionModel();
    QItemSelectionModel* tree = TreeSelectionModel();
    if (!m_tableModel || !table || !tree)
        return;
    const QSignalBlocker blocker(table);
    QItemSelection cells;
    for (const QModelIndex& row : tree->selectedRows(0)) {
        // An entry that has no cell in the gallery maps to an invalid index and is left out of the
        // gallery's selection.
        const QModelIndex cell = m_tableModel->mapFromSource(row);
        if (cell.isValid())
            cells.select(cell, cell);
    }
    table->select(cells, QItemSelectionModel::ClearAndSelect);
    // The table view listens to the blocked signals as well, so it is not told of the change and
    // has to be repainted by hand. The other Sync methods do the same.
    m_table->viewport()->update();
}

void VLBatchInputView::SyncTreeSelection()
{
    QItemSelectionModel* table = TableSelectionModel();
    QItemSelectionModel* tree = TreeSelectionModel();
    if (!m_tableModel || !table || !tree)
        return;
    const QSignalBlocker blocker(tree);
    QItemSelection rows;
    for (const QModelIndex& cell : table->selectedIndexes()) {
        const QModelIndex row = m_tableModel->mapToSource(cell);
        if (row.isValid())
            rows.select(row, row);
    }
    // The Rows flag widens each index to its full row, which selectedRows() needs in order to
    // report it when the selection is copied back.
    tree->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_tree->viewport()->update();
}

void VLBatchInputView::SyncTableCurrent(const QModelIndex& current)
{
    QItemSelectionModel* table = TableSelectionModel();
    if (!m_tableModel || !table)
        return;
    const QSignalBlocker blocker(table);
    // NoUpdate moves the current cell without touching the selection, which SyncTableSelection
    // copies separately. An entry without a cell leaves the gallery with no current cell.
    table->setCurrentIndex(m_tableModel->mapFromSource(current), QItemSelectionModel::NoUpdate);
    m_table->viewport()->update();
}

void VLBatchInputView::SyncTreeCurrent(const QModelIndex& current)
{
    QItemSelectionModel* tree = TreeSelectionModel();
    if (!m_tableModel || !tree)
        return;
    const QSignalBlocker blocker(tree);
    tree->setCurrentIndex(m_tableModel->mapToSource(current), QItemSelectionModel::NoUpdate);
    m_tree->viewport()->update();
}

void VLBatchInputView::UpdateTableSelectionModel()
{
    QItemSelectionModel* table = TableSelectionModel();
    QItemSelectionModel* tree = TreeSelectionModel();
    if (!m_source || !m_tableModel || !table || !tree)
        return;
    // The tree's current entry decides what the gallery selects here. Only that one cell is
    // selected, and since the signals are blocked, a larger selection in the tree is not cut down
    // to it.
    const QModelIndex cell = m_tableModel->mapFromSource(tree->currentIndex());
    {
        const QSignalBlocker blocker(table);
        if (cell.isValid()) {
            table->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
            m_table->scrollTo(cell, QAbstractItemView::EnsureVisible);
        } else {
            // Without a cell for the current entry nothing stays selected, so no cell is marked in
            // its place.
            table->clearSelection();
        }
    }
    m_table->viewport()->update();
}
