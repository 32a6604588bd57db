/*
 * Deletes the recorded layers, or ungroups the groups among them when that is set, and puts them
 * back on undo. Redo first saves locks and group links in the command and the clipping mask
 * sequence in the data. Undo inserts the records and only then restores those three, because they
 * are tied to the indices of the full table.
 */
#include "LayerRemoveCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LayerDataItem.h"
#include "LayerRemoveCommandData.h"
#include "LogDebug.h"

namespace {

QList<unsigned int> AllLayers(KTDocumentInterface* document)
{
    QList<unsigned int> indices;
    // Starts at 1: index 0 counts in GetLayerCount but is not listed.
    for (unsigned int i = 1; i < document->GetLayerCount(); ++i)
        indices.append(i);
    return indices;
}

} // namespace

LayerRemoveCommand::LayerRemoveCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_flag(flag)
{
}

LayerRemoveCommand::~LayerRemoveCommand() = default;

void LayerRemoveCommand::SetNeedUngroup(bool needUngroup)
{
    // Must be set before the redo, as both the recording of group members and the saving of group
    // links depend on it.
    m_needUngroup = needUngroup;
}

void LayerRemoveCommand::RedoExecute(KestCommandData* data)
{
    auto* remove = KEST_CHECKED_DATA(LayerRemoveCommandData, m_document, data, KestDataType_LayerRemoveCommandData);
    if (!remove)
        return;
    remove->copyCurrentSelection();
    // Comes before the indices are collected, so the added members get their locks saved and are
    // deleted too.
    if (!m_needUngroup)
        RecordGroupMembers(remove);
    QList<unsigned int> indices;
    for (int i = 0; i < remove->GetLayerCount(); ++i) {
        LayerDataItem item;
        if (!remove->GetLayerInfo(item, i)) {
            KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
            return;
        }
        indices.append(item.index);
    }
    SaveFlags(indices);
    SaveUndoClippingMaskSel(remove);
    SaveUngroupedLayers();
    {
        KestBlendingSuspension blending(m_document);
        // Backwards, so that with records in index order a delete does not shift those still to
        // go, and members leave before their group.
        for (int i = indices.size() - 1; i >= 0; --i) {
            const unsigned int index = indices[i];
            if (m_needUngroup && m_document->IsGroup(index))
                m_document->Ungroup(index);
            else
                m_document->DeleteLayer(index);
        }
        // The list is built after the deletes, so it holds the indices as they are now.
        m_document->UpdateClippingMasks(AllLayers(m_document));
        remove->selectNew();
        remove->swapSelection();
        KestStepDocumentState(m_document, +1);
    }
}

void LayerRemoveCommand::UndoExecute(KestCommandData* data)
{
    auto* remove = KEST_CHECKED_DATA(LayerRemoveCommandData, m_document, data, KestDataType_LayerRemoveCommandData);
    if (!remove)
        return;
    remove->copyCurrentSelection();
    {
        KestBlendingSuspension blending(m_document);
        QList<unsigned int> inserted;
        for (int i = 0; i < remove->GetLayerCount(); ++i) {
            LayerDataItem item;
            if (!remove->GetLayerInfo(item, i)) {
                KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
                continue;
            }
            InsertLayerDataItem(m_document, item);
            inserted.append(item.index);
        }
        remove->selectNew();
        remove->swapSelection();
        RestoreFlags(inserted);
        RestoreUndoClippingMaskSel(remove);
        RestoreUngroupedLayers();
    }
    KestStepDocumentState(m_document, -1);
}

// Adds a record for each group member that has none. A group at 3 with two members adds 4 and 5;
// the HasLayerInfo test keeps a repeated redo from recording them twice.
void LayerRemoveCommand::RecordGroupMembers(LayerRemoveCommandData* data)
{
    // Deleting a group deletes every layer inside it; a removal that names
    // only the group would otherwise bring it back empty.
    for (int i = 0; i < data->GetLayerCount(); ++i) {
        LayerDataItem item;
        if (!data->GetLayerInfo(item, i) || item.kind != KTDocumentInterface::GroupLayer ||
            !m_document->IsGroup(item.index))
            continue;
        const unsigned int members = m_document->GetGroupLayerCount(item.index);
        for (unsigned int member = item.index + 1; member <= item.index + members; ++member)
            if (!data->HasLayerInfo(member))
                data->AddLayerInfo(member, m_document);
    }
}

// Locks are kept by position, so entry k belongs to index k of the list given; clearing first
// keeps that true on a repeated redo.
void LayerRemoveCommand::SaveFlags(const QList<unsigned int>& indices)
{
    m_savedLocks.clear();
    for (unsigned int index : indices)
        m_savedLocks.append(m_document->GetLayerLocks(index));
}

void LayerRemoveCommand::RestoreFlags(const QList<unsigned int>& indices)
{
    // The shorter list sets the end, so an undo without saved locks sets none.
    for (int k = 0; k < indices.size() && k < m_savedLocks.size(); ++k)
        m_document->SetLayerLocks(indices[k], m_savedLocks[k]);
}

void LayerRemoveCommand::SaveUndoClippingMaskSel(LayerRemoveCommandData* data)
{
    data->SetUndoClippingMaskSequence(m_document->GetClippingMaskLayers());
}

void LayerRemoveCommand::RestoreUndoClippingMaskSel(LayerRemoveCommandData* data)
{
    QList<unsigned int> sequence;
    data->GetUndoClippingMaskSequence(sequence);
    KestRestoreClippingMasks(m_document, sequence);
}

void LayerRemoveCommand::SaveUngroupedLayers()
{
    if (!m_needUngroup)
        return;
    // Notes the link of each grouped layer in the table, not just those in the groups to be
    // ungrouped; a layer in no group has 0 and is left out.
    for (unsigned int i = 1; i < m_document->GetLayerCount(); ++i) {
        const unsigned int group = m_document->GetLayerGroup(i);
        if (group > 0)
            m_ungroupedLayers.insert(i, group);
    }
}

void LayerRemoveCommand::RestoreUngroupedLayers()
{
    if (!m_needUngroup)
        return;
    // Keys and values are indices of the table before the redo, so the groups must be back in it
    // by now.
    for (auto it = m_ungroupedLayers.cbegin(); it != m_ungroupedLayers.cend(); ++it)
        m_document->SetLayerGroup(it.key(), it.value(), false);
}
