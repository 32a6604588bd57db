/*
 * Keeps what undo needs to bring deleted channels back: a map from channel number to name,
 * position and image. InsertUndoData fills it one channel at a time, GetChannels lists the
 * numbers, and GetUndoData copies out the record for one of them. The map hangs on a single
 * pointer, so ReleaseSerializeData can free the images while the object lives on, and Deserialize
 * can build the map again from a stream. Without a payload the getters find nothing and Serialize
 * fails.
 */
#include "DeleteChannelCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLoggedExceptions.h"

#include <map>

struct DeleteChannelCommandData::Entry
{
    QString name;
    VLImageRGBA32 image;
    QPoint position;
};

struct DeleteChannelCommandData::Payload
{
    std::map<unsigned int, Entry> entries;
};

DeleteChannelCommandData::DeleteChannelCommandData() = default;
DeleteChannelCommandData::~DeleteChannelCommandData() = default;

void DeleteChannelCommandData::InsertUndoData(unsigned int channel, const QString& name, const QPoint& position,
                                              const VLImageRGBA32& image)
{
    KestLogAndPassOn(__FILE__, __LINE__, [&] {
        if (!m_payload)
            m_payload.reset(new Payload);
        // An entry already present wins: a second call for channel 3 keeps the first name,
        // position and image.
        m_payload->entries.emplace(channel, Entry{name, image, position});
    });
}

QList<unsigned int> DeleteChannelCommandData::GetChannels() const
{
    QList<unsigned int> channels;
    // The map is sorted, so numbers come out ascending whatever order they went in: 5, 2, 3 is
    // listed as 2, 3, 5.
    if (m_payload)
        for (const auto& entry : m_payload->entries)
            channels.append(entry.first);
    return channels;
}

bool DeleteChannelCommandData::GetUndoData(unsigned int channel, QString& name, QPoint& position,
                                           VLImageRGBA32& image) const
{
    if (!m_payload)
        return false;
    auto it = m_payload->entries.find(channel);
    // On a miss the three output arguments keep the values the caller gave them.
    if (it == m_payload->entries.end())
        return false;
    name = it->second.name;
    position = it->second.position;
    image = it->second.image;
    return true;
}

bool DeleteChannelCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    return KestLogAndFail(__FILE__, __LINE__, [&] {
        // The count goes first because Deserialize uses it to know how many records follow; the
        // field order below must match there too.
        bool ok = writer->Write(int(m_payload->entries.size()));
        for (auto it = m_payload->entries.cbegin(); ok && it != m_payload->entries.cend(); ++it)
            ok = writer->Write(it->first) && writer->Write(it->second.name) && writer->Write(it->second.position) &&
                 writer->Write(it->second.image);
        return ok;
    });
}

bool DeleteChannelCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    const bool ok = KestLogAndFail(__FILE__, __LINE__, [&] {
        int count = 0;
        // A negative count is refused, while zero succeeds and leaves an empty map.
        bool read = reader->Read(count) && count >= 0;
        for (int i = 0; read && i < count; ++i) {
            unsigned int channel = 0;
            Entry entry;
            read = reader->Read(channel) && reader->Read(entry.name) && reader->Read(entry.position) &&
                   reader->Read(entry.image);
            if (read)
                m_payload->entries.emplace(channel, entry);
        }
        return read;
    });
    // No half of the deleted channels is kept.
    if (!ok)
        m_payload.reset();
    return ok;
}

void DeleteChannelCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int DeleteChannelCommandData::GetDataType() const
{
    return KestDataType_DeleteChannelCommandData;
}
