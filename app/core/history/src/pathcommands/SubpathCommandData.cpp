#include "SubpathCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"

// ---- insert and remove ---------------------------------------------------------

struct SubpathRecordCommandData::Payload
{
    int path = 0;
    int subpath = 0;
    int op = 0;
    QList<KTPathElement> elements;
};

SubpathRecordCommandData::SubpathRecordCommandData() = default;
SubpathRecordCommandData::~SubpathRecordCommandData() = default;

void SubpathRecordCommandData::SetPathIndex(int index)
{
    EnsurePayload(m_payload).path = index;
}

bool SubpathRecordCommandData::GetPathIndex(int& index) const
{
    return ReadPayload(m_payload, &Payload::path, index);
}

void SubpathRecordCommandData::SetSubpathIndex(int index)
{
    EnsurePayload(m_payload).subpath = index;
}

bool SubpathRecordCommandData::GetSubpathIndex(int& index) const
{
    return ReadPayload(m_payload, &Payload::subpath, index);
}

void SubpathRecordCommandData::SetLogicalOp(int op)
{
    EnsurePayload(m_payload).op = op;
}

bool SubpathRecordCommandData::GetLogicalOp(int& op) const
{
    return ReadPayload(m_payload, &Payload::op, op);
}

void SubpathRecordCommandData::SetElements(const QList<KTPathElement>& elements)
{
    EnsurePayload(m_payload).elements = elements;
}

bool SubpathRecordCommandData::GetElements(QList<KTPathElement>& elements) const
{
    return ReadPayload(m_payload, &Payload::elements, elements);
}

bool SubpathRecordCommandData::Serialize(IWriter* writer)
{
    return m_payload && writer && writer->Write(m_payload->path) && writer->Write(m_payload->subpath) &&
           writer->Write(m_payload->op) && writer->Write(m_payload->elements);
}

bool SubpathRecordCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    return reader->Read(m_payload->path) && reader->Read(m_payload->subpath) && reader->Read(m_payload->op) &&
           reader->Read(m_payload->elements);
}

void SubpathRecordCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int InsertSubpathCommandData::GetDataType() const
{
    return KestDataType_InsertSubpathCommandData;
}

unsigned int RemoveSubpathCommandData::GetDataType() const
{
    return KestDataType_RemoveSubpathCommandData;
}

// ---- one sub-path changed --------------------------------------------------------

struct ChangeSubpathCommandData::Payload
{
    int path = 0;
    int subpath = 0;
    QList<KTPathElement> undo;
    QList<KTPathElement> redo;
};

ChangeSubpathCommandData::ChangeSubpathCommandData() = default;
ChangeSubpathCommandData::~ChangeSubpathCommandData() = default;

void ChangeSubpathCommandData::SetPathIndex(int index)
{
    EnsurePayload(m_payload).path = index;
}

bool ChangeSubpathCommandData::GetPathIndex(int& index) const
{
    return ReadPayload(m_payload, &Payload::path, index);
}

void ChangeSubpathCommandData::SetSubpathIndex(int index)
{
    EnsurePayload(m_payload).subpath = index;
}

bool ChangeSubpathCommandData::GetSubpathIndex(int& index) const
{
    return ReadPayload(m_payload, &Payload::subpath, index);
}

void ChangeSubpathCommandData::SetUndoData(const QList<KTPathElement>& elements)
{
    EnsurePayload(m_payload).undo = elements;
}

bool ChangeSubpathCommandData::GetUndoData(QList<KTPathElement>& elements) const
{
    return ReadPayload(m_payload, &Payload::undo, elements);
}

void ChangeSubpathCommandData::SetRedoData(const QList<KTPathElement>& elements)
{
    EnsurePayload(m_payload).redo = elements;
}

bool ChangeSubpathCommandData::GetRedoData(QList<KTPathElement>& elements) const
{
    return ReadPayload(m_payload, &Payload::redo, elements);
}

bool ChangeSubpathCommandData::Serialize(IWriter* writer)
{
    return m_payload && writer && writer->Write(m_payload->path) && writer->Write(m_payload->subpath) &&
           writer->Write(m_payload->redo) && writer->Write(m_payload->undo);
}

bool ChangeSubpathCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    return reader->Read(m_payload->path) && reader->Read(m_payload->subpath) && reader->Read(m_payload->redo) &&
           reader->Read(m_payload->undo);
}

void ChangeSubpathCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int ChangeSubpathCommandData::GetDataType() const
{
    return KestDataType_ChangeSubpathCommandData;
}

// ---- several sub-paths changed ---------------------------------------------------

struct ChangeMultiSubpathsCommandData::Payload
{
    int path = 0;
    QList<int> subpaths;
    QList<QList<KTPathElement>> undo;
    QList<QList<KTPathElement>> redo;
};

ChangeMultiSubpathsCommandData::ChangeMultiSubpathsCommandData() = default;
ChangeMultiSubpathsCommandData::~ChangeMultiSubpathsCommandData() = default;

void ChangeMultiSubpathsCommandData::SetPathIndex(int index)
{
    EnsurePayload(m_payload).path = index;
}

bool ChangeMultiSubpathsCommandData::GetPathIndex(int& index) const
{
    return ReadPayload(m_payload, &Payload::path, index);
}

void ChangeMultiSubpathsCommandData::SetSubpathsIndexes(const QList<int>& indexes)
{
    EnsurePayload(m_payload).subpaths = indexes;
}

bool ChangeMultiSubpathsCommandData::GetSubpathsIndexes(QList<int>& indexes) const
{
    return ReadPayload(m_payload, &Payload::subpaths, indexes);
}

void ChangeMultiSubpathsCommandData::SetUndoData(const QList<QList<KTPathElement>>& elements)
{
    EnsurePayload(m_payload).undo = elements;
}

bool ChangeMultiSubpathsCommandData::GetUndoData(QList<QList<KTPathElement>>& elements) const
{
    return ReadPayload(m_payload, &Payload::undo, elements);
}

void ChangeMultiSubpathsCommandData::SetRedoData(const QList<QList<KTPathElement>>& elements)
{
    EnsurePayload(m_payload).redo = elements;
}

bool ChangeMultiSubpathsCommandData::GetRedoData(QList<QList<KTPathElement>>& elements) const
{
    return ReadPayload(m_payload, &Payload::redo, elements);
}

bool ChangeMultiSubpathsCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    const Payload& p = *m_payload;
    const int count = p.subpaths.size();
    if (p.redo.size() != count || p.undo.size() != count)
        return false;
    bool ok = writer->Write(count) && writer->Write(count) && writer->Write(count);
    for (int i = 0; ok && i < count; ++i)
        ok = writer->Write(p.subpaths[i]);
    for (int i = 0; ok && i < count; ++i)
        ok = writer->Write(p.redo[i]);
    for (int i = 0; ok && i < count; ++i)
        ok = writer->Write(p.undo[i]);
    return ok && writer->Write(p.path);
}

bool ChangeMultiSubpathsCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    int indexes = 0, redos = 0, undos = 0;
    if (!reader->Read(indexes) || !reader->Read(redos) || !reader->Read(undos) || indexes < 0 ||
        redos != indexes || undos != indexes)
        return false;
    for (int i = 0; i < indexes; ++i) {
        int index = 0;
        if (!reader->Read(index))
            return false;
        p.subpaths.append(index);
    }
    for (QList<QList<KTPathElement>>* lists : {&p.redo, &p.undo}) {
        for (int i = 0; i < indexes; ++i) {
            QList<KTPathElement> elements;
            if (!reader->Read(elements))
                return false;
            lists->append(elements);
        }
    }
    return reader->Read(p.path);
}

void ChangeMultiSubpathsCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int ChangeMultiSubpathsCommandData::GetDataType() const
{
    return KestDataType_ChangeMultiSubpathsCommandData;
}
