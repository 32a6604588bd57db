#pragma once

// What a change of one layer's blend mode recorded: the mode before the
// edit, the mode after it (the document's layer blend modes, 100 for a
// pass-through group) and the layer's index in the flat layer table. The new value the caller gives is replaced at the commit by
// the value the layer then has.

#include "KestCommandData.h"

#include <memory>

class ChangeBlendModeCommandData : public KestCommandData
{
public:
    ChangeBlendModeCommandData();
    ~ChangeBlendModeCommandData() override;

    void SetOldMode(unsigned int mode);
    void SetNewMode(unsigned int mode);
    void SetLayerNuber(unsigned int layer);
    // False (the argument unchanged) without a payload.
    bool GetOldMode(unsigned int& mode) const;
    bool GetNewMode(unsigned int& mode) const;
    bool GetLayerNumber(unsigned int& layer) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;
    std::unique_ptr<Payload> m_payload;
};
