#pragma once

// The common payload of the data of the layer style's effect commands
// (insert, remove, move): a row (for a move the source row and the
// destination row), the effect's UID, its data block and its enabled flag.
// Without a payload the rows answer -1, the UID and data empty, the flag
// false.

#include "KestCommandData.h"

#include <QByteArray>
#include <QString>

#include <memory>

struct KestEffectRecord;

class KTStyleEffectData : public KestCommandData
{
public:
    ~KTStyleEffectData() override;

    void SetEffectUID(const QString& uid);
    void SetEffectData(const QByteArray& data);
    void SetEnabled(bool enabled);
    QString GetEffectUID() const;
    QByteArray GetEffectData() const;
    bool GetEnabled() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;

protected:
    // withDestination: the record holds a destination row (the move).
    explicit KTStyleEffectData(bool withDestination);

    void SetRowValue(int row);
    int RowValue() const;
    void SetDestinationValue(int row);
    int DestinationValue() const;

private:
    KestEffectRecord& Ensure();

    std::unique_ptr<KestEffectRecord> m_payload;
    bool m_withDestination;
};
