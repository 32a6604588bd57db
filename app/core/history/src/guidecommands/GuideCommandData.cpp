#include "GuideCommandData.h"

#include "KestCommandDataType.h"
#include "KestDataStreaming.h"

#include <GuideItem.h>

#include <QLineF>

struct GuideCommandData::Payload
{
    GuideActionType action = Insert;
    QMap<int, GuideItem> guides;
    QList<int> indexes;
    QList<QLineF> undoLines;
    QList<QLineF> redoLines;
};

GuideCommandData::GuideCommandData() = default;
GuideCommandData::~GuideCommandData() = default;

GuideCommandData::Payload& GuideCommandData::Ensure()
{
    if (!m_payload)
        m_payload.reset(new Payload);
    return *m_payload;
}

void GuideCommandData::SetActionType(GuideActionType type)
{
    Ensure().action = type;
}

bool GuideCommandData::GetActionType(GuideActionType& type) const
{
    if (!m_payload)
        return false;
    type = m_payload->action;
    return true;
}

void GuideCommandData::SetGuide(int key, const GuideItem& guide)
{
    Ensure().guides.insert(key, guide);
}

bool GuideCommandData::GetGuides(QMap<int, GuideItem>& guides) const
{
    if (!m_payload)
        return false;
    guides = m_payload->guides;
    return true;
}

void GuideCommandData::SetIndex(int key)
{
    Ensure().indexes.append(key);
}

bool GuideCommandData::GetIndexes(QList<int>& keys) const
{
    if (!m_payload)
        return false;
    keys = m_payload->indexes;
    return true;
}

void GuideCommandData::SetUndoLine(const QLineF& line)
{
    Ensure().undoLines.append(line);
}

bool GuideCommandData::GetUndoLines(QList<QLineF>& lines) const
{
    if (!m_payload)
        return false;
    lines = m_payload->undoLines;
    return true;
}

void GuideCommandData::SetRedoLine(const QLineF& line)
{
    Ensure().redoLines.append(line);
}

bool GuideCommandData::GetRedoLines(QList<QLineF>& lines) const
{
    if (!m_payload)
        return false;
    lines = m_payload->redoLines;
    return true;
}


bool GuideCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    return writer->Write(int(m_payload->action)) && KestWriteMap(writer, m_payload->guides) &&
           KestWriteList(writer, m_payload->indexes) && KestWriteList(writer, m_payload->undoLines) &&
           KestWriteList(writer, m_payload->redoLines);
}

bool GuideCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    int action = 0;
    if (!reader->Read(action))
        return false;
    m_payload->action = GuideActionType(action);
    return KestReadMap(reader, m_payload->guides) && KestReadList(reader, m_payload->indexes) &&
           KestReadList(reader, m_payload->undoLines) && KestReadList(reader, m_payload->redoLines);
}

void GuideCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int GuideCommandData::GetDataType() const
{
    return KestDataType_GuideCommandData;
}
