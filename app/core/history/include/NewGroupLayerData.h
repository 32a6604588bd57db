#pragma once

// The new-layer record of a group: its collapsed flag and one record per
// layer inside it, in the order of the flat layer table, every descendant
// once (a member group is listed with its own flag, its members follow in
// the same list). Written as the collapsed flag, the group's base record,
// the member count, then per member its type id and: for raster, text,
// adjustment and fill members their full record followed by their base
// record once more; for a member group its collapsed flag and base record;
// for any other id nothing. Members of another kind are dropped on reading.
//
// The group record owns its members. Its payload exists from construction;
// ReleaseSerializeData deletes the members with it.

#include "NewLayerData.h"

#include <QtCore/qcontainerfwd.h>

class NewGroupLayerData : public NewLayerData
{
public:
    NewGroupLayerData();
    ~NewGroupLayerData() override;

    void SetCollapsedState(bool collapsed);
    // False without payload.
    bool GetCollapsedState() const;
    // Takes ownership of the member.
    void AppendLayerData(NewLayerData* member);
    // The members, still owned by the group record; empty without payload.
    QList<NewLayerData*> GetLayersData() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_group;
};
