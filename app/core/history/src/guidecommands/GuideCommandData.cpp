#include "GuideCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"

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

namespace {

bool WriteLines(IWriter* writer, const QList<QLineF>& lines)
{
    bool ok = writer->Write(int(lines.size()));
    for (const QLineF& line : lines)
        ok = ok && writer->Write(line);
    return ok;
}

// Stops at the first failed read: the reader fails every later value anyway,
// and a count read from a damaged file is not to be trusted.
bool ReadLines(IReader* reader, QList<QLineF>& lines)
{
    int count = 0;
    if (!reader->Read(count) || count < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        QLineF line;
        if (!reader->Read(line))
            return false;
        lines.append(line);
    }
    return true;
}

} // namespace

bool GuideCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    bool ok = writer->Write(int(m_payload->action));
    ok = ok && writer->Write(int(m_payload->guides.size()));
    for (auto it = m_payload->guides.cbegin(); ok && it != m_payload->guides.cend(); ++it)
        ok = writer->Write(it.key()) && writer->Write(it.value());
    ok = ok && writer->Write(int(m_payload->indexes.size()));
    for (int key : m_payload->indexes)
        ok = ok && writer->Write(key);
    return ok && WriteLines(writer, m_payload->undoLines) && WriteLines(writer, m_payload->redoLines);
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
    int count = 0;
    if (!reader->Read(count) || count < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        int key = 0;
        GuideItem guide;
        if (!reader->Read(key) || !reader->Read(guide))
            return false;
        m_payload->guides.insert(key, guide);
    }
    if (!reader->Read(count) || count < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        int key = 0;
        if (!reader->Read(key))
            return false;
        m_payload->indexes.append(key);
    }
    return ReadLines(reader, m_payload->undoLines) && ReadLines(reader, m_payload->redoLines);
}

void GuideCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int GuideCommandData::GetDataType() const
{
    return KestDataType_GuideCommandData;
}
