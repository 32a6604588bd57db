#pragma once

// What a renaming of a layer recorded: the old name, the new name and the
// layer's index in the flat layer table.

#include "KestCommandData.h"

#include <QString>

#include <memory>

class LayerNameChangeCommandData : public KestCommandData
{
public:
    LayerNameChangeCommandData();
    ~LayerNameChangeCommandData() override;

    void SetOldName(const QString& name);
    void SetNewName(const QString& name);
    void SetLayerID(unsigned int layer);
    // False (the argument unchanged) without a payload.
    bool GetOldName(QString& name) const;
    bool GetNewName(QString& name) const;
    bool GetLayerID(unsigned int& layer) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;
    std::unique_ptr<Payload> m_payload;
};
