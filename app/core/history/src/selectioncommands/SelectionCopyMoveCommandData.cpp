/*
 * Keeps the record of a copy-move: a layer index, plus a position, an image position and an image
 * for both the start and the end. The setters create the payload on first use, and the getters
 * share CopyOut, which hands out one member or reports that there is no payload. Serialize and
 * Deserialize pass the members through one fixed order, and ReleaseSerializeData returns the
 * object to its empty state.
 */
#include "SelectionCopyMoveCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"

#include <VLImage.h>

#include <QPoint>

// There is no mark for single members that were never set. After SetLayerIndex(2) alone,
// GetStartPos succeeds and gives (0, 0), the default of QPoint.
struct SelectionCopyMoveCommandData::Payload
{
    unsigned int layer = 0;
    QPoint startPos;
    QPoint startImagePos;
    QPoint endPos;
    QPoint endImagePos;
    VLImageRGBA32 startImage;
    VLImageRGBA32 endImage;
};

SelectionCopyMoveCommandData::SelectionCopyMoveCommandData() = default;
SelectionCopyMoveCommandData::~SelectionCopyMoveCommandData() = default;

// The field is a pointer to member, so one template serves the integer, the points and the images.
// With &Payload::layer, T is unsigned int. On false the caller's variable keeps its old value.
template <class T>
bool SelectionCopyMoveCommandData::CopyOut(T Payload::*field, T& out) const
{
    if (!m_payload)
        return false;
    out = (*m_payload).*field;
    return true;
}

void SelectionCopyMoveCommandData::SetLayerIndex(unsigned int index) { EnsurePayload(m_payload).layer = index; }
void SelectionCopyMoveCommandData::SetStartPos(const QPoint& position) { EnsurePayload(m_payload).startPos = position; }
void SelectionCopyMoveCommandData::SetStartImagePos(const QPoint& position) { EnsurePayload(m_payload).startImagePos = position; }
void SelectionCopyMoveCommandData::SetEndPos(const QPoint& position) { EnsurePayload(m_payload).endPos = position; }
void SelectionCopyMoveCommandData::SetEndImagePos(const QPoint& position) { EnsurePayload(m_payload).endImagePos = position; }
void SelectionCopyMoveCommandData::SetStartImage(const VLImageRGBA32& image) { EnsurePayload(m_payload).startImage = image; }
void SelectionCopyMoveCommandData::SetEndImage(const VLImageRGBA32& image) { EnsurePayload(m_payload).endImage = image; }

bool SelectionCopyMoveCommandData::GetLayerIndex(unsigned int& index) const
{
    return CopyOut(&Payload::layer, index);
}
bool SelectionCopyMoveCommandData::GetStartPos(QPoint& position) const
{
    return CopyOut(&Payload::startPos, position);
}
bool SelectionCopyMoveCommandData::GetStartImagePos(QPoint& position) const
{
    return CopyOut(&Payload::startImagePos, position);
}
bool SelectionCopyMoveCommandData::GetEndPos(QPoint& position) const
{
    return CopyOut(&Payload::endPos, position);
}
bool SelectionCopyMoveCommandData::GetEndImagePos(QPoint& position) const
{
    return CopyOut(&Payload::endImagePos, position);
}
bool SelectionCopyMoveCommandData::GetStartImage(VLImageRGBA32& image) const
{
    return CopyOut(&Payload::startImage, image);
}
bool SelectionCopyMoveCommandData::GetEndImage(VLImageRGBA32& image) const
{
    return CopyOut(&Payload::endImage, image);
}

// The layer goes last here although it is the first member. Deserialize relies on this order, so
// the two have to change together.
bool SelectionCopyMoveCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    const Payload& p = *m_payload;
    return writer->Write(p.startPos) && writer->Write(p.startImagePos) && writer->Write(p.endPos) &&
           writer->Write(p.endImagePos) && writer->Write(p.startImage) && writer->Write(p.endImage) &&
           writer->Write(p.layer);
}

bool SelectionCopyMoveCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // The old payload goes before the first read, so values set earlier do not survive even a
    // failed read.
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    return reader->Read(p.startPos) && reader->Read(p.startImagePos) && reader->Read(p.endPos) &&
           reader->Read(p.endImagePos) && reader->Read(p.startImage) && reader->Read(p.endImage) &&
           reader->Read(p.layer);
}

void SelectionCopyMoveCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int SelectionCopyMoveCommandData::GetDataType() const
{
    return KestDataType_SelectionCopyMoveCommandData;
}
