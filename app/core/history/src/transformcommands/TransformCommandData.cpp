/*
 * Keeps the image and position that layers had before a transform, together with the new transform
 * and the one before it. The setters create the payload on first use and can be called in any
 * order; until then the getters return false, an empty list or null. TransformCommand walks
 * GetIndexList and fetches each image for undo and for redo alike, since redo transforms the
 * recorded pixels.
 */
#include "TransformCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "KestLoggedExceptions.h"

#include <VLImage.h>

#include <QMap>
#include <QPair>
#include <QPoint>
#include <QTransform>
#include <QtEndian>

struct TransformCommandData::Payload
{
    // Keyed by layer index. QMap keeps its keys sorted, so GetIndexList and the stream both run
    // from the lowest index to the highest.
    QMap<uint, QPair<VLImageRGBA32, QPoint>> undoImages;
    QTransform transform;
    QTransform oldTransform;
};

namespace {

// The least an entry takes in the file: its index and an image header.
constexpr int kEntryBytes = 4 + 12;

} // namespace

TransformCommandData::TransformCommandData() = default;
TransformCommandData::~TransformCommandData() = default;

void TransformCommandData::SetUndoLayerImage(uint index, const VLImageRGBA32& image, const QPoint& position)
{
    // Recording an index a second time replaces its earlier image and position.
    EnsurePayload(m_payload).undoImages.insert(index, qMakePair(image, position));
}

bool TransformCommandData::GetUndoLayerImage(uint index, VLImageRGBA32& image, QPoint& position) const
{
    if (!m_payload)
        return false;
    const auto it = m_payload->undoImages.constFind(index);
    if (it == m_payload->undoImages.cend())
        return false;
    image = it->first;
    position = it->second;
    return true;
}

QList<uint> TransformCommandData::GetIndexList() const
{
    return m_payload ? m_payload->undoImages.keys() : QList<uint>();
}

void TransformCommandData::SetTransform(const QTransform& transform)
{
    EnsurePayload(m_payload).transform = transform;
}

void TransformCommandData::SetOldTransform(const QTransform& transform)
{
    EnsurePayload(m_payload).oldTransform = transform;
}

// The pointer leads into the payload, so it must not be used after ReleaseSerializeData or
// Deserialize, which both discard that payload.
const QTransform* TransformCommandData::GetTransform() const
{
    return m_payload ? &m_payload->transform : nullptr;
}

const QTransform* TransformCommandData::GetOldTransform() const
{
    return m_payload ? &m_payload->oldTransform : nullptr;
}

bool TransformCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    return KestLogAndFail(__FILE__, __LINE__, [&] {
        const Payload& p = *m_payload;
        if (!writer->Write(int(p.undoImages.size())))
            return false;
        for (auto it = p.undoImages.cbegin(); it != p.undoImages.cend(); ++it) {
            // The index as the four bytes of its value, least significant
            // first.
            const quint32 index = qToLittleEndian(quint32(it.key()));
            // This Write returns the number of bytes written, hence the comparison with 4. Index
            // 258 is stored as the bytes 2, 1, 0, 0.
            if (writer->Write(reinterpret_cast<const char*>(&index), 4) != 4 || !writer->Write(it->first) ||
                !writer->Write(it->second))
                return false;
        }
        return writer->Write(p.transform) && writer->Write(p.oldTransform);
    });
}

bool TransformCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    return KestLogAndFail(__FILE__, __LINE__, [&] {
        m_payload.reset(new Payload);
        Payload& p = *m_payload;
        int count = 0;
        if (!reader->ReadCount(count, kEntryBytes))
            return false;
        for (int i = 0; i < count; ++i) {
            quint32 index = 0;
            VLImageRGBA32 image;
            QPoint position;
            if (reader->Read(reinterpret_cast<char*>(&index), 4) != 4 || !reader->Read(image) ||
                !reader->Read(position))
                return false;
            // The bytes are turned back into the machine's own order. If an index occurs twice in
            // the stream, the later entry wins and the map holds fewer entries than `count`.
            p.undoImages.insert(qFromLittleEndian(index), qMakePair(image, position));
        }
        return reader->Read(p.transform) && reader->Read(p.oldTransform);
    });
}

void TransformCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int TransformCommandData::GetDataType() const
{
    return KestDataType_TransformCommandData;
}
