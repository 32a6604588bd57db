#pragma once

// The input half of a batch document: a tree of the input files and folders
// as an item model of one column. Siblings stay sorted, folders first, then
// by name in UTF-16 code units; a new entry lands after the entries equal to
// it. Every folder knows how many file entries its subtree holds, the
// invisible root the total.
//
// ModelUpdated() is never emitted by the model: the code that fills it
// emits it once when done, and the table view of the model rebuilds on it.

#include "VLFileBookmark.h"

#include <QAbstractItemModel>
#include <QList>
#include <QString>

#include <vector>

struct BatchNodeData
{
    enum NodeType { FolderNode = 0, FileNode = 1 };

    QString inputText;
    QString inputInfo;
    QString fileName;
    QString toolTip;
    QString lastModification;
    // A blank entry is an enabled folder with no files, so the counts of the
    // folders above it stay right.
    int type = FolderNode;
    bool enabled = true;
    int filesCount = 0;
    VLFileBookmark bookmark;

    bool operator==(const BatchNodeData& other) const;
    bool operator!=(const BatchNodeData& other) const { return !(*this == other); }
    bool operator<(const BatchNodeData& other) const;
    bool operator<=(const BatchNodeData& other) const { return *this < other || *this == other; }
    bool operator>(const BatchNodeData& other) const { return !(*this <= other); }
    bool operator>=(const BatchNodeData& other) const { return !(*this < other); }
};

template <class T>
struct TreeNode
{
    T data;
    TreeNode* parent = nullptr;
    QList<TreeNode*> children;

    TreeNode() = default;
    explicit TreeNode(const T& value) : data(value) {}
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    // Destroys the subtree without recursion, so a tree of any depth goes
    // without exhausting the stack, then leaves the parent.
    ~TreeNode()
    {
        std::vector<TreeNode*> pending(children.begin(), children.end());
        children.clear();
        while (!pending.empty()) {
            TreeNode* node = pending.back();
            pending.pop_back();
            pending.insert(pending.end(), node->children.begin(), node->children.end());
            node->children.clear();
            node->parent = nullptr;
            delete node;
        }
        if (parent) {
            parent->children.removeAt(Row());
            parent = nullptr;
        }
    }

    // The node's row among its parent's children (-1 without a parent). Each
    // node remembers its row; a row that no longer holds the node (siblings
    // were added or taken) renumbers all the siblings once, so asking every
    // child for its row stays linear in their number.
    int Row() const
    {
        if (!parent)
            return -1;
        const QList<TreeNode*>& siblings = parent->children;
        if (m_row >= 0 && m_row < siblings.size() && siblings.at(m_row) == this)
            return m_row;
        for (int i = 0; i < siblings.size(); ++i)
            siblings.at(i)->m_row = i;
        return m_row < siblings.size() && siblings.value(m_row) == this ? m_row : -1;
    }

private:
    mutable int m_row = -1;
};

// Sorted insertion of `child` under `parent` (taking it from a former
// parent): after every sibling equal to it. The row it landed at, or -1 when
// either node is null.
int AddChild(TreeNode<BatchNodeData>* parent, TreeNode<BatchNodeData>* child);

// Sorts the children of `parent` (equal ones keep their order) with one
// sort: children appended in any order end where adding them one by one
// with AddChild would have put them, without a search and a shift of the
// list for each.
void SortChildren(TreeNode<BatchNodeData>* parent);

class KTBatchInputModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit KTBatchInputModel(QObject* parent = nullptr);
    ~KTBatchInputModel() override;

    // Takes a ready-built branch (its subtree and file counts set) under the
    // entry of `parent` (the root when invalid) and owns it.
    QModelIndex InsertBranch(TreeNode<BatchNodeData>* node, const QModelIndex& parent);
    // Takes every child of `holder` (sorted siblings, as SortChildren
    // leaves them, each subtree with its counts) under the root, as
    // InsertBranch would one by one; into an empty model in one insertion.
    void InsertBranches(TreeNode<BatchNodeData>& holder);
    BatchNodeData* getNodeData(const QModelIndex& index) const;
    QModelIndex indexFromNode(TreeNode<BatchNodeData>* node) const;

    void setEnabled(const QModelIndex& index, bool enabled);
    void setToolTip(const QModelIndex& index, const QString& toolTip);
    void setLastModification(const QModelIndex& index, const QString& time);

    int GetFileNodesCount() const;
    bool IsHeicFormatExisting() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;

signals:
    void ModelUpdated();
    void FolderInserted(const QModelIndex& index);

private:
    using Node = TreeNode<BatchNodeData>;
    Node* NodeOf(const QModelIndex& index) const;

    Node* m_root;
};
