#include "VLBatchInputTableModel.h"

#include "KTBatchInputModel.h"

#include <vector>

VLBatchInputTableModel::VLBatchInputTableModel(KTBatchInputModel* source, QObject* parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
    if (m_source) {
        connect(m_source, &QAbstractItemModel::modelReset, this, &VLBatchInputTableModel::rebuild);
        connect(m_source, &KTBatchInputModel::ModelUpdated, this, &VLBatchInputTableModel::rebuild);
    }
}

VLBatchInputTableModel::~VLBatchInputTableModel() = default;

void VLBatchInputTableModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    m_cells.clear();
    if (m_source) {
        QVector<QPersistentModelIndex> files;
        const int count = m_source->rowCount();
        for (int row = 0; row < count; ++row) {
            const QModelIndex child = m_source->index(row, 0);
            const BatchNodeData* data = m_source->getNodeData(child);
            if (data && data->type == BatchNodeData::FolderNode)
                AddFolderSections(child);
            else
                files.append(QPersistentModelIndex(child));
        }
        AddFilesRows(files);
    }
    endResetModel();
    if (m_selectionPending) {
        m_selectionPending = false;
        emit UpdateSelectionModel();
    }
}

// A folder's section, then the sections of its subfolders in order, depth
// first; an explicit stack, so deep trees cost no recursion.
void VLBatchInputTableModel::AddFolderSections(const QModelIndex& topFolder)
{
    std::vector<QModelIndex> pending { topFolder };
    while (!pending.empty()) {
        const QModelIndex folder = pending.back();
        pending.pop_back();

        TableRow section;
        section.kind = FolderRow;
        section.folder = QPersistentModelIndex(folder);
        m_cells.insert(folder.internalPointer(), qMakePair(m_rows.size(), 0));
        m_rows.append(section);

        const bool expanded = isFolderExpanded(folder);
        QVector<QPersistentModelIndex> files;
        const int count = m_source->rowCount(folder);
        const std::size_t firstSubfolder = pending.size();
        for (int row = 0; row < count; ++row) {
            const QModelIndex child = m_source->index(row, 0, folder);
            const BatchNodeData* data = m_source->getNodeData(child);
            if (data && data->type == BatchNodeData::FolderNode)
                pending.push_back(child);
            else if (expanded)
                files.append(QPersistentModelIndex(child));
        }
        // The stack takes the last subfolder first: reverse them.
        std::reverse(pending.begin() + std::ptrdiff_t(firstSubfolder), pending.end());
        AddFilesRows(files);
    }
}

void VLBatchInputTableModel::AddFilesRows(const QVector<QPersistentModelIndex>& files)
{
    for (int first = 0; first < files.size(); first += 3) {
        TableRow row;
        row.kind = FilesRow;
        row.files = files.mid(first, 3);
        for (int cell = 0; cell < row.files.size(); ++cell)
            m_cells.insert(row.files.at(cell).internalPointer(), qMakePair(m_rows.size(), cell));
        m_rows.append(row);
    }
}

void VLBatchInputTableModel::toggleFolder(const QModelIndex& sourceIndex)
{
    if (!sourceIndex.isValid())
        return;
    const void* key = sourceIndex.internalPointer();
    if (isFolderExpanded(sourceIndex))
        m_expandedFolders.remove(key);
    else
        m_expandedFolders.insert(key, QPersistentModelIndex(sourceIndex));
    m_selectionPending = true;
    rebuild();
}

bool VLBatchInputTableModel::isFolderExpanded(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return false;
    const auto found = m_expandedFolders.constFind(sourceIndex.internalPointer());
    return found != m_expandedFolders.constEnd() && found->isValid() && *found == sourceIndex;
}

bool VLBatchInputTableModel::isFolderRow(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).kind == FolderRow;
}

bool VLBatchInputTableModel::HasFolder() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const TableRow& row) { return row.kind == FolderRow; });
}

void VLBatchInputTableModel::UpdateSelection(bool pending)
{
    m_selectionPending = pending;
}

QModelIndex VLBatchInputTableModel::mapToSource(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QModelIndex();
    const TableRow& row = m_rows.at(index.row());
    if (row.kind == FolderRow)
        return row.folder;
    if (index.column() < 0 || index.column() >= row.files.size())
        return QModelIndex();
    return row.files.at(index.column());
}

QModelIndex VLBatchInputTableModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return QModelIndex();
    const auto found = m_cells.constFind(sourceIndex.internalPointer());
    if (found == m_cells.constEnd())
        return QModelIndex();
    // The cell still shows that entry only while its index leads to it: an
    // entry removed since the last rebuild (its address perhaps taken by a
    // new one) matches nothing.
    const QModelIndex cell = index(found->first, found->second);
    return mapToSource(cell) == sourceIndex ? cell : QModelIndex();
}

int VLBatchInputTableModel::rowCount(const QModelIndex&) const
{
    return m_rows.size();
}

int VLBatchInputTableModel::columnCount(const QModelIndex&) const
{
    return 3;
}

QVariant VLBatchInputTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const TableRow& row = m_rows.at(index.row());
    if (row.kind == FolderRow && index.column() != 0)
        return QVariant();
    const QModelIndex source = mapToSource(index);
    return source.isValid() ? m_source->data(source, role) : QVariant();
}
