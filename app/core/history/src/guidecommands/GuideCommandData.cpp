/*
 * Records one guide edit: the action, the guides for an insert or clear, and the keys with old and
 * new lines for a move. Callers build it up through repeated setter calls, and GuideCommand reads
 * the parts its action needs. The whole record shares one payload, so it is streamed and released
 * as a unit.
 */
#include "GuideCommandData.h"

#include "KestCommandDataType.h"
#include "KestDataStreaming.h"
#include "KestLazyPayload.h"

#include <GuideItem.h>

#include <QLineF>

struct GuideCommandData::Payload
{
    // Insert is the action if guides are set but SetActionType is not called.
    GuideActionType action = Insert;
    QMap<int, GuideItem> guides;
    // Keys and both line lists run in parallel: entry i of each describes the same guide.
    QList<int> indexes;
    QList<QLineF> undoLines;
    QList<QLineF> redoLines;
};

GuideCommandData::GuideCommandData() = default;
GuideCommandData::~GuideCommandData() = default;

void GuideCommandData::SetActionType(GuideActionType type)
{
    EnsurePayload(m_payload).action = type;
}

bool GuideCommandData::GetActionType(GuideActionType& type) const
{
    return ReadPayload(m_payload, &Payload::action, type);
}

void GuideCommandData::SetGuide(int key, const GuideItem& guide)
{
    // A key set twice keeps the later guide.
    EnsurePayload(m_payload).guides.insert(key, guide);
}

bool GuideCommandData::GetGuides(QMap<int, GuideItem>& guides) const
{
    return ReadPayload(m_payload, &Payload::guides, guides);
}

void GuideCommandData::SetIndex(int key)
{
    // Appends, so a move needs one call each of SetIndex, SetUndoLine and SetRedoLine per guide,
    // in the same guide order.
    EnsurePayload(m_payload).indexes.append(key);
}

bool GuideCommandData::GetIndexes(QList<int>& keys) const
{
    return ReadPayload(m_payload, &Payload::indexes, keys);
}

void GuideCommandData::SetUndoLine(const QLineF& line)
{
    EnsurePayload(m_payload).undoLines.append(line);
}

bool GuideCommandData::GetUndoLines(QList<QLineF>& lines) const
{
    return ReadPayload(m_payload, &Payload::undoLines, lines);
}

void GuideCommandData::SetRedoLine(const QLineF& line)
{
    EnsurePayload(m_payload).redoLines.append(line);
}

bool GuideCommandData::GetRedoLines(QList<QLineF>& lines) const
{
    return ReadPayload(m_payload, &Payload::redoLines, lines);
}


bool GuideCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    // The lists not used by the action are written as well, so the stream has the same layout for
    // each action.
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
    // The number is not checked against the known actions; GuideCommand::Emit logs an unknown one
    // and returns false.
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
