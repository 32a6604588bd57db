#pragma once

// What a change of an adjustment layer's parameters recorded: the session
// blob of the layer's adjustment before the edit and after it (opaque bytes
// that belong to the adjustment) and the layer's index in the flat layer
// table. The new parameters are read from the adjustment at the commit.

#include "KestCommandData.h"

#include <QByteArray>

#include <memory>

class AdjustmentChangeCommandData : public KestCommandData
{
public:
    AdjustmentChangeCommandData();
    ~AdjustmentChangeCommandData() override;

    void SetPrevParams(const QByteArray& params);
    void SetNewParams(const QByteArray& params);
    void SetLayerID(unsigned int layer);
    // False (the argument unchanged) without a payload.
    bool GetPrevParams(QByteArray& params) const;
    bool GetNewParams(QByteArray& params) const;
    bool GetLayerID(unsigned int& layer) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;
    std::unique_ptr<Payload> m_payload;
};
