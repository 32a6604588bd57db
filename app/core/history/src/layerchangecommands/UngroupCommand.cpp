#include "UngroupCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "KestPanelRows.h"
#include "LogDebug.h"
#include "UngroupCommandData.h"

#include <KTDocumentModel.h>

#include <QSet>

#include <algorithm>

namespace {

using Group = UngroupCommandData::Group;

// Both the guide data and this class answer 57: the class decides.
UngroupCommandData* Record(KestCommandData* data)
{
    return data && data->GetDataType() == KestDataType_UngroupCommandData ? dynamic_cast<UngroupCommandData*>(data)
                                                                           : nullptr;
}

// The groups from the highest index down: dissolving one then moves none of
// those still to come.
QList<Group> HighestFirst(QList<Group> groups)
{
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.index > b.index; });
    return groups;
}

// How many layers a group held when it was dissolved: the recorded count
// less the listed groups inside it, which went before it.
unsigned int MembersWhenDissolved(const Group& group, const QList<Group>& groups)
{
    unsigned int members = group.memberCount;
    for (const Group& other : groups)
        if (other.index > group.index && other.index <= group.index + group.memberCount)
            --members;
    return members;
}

} // namespace

UngroupCommand::UngroupCommand(KTDocumentModel* model, QListView* listView)
    : m_model(model)
    , m_listView(listView)
{
}

UngroupCommand::~UngroupCommand() = default;

void UngroupCommand::RedoExecute(KestCommandData* data)
{
    UngroupCommandData* record = Record(data);
    KTDocumentInterface* document = m_model ? m_model->GetDocument() : nullptr;
    if (!record || !document)
        return;
    const QList<Group> groups = HighestFirst(record->GetGroups());
    QSet<unsigned int> seen;
    for (const Group& group : groups) {
        if (!document->IsGroup(group.index) || seen.contains(group.index)) {
            KEST_LOG_DEBUG(QStringLiteral("Cannot redo ungroup group index."));
            return;
        }
        seen.insert(group.index);
    }
    m_labels.clear();
    for (unsigned int i = 1; i < document->GetLayerCount(); ++i)
        m_labels.append(document->GetLayerColor(i));
    m_clippingMasks = document->GetClippingMaskLayers();
    m_dissolvedGroups.clear();
    for (const Group& group : groups)
        m_dissolvedGroups.insert(group.index,
                                 {document->GetLayerGroup(group.index), document->GetLayerLocks(group.index),
                                  document->IsLayerVisible(group.index), document->IsGroupCollapsed(group.index)});
    for (const Group& group : groups) {
        if (m_dissolvedGroups.value(group.index).collapsed)
            document->SetGroupCollapsed(group.index, false);
        document->Ungroup(group.index);
    }
    m_dissolved = true;
    KestHideCollapsedRows(m_model, m_listView);
    KestStepDocumentState(document, +1);
}

void UngroupCommand::UndoExecute(KestCommandData* data)
{
    UngroupCommandData* record = Record(data);
    KTDocumentInterface* document = m_model ? m_model->GetDocument() : nullptr;
    if (!record || !document || !m_dissolved)
        return;
    const QList<Group> recorded = record->GetGroups();
    QList<Group> groups = HighestFirst(recorded);
    std::reverse(groups.begin(), groups.end());
    {
        KestBlendingSuspension blending(document);
        for (const Group& group : qAsConst(groups)) {
            const unsigned int count = MembersWhenDissolved(group, recorded);
            QList<unsigned int> members;
            for (unsigned int k = 0; k < count; ++k)
                members.append(group.index + k);
            document->CreateGroupFromLayers(group.name, int(group.blendMode), group.color, group.opacity, members,
                                            group.index);
            // A group with members is put into their group; an empty one
            // goes back into its own, which, lying higher, is there again.
            const Dissolved dissolved = m_dissolvedGroups.value(group.index);
            if (members.isEmpty() && dissolved.enclosing != 0)
                document->SetLayerGroup(group.index, dissolved.enclosing, false);
            if (dissolved.locks != 0)
                document->SetLayerLocks(group.index, dissolved.locks);
            m_model->SetLayerGroupVisibility(group.index, dissolved.visible);
            // A new group's mask offset starts at (0, 0).
            document->TranslateMask(group.index, group.maskPosition);
            if (group.hasMask) {
                document->CreateLayerMask(group.index, group.mask, group.maskType);
                document->SetMaskPosition(group.index, group.maskPosition);
            }
            document->SetMaskLinked(group.index, group.maskLinked);
            document->SetMaskEnabled(group.index, group.maskEnabled);
            if (dissolved.collapsed)
                document->SetGroupCollapsed(group.index, true);
        }
        // Every label again, also one the document kept: rows without a
        // label showed the enclosing group's while the group was gone (the
        // layers model lends it), and setting a label repaints its row.
        for (int i = 0; i < m_labels.size() && unsigned(i + 1) < document->GetLayerCount(); ++i)
            document->SetLayerColor(unsigned(i + 1), m_labels[i]);
        KestRestoreClippingMasks(document, m_clippingMasks);
    }
    m_dissolved = false;
    KestHideCollapsedRows(m_model, m_listView);
    KestStepDocumentState(document, -1);
}
