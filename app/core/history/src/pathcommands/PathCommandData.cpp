#include "PathCommandData.h"

#include "KestCommandDataType.h"
#include "KestDataStreaming.h"
#include "KestLazyPayload.h"

// ---- one path's row, name and sub-paths --------------------------------------

PathRecordCommandData::PathRecordCommandData() = default;
PathRecordCommandData::~PathRecordCommandData() = default;

PathRecordCommandData::Payload& PathRecordCommandData::ResetPayload()
{
    m_payload.reset(new Payload);
    return *m_payload;
}

void PathRecordCommandData::SetPathIndex(int index)
{
    EnsurePayload(m_payload).index = index;
}

bool PathRecordCommandData::GetPathIndex(int& index) const
{
    return ReadPayload(m_payload, &Payload::index, index);
}

void PathRecordCommandData::SetPathName(const QString& name)
{
    EnsurePayload(m_payload).name = name;
}

bool PathRecordCommandData::GetPathName(QString& name) const
{
    return ReadPayload(m_payload, &Payload::name, name);
}

void PathRecordCommandData::SetPath(const KTPath& path)
{
    EnsurePayload(m_payload).path = path;
}

bool PathRecordCommandData::GetPath(KTPath& path) const
{
    return ReadPayload(m_payload, &Payload::path, path);
}

void PathRecordCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

bool InsertPathCommandData::Serialize(IWriter* writer)
{
    const Payload* p = GetPayload();
    return p && writer && writer->Write(p->name) && writer->Write(p->index) && writer->Write(p->path);
}

bool InsertPathCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Payload& p = ResetPayload();
    return reader->Read(p.name) && reader->Read(p.index) && reader->Read(p.path);
}

unsigned int InsertPathCommandData::GetDataType() const
{
    return KestDataType_InsertPathCommandData;
}

bool RemovePathCommandData::Serialize(IWriter* writer)
{
    const Payload* p = GetPayload();
    return p && writer && writer->Write(p->index) && writer->Write(p->name) && writer->Write(p->path);
}

bool RemovePathCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Payload& p = ResetPayload();
    return reader->Read(p.index) && reader->Read(p.name) && reader->Read(p.path);
}

unsigned int RemovePathCommandData::GetDataType() const
{
    return KestDataType_RemovePathCommandData;
}

bool DuplicatePathCommandData::Serialize(IWriter* writer)
{
    const Payload* p = GetPayload();
    return p && writer && writer->Write(p->index) && writer->Write(p->name);
}

bool DuplicatePathCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Payload& p = ResetPayload();
    return reader->Read(p.index) && reader->Read(p.name);
}

unsigned int DuplicatePathCommandData::GetDataType() const
{
    return KestDataType_DuplicatePathCommandData;
}

// ---- transforms ----------------------------------------------------------------

struct TransformPathCommandData::Payload
{
    int index = -1;
    QList<int> subpaths;
    QPoint offset;
    KTPath path;
    QTransform transform;
};

TransformPathCommandData::TransformPathCommandData() = default;
TransformPathCommandData::~TransformPathCommandData() = default;

void TransformPathCommandData::SetPathIndex(int index)
{
    EnsurePayload(m_payload).index = index;
}

bool TransformPathCommandData::GetPathIndex(int& index) const
{
    return ReadPayload(m_payload, &Payload::index, index);
}

void TransformPathCommandData::SetPath(const KTPath& path)
{
    EnsurePayload(m_payload).path = path;
}

bool TransformPathCommandData::GetPath(KTPath& path) const
{
    return ReadPayload(m_payload, &Payload::path, path);
}

void TransformPathCommandData::SetTransform(const QTransform& transform)
{
    EnsurePayload(m_payload).transform = transform;
}

bool TransformPathCommandData::GetTransform(QTransform& transform) const
{
    return ReadPayload(m_payload, &Payload::transform, transform);
}

void TransformPathCommandData::SetTransformOffset(const QPoint& offset)
{
    EnsurePayload(m_payload).offset = offset;
}

bool TransformPathCommandData::GetTransformOffset(QPoint& offset) const
{
    return ReadPayload(m_payload, &Payload::offset, offset);
}

void TransformPathCommandData::SetSubpathIndexes(const QList<int>& indexes)
{
    EnsurePayload(m_payload).subpaths = indexes;
}

bool TransformPathCommandData::GetSubpathIndexes(QList<int>& indexes) const
{
    return ReadPayload(m_payload, &Payload::subpaths, indexes);
}

bool TransformPathCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    const Payload& p = *m_payload;
    return writer->Write(p.index) && KestWriteList(writer, p.subpaths) && writer->Write(p.path) &&
           writer->Write(p.transform) && writer->Write(p.offset);
}

bool TransformPathCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    return reader->Read(p.index) && KestReadList(reader, p.subpaths) && reader->Read(p.path) &&
           reader->Read(p.transform) && reader->Read(p.offset);
}

void TransformPathCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int TransformPathCommandData::GetDataType() const
{
    return KestDataType_TransformPathCommandData;
}

unsigned int TransformPointsCommandData::GetDataType() const
{
    return KestDataType_TransformPointsCommandData;
}
