/*
 * Holds the values shared by the layer records and writes them to and reads them from a stream.
 * The values live in a payload that the first setter or Deserialize creates and
 * ReleaseSerializeData drops. Without it the getters return fallbacks and Serialize fails. The
 * derived records keep a second payload of their own and call these methods for the common part.
 */
#include "NewLayerData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "KestRecordFields.h"

#include <VLImage.h>

#include <QColor>
#include <QPoint>
#include <QString>

// A new field needs a default here, a fallback in its getter, and a place in both Serialize and
// Deserialize at the same position.
struct NewLayerData::Payload
{
    QString name;
    double opacity = 0.0;
    unsigned int layer = 0;
    unsigned int blendMode = 0;
    unsigned int group = 0;
    unsigned int locks = 0;
    unsigned int flags = 0;
    VLImageRGBA32 mask;
    QPoint maskPosition;
    QColor color = QColor(Qt::transparent);
};

NewLayerData::NewLayerData() = default;
NewLayerData::~NewLayerData() = default;

void NewLayerData::SetName(const QString& name)
{
    EnsurePayload(m_payload).name = name;
}

QString NewLayerData::GetName() const
{
    return m_payload ? m_payload->name : QString();
}

void NewLayerData::SetOpacity(double opacity)
{
    EnsurePayload(m_payload).opacity = opacity;
}

double NewLayerData::GetOpacity() const
{
    // An empty record answers -1.0, which no payload starts with. Once another setter has created
    // the payload, an opacity not yet set reads as 0.0.
    return m_payload ? m_payload->opacity : -1.0;
}

void NewLayerData::SetLayerID(unsigned int index)
{
    EnsurePayload(m_payload).layer = index;
}

// Zero stands both for an empty record and for an index that was not set, so callers cannot tell
// the two apart.
unsigned int NewLayerData::GetLayerID() const
{
    return m_payload ? m_payload->layer : 0;
}

void NewLayerData::SetBlendMode(unsigned int mode)
{
    EnsurePayload(m_payload).blendMode = mode;
}

unsigned int NewLayerData::GetBlendMode() const
{
    return m_payload ? m_payload->blendMode : 0;
}

void NewLayerData::SetGroup(unsigned int group)
{
    EnsurePayload(m_payload).group = group;
}

unsigned int NewLayerData::GetGroup() const
{
    return m_payload ? m_payload->group : 0;
}

void NewLayerData::SetLocks(unsigned int locks)
{
    EnsurePayload(m_payload).locks = locks;
}

unsigned int NewLayerData::GetLocks() const
{
    return m_payload ? m_payload->locks : 0;
}

void NewLayerData::SetMask(const VLImageRGBA32& mask)
{
    EnsurePayload(m_payload).mask = mask;
}

VLImageRGBA32 NewLayerData::GetMask() const
{
    return m_payload ? m_payload->mask : VLImageRGBA32();
}

void NewLayerData::SetMaskPos(const QPoint& position)
{
    EnsurePayload(m_payload).maskPosition = position;
}

QPoint NewLayerData::GetMaskPos() const
{
    return m_payload ? m_payload->maskPosition : QPoint();
}

void NewLayerData::SetColor(const QColor& color)
{
    EnsurePayload(m_payload).color = color;
}

QColor NewLayerData::GetColor() const
{
    return m_payload ? m_payload->color : QColor(Qt::transparent);
}

void NewLayerData::SetFlag(unsigned int flag, bool on)
{
    unsigned int& flags = EnsurePayload(m_payload).flags;
    // Changes just the given bit: with flags 5, setting 2 gives 7 and clearing 4 gives 1. The word
    // is streamed as it is, so the bit values are part of the stored format.
    flags = on ? (flags | flag) : (flags & ~flag);
}

bool NewLayerData::GetFlag(unsigned int flag) const
{
    return m_payload && (m_payload->flags & flag) != 0;
}

void NewLayerData::SetMaskEnabled(bool enabled)
{
    SetFlag(FlagMaskEnabled, enabled);
}

bool NewLayerData::GetMaskEnabled() const
{
    return GetFlag(FlagMaskEnabled);
}

void NewLayerData::SetMaskLinked(bool linked)
{
    SetFlag(FlagMaskLinked, linked);
}

bool NewLayerData::GetMaskLinked() const
{
    return GetFlag(FlagMaskLinked);
}

// This flag, not the image, decides whether the mask counts. A mask set without it is neither
// written by Serialize nor created by the command.
void NewLayerData::SetMaskCreated(bool created)
{
    SetFlag(FlagMaskCreated, created);
}

bool NewLayerData::GetMaskCreated() const
{
    return GetFlag(FlagMaskCreated);
}

void NewLayerData::SetMaskType(bool maskType)
{
    SetFlag(FlagMaskType, maskType);
}

bool NewLayerData::GetMaskType() const
{
    return GetFlag(FlagMaskType);
}

void NewLayerData::SetClippingMaskCreated(bool clipping)
{
    SetFlag(FlagClippingMask, clipping);
}

bool NewLayerData::GetClippingMaskCreated() const
{
    return GetFlag(FlagClippingMask);
}

// An empty record is refused rather than written as defaults. Writing stops at the first failure,
// so after false the stream may hold part of a record.
bool NewLayerData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    const Payload& p = *m_payload;
    bool ok = writer->Write(p.name) && writer->Write(p.layer) && writer->Write(p.opacity) &&
              writer->Write(p.blendMode) && writer->Write(p.group) && writer->Write(p.locks) &&
              writer->Write(p.flags) && KestWriteColor(writer, p.color);
    // The image and its position are written only for a created mask. The flags go out before
    // them, so the reader knows whether they follow.
    if (ok && (p.flags & FlagMaskCreated))
        ok = writer->Write(p.mask) && writer->Write(p.maskPosition);
    return ok;
}

bool NewLayerData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // Starts from a fresh payload, so old values do not survive. After a failed read the payload
    // stays, filled up to the field that failed; callers must go by the result.
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    bool ok = reader->Read(p.name) && reader->Read(p.layer) && reader->Read(p.opacity) &&
              reader->Read(p.blendMode) && reader->Read(p.group) && reader->Read(p.locks) &&
              reader->Read(p.flags) && KestReadColor(reader, p.color);
    if (ok && (p.flags & FlagMaskCreated))
        ok = reader->Read(p.mask) && reader->Read(p.maskPosition);
    return ok;
}

// Returns the record to its empty state: the getters give their fallbacks and Serialize fails
// until a setter or Deserialize runs again.
void NewLayerData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int NewLayerData::GetDataType() const
{
    return KestDataType_NewLayerData;
}
