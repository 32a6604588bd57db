#pragma once

// What a change of whole paths recorded, one class per kind of change (the
// class tells the command which): a path inserted, removed, duplicated,
// transformed (whole or chosen sub-paths), or its selected points
// transformed. A path is a list of sub-paths, each an element list with its
// logical operation (KTPath).

#include "KestCommandData.h"

#include <KTPathElement.h>

#include <QList>
#include <QPoint>
#include <QString>
#include <QTransform>

#include <memory>

// The row, name and sub-paths of one path: what the insert, remove and
// duplicate data record (the duplicate needs no sub-paths: it copies the
// path as it stands at the redo). Each kind writes them in its own order.
class PathRecordCommandData : public KestCommandData
{
public:
    PathRecordCommandData();
    ~PathRecordCommandData() override;

    void SetPathIndex(int index);
    bool GetPathIndex(int& index) const;
    void SetPathName(const QString& name);
    bool GetPathName(QString& name) const;
    void SetPath(const KTPath& path);
    bool GetPath(KTPath& path) const;

    void ReleaseSerializeData() override;

protected:
    struct Payload
    {
        int index = 0;
        QString name;
        KTPath path;
    };
    Payload* GetPayload() const { return m_payload.get(); }
    // A fresh, empty payload for Deserialize.
    Payload& ResetPayload();

private:
    std::unique_ptr<Payload> m_payload;
};

// A new path at the row; undo removes it again.
class InsertPathCommandData : public PathRecordCommandData
{
public:
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    unsigned int GetDataType() const override;
};

// The path removed from the row; undo puts it back there.
class RemovePathCommandData : public PathRecordCommandData
{
public:
    // Whether the last redo removed the row; kept beside the payload, so
    // undo puts back only a path that was taken.
    bool IsRemoved() const { return m_removed; }
    void SetRemoved(bool removed) { m_removed = removed; }

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    unsigned int GetDataType() const override;

private:
    bool m_removed = false;
};

// A copy of the path at the row, under the name, appended as the last row.
class DuplicatePathCommandData : public PathRecordCommandData
{
public:
    // The row the last redo gave the copy, -1 when it made none; kept
    // beside the payload, so undo removes that copy and nothing else.
    int GetInsertedRow() const { return m_insertedRow; }
    void SetInsertedRow(int row) { m_insertedRow = row; }

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    unsigned int GetDataType() const override;

private:
    int m_insertedRow = -1;
};

class TransformPathCommandData : public KestCommandData
{
public:
    TransformPathCommandData();
    ~TransformPathCommandData() override;

    void SetPathIndex(int index);
    bool GetPathIndex(int& index) const;
    // The path before the transform; every redo starts from it.
    void SetPath(const KTPath& path);
    bool GetPath(KTPath& path) const;
    void SetTransform(const QTransform& transform);
    bool GetTransform(QTransform& transform) const;
    // Points are moved by minus the offset before the transform.
    void SetTransformOffset(const QPoint& offset);
    bool GetTransformOffset(QPoint& offset) const;
    // Empty: every sub-path.
    void SetSubpathIndexes(const QList<int>& indexes);
    bool GetSubpathIndexes(QList<int>& indexes) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;
    std::unique_ptr<Payload> m_payload;
};

// The selected (active) points of every sub-path transformed. The editor
// moves the points itself: the push's redo only sets the applied flag, which
// stays in memory and is never written.
class TransformPointsCommandData : public TransformPathCommandData
{
public:
    bool IsApplied() const { return m_applied; }
    void SetApplied() { m_applied = true; }

    unsigned int GetDataType() const override;

private:
    bool m_applied = false;
};
