#pragma once

// What a change inside one path recorded, one class per kind of change (the
// class tells the command which): a sub-path inserted, removed, its points
// changed, or the points of several sub-paths changed at once. A path is
// addressed by its row in the paths model, a sub-path by its index in the
// path; a logical operation is a KTPathsListModel::LogicalOp as an int.

#include "KestCommandData.h"

#include <KTPathElement.h>

#include <QList>

#include <memory>

// The path, the sub-path's place, its operation and its points: what the
// insert and remove data record, written the same way.
class SubpathRecordCommandData : public KestCommandData
{
public:
    SubpathRecordCommandData();
    ~SubpathRecordCommandData() override;

    void SetPathIndex(int index);
    bool GetPathIndex(int& index) const;
    void SetSubpathIndex(int index);
    bool GetSubpathIndex(int& index) const;
    void SetLogicalOp(int op);
    bool GetLogicalOp(int& op) const;

    // The place where the last redo inserted or removed the sub-path, -1
    // when it changed nothing; kept beside the payload, so undo takes back
    // exactly that change. The model puts a sub-path inserted outside the
    // path at its nearer end and removes none outside it.
    int GetAppliedSubpath() const { return m_appliedSubpath; }
    void SetAppliedSubpath(int index) { m_appliedSubpath = index; }

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;

protected:
    void SetElements(const QList<KTPathElement>& elements);
    bool GetElements(QList<KTPathElement>& elements) const;

private:
    struct Payload;
    std::unique_ptr<Payload> m_payload;
    int m_appliedSubpath = -1;
};

// A new sub-path at its place; undo removes it.
class InsertSubpathCommandData : public SubpathRecordCommandData
{
public:
    void SetData(const QList<KTPathElement>& elements) { SetElements(elements); }
    bool GetData(QList<KTPathElement>& elements) const { return GetElements(elements); }
    unsigned int GetDataType() const override;
};

// The sub-path removed from its place; undo puts it back with its
// operation and points.
class RemoveSubpathCommandData : public SubpathRecordCommandData
{
public:
    void SetUndoData(const QList<KTPathElement>& elements) { SetElements(elements); }
    bool GetUndoData(QList<KTPathElement>& elements) const { return GetElements(elements); }
    unsigned int GetDataType() const override;
};

// The points of one sub-path before (undo) and after (redo); the sub-path
// keeps its operation.
class ChangeSubpathCommandData : public KestCommandData
{
public:
    ChangeSubpathCommandData();
    ~ChangeSubpathCommandData() override;

    void SetPathIndex(int index);
    bool GetPathIndex(int& index) const;
    void SetSubpathIndex(int index);
    bool GetSubpathIndex(int& index) const;
    void SetUndoData(const QList<KTPathElement>& elements);
    bool GetUndoData(QList<KTPathElement>& elements) const;
    void SetRedoData(const QList<KTPathElement>& elements);
    bool GetRedoData(QList<KTPathElement>& elements) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;
    std::unique_ptr<Payload> m_payload;
};

// The points of several sub-paths of one path before and after, one element
// list per index, in the order of the indexes.
class ChangeMultiSubpathsCommandData : public KestCommandData
{
public:
    ChangeMultiSubpathsCommandData();
    ~ChangeMultiSubpathsCommandData() override;

    void SetPathIndex(int index);
    bool GetPathIndex(int& index) const;
    void SetSubpathsIndexes(const QList<int>& indexes);
    bool GetSubpathsIndexes(QList<int>& indexes) const;
    void SetUndoData(const QList<QList<KTPathElement>>& elements);
    bool GetUndoData(QList<QList<KTPathElement>>& elements) const;
    void SetRedoData(const QList<QList<KTPathElement>>& elements);
    bool GetRedoData(QList<QList<KTPathElement>>& elements) const;

    // Writes nothing and answers false unless the indexes and both lists
    // have the same length.
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;
    std::unique_ptr<Payload> m_payload;
};
