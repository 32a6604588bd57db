/*
 * Keeps a batch's input entries as a tree under one hidden root and presents it to Qt views as a
 * single-column item model. Siblings are ordered folders first, then by text, and placing one
 * branch uses the same order as sorting a whole list of children. A model index carries the
 * pointer of its node, so getting from index to entry needs no search. Inserted branches and
 * removed rows carry their file counts up to the root, where the total is read. The free functions
 * announce nothing to views; the model's own methods wrap row changes in Qt's begin and end calls.
 */
#include "KTBatchInputModel.h"

#include "VLDiagnostics.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// Equal here means equal in sort order: two entries with the same text but different file names
// match. It must agree with operator<, since SortedPosition uses both.
bool BatchNodeData::operator==(const BatchNodeData& other) const
{
    return type == other.type && inputText == other.inputText;
}

bool BatchNodeData::operator<(const BatchNodeData& other) const
{
    if (type == other.type)
        return inputText < other.inputText;
    // A batch text may hold a kind number other than a folder's or a file's;
    // readers take it as a file. It sorts among the files by name and, on an
    // equal name, by its number, so siblings keep one order whatever came in
    // first.
    if ((type == FolderNode) != (other.type == FolderNode))
        return type == FolderNode;
    if (inputText != other.inputText)
        return inputText < other.inputText;
    return type < other.type;
}

namespace {

// Where an entry of `data` goes among sorted siblings: after every sibling
// equal to it.
int SortedPosition(const QList<TreeNode<BatchNodeData>*>& children, const BatchNodeData& data)
{
    const int n = children.size();
    if (n == 0)
        return 0;
    // Binary search, ending with lo == hi == mid. Among files a, c, e, a new d starts at mid 1; c
    // is less, so lo and mid become 2, and the check after the loop finds e greater and returns 2.
    // A new f ends at the same mid, but e is less, so it returns 3.
    int lo = 0;
    int hi = n - 1;
    int mid = (n - 1) / 2;
    while (lo != hi) {
        const TreeNode<BatchNodeData>* x = children.at(mid);
        VL_ASSERT(x);
        if (x->data < data) {
            lo = std::min(mid + 1, n - 1);
        } else if (x->data == data) {
            // Steps past the whole run of equal siblings, so a later arrival lands behind earlier
            // ones, as a stable sort would leave it.
            while (mid < n) {
                VL_ASSERT(children.at(mid));
                if (children.at(mid)->data != data)
                    break;
                ++mid;
            }
            return mid;
        } else {
            hi = std::max(mid, 0);
        }
        mid = (lo + hi) / 2;
    }
    if (children.at(mid)->data <= data)
        mid = std::min(mid + 1, n);
    return mid;
}

// Only unlinks the node: file counts of the former ancestors stay as they were, and no view is
// told.
void Detach(TreeNode<BatchNodeData>* node)
{
    if (node->parent)
        node->parent->children.removeAt(node->Row());
    node->parent = nullptr;
}

} // namespace

// Equal entries keep their arrival order, which gives the same result as adding them one by one
// with AddChild.
void SortChildren(TreeNode<BatchNodeData>* parent)
{
    VL_ASSERT(parent);
    const auto before = [](const TreeNode<BatchNodeData>* a, const TreeNode<BatchNodeData>* b) {
        return a->data < b->data;
    };
    // A text this program wrote holds its entries sorted already.
    if (!std::is_sorted(parent->children.cbegin(), parent->children.cend(), before))
        std::stable_sort(parent->children.begin(), parent->children.end(), before);
}

int AddChild(TreeNode<BatchNodeData>* parent, TreeNode<BatchNodeData>* child)
{
    if (!parent || !child)
        return -1;
    // Must come before the search: a child already under this parent would otherwise be compared
    // with itself, and its removal would then shift the row just found.
    Detach(child);
    const int row = SortedPosition(parent->children, child->data);
    child->parent = parent;
    parent->children.insert(row, child);
    return row;
}

KTBatchInputModel::KTBatchInputModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(new Node)
{
}

KTBatchInputModel::~KTBatchInputModel()
{
    delete m_root;
}

// An invalid index stands for the hidden root, as Qt uses it for the parent of top-level rows.
KTBatchInputModel::Node* KTBatchInputModel::NodeOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return m_root;
    Node* node = static_cast<Node*>(index.internalPointer());
    VL_ASSERT(node);
    return node;
}

QModelIndex KTBatchInputModel::InsertBranch(TreeNode<BatchNodeData>* node, const QModelIndex& parent)
{
    if (!node)
        return QModelIndex();
    Node* parentNode = NodeOf(parent);
    VL_ASSERT(parentNode);
    Detach(node);
    const int row = SortedPosition(parentNode->children, node->data);
    // Announced before the row exists, so views never see it early.
    beginInsertRows(parent, row, row);
    node->parent = parentNode;
    parentNode->children.insert(row, node);
    // The branch brings the count of its whole subtree, so that count must be complete beforehand.
    // A folder holding 3 files adds 3 to every ancestor up to the root.
    for (Node* ancestor = parentNode; ancestor; ancestor = ancestor->parent)
        ancestor->data.filesCount += node->data.filesCount;
    endInsertRows();

    const QModelIndex inserted = index(row, 0, parent);
    if (node->data.type == BatchNodeData::FolderNode)
        emit FolderInserted(inserted);
    return inserted;
}

// Takes over all of the holder's children and leaves it empty. They must arrive sorted and with
// their file counts summed, because the quick path below checks neither.
void KTBatchInputModel::InsertBranches(TreeNode<BatchNodeData>& holder)
{
    if (holder.children.isEmpty())
        return;
    if (!m_root->children.isEmpty()) {
        // InsertBranch detaches the node from the holder, so first() moves on each time and the
        // loop ends.
        while (!holder.children.isEmpty())
            InsertBranch(holder.children.first(), QModelIndex());
        return;
    }
    const int count = holder.children.size();
    beginInsertRows(QModelIndex(), 0, count - 1);
    m_root->children.swap(holder.children);
    // After the swap the nodes still point to the holder, which may be gone soon, so each is given
    // the root as its parent before views are told.
    for (Node* node : qAsConst(m_root->children)) {
        node->parent = m_root;
        m_root->data.filesCount += node->data.filesCount;
    }
    endInsertRows();
    for (int row = 0; row < count; ++row) {
        if (m_root->children.at(row)->data.type == BatchNodeData::FolderNode)
            emit FolderInserted(index(row, 0));
    }
}

// Unlike NodeOf, this gives null for an invalid index, so callers cannot reach the root's own
// data.
BatchNodeData* KTBatchInputModel::getNodeData(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    return &NodeOf(index)->data;
}

QModelIndex KTBatchInputModel::indexFromNode(TreeNode<BatchNodeData>* node) const
{
    if (!node || node == m_root || !node->parent)
        return QModelIndex();
    const int row = node->Row();
    if (row < 0)
        return QModelIndex();
    if (node->parent == m_root)
        return createIndex(row, 0, node);
    // The recursion only confirms that the chain of parents reaches this model's root; a node in a
    // detached tree yields an invalid index.
    const QModelIndex parentIndex = indexFromNode(node->parent);
    if (!parentIndex.isValid())
        return QModelIndex();
    return createIndex(row, 0, node);
}

void KTBatchInputModel::setEnabled(const QModelIndex& index, bool enabled)
{
    BatchNodeData* data = getNodeData(index);
    if (!data || data->enabled == enabled)
        return;
    data->enabled = enabled;
    emit dataChanged(index, index);
}

void KTBatchInputModel::setToolTip(const QModelIndex& index, const QString& toolTip)
{
    BatchNodeData* data = getNodeData(index);
    if (!data)
        return;
    data->toolTip = toolTip;
    emit dataChanged(index, index);
}

void KTBatchInputModel::setLastModification(const QModelIndex& index, const QString& time)
{
    BatchNodeData* data = getNodeData(index);
    if (!data)
        return;
    data->lastModification = time;
    emit dataChanged(index, index);
}

int KTBatchInputModel::GetFileNodesCount() const
{
    return m_root ? m_root->data.filesCount : 0;
}

// Walks the tree with its own stack and tests only the last extension, ignoring case: "a.HEIC"
// matches, "a.heic.jpg" does not. Folder names are tested too.
bool KTBatchInputModel::IsHeicFormatExisting() const
{
    std::vector<const Node*> pending { m_root };
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        const QString name = QFileInfo(node->data.fileName).fileName();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && name.mid(dot + 1).toLower() == QLatin1String("heic"))
            return true;
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
    return false;
}

QModelIndex KTBatchInputModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    const Node* parentNode = NodeOf(parent);
    if (!parentNode || parentNode->children.size() <= row)
        return QModelIndex();
    return createIndex(row, 0, parentNode->children.at(row));
}

QModelIndex KTBatchInputModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    const Node* node = NodeOf(index);
    // Only the root has no parent, and no index is made for it, so the parent must exist here.
    Node* parentNode = node->parent;
    VL_ASSERT(parentNode);
    if (parentNode == m_root)
        return QModelIndex();
    const Node* grandparent = parentNode->parent;
    VL_ASSERT(grandparent);
    return createIndex(parentNode->Row(), 0, parentNode);
}

int KTBatchInputModel::rowCount(const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    return node ? node->children.size() : 0;
}

int KTBatchInputModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant KTBatchInputModel::data(const QModelIndex& index, int role) const
{
    const BatchNodeData* data = getNodeData(index);
    if (!data)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QDir::toNativeSeparators(data->fileName);
    if (role == Qt::ToolTipRole)
        return data->toolTip.isEmpty() ? QDir::toNativeSeparators(data->fileName) : data->toolTip;
    return QVariant();
}

bool KTBatchInputModel::insertRows(int row, int count, const QModelIndex& parent)
{
    Node* parentNode = NodeOf(parent);
    VL_ASSERT(parentNode);
    if (count < 1)
        return true;
    // Out-of-range rows are clamped: with 4 children, row 9 inserts at 4 and row -1 at 0.
    row = qBound(0, row, parentNode->children.size());
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        Node* blank = new Node;
        blank->parent = parentNode;
        parentNode->children.insert(row + i, blank);
    }
    endInsertRows();
    return true;
}

bool KTBatchInputModel::insertColumns(int, int, const QModelIndex&)
{
    return false;
}

bool KTBatchInputModel::removeRows(int row, int count, const QModelIndex& parent)
{
    Node* parentNode = NodeOf(parent);
    VL_ASSERT(parentNode);
    // A range starting before 0 loses the part outside: row -2 with count 5 becomes rows 0 to 2.
    // Having nothing left to remove still counts as success.
    if (row < 0) {
        count += row;
        row = 0;
    }
    const int available = parentNode->children.size();
    if (row >= available || count < 1)
        return true;
    count = std::min(count, available - row);

    beginRemoveRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        Node* child = parentNode->children.at(row);
        // Runs before the delete because it reads the child's count.
        for (Node* ancestor = parentNode; ancestor; ancestor = ancestor->parent) {
            ancestor->data.filesCount -= child->data.filesCount;
            VL_ASSERT(ancestor->data.filesCount >= 0);
        }
        delete child;
    }
    endRemoveRows();
    return true;
}

bool KTBatchInputModel::removeColumns(int, int, const QModelIndex&)
{
    return false;
}
