/*
 * Stores an undo and a redo snapshot of a style, both with a name, a UID and a list of effects.
 * Adding an effect or setting a name or UID creates the payload. While it is absent the getters
 * fall back to empty strings, false or a count of -1, and Serialize fails. Deserialize starts from
 * a fresh payload, and ReleaseSerializeData drops it.
 */
#include "KTStyleChangeModelCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "KestStyleRecords.h"

struct KTStyleChangeModelCommandData::Payload
{
    QString undoName;
    QString undoUID;
    QString redoName;
    QString redoUID;
    QList<KestStyleEffect> undo;
    QList<KestStyleEffect> redo;
};

namespace {

// In a list of two effects, 0 and 1 succeed, while -1 and 2 return false and leave the three
// outputs untouched.
bool EffectAt(const QList<KestStyleEffect>& effects, int i, QString& uid, QByteArray& data, bool& enabled)
{
    if (i < 0 || i >= effects.size())
        return false;
    uid = effects[i].uid;
    data = effects[i].data;
    enabled = effects[i].enabled;
    return true;
}

} // namespace

KTStyleChangeModelCommandData::KTStyleChangeModelCommandData() = default;
KTStyleChangeModelCommandData::~KTStyleChangeModelCommandData() = default;

// Effects are appended, so the order of the calls becomes the order of the rows when the snapshot
// is applied.
void KTStyleChangeModelCommandData::AddUndoEffect(const QString& uid, const QByteArray& data, bool enabled)
{
    EnsurePayload(m_payload).undo.append(KestStyleEffect{uid, data, enabled});
}

void KTStyleChangeModelCommandData::AddRedoEffect(const QString& uid, const QByteArray& data, bool enabled)
{
    EnsurePayload(m_payload).redo.append(KestStyleEffect{uid, data, enabled});
}

bool KTStyleChangeModelCommandData::GetUndoEffect(int i, QString& uid, QByteArray& data, bool& enabled) const
{
    return m_payload && EffectAt(m_payload->undo, i, uid, data, enabled);
}

bool KTStyleChangeModelCommandData::GetRedoEffect(int i, QString& uid, QByteArray& data, bool& enabled) const
{
    return m_payload && EffectAt(m_payload->redo, i, uid, data, enabled);
}

// A missing payload must not look like an empty list: with 0 instead of -1,
// KTStyleChangeModelCommand would strip the style of its effects.
int KTStyleChangeModelCommandData::GetUndoEffectCount() const
{
    return m_payload ? int(m_payload->undo.size()) : -1;
}

int KTStyleChangeModelCommandData::GetRedoEffectCount() const
{
    return m_payload ? int(m_payload->redo.size()) : -1;
}

// Empties only the list of redo effects; the redo name and UID stay until their setters replace
// them. With no payload there is nothing to clear, and none is created.
void KTStyleChangeModelCommandData::ClearRedoData()
{
    if (m_payload)
        m_payload->redo.clear();
}

void KTStyleChangeModelCommandData::SetUndoStyleName(const QString& name)
{
    EnsurePayload(m_payload).undoName = name;
}

void KTStyleChangeModelCommandData::SetUndoStyleUID(const QString& uid)
{
    EnsurePayload(m_payload).undoUID = uid;
}

void KTStyleChangeModelCommandData::SetRedoStyleName(const QString& name)
{
    EnsurePayload(m_payload).redoName = name;
}

void KTStyleChangeModelCommandData::SetRedoStyleUID(const QString& uid)
{
    EnsurePayload(m_payload).redoUID = uid;
}

// An empty result can mean an empty name or no payload at all; the effect count tells the two
// apart.
QString KTStyleChangeModelCommandData::GetUndoStyleName() const
{
    return m_payload ? m_payload->undoName : QString();
}

QString KTStyleChangeModelCommandData::GetUndoStyleUID() const
{
    return m_payload ? m_payload->undoUID : QString();
}

QString KTStyleChangeModelCommandData::GetRedoStyleName() const
{
    return m_payload ? m_payload->redoName : QString();
}

QString KTStyleChangeModelCommandData::GetRedoStyleUID() const
{
    return m_payload ? m_payload->redoUID : QString();
}

bool KTStyleChangeModelCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    const Payload& p = *m_payload;
    // The true flag writes the UIDs along with the effects, since Apply rebuilds the rows from
    // nothing and needs them for AddEffect. Deserialize has to pass the same flag and keep the
    // same order.
    return writer->Write(p.undoName) && writer->Write(p.undoUID) && writer->Write(p.redoName) &&
           writer->Write(p.redoUID) && KestWriteEffects(writer, p.undo, true) && KestWriteEffects(writer, p.redo, true);
}

bool KTStyleChangeModelCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    return reader->Read(p.undoName) && reader->Read(p.undoUID) && reader->Read(p.redoName) &&
           reader->Read(p.redoUID) && KestReadEffects(reader, p.undo, true) && KestReadEffects(reader, p.redo, true);
}

void KTStyleChangeModelCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int KTStyleChangeModelCommandData::GetDataType() const
{
    return KestDataType_KTStyleChangeModelCommandData;
}
