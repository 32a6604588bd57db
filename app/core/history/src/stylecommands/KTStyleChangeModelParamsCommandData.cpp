/*
 * Stores the undo and redo values of a style's effects as two lists in row order, without names or
 * UIDs. The Add methods and Deserialize create the payload; ClearRedoData does not. Until it
 * exists the counts are -1, the effect getters return false and Serialize fails.
 */
#include "KTStyleChangeModelParamsCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "KestStyleRecords.h"

struct KTStyleChangeModelParamsCommandData::Payload
{
    QList<KestStyleEffect> undo;
    QList<KestStyleEffect> redo;
};

namespace {

// Leaves out the UID, which is empty in these records. An index outside the list returns false and
// leaves both outputs as they were.
bool EffectAt(const QList<KestStyleEffect>& effects, int i, QByteArray& data, bool& enabled)
{
    if (i < 0 || i >= effects.size())
        return false;
    data = effects[i].data;
    enabled = effects[i].enabled;
    return true;
}

} // namespace

KTStyleChangeModelParamsCommandData::KTStyleChangeModelParamsCommandData() = default;
KTStyleChangeModelParamsCommandData::~KTStyleChangeModelParamsCommandData() = default;

void KTStyleChangeModelParamsCommandData::AddUndoEffect(const QByteArray& data, bool enabled)
{
    // The shared effect struct has a UID field, but this command finds its effects by row, so the
    // field stays empty.
    EnsurePayload(m_payload).undo.append(KestStyleEffect{QString(), data, enabled});
}

void KTStyleChangeModelParamsCommandData::AddRedoEffect(const QByteArray& data, bool enabled)
{
    EnsurePayload(m_payload).redo.append(KestStyleEffect{QString(), data, enabled});
}

bool KTStyleChangeModelParamsCommandData::GetUndoEffect(int i, QByteArray& data, bool& enabled) const
{
    return m_payload && EffectAt(m_payload->undo, i, data, enabled);
}

bool KTStyleChangeModelParamsCommandData::GetRedoEffect(int i, QByteArray& data, bool& enabled) const
{
    return m_payload && EffectAt(m_payload->redo, i, data, enabled);
}

// The command refuses -1, but accepts 0 when the style has no rows either.
int KTStyleChangeModelParamsCommandData::GetUndoEffectCount() const
{
    return m_payload ? int(m_payload->undo.size()) : -1;
}

int KTStyleChangeModelParamsCommandData::GetRedoEffectCount() const
{
    return m_payload ? int(m_payload->redo.size()) : -1;
}

void KTStyleChangeModelParamsCommandData::ClearRedoData()
{
    if (m_payload)
        m_payload->redo.clear();
}

bool KTStyleChangeModelParamsCommandData::Serialize(IWriter* writer)
{
    // The false flag keeps the unused UIDs out of the data. Deserialize has to pass false as well,
    // or it would take an effect's data for a UID.
    return writer && m_payload && KestWriteEffects(writer, m_payload->undo, false) &&
           KestWriteEffects(writer, m_payload->redo, false);
}

bool KTStyleChangeModelParamsCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    return KestReadEffects(reader, m_payload->undo, false) && KestReadEffects(reader, m_payload->redo, false);
}

void KTStyleChangeModelParamsCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int KTStyleChangeModelParamsCommandData::GetDataType() const
{
    return KestDataType_KTStyleChangeModelParamsCommandData;
}
