#pragma once

// What a change of one layer's opacity recorded: the opacity before the
// edit, the opacity after it (0 to 1) and the layer's index in the flat
// layer table. The new value the caller gives is replaced at the commit by
// the value the layer then has.

#include "KestCommandData.h"

#include <memory>

class ChangeOpacityCommandData : public KestCommandData
{
public:
    ChangeOpacityCommandData();
    ~ChangeOpacityCommandData() override;

    void SetOldOpacity(double opacity);
    void SetNewOpacity(double opacity);
    void SetLayerNuber(unsigned int layer);
    // False (the argument unchanged) without a payload.
    bool GetOldOpacity(double& opacity) const;
    bool GetNewOpacity(double& opacity) const;
    bool GetLayerNumber(unsigned int& layer) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;
    std::unique_ptr<Payload> m_payload;
};
