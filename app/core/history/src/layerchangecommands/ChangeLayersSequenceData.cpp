/*
 * Carries what a layer reorder needs for redo and undo, and streams it through a writer and
 * reader. The values sit in a heap payload that ReleaseSerializeData drops and Deserialize
 * rebuilds; without it the getters answer with empty lists, false or -1. The clipping masks come
 * later than the rest, since the redo supplies them through SetClippingMaskSequence.
 */
#include "ChangeLayersSequenceData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestDataStreaming.h"
#include "KestLazyPayload.h"
#include "KestRecordFields.h"

// The constructor fills this by position in a brace list, so moving or inserting a member here
// means changing that list as well.
struct ChangeLayersSequenceData::Payload
{
    QList<unsigned int> redoSequence;
    // Empty until a redo stores the masks it found.
    QList<unsigned int> clippingMasks;
    QList<int> selectedRows;
    QList<int> movedRows;
    // Paired by position with groupIndexes and colors: entry j of those belongs to the layer moved
    // from row j.
    QList<int> movedFromRows;
    QList<int> groupIndexes;
    QList<QColor> colors;
    bool layerSelected = false;
    // -1 is also what GetDropIndicator returns when there is no payload.
    int dropIndicator = -1;
};

// The empty braces stand for the clipping masks, which are not known before the redo runs.
ChangeLayersSequenceData::ChangeLayersSequenceData(const QList<unsigned int>& redoSequence,
                                                   const QList<int>& movedRows, const QList<int>& movedFromRows,
                                                   const QList<int>& groupIndexes, const QList<QColor>& colors,
                                                   const QList<int>& selectedRows, int dropIndicator,
                                                   bool layerSelected)
    : m_payload(new Payload{redoSequence, {}, selectedRows, movedRows, movedFromRows, groupIndexes, colors,
                            layerSelected, dropIndicator})
{
}

ChangeLayersSequenceData::~ChangeLayersSequenceData() = default;

// Works after a release too, but the payload then made holds just these masks, with the other
// members at their defaults.
void ChangeLayersSequenceData::SetClippingMaskSequence(const QList<unsigned int>& sequence)
{
    EnsurePayload(m_payload).clippingMasks = sequence;
}

// A caller cannot tell a released payload from a recorded empty list by this result.
QList<unsigned int> ChangeLayersSequenceData::GetRedoSequence() const
{
    return m_payload ? m_payload->redoSequence : QList<unsigned int>();
}

QList<unsigned int> ChangeLayersSequenceData::GetClippingMaskSequence() const
{
    return m_payload ? m_payload->clippingMasks : QList<unsigned int>();
}

QList<int> ChangeLayersSequenceData::GetSelectedRows() const
{
    return m_payload ? m_payload->selectedRows : QList<int>();
}

QList<int> ChangeLayersSequenceData::GetMovedRows() const
{
    return m_payload ? m_payload->movedRows : QList<int>();
}

QList<int> ChangeLayersSequenceData::GetMovedFromRows() const
{
    return m_payload ? m_payload->movedFromRows : QList<int>();
}

QList<int> ChangeLayersSequenceData::GetGroupIndexes() const
{
    return m_payload ? m_payload->groupIndexes : QList<int>();
}

QList<QColor> ChangeLayersSequenceData::GetColors() const
{
    return m_payload ? m_payload->colors : QList<QColor>();
}

bool ChangeLayersSequenceData::IsLayerSel() const
{
    return m_payload && m_payload->layerSelected;
}

int ChangeLayersSequenceData::GetDropIndicator() const
{
    return m_payload ? m_payload->dropIndicator : -1;
}

bool ChangeLayersSequenceData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    const Payload& p = *m_payload;
    // The stream order is flag, drop indicator, six lists, colour count, colours. Deserialize
    // reads in the same order, so the two must change together. The chain stops at the first
    // failed write.
    bool ok = writer->Write(p.layerSelected ? 1 : 0) && writer->Write(p.dropIndicator) &&
              KestWriteList(writer, p.redoSequence) && KestWriteList(writer, p.clippingMasks) &&
              KestWriteList(writer, p.selectedRows) && KestWriteList(writer, p.movedRows) &&
              KestWriteList(writer, p.movedFromRows) && KestWriteList(writer, p.groupIndexes) &&
              writer->Write(int(p.colors.size()));
    // Testing ok in the loop condition ends the loop at the first colour that fails, and that
    // failure is what gets returned.
    for (auto it = p.colors.cbegin(); ok && it != p.colors.cend(); ++it)
        ok = KestWriteColor(writer, *it);
    return ok;
}

bool ChangeLayersSequenceData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // The old payload goes before the first read. A read that fails midway therefore leaves a
    // partly filled payload, not the previous values, and the caller has to heed the false result.
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    int layerSelected = 0;
    int count = 0;
    if (!reader->Read(layerSelected) || !reader->Read(p.dropIndicator) || !KestReadList(reader, p.redoSequence) ||
        !KestReadList(reader, p.clippingMasks) || !KestReadList(reader, p.selectedRows) ||
        !KestReadList(reader, p.movedRows) || !KestReadList(reader, p.movedFromRows) ||
        !KestReadList(reader, p.groupIndexes) || !reader->ReadCount(count, 4))
        return false;
    // The flag is written as 1 or 0, and a nonzero number counts as true.
    p.layerSelected = layerSelected != 0;
    for (int i = 0; i < count; ++i) {
        QColor color;
        if (!KestReadColor(reader, color))
            return false;
        p.colors.append(color);
    }
    return true;
}

// From here on Serialize returns false until a setter or Deserialize makes a new payload.
void ChangeLayersSequenceData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int ChangeLayersSequenceData::GetDataType() const
{
    return KestDataType_ChangeLayersSequenceData;
}
