/*
 * Moves recorded layers by deleting them and inserting their recorded contents at new indices.
 * Read checks the data before the document is touched; redo then saves locks, clipping masks and
 * own groups, moves the layers and lets SettleGroups choose their groups. Undo reverses the index
 * moves and puts the recorded groups back. The order of steps in each move matters, because a
 * delete or insert shifts the layers after it, and it relies on records sorted by index.
 */
#include "LayerMoveCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LayerDataItem.h"
#include "LayerMoveCommandData.h"
#include "LogDebug.h"

#include <QSet>

#include <algorithm>

LayerMoveCommand::LayerMoveCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_flag(flag)
{
}

LayerMoveCommand::~LayerMoveCommand() = default;

// Fills in type, position and records, or returns null when a part cannot be read, a group is
// among the records or a move to a position does not name exactly one layer. The callers return on
// null before they change anything.
LayerMoveCommandData* LayerMoveCommand::Read(KestCommandData* data, const QString& typeError, int& type,
                                             unsigned int& position, QList<LayerDataItem>& records) const
{
    auto* move = KEST_CHECKED_DATA(LayerMoveCommandData, m_document, data, KestDataType_LayerMoveCommandData);
    if (!move)
        return nullptr;
    LayerMoveCommandData::CommandType commandType;
    if (!move->GetCommandType(commandType) || !move->GetPos(position)) {
        KEST_LOG_DEBUG(typeError);
        return nullptr;
    }
    type = commandType;
    for (int i = 0; i < move->GetLayerCount(); ++i) {
        LayerDataItem item;
        if (!move->GetLayerInfo(item, i)) {
            KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
            return nullptr;
        }
        if (item.kind == KTDocumentInterface::GroupLayer) {
            KEST_LOG_DEBUG(QStringLiteral("Groups move with the layer order."));
            return nullptr;
        }
        records.append(item);
    }
    if (commandType == LayerMoveCommandData::ToPosition && records.size() != 1) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
        return nullptr;
    }
    return move;
}

// Puts a record in with the locks redo saved for it. The new layer's UID is kept with its record
// number, because later moves can shift its index before SettleGroups looks for it.
void LayerMoveCommand::InsertLayer(const LayerDataItem& item, int record)
{
    InsertLayerDataItem(m_document, item);
    if (record < m_savedLocks.size())
        m_document->SetLayerLocks(item.index, m_savedLocks[record]);
    m_inserted.append({m_document->GetLayerUID(item.index), record});
}

// Gives the moved layers a group and their label once the table has its new order. Indices are
// looked up again by UID, and a layer that is not found is skipped.
void LayerMoveCommand::SettleGroups(const QList<LayerDataItem>& records)
{
    const unsigned int count = m_document->GetLayerCount();
    QList<QPair<unsigned int, int>> placed;
    for (const QPair<QString, int>& inserted : qAsConst(m_inserted)) {
        const int at = m_document->FindLayerByUID(inserted.first);
        if (at > 0)
            placed.append({unsigned(at), inserted.second});
    }
    std::sort(placed.begin(), placed.end());
    QSet<unsigned int> moved;
    for (const QPair<unsigned int, int>& layer : qAsConst(placed))
        moved.insert(layer.first);
    // From the top down, so that the layer above each has settled. A place
    // lies in the group of the first layer below that stayed; when the run of
    // the layer's own group ends just above the place, in that group too.
    for (const QPair<unsigned int, int>& layer : qAsConst(placed)) {
        const unsigned int t = layer.first;
        const LayerDataItem& record = records[layer.second];
        unsigned int below = t + 1;
        while (below < count && moved.contains(below))
            ++below;
        // Take a group at 2 with members 3 and 4. Layer 5 from outside steps down to 4: the member
        // now at 5 stayed, so the moved layer joins group 2.
        const unsigned int outer = below < count ? m_document->GetLayerGroup(below) : 0;
        const QString& own = layer.second < m_ownGroups.size() ? m_ownGroups[layer.second] : QString();
        unsigned int chosen = outer;
        // Member 3 of that group steps up to 4: the layer below it is outside, but the one above
        // leads to group 2, its own, so it stays in.
        unsigned int group = t <= 1 ? 0 : (m_document->IsGroup(t - 1) ? t - 1 : m_document->GetLayerGroup(t - 1));
        // Climbs through the enclosing groups; the step limit ends the walk even if the group
        // links form a loop.
        for (unsigned int step = 0; group != 0 && group != outer && step < count; ++step) {
            if (!own.isEmpty() && m_document->GetLayerUID(group) == own) {
                chosen = group;
                break;
            }
            group = m_document->GetLayerGroup(group);
        }
        // The label the layer had: a group it passed through on the way
        // lends it none.
        if (m_document->GetLayerColor(t) != record.colorLabel)
            m_document->SetLayerColor(t, record.colorLabel);
        m_document->SetLayerGroup(t, chosen, false);
    }
}

// Hands the recorded indices out anew: targets[i] is where record i goes, and the targets must be
// those same indices in some order. Records at 2, 5 and 6 with targets 6, 5 and 2 go out from 6
// down, then record 2 goes in at 2, record 1 at 5 and record 0 at 6.
void LayerMoveCommand::ReplaceLayers(const QList<LayerDataItem>& records, const QList<unsigned int>& targets)
{
    // Every index stays taken: out from the highest, in from the lowest.
    QList<int> order;
    for (int i = records.size() - 1; i >= 0; --i) {
        m_document->DeleteLayer(records[i].index);
        order.append(i);
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) { return targets[a] < targets[b]; });
    for (int i : qAsConst(order)) {
        LayerDataItem item = records[i];
        item.index = targets[i];
        InsertLayer(item, i);
    }
}

void LayerMoveCommand::RedoExecute(KestCommandData* data)
{
    int code = 0;
    unsigned int position = 0;
    QList<LayerDataItem> records;
    LayerMoveCommandData* move = Read(data, QStringLiteral("Error to get data."), code, position, records);
    if (!move)
        return;
    const auto type = LayerMoveCommandData::CommandType(code);
    const int n = records.size();
    move->copyCurrentSelection();
    m_savedLocks.clear();
    for (const LayerDataItem& item : qAsConst(records))
        m_savedLocks.append(m_document->GetLayerLocks(item.index));
    m_clippingMasks = m_document->GetClippingMaskLayers();
    m_ownGroups.clear();
    for (const LayerDataItem& item : qAsConst(records)) {
        // Groups are kept by UID, since the moves below can change their indices.
        const unsigned int group = m_document->GetLayerGroup(item.index);
        m_ownGroups.append(group != 0 ? m_document->GetLayerUID(group) : QString());
    }
    // Starts afresh, or SettleGroups would also take layers noted by an earlier run.
    m_inserted.clear();
    {
        KestBlendingSuspension blending(m_document);
        auto reinsert = [&](int i, unsigned int at) {
            m_document->DeleteLayer(records[i].index);
            LayerDataItem item = records[i];
            item.index = at;
            InsertLayer(item, i);
        };
        switch (type) {
        case LayerMoveCommandData::ToStart:
            // Lowest first: each layer goes to a place no later than its own, so the records after
            // it keep their index. Records 3 and 5 go to 1 and 2.
            for (int i = 0; i < n; ++i)
                reinsert(i, unsigned(i + 1));
            break;
        case LayerMoveCommandData::StepDown:
            for (int i = 0; i < n; ++i)
                reinsert(i, records[i].index - 1);
            break;
        case LayerMoveCommandData::StepUp:
            // Highest first, or record 3 stepping up to 4 would displace a record still at 4.
            for (int i = n - 1; i >= 0; --i)
                reinsert(i, records[i].index + 1);
            break;
        case LayerMoveCommandData::ToEnd:
            for (int k = n - 1; k >= 0; --k) {
                m_document->DeleteLayer(records[k].index);
                LayerDataItem item = records[k];
                // The count includes index 0. With a count of seven and records 2 and 4, the
                // second goes to 6 and then the first to 5: k + 1 - n is 0, then -1, and the
                // unsigned sum wraps to the right value.
                item.index = m_document->GetLayerCount() + unsigned(k + 1 - n);
                InsertLayer(item, k);
            }
            break;
        case LayerMoveCommandData::Reverse: {
            QList<unsigned int> targets;
            for (int i = 0; i < n; ++i)
                targets.append(records[n - 1 - i].index);
            ReplaceLayers(records, targets);
            break;
        }
        case LayerMoveCommandData::ToPosition:
            // Position counts the table with the layer still in it: layer 3 sent to 6 lands at 5,
            // layer 5 sent to 2 lands at 2.
            reinsert(0, position >= records[0].index ? position - 1 : position);
            break;
        }
        SettleGroups(records);
    }
    move->selectNew();
    move->swapSelection();
    KestStepDocumentState(m_document, +1);
}

void LayerMoveCommand::UndoExecute(KestCommandData* data)
{
    int code = 0;
    unsigned int position = 0;
    QList<LayerDataItem> records;
    LayerMoveCommandData* move = Read(data, QStringLiteral("Error input data."), code, position, records);
    if (!move)
        return;
    const auto type = LayerMoveCommandData::CommandType(code);
    const int n = records.size();
    move->copyCurrentSelection();
    {
        KestBlendingSuspension blending(m_document);
        for (int k = 0; k < n && type != LayerMoveCommandData::Reverse; ++k) {
            // A step down is taken back from the bottom up: the layer one
            // index above a record's is then still that record's own, also
            // where neighbours moved together.
            const int i = type == LayerMoveCommandData::StepDown ? n - 1 - k : k;
            const unsigned int index = records[i].index;
            switch (type) {
            case LayerMoveCommandData::ToStart:
                m_document->DeleteLayer(1);
                break;
            case LayerMoveCommandData::StepDown:
                m_document->DeleteLayer(index - 1);
                break;
            case LayerMoveCommandData::StepUp:
                m_document->DeleteLayer(index + 1);
                break;
            case LayerMoveCommandData::ToEnd:
                // Takes the moved layers out from the last one back while record i goes in. The
                // contents come from the records, so it does not matter that the two differ: after
                // n passes the moved layers are gone and the records are in.
                m_document->DeleteLayer(m_document->GetLayerCount() - 1);
                break;
            default:
                m_document->DeleteLayer(position >= index ? position - 1 : position);
                break;
            }
            LayerDataItem item = records[i];
            // There are n - i - 1 moved layers still on top: records 3 and 5 go in at 4 and 5, and
            // the first falls to 3 when the second is taken from index 1.
            if (type == LayerMoveCommandData::ToStart)
                item.index = index + unsigned(n - i - 1);
            InsertLayer(item, i);
        }
        if (type == LayerMoveCommandData::Reverse) {
            QList<unsigned int> own;
            for (const LayerDataItem& item : qAsConst(records))
                own.append(item.index);
            // The layer at each index now is the record's partner: taking
            // the partners out is taking the recorded indices out.
            ReplaceLayers(records, own);
        }
        // Every layer is back at its index: the recorded groups and labels
        // are those of the table as it is again.
        for (const LayerDataItem& item : qAsConst(records)) {
            m_document->SetLayerGroup(item.index, item.group, false);
            if (m_document->GetLayerColor(item.index) != item.colorLabel)
                m_document->SetLayerColor(item.index, item.colorLabel);
        }
        KestRestoreClippingMasks(m_document, m_clippingMasks);
    }
    move->selectNew();
    move->swapSelection();
    KestStepDocumentState(m_document, -1);
}
