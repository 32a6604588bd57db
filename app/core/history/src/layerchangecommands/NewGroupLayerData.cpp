#include "NewGroupLayerData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "NewAdjustmentLayerData.h"
#include "NewGradientFillLayerData.h"
#include "NewRasterLayerData.h"
#include "NewSolidColorFillLayerData.h"
#include "NewTextLayerData.h"

#include <QList>

struct NewGroupLayerData::Payload
{
    ~Payload() { qDeleteAll(members); }

    bool collapsed = false;
    QList<NewLayerData*> members;
};

namespace {

// Kinds whose members carry a full record of their own.
bool IsLeafKind(unsigned int type)
{
    switch (type) {
    case KestDataType_NewRasterLayerData:
    case KestDataType_NewTextLayerData:
    case KestDataType_NewAdjustmentLayerData:
    case KestDataType_NewSolidColorFillLayerData:
    case KestDataType_NewGradientFillLayerData:
        return true;
    default:
        return false;
    }
}

// A new member record of such a kind; null for any other id.
NewLayerData* MakeLeafMember(unsigned int type)
{
    switch (type) {
    case KestDataType_NewRasterLayerData:
        return new NewRasterLayerData;
    case KestDataType_NewTextLayerData:
        return new NewTextLayerData;
    case KestDataType_NewAdjustmentLayerData:
        return new NewAdjustmentLayerData;
    case KestDataType_NewSolidColorFillLayerData:
        return new NewSolidColorFillLayerData;
    case KestDataType_NewGradientFillLayerData:
        return new NewGradientFillLayerData;
    default:
        return nullptr;
    }
}

// The smallest stored member: its type id.
constexpr int MemberBytes = 4;

} // namespace

NewGroupLayerData::NewGroupLayerData()
    : m_group(new Payload)
{
}

NewGroupLayerData::~NewGroupLayerData() = default;

void NewGroupLayerData::SetCollapsedState(bool collapsed)
{
    EnsurePayload(m_group).collapsed = collapsed;
}

bool NewGroupLayerData::GetCollapsedState() const
{
    return m_group && m_group->collapsed;
}

void NewGroupLayerData::AppendLayerData(NewLayerData* member)
{
    if (member && member != this)
        EnsurePayload(m_group).members.append(member);
}

QList<NewLayerData*> NewGroupLayerData::GetLayersData() const
{
    return m_group ? m_group->members : QList<NewLayerData*>();
}

bool NewGroupLayerData::Serialize(IWriter* writer)
{
    if (!m_group || !writer)
        return false;
    bool ok = writer->Write(int(m_group->collapsed ? 1 : 0)) && NewLayerData::Serialize(writer) &&
              writer->Write(int(m_group->members.size()));
    for (auto it = m_group->members.cbegin(); ok && it != m_group->members.cend(); ++it) {
        NewLayerData* member = *it;
        const unsigned int type = member->GetDataType();
        ok = writer->Write(type);
        if (!ok)
            break;
        if (type == KestDataType_NewGroupLayerData) {
            auto* group = static_cast<NewGroupLayerData*>(member);
            ok = writer->Write(int(group->GetCollapsedState() ? 1 : 0)) && group->NewLayerData::Serialize(writer);
        } else if (IsLeafKind(type)) {
            ok = member->Serialize(writer) && member->NewLayerData::Serialize(writer);
        }
    }
    return ok;
}

bool NewGroupLayerData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_group.reset(new Payload);
    int collapsed = 0;
    int count = 0;
    if (!reader->Read(collapsed) || !NewLayerData::Deserialize(reader) || !reader->ReadCount(count, MemberBytes))
        return false;
    m_group->collapsed = collapsed != 0;
    for (int i = 0; i < count; ++i) {
        unsigned int type = 0;
        if (!reader->Read(type))
            return false;
        if (type == KestDataType_NewGroupLayerData) {
            std::unique_ptr<NewGroupLayerData> group(new NewGroupLayerData);
            int memberCollapsed = 0;
            if (!reader->Read(memberCollapsed) || !group->NewLayerData::Deserialize(reader))
                return false;
            group->SetCollapsedState(memberCollapsed != 0);
            m_group->members.append(group.release());
        } else if (NewLayerData* leaf = MakeLeafMember(type)) {
            std::unique_ptr<NewLayerData> member(leaf);
            if (!member->Deserialize(reader) || !member->NewLayerData::Deserialize(reader))
                return false;
            m_group->members.append(member.release());
        }
    }
    return true;
}

void NewGroupLayerData::ReleaseSerializeData()
{
    m_group.reset();
    NewLayerData::ReleaseSerializeData();
}

unsigned int NewGroupLayerData::GetDataType() const
{
    return KestDataType_NewGroupLayerData;
}
