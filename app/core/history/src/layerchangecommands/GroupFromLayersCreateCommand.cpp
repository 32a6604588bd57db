/*
 * Groups a set of layers on redo and dissolves the group on undo. Redo first reorders the table,
 * then saves the layers' groups and colors and creates the group; undo goes the opposite way. The
 * saved groups, colors, clipping masks and group state live in the command and not in its data, so
 * undo works only on the object that carried out the redo.
 */
#include "GroupFromLayersCreateCommand.h"

#include "GroupFromLayersCreateCommandData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "KestLayerSequence.h"
#include "KestPanelRows.h"
#include "LogDebug.h"

#include <KTDocumentModel.h>

namespace {

// Null for missing data or data of another type, so callers need just one test.
GroupFromLayersCreateCommandData* Record(KestCommandData* data)
{
    return data && data->GetDataType() == KestDataType_GroupFromLayersCreateCommandData
               ? static_cast<GroupFromLayersCreateCommandData*>(data)
               : nullptr;
}

// Accepts indexes from 1 to count - 1: with a count of 5, 1 and 4 pass while 0 and 5 fail. An
// empty list passes.
bool InTable(const QList<unsigned int>& layers, unsigned int count)
{
    for (unsigned int index : layers)
        if (index == 0 || index >= count)
            return false;
    return true;
}

} // namespace

GroupFromLayersCreateCommand::GroupFromLayersCreateCommand(KTDocumentModel* model, QListView* listView)
    : m_model(model)
    , m_listView(listView)
{
}

GroupFromLayersCreateCommand::~GroupFromLayersCreateCommand() = default;

void GroupFromLayersCreateCommand::RedoExecute(KestCommandData* data)
{
    GroupFromLayersCreateCommandData* record = Record(data);
    KTDocumentInterface* document = m_model ? m_model->GetDocument() : nullptr;
    if (!record || !document)
        return;
    const QList<unsigned int> sequence = record->GetLayerSequence();
    const QList<unsigned int> layers = record->GetLayerIndexes();
    const unsigned int count = document->GetLayerCount();
    if (!KestIsLayerPermutation(sequence, count) || !InTable(layers, count)) {
        KEST_LOG_DEBUG(QStringLiteral("Cannot redo group from layers new sequence."));
        return;
    }
    if (record->GetName().isEmpty()) {
        KEST_LOG_DEBUG(QStringLiteral("Cannot redo group from layers name."));
        return;
    }
    const unsigned int at = layers.isEmpty() ? 1 : layers.first();
    // Taken before the table changes, because undo puts the clipping back last, when the old order
    // stands again.
    m_clippingMasks = document->GetClippingMaskLayers();
    // The layer indexes in the record count in the new order, so the reordering must precede the
    // saving of groups and colors and the grouping itself.
    document->SetLayersSequence(sequence);
    SaveUndoGroupIndexesOfLayers(layers);
    SaveUndoColors(layers);
    document->CreateGroupFromLayers(record->GetName(), record->GetBlendingMode(), record->GetColor(),
                                    record->GetOpacity(), layers, at);
    // Visibility, collapsed state and locks are not part of the record; they are those the group
    // had when undo last dissolved it.
    m_model->SetLayerGroupVisibility(at, m_groupVisible);
    if (m_groupCollapsed)
        document->SetGroupCollapsed(at, true);
    if (m_groupLocks != 0)
        document->SetLayerLocks(at, m_groupLocks);
    // Set only when a group was really made; a redo that returned early leaves undo nothing to do.
    m_grouped = true;
    CheckHiddenRows();
    KestStepDocumentState(document, +1);
}

void GroupFromLayersCreateCommand::UndoExecute(KestCommandData* data)
{
    GroupFromLayersCreateCommandData* record = Record(data);
    KTDocumentInterface* document = m_model ? m_model->GetDocument() : nullptr;
    // A refused redo made no group to take away.
    if (!record || !document || !m_grouped)
        return;
    const QList<unsigned int> layers = record->GetLayerIndexes();
    const unsigned int at = layers.isEmpty() ? record->GetPosition() : layers.first();
    if (at == 0) {
        KEST_LOG_DEBUG(QStringLiteral("Cannot undo group from layers remove the group."));
        return;
    }
    // The group leaves the table only when the former order fits what stays.
    const QList<unsigned int> sequence = record->GetLayerSequence();
    // The group takes one place in the table itself. If 5 layers became 6 entries, the sequence
    // must be a permutation of the 5 that remain.
    if (!document->IsGroup(at) || !KestIsLayerPermutation(sequence, document->GetLayerCount() - 1)) {
        KEST_LOG_DEBUG(QStringLiteral("Cannot undo group from layers old sequence."));
        return;
    }
    // Must be read before Ungroup, after which the group can no longer be asked.
    m_groupVisible = document->IsLayerVisible(at);
    m_groupCollapsed = document->IsGroupCollapsed(at);
    m_groupLocks = document->GetLayerLocks(at);
    document->Ungroup(at);
    m_grouped = false;
    // With the group gone the recorded indexes fit again, but only until the order is reversed
    // below, so groups and colors are restored first.
    UndoGroupIndexesOfLayers(layers);
    RestoreUndoColors(layers);
    // The inverse takes each layer back to its former place: for {0, 2, 3, 1} it is {0, 3, 1, 2}.
    document->SetLayersSequence(KestInverseSequence(sequence));
    // Dissolving the group released the layers clipped to it.
    KestRestoreClippingMasks(document, m_clippingMasks);
    CheckHiddenRows();
    KestStepDocumentState(document, -1);
}

// Entry i belongs to layers[i], so undo must pass the same list in the same order.
void GroupFromLayersCreateCommand::SaveUndoGroupIndexesOfLayers(const QList<unsigned int>& layers)
{
    m_savedGroups.clear();
    for (unsigned int index : layers)
        m_savedGroups.append(m_model->GetDocument()->GetLayerGroup(index));
}

void GroupFromLayersCreateCommand::SaveUndoColors(const QList<unsigned int>& layers)
{
    m_savedColors.clear();
    for (unsigned int index : layers)
        m_savedColors.append(m_model->GetDocument()->GetLayerColor(index));
}

void GroupFromLayersCreateCommand::UndoGroupIndexesOfLayers(const QList<unsigned int>& layers)
{
    // Lists of different length cannot be paired, so no group is restored at all;
    // RestoreUndoColors instead stops at the shorter list.
    if (m_savedGroups.size() != layers.size())
        return;
    for (int i = 0; i < layers.size(); ++i)
        m_model->GetDocument()->SetLayerGroup(layers[i], m_savedGroups[i], false);
}

void GroupFromLayersCreateCommand::RestoreUndoColors(const QList<unsigned int>& layers)
{
    for (int i = 0; i < layers.size() && i < m_savedColors.size(); ++i)
        m_model->GetDocument()->SetLayerColor(layers[i], m_savedColors[i]);
}

void GroupFromLayersCreateCommand::CheckHiddenRows()
{
    KestHideCollapsedRows(m_model, m_listView);
}
