#pragma once

// The new-layer record of an adjustment layer: the identifier under which
// the adjustment manager knows the adjustment, and the session parameters
// as the adjustment's session blob holds them. Written as the identifier,
// the parameters, then the base record.

#include "NewLayerData.h"

class QByteArray;

class NewAdjustmentLayerData : public NewLayerData
{
public:
    NewAdjustmentLayerData();
    ~NewAdjustmentLayerData() override;

    // Empty without payload.
    void SetAdjustmentID(const QString& id);
    QString GetAdjustmentID() const;
    void SetParams(const QByteArray& params);
    QByteArray GetParams() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_adjustment;
};
