/*
 * Builds entry trees on the heap for a test to hand to a model or a parent node, and reads back
 * the names on one level of a model. File makes a leaf that counts as one file, and Folder adds up
 * its children, so builders can be nested in a single expression.
 */
#pragma once

// Small builders of input entries for the batch tests.

#include "KTBatchInputModel.h"

namespace BatchTest {

// An empty path becomes "/in/" plus the name, so entries of one name share a path unless the test
// gives one.
inline TreeNode<BatchNodeData>* File(const QString& name, const QString& path = QString())
{
    auto* node = new TreeNode<BatchNodeData>;
    node->data.inputText = name;
    node->data.fileName = path.isEmpty() ? QStringLiteral("/in/") + name : path;
    node->data.type = BatchNodeData::FileNode;
    node->data.filesCount = 1;
    return node;
}

// A folder with the given children; its count is the sum of theirs.
inline TreeNode<BatchNodeData>* Folder(const QString& name, std::initializer_list<TreeNode<BatchNodeData>*> children,
                                       const QString& path = QString())
{
    auto* node = new TreeNode<BatchNodeData>;
    node->data.inputText = name;
    node->data.fileName = path.isEmpty() ? QStringLiteral("/in/") + name : path;
    node->data.type = BatchNodeData::FolderNode;
    node->data.filesCount = 0;
    for (TreeNode<BatchNodeData>* child : children) {
        // Children come complete, so a nested folder already has its sum: one file plus a folder
        // of two gives 3.
        AddChild(node, child);
        node->data.filesCount += child->data.filesCount;
    }
    return node;
}

inline QStringList Names(const KTBatchInputModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.getNodeData(model.index(row, 0, parent))->inputText;
    return names;
}

} // namespace BatchTest
