/*
 * Keeps both sides of a mask selection step, the incoming mask with its operation and the
 * selection before it, each with an offset, and carries them through the undo files. The setters
 * and Deserialize create the payload, and ReleaseSerializeData drops it. Without one, the two mask
 * getters answer false and leave their outputs untouched.
 */
#include "MWSelectionCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"

#include <VLImage.h>

#include <QPoint>
#include <QtEndian>

struct MWSelectionCommandData::Payload
{
    VLImageRGBA32 undoSelection;
    VLImageRGBA32 redoSelection;
    QPoint undoOffset;
    QPoint redoOffset;
    SelectionCommandData::LogicalOp op = SelectionCommandData::Replace;
    // Stored negated: unless SetNoUndoSelection is called with true, a payload counts as having an
    // earlier selection, even if SetUndoSel never ran.
    bool noUndoSelection = false;
};

MWSelectionCommandData::MWSelectionCommandData() = default;
MWSelectionCommandData::~MWSelectionCommandData() = default;

void MWSelectionCommandData::SetRedoSel(const QPoint& offset, const VLImageRGBA32& mask,
                                        SelectionCommandData::LogicalOp op)
{
    Payload& payload = EnsurePayload(m_payload);
    payload.redoOffset = offset;
    payload.redoSelection = mask;
    payload.op = op;
}

void MWSelectionCommandData::SetUndoSel(const QPoint& offset, const VLImageRGBA32& mask)
{
    Payload& payload = EnsurePayload(m_payload);
    payload.undoOffset = offset;
    payload.undoSelection = mask;
}

void MWSelectionCommandData::SetNoUndoSelection(bool none)
{
    EnsurePayload(m_payload).noUndoSelection = none;
}

bool MWSelectionCommandData::GetRedoSel(QPoint& offset, VLImageRGBA32& mask, SelectionCommandData::LogicalOp& op) const
{
    if (!m_payload)
        return false;
    offset = m_payload->redoOffset;
    mask = m_payload->redoSelection;
    op = m_payload->op;
    return true;
}

bool MWSelectionCommandData::GetUndoSel(QPoint& offset, VLImageRGBA32& mask) const
{
    if (!m_payload)
        return false;
    offset = m_payload->undoOffset;
    mask = m_payload->undoSelection;
    return true;
}

// False also without a payload, which is why the command's undo asks HasPayload first.
bool MWSelectionCommandData::GetHasUndoSelection() const
{
    return m_payload && !m_payload->noUndoSelection;
}

bool MWSelectionCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    const Payload& p = *m_payload;
    const char flag = p.noUndoSelection ? 1 : 0;
    // The operation as the four bytes of its value, least significant first.
    const qint32 op = qToLittleEndian(qint32(p.op));
    // Deserialize must read in this same order. The raw byte writes return a count, so each is
    // compared with the length asked for, and the first failure stops the chain.
    return writer->Write(p.redoSelection) && writer->Write(p.redoOffset) && writer->Write(p.undoSelection) &&
           writer->Write(p.undoOffset) && writer->Write(&flag, 1) == 1 &&
           writer->Write(reinterpret_cast<const char*>(&op), 4) == 4;
}

bool MWSelectionCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // Starting from a new payload keeps values set or read earlier from surviving.
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    char flag = 0;
    qint32 op = 0;
    const bool ok = reader->Read(p.redoSelection) && reader->Read(p.redoOffset) && reader->Read(p.undoSelection) &&
                    reader->Read(p.undoOffset) && reader->Read(&flag, 1) == 1 &&
                    reader->Read(reinterpret_cast<char*>(&op), 4) == 4;
    p.noUndoSelection = flag != 0;
    // The bytes are turned back to the host's order before the cast: 02 00 00 00 gives 2 on any
    // machine.
    p.op = SelectionCommandData::LogicalOp(qFromLittleEndian(op));
    return ok;
}

void MWSelectionCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int MWSelectionCommandData::GetDataType() const
{
    return KestDataType_MWSelectionCommandData;
}
