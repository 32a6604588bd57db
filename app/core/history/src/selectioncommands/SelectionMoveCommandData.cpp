/*
 * Stores the two positions of a selection move, one for undo and one for redo, in a payload made
 * by the first setter or by Deserialize. A getter returns false while the payload is absent, and
 * SelectionMoveCommand then leaves the selection alone.
 */
#include "SelectionMoveCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"

#include <QPoint>

struct SelectionMoveCommandData::Payload
{
    QPoint undoPosition;
    QPoint redoPosition;
};

SelectionMoveCommandData::SelectionMoveCommandData() = default;
SelectionMoveCommandData::~SelectionMoveCommandData() = default;

void SelectionMoveCommandData::SetUndoPosition(const QPoint& position)
{
    EnsurePayload(m_payload).undoPosition = position;
}

void SelectionMoveCommandData::SetRedoPosition(const QPoint& position)
{
    EnsurePayload(m_payload).redoPosition = position;
}

// Either setter is enough to make this succeed: after SetRedoPosition alone, the undo position
// reads as (0, 0).
bool SelectionMoveCommandData::UndoPosition(QPoint& position) const
{
    if (!m_payload)
        return false;
    position = m_payload->undoPosition;
    return true;
}

bool SelectionMoveCommandData::RedoPosition(QPoint& position) const
{
    if (!m_payload)
        return false;
    position = m_payload->redoPosition;
    return true;
}

// Both positions or nothing: a half-written or half-read move would put the
// selection where the user never had it.
bool SelectionMoveCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    return writer->Write(m_payload->undoPosition) && writer->Write(m_payload->redoPosition);
}

bool SelectionMoveCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    // Both values are points, so a changed order on one side only would still read without error
    // and exchange undo with redo.
    return reader->Read(m_payload->undoPosition) && reader->Read(m_payload->redoPosition);
}

void SelectionMoveCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int SelectionMoveCommandData::GetDataType() const
{
    return KestDataType_SelectionMoveCommandData;
}
