/*
 * Holds the record of one selection edit: a path, a logical operation, and an earlier mask with
 * its offset. The values sit in a payload that the geometry and operation setters or Deserialize
 * create and that ReleaseSerializeData drops. While it is absent the getters give null or false
 * and Serialize fails.
 */
#include "SelectionCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"

#include <VLImage.h>

#include <QPainterPath>
#include <QPoint>

struct SelectionCommandData::Payload
{
    QPainterPath geometry;
    VLImageRGBA32 undoSelection;
    LogicalOp op = Replace;
    QPoint undoOffset;
};

SelectionCommandData::SelectionCommandData() = default;
SelectionCommandData::~SelectionCommandData() = default;

void SelectionCommandData::SetSelectionGeometry(const QPainterPath& path)
{
    EnsurePayload(m_payload).geometry = path;
}

void SelectionCommandData::SetSelectionOp(LogicalOp op)
{
    EnsurePayload(m_payload).op = op;
}

// Stores nothing while there is no payload, so SetSelectionGeometry, SetSelectionOp or Deserialize
// has to come first.
void SelectionCommandData::SetUndoSel(const QPoint& offset, const VLImageRGBA32& mask)
{
    if (!m_payload)
        return;
    m_payload->undoOffset = offset;
    m_payload->undoSelection = mask;
}

// The pointer leads into the payload, so it dangles once Deserialize or ReleaseSerializeData has
// run.
const QPainterPath* SelectionCommandData::GetGeometry() const
{
    return m_payload ? &m_payload->geometry : nullptr;
}

const SelectionCommandData::LogicalOp* SelectionCommandData::GetSelectionOp() const
{
    return m_payload ? &m_payload->op : nullptr;
}

bool SelectionCommandData::GetUndoSel(QPoint& offset, VLImageRGBA32& mask) const
{
    if (!m_payload)
        return false;
    offset = m_payload->undoOffset;
    mask = m_payload->undoSelection;
    return true;
}

bool SelectionCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    const Payload& p = *m_payload;
    return writer->Write(int(p.op)) && writer->Write(p.undoSelection) && writer->Write(p.undoOffset) &&
           writer->Write(p.geometry);
}

bool SelectionCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    int op = 0;
    // The reads follow the order of the writes in Serialize, and the first failure stops the
    // chain.
    const bool ok =
        reader->Read(op) && reader->Read(p.undoSelection) && reader->Read(p.undoOffset) && reader->Read(p.geometry);
    p.op = LogicalOp(op);
    return ok;
}

void SelectionCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int SelectionCommandData::GetDataType() const
{
    return KestDataType_SelectionCommandData;
}
