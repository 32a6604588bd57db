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
            parent->children.removeOne(this);
            parent = nullptr;
        }
    }
};

// Sorted insertion of `child` under `parent` (taking it from a former
// parent): after every sibling equal to it. The row it landed at, or -1 when
// either node is null.
int AddChild(TreeNode<BatchNodeData>* parent, TreeNode<BatchNodeData>* child);

class KTBatchInputModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit KTBatchInputModel(QObject* parent = nullptr);
    ~KTBatchInputModel() override;

    // Takes a ready-built branch (its subtree and file counts set) under the
    // entry of `parent` (the root when invalid) and owns it.
    QModelIndex InsertBranch(TreeNode<BatchNodeData>* node, const QModelIndex& parent);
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
