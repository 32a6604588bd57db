#pragma once

// The alpha channels a delete removes, each under its number with its
// name, image and position, so undo can put every one back at its number.

#include "KestCommandData.h"

#include <VLImage.h>

#include <QList>
#include <QPoint>
#include <QString>

#include <memory>

class DeleteChannelCommandData : public KestCommandData
{
public:
    DeleteChannelCommandData();
    ~DeleteChannelCommandData() override;

    // A number recorded twice keeps its first entry.
    void InsertUndoData(unsigned int channel, const QString& name, const QPoint& position,
                        const VLImageRGBA32& image);
    // Ascending; empty without payload.
    QList<unsigned int> GetChannels() const;
    bool GetUndoData(unsigned int channel, QString& name, QPoint& position, VLImageRGBA32& image) const;

    bool Serialize(IWriter* writer) override;
    // A failed read leaves the data without payload.
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Entry;
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
