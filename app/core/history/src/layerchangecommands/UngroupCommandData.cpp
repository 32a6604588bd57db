/*
 * Takes a snapshot of the groups that are to be dissolved, so that UngroupCommand can create them
 * again on undo. The constructor reads each listed group from the document, and Serialize and
 * Deserialize carry the list through a stream as a count followed by the groups. It must be built
 * while the groups still exist, as their properties and member counts cannot be read from the
 * document afterwards.
 */
#include "UngroupCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestRecordFields.h"
#include "LogDebug.h"

#include <KTDocumentInterface.h>

namespace {

// The smallest stored group: fourteen values of four bytes or more.
constexpr int GroupBytes = 14 * 4;

// Flags travel as whole integers: any value other than 0 reads as true. On a failed read the flag
// keeps its previous value.
bool ReadFlag(IReader* reader, bool& flag)
{
    int value = 0;
    if (!reader->Read(value))
        return false;
    flag = value != 0;
    return true;
}

// The image is written even when hasMask is false, which keeps the sequence of fields the same for
// every group. ReadGroup depends on that order, and GroupBytes on the number of fields, 14.
bool WriteGroup(IWriter* w, const UngroupCommandData::Group& g)
{
    return w->Write(g.index) && w->Write(g.name) && w->Write(g.blendMode) && KestWriteColor(w, g.color) &&
           w->Write(g.opacity) && w->Write(g.memberCount) && w->Write(g.visible ? 1 : 0) &&
           w->Write(g.collapsed ? 1 : 0) && w->Write(g.hasMask ? 1 : 0) && w->Write(g.maskPosition) &&
           w->Write(g.maskEnabled ? 1 : 0) && w->Write(g.mask) && w->Write(g.maskLinked ? 1 : 0) &&
           w->Write(g.maskType ? 1 : 0);
}

bool ReadGroup(IReader* r, UngroupCommandData::Group& g)
{
    return r->Read(g.index) && r->Read(g.name) && r->Read(g.blendMode) && KestReadColor(r, g.color) &&
           r->Read(g.opacity) && r->Read(g.memberCount) && ReadFlag(r, g.visible) && ReadFlag(r, g.collapsed) &&
           ReadFlag(r, g.hasMask) && r->Read(g.maskPosition) && ReadFlag(r, g.maskEnabled) && r->Read(g.mask) &&
           ReadFlag(r, g.maskLinked) && ReadFlag(r, g.maskType);
}

} // namespace

UngroupCommandData::UngroupCommandData(KTDocumentInterface* document, const QList<int>& groups)
    : m_groups(new QList<Group>)
{
    for (int listed : groups) {
        const unsigned int index = unsigned(listed);
        // The sign is tested before the document is asked, because -1 converted to unsigned would
        // be the index 4294967295. An entry that fails ends the loop, and the groups recorded
        // before it stay in the list.
        if (!document || listed <= 0 || !document->IsGroup(index)) {
            KEST_LOG_DEBUG(QStringLiteral("Cannot redo ungroup group index."));
            return;
        }
        Group group;
        group.index = index;
        group.name = document->GetLayerName(index);
        group.blendMode = unsigned(document->GetLayerBlendMode(index));
        group.color = document->GetLayerColor(index);
        group.opacity = document->GetLayerOpacity(index);
        // Counted before any group is dissolved. UngroupCommand subtracts the listed groups nested
        // inside: a group recorded with 5 members, 2 of them listed groups, is created again from
        // 3.
        group.memberCount = document->GetGroupLayerCount(index);
        group.visible = document->IsLayerVisible(index);
        group.collapsed = document->IsGroupCollapsed(index);
        group.hasMask = document->HasLayerMask(index);
        group.maskPosition = document->GetMaskRect(index).topLeft();
        group.maskEnabled = document->IsMaskEnabled(index);
        // Without a mask, group.mask stays a default-constructed image.
        if (group.hasMask)
            document->CopyLayerMask(index, group.mask);
        group.maskLinked = document->IsMaskLinked(index);
        document->GetMaskType(index, group.maskType);
        m_groups->append(group);
    }
}

UngroupCommandData::~UngroupCommandData() = default;

QList<UngroupCommandData::Group> UngroupCommandData::GetGroups() const
{
    // Hands out a copy, so callers can sort it without disturbing the recorded order. After
    // ReleaseSerializeData the list is empty.
    return m_groups ? *m_groups : QList<Group>();
}

bool UngroupCommandData::Serialize(IWriter* writer)
{
    if (!m_groups || !writer)
        return false;
    // An empty list is valid and is stored as the count 0 alone.
    bool ok = writer->Write(unsigned(m_groups->size()));
    for (auto it = m_groups->cbegin(); ok && it != m_groups->cend(); ++it)
        ok = WriteGroup(writer, *it);
    return ok;
}

bool UngroupCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_groups.reset(new QList<Group>);
    int count = 0;
    // GroupBytes gives the reader the least space a group can take: a count of 3 stands for at
    // least 168 bytes.
    if (!reader->ReadCount(count, GroupBytes))
        return false;
    for (int i = 0; i < count; ++i) {
        // A new Group per pass keeps values of the previous one from showing through. If a group
        // cannot be read, those before it remain in the list although the result is false.
        Group group;
        if (!ReadGroup(reader, group))
            return false;
        m_groups->append(group);
    }
    return true;
}

void UngroupCommandData::ReleaseSerializeData()
{
    m_groups.reset();
}

// The value is not unique to this class, so UngroupCommand follows its check with a dynamic_cast.
unsigned int UngroupCommandData::GetDataType() const
{
    return KestDataType_UngroupCommandData;
}
