#include "SubpathCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"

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

SubpathRecordCommandData::Payload& SubpathRecordCommandData::Ensure()
{
    if (!m_payload)
        m_payload.reset(new Payload);
    return *m_payload;
}

void SubpathRecordCommandData::SetPathIndex(int index)
{
    Ensure().path = index;
}

bool SubpathRecordCommandData::GetPathIndex(int& index) const
{
    if (!m_payload)
        return false;
    index = m_payload->path;
    return true;
}

void SubpathRecordCommandData::SetSubpathIndex(int index)
{
    Ensure().subpath = index;
}

bool SubpathRecordCommandData::GetSubpathIndex(int& index) const
{
    if (!m_payload)
        return false;
    index = m_payload->subpath;
    return true;
}

void SubpathRecordCommandData::SetLogicalOp(int op)
{
    Ensure().op = op;
}

bool SubpathRecordCommandData::GetLogicalOp(int& op) const
{
    if (!m_payload)
        return false;
    op = m_payload->op;
    return true;
}

void SubpathRecordCommandData::SetElements(const QList<KTPathElement>& elements)
{
    Ensure().elements = elements;
}

bool SubpathRecordCommandData::GetElements(QList<KTPathElement>& elements) const
{
    if (!m_payload)
        return false;
    elements = m_payload->elements;
    return true;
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

ChangeSubpathCommandData::Payload& ChangeSubpathCommandData::Ensure()
{
    if (!m_payload)
        m_payload.reset(new Payload);
    return *m_payload;
}

void ChangeSubpathCommandData::SetPathIndex(int index)
{
    Ensure().path = index;
}

bool ChangeSubpathCommandData::GetPathIndex(int& index) const
{
    if (!m_payload)
        return false;
    index = m_payload->path;
    return true;
}

void ChangeSubpathCommandData::SetSubpathIndex(int index)
{
    Ensure().subpath = index;
}

bool ChangeSubpathCommandData::GetSubpathIndex(int& index) const
{
    if (!m_payload)
        return false;
    index = m_payload->subpath;
    return true;
}

void ChangeSubpathCommandData::SetUndoData(const QList<KTPathElement>& elements)
{
    Ensure().undo = elements;
}

bool ChangeSubpathCommandData::GetUndoData(QList<KTPathElement>& elements) const
{
    if (!m_payload)
        return false;
    elements = m_payload->undo;
    return true;
}

void ChangeSubpathCommandData::SetRedoData(const QList<KTPathElement>& elements)
{
    Ensure().redo = elements;
}

bool ChangeSubpathCommandData::GetRedoData(QList<KTPathElement>& elements) const
{
    if (!m_payload)
        return false;
    elements = m_payload->redo;
    return true;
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

ChangeMultiSubpathsCommandData::Payload& ChangeMultiSubpathsCommandData::Ensure()
{
    if (!m_payload)
        m_payload.reset(new Payload);
    return *m_payload;
}

void ChangeMultiSubpathsCommandData::SetPathIndex(int index)
{
    Ensure().path = index;
}

bool ChangeMultiSubpathsCommandData::GetPathIndex(int& index) const
{
    if (!m_payload)
        return false;
    index = m_payload->path;
    return true;
}

void ChangeMultiSubpathsCommandData::SetSubpathsIndexes(const QList<int>& indexes)
{
    Ensure().subpaths = indexes;
}

bool ChangeMultiSubpathsCommandData::GetSubpathsIndexes(QList<int>& indexes) const
{
    if (!m_payload)
        return false;
    indexes = m_payload->subpaths;
    return true;
}

void ChangeMultiSubpathsCommandData::SetUndoData(const QList<QList<KTPathElement>>& elements)
{
    Ensure().undo = elements;
}

bool ChangeMultiSubpathsCommandData::GetUndoData(QList<QList<KTPathElement>>& elements) const
{
    if (!m_payload)
        return false;
    elements = m_payload->undo;
    return true;
}

void ChangeMultiSubpathsCommandData::SetRedoData(const QList<QList<KTPathElement>>& elements)
{
    Ensure().redo = elements;
}

bool ChangeMultiSubpathsCommandData::GetRedoData(QList<QList<KTPathElement>>& elements) const
{
    if (!m_payload)
        return false;
    elements = m_payload->redo;
    return true;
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
