/*
 * Replaces a set of recorded layers by one composed raster layer, and takes that back. Redo reads
 * the records and the composed result from the command data, saves locks and clipping masks in the
 * command, deletes the removed layers and inserts the result. Undo deletes the result and rebuilds
 * the layers from their records, so it relies on the locks and masks that a redo of the same
 * command has saved.
 */
#include "LayerMergeCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LayerDataItem.h"
#include "LayerMergeCommandData.h"
#include "LogDebug.h"

namespace {

// The records of the layers the merge takes out, lowest index first; false
// when one cannot be read.
bool RemovedRecords(LayerMergeCommandData* data, QList<LayerDataItem>& removed)
{
    for (int i = 0; i < data->GetLayerCount(); ++i) {
        LayerDataItem item;
        if (!data->GetLayerInfo(item, i))
            return false;
        // Flagged records are sources of the composed image and unflagged ones name the layers to
        // delete, so a layer that is both has two records.
        if (!item.mergeFlag)
            removed.append(item);
    }
    return true;
}

// The index of the group that held the lowest recorded layer, once the
// removed layers have left the table; 0 when that group left too.
unsigned int GroupAfterRemoval(const LayerDataItem& lowest, const QList<LayerDataItem>& removed)
{
    unsigned int group = lowest.group;
    for (const LayerDataItem& item : removed) {
        if (item.index == lowest.group)
            return 0;
        // A removed layer with a lower index moves the group up one place: group 4 with layers 2
        // and 6 removed ends at 3.
        if (item.index < lowest.group)
            --group;
    }
    return group;
}

} // namespace

LayerMergeCommand::LayerMergeCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_flag(flag)
{
}

LayerMergeCommand::~LayerMergeCommand() = default;

void LayerMergeCommand::RedoExecute(KestCommandData* data)
{
    auto* merge = KEST_CHECKED_DATA(LayerMergeCommandData, m_document, data, KestDataType_LayerMergeCommandData);
    if (!merge)
        return;
    LayerDataItem merged;
    QList<LayerDataItem> removed;
    LayerDataItem lowest;
    // Reading everything first means that a failed read, or data without records, leaves the
    // document as it was.
    if (!merge->GetMergedLayerInfo(merged) || !RemovedRecords(merge, removed) || !merge->GetLayerInfo(lowest, 0)) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
        return;
    }
    merge->copyCurrentSelection();
    m_savedLocks.clear();
    for (const LayerDataItem& item : qAsConst(removed))
        m_savedLocks.append(m_document->GetLayerLocks(item.index));
    m_clippingMasks = m_document->GetClippingMaskLayers();
    {
        KestBlendingSuspension blending(m_document);
        // From the highest index down, a delete does not shift the layers still to go.
        for (int i = removed.size() - 1; i >= 0; --i)
            m_document->DeleteLayer(removed[i].index);
        // Nothing composed (no layer to merge): nothing goes in.
        if (merged.kind == KTDocumentInterface::RasterLayer) {
            // A count of 1 is index 0 alone, so the result goes to 1 whatever index was recorded;
            // otherwise it takes the lowest recorded index.
            const unsigned int at = m_document->GetLayerCount() == 1 ? 1 : merged.index;
            m_document->InsertLayer(merged.name, at);
            m_document->TranslateLayer(at, merged.layerOffset);
            m_document->SetLayerVisible(at, true);
            m_document->SetLayerImage(at, merged.layerImage);
            // Inside a group the result stays in it, or it would cut the
            // group in two.
            if (const unsigned int group = GroupAfterRemoval(lowest, removed))
                m_document->SetLayerGroup(at, group, false);
        }
    }
    merge->selectNew();
    merge->swapSelection();
    KestStepDocumentState(m_document, +1);
}

void LayerMergeCommand::UndoExecute(KestCommandData* data)
{
    auto* merge = KEST_CHECKED_DATA(LayerMergeCommandData, m_document, data, KestDataType_LayerMergeCommandData);
    if (!merge)
        return;
    LayerDataItem merged;
    QList<LayerDataItem> removed;
    if (!merge->GetMergedLayerInfo(merged) || !RemovedRecords(merge, removed)) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
        return;
    }
    merge->copyCurrentSelection();
    {
        KestBlendingSuspension blending(m_document);
        // Mirrors the place redo chose: a count of 2 is index 0 and the result, which then sits at
        // 1.
        if (merged.kind == KTDocumentInterface::RasterLayer)
            m_document->DeleteLayer(m_document->GetLayerCount() == 2 ? 1 : merged.index);
        for (int i = 0; i < removed.size(); ++i) {
            InsertLayerDataItem(m_document, removed[i]);
            if (i < m_savedLocks.size())
                m_document->SetLayerLocks(removed[i].index, m_savedLocks[i]);
        }
        // The saved masks are indices into the table before the merge, so they fit only once the
        // layers are back.
        KestRestoreClippingMasks(m_document, m_clippingMasks);
    }
    merge->selectNew();
    merge->swapSelection();
    KestStepDocumentState(m_document, -1);
}
