// Groups, clipping masks, layer masks and colour-fill layers.

#include "KTDocumentRGBA32i.h"

#include "KTAdjustmentBridge.h"
#include "KTDocumentGuard.h"
#include "KTFillRenderer.h"
#include "GradientFillLayerData.h"
#include "SolidColorFillLayerData.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>
#include <limits>

namespace {

// The layer's parent group, read under the layer's read lock.
const KTGroupLayer* ParentOf(const KTLayer* layer)
{
    // The lock covers just the read of the pointer and is gone on return. The group itself stays
    // in place because the callers here hold the table lock while they use it.
    QReadLocker locker(layer->GetLock());
    return layer->parentGroup;
}

// Whether a group up the layer's parent chain passes the test, which reads
// each group under the group's read lock.
template <class Test>
bool AnyEnclosingGroup(const KTLayer* layer, Test test)
{
    // The walk starts at the parent, so the layer itself is not tested, even when it is a group.
    // The body's locker ends before the loop step calls ParentOf on the same group, so no more
    // than one layer lock is held at a time.
    for (const KTGroupLayer* parent = ParentOf(layer); parent; parent = ParentOf(parent)) {
        QReadLocker locker(parent->GetLock());
        if (test(*parent))
            return true;
    }
    return false;
}

// The colour-fill layer at index; null for the base, an index past the end
// or another kind of layer. The caller holds the table lock.
KTColorFillLayer* ColorFillAt(const KTLayerContainer& container, uint index)
{
    // Index 0 is the entry of the composite, which is no fill layer, so it is refused before the
    // table is read.
    if (index == 0 || index >= uint(container.layers.size()))
        return nullptr;
    return container.layers[int(index)].AsColorFill();
}

} // namespace

// ---- groups ---------------------------------------------------------------

bool KTDocumentRGBA32i::IsGroup(uint index) const
{
    QReadLocker table(&m_container.tableLock);
    return index != 0 && index < uint(m_container.layers.size()) &&
           m_container.layers[int(index)].kind == KTLayerKindGroup;
}

uint KTDocumentRGBA32i::GetGroupLayerCount(uint groupIndex) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    return KTLayerContainer::CountGroupMembers(m_container.layers, groupIndex);
    KT_DOC_CATCH(0)
}

// Lists direct members only: a layer inside a nested group has that inner group as its parent and
// is left out, while the nested group itself is listed. The scan runs from the end of the table,
// so indexes come out descending: a group at 2 with members at 3 and 4 gives 4, 3.
QList<uint> KTDocumentRGBA32i::GetGroupMembers(uint groupIndex) const
{
    KT_DOC_TRY
    QList<uint> members;
    QReadLocker table(&m_container.tableLock);
    if (groupIndex == 0 || groupIndex >= uint(m_container.layers.size()))
        return members;
    KTGroupLayer* group = m_container.layers[int(groupIndex)].AsGroup();
    if (!group)
        return members;
    QReadLocker groupLock(group->GetLock());
    for (int i = m_container.layers.size() - 1; i >= 1; --i) {
        if (uint(i) == groupIndex)
            continue;
        // The group's own lock is held; its members' parent links are
        // written only under the table lock, which is held for reading.
        if (m_container.layers[i].layer->parentGroup == group)
            members.append(uint(i));
    }
    return members;
    KT_DOC_CATCH(QList<uint>())
}

// Zero answers for the base and for an index past the end. The table lock is held from the first
// test to the final lookup, so the index returned fits the table that the layer was read from.
uint KTDocumentRGBA32i::GetLayerGroup(uint index) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    if (index == 0 || index >= uint(m_container.layers.size()))
        return 0;
    const KTLayer* layer = m_container.layers[int(index)].layer;
    const KTGroupLayer* parent;
    {
        // The parent pointer is copied out under the layer's lock and looked up after that lock
        // has ended; IndexOf needs just the pointer and the table.
        QReadLocker locker(layer->GetLock());
        parent = layer->parentGroup;
    }
    return KTLayerContainer::IndexOf(m_container.layers, parent);
    KT_DOC_CATCH(0)
}

// Moves a layer into a group, or out of any group when groupIndex is 0. The target and its label
// are worked out first under short read locks, then the parent link and FlagInGroup are changed
// together under the layer's write lock. The position in the table is not touched.
void KTDocumentRGBA32i::SetLayerGroup(uint index, uint groupIndex, bool quiet)
{
    KT_DOC_TRY
    {
        QReadLocker table(&m_container.tableLock);
        const int count = m_container.layers.size();
        if (index == 0 || index >= uint(count) || groupIndex >= uint(count))
            return;
        const KTLayerEntry& entry = m_container.layers[int(index)];
        KTGroupLayer* target = nullptr;
        if (groupIndex != 0) {
            // The target index may name a group or an ordinary layer. An ordinary layer stands for
            // the group it is in: if layer 5 belongs to the group at 3, calling with (7, 5) puts
            // layer 7 into the group at 3.
            const KTLayerEntry& at = m_container.layers[int(groupIndex)];
            if (KTGroupLayer* group = at.AsGroup()) {
                target = group;
            } else if (at.layer) {
                // This lock must end before the write lock on the moved layer is taken. Both
                // indexes may name the same layer, and a thread that still held its read lock
                // would then wait for itself.
                QReadLocker locker(at.layer->GetLock());
                target = at.layer->parentGroup;
            }
        }
        // A group never goes into itself or into a group it holds: the
        // parent chains would run in a circle, and every walk up them (the
        // composition's among them) with them.
        if (const KTGroupLayer* moving = entry.AsGroup())
            if (target && (target == moving || KTLayerContainer::DescendsFrom(target, moving)))
                return;
        QColor targetLabel;
        if (target) {
            // The label is copied before the moved layer is locked, so the two layers' locks are
            // not held together.
            QReadLocker locker(target->GetLock());
            targetLabel = target->colorLabel;
        }
        QWriteLocker layerLock(entry.layer->GetLock());
        if (groupIndex == 0) {
            // The parent pointer and FlagInGroup change as a pair, since other code may test
            // either one. When groupIndex names a layer outside any group, target is null and
            // neither branch runs, which leaves the layer in the group it had.
            entry.layer->parentGroup = nullptr;
            entry.layer->flags &= ~uint(FlagInGroup);
        } else if (target) {
            // The layer takes over the group's colour label only if it has none, transparent
            // meaning no label. A group that is moved in keeps its own label in any case.
            entry.layer->parentGroup = target;
            entry.layer->flags |= FlagInGroup;
            if (entry.kind != KTLayerKindGroup && entry.layer->colorLabel == QColor(Qt::transparent))
                entry.layer->colorLabel = targetLabel;
        }
    }
    // The block above has ended, so the locks taken there are free and a receiver of the signal
    // can call back into the document. A quiet call makes the same change without the signal.
    if (!quiet)
        EmitGroupChanged(index, groupIndex);
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::SetGroupCollapsed(uint groupIndex, bool collapsed)
{
    KT_DOC_TRY
    {
        QReadLocker table(&m_container.tableLock);
        if (groupIndex != 0 && groupIndex < uint(m_container.layers.size())) {
            if (KTGroupLayer* group = m_container.layers[int(groupIndex)].AsGroup()) {
                // The table lock is taken for reading because no entry moves; the changed bits
                // belong to the group and are guarded by its own lock.
                QWriteLocker locker(group->GetLock());
                if (collapsed)
                    group->groupBits |= KTGroupLayer::Collapsed;
                else
                    group->groupBits &= ~KTGroupLayer::Collapsed;
            }
        }
    }
    // Sent on every call that gets here, also when the index names no group or the state was
    // already set, so a receiver cannot take it as a sign that something changed.
    EmitGroupCollapsed(groupIndex, collapsed);
    KT_DOC_CATCH()
}

bool KTDocumentRGBA32i::IsGroupCollapsed(uint groupIndex) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    if (groupIndex == 0 || groupIndex >= uint(m_container.layers.size()))
        return false;
    KTGroupLayer* group = m_container.layers[int(groupIndex)].AsGroup();
    if (!group)
        return false;
    QReadLocker locker(group->GetLock());
    return (group->groupBits & KTGroupLayer::Collapsed) != 0;
    KT_DOC_CATCH(false)
}

// Looks at the enclosing groups at every depth, but not at the layer's own state: a collapsed
// group at top level gives false for itself and true for the layers inside it.
bool KTDocumentRGBA32i::IsInCollapsedGroup(uint index) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    if (index == 0 || index >= uint(m_container.layers.size()))
        return false;
    const KTLayer* layer = m_container.layers[int(index)].layer;
    return layer && AnyEnclosingGroup(layer, [](const KTGroupLayer& group) {
        return (group.groupBits & KTGroupLayer::Collapsed) != 0;
    });
    KT_DOC_CATCH(false)
}

// One hidden group anywhere up the chain makes this false. The layer's own FlagVisible is not
// looked at, so a caller that wants to know whether the layer shows must test that as well. The
// base and an index past the end count as visible.
bool KTDocumentRGBA32i::IsGroupChainVisible(uint index) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    if (index == 0 || index >= uint(m_container.layers.size()))
        return true;
    const KTLayer* layer = m_container.layers[int(index)].layer;
    return !layer || !AnyEnclosingGroup(layer, [](const KTGroupLayer& group) {
        return (group.flags & FlagVisible) == 0;
    });
    KT_DOC_CATCH(false)
}

// Takes a row, which is one less than the table index: row 0 reads entry 1. The largest uint is
// refused first because adding one would wrap it to 0, the base.
bool KTDocumentRGBA32i::IsPassThroughGroup(uint row) const
{
    KT_DOC_TRY
    if (row == std::numeric_limits<uint>::max())
        return false;
    QReadLocker table(&m_container.tableLock);
    if (int(row + 1) >= m_container.layers.size())
        return false;
    KTGroupLayer* group = m_container.layers[int(row + 1)].AsGroup();
    if (!group)
        return false;
    QReadLocker locker(group->GetLock());
    return group->IsPassThrough();
    KT_DOC_CATCH(false)
}

// Builds the group, makes the listed layers its members and only then inserts it into the table.
// The list holds indexes of the table as it is on entry, so an insertion before the loop would
// shift the layers they name.
bool KTDocumentRGBA32i::CreateGroupFromLayers(const QString& name, int blendMode, const QColor& color,
                                              double opacity, const QList<uint>& layers, uint index)
{
    KT_DOC_TRY
    {
        const KTTableEdit edit = m_container.EditLayers();
        auto* group = new KTGroupLayer(name);
        if (blendMode == KTGroupLayer::PassThrough) {
            // Pass-through is kept in groupMode and not as a blend mode, so blendMode is set to 0
            // beside it. For any other value the two fields swap roles: groupMode is 0 and
            // blendMode carries the value.
            group->groupMode = KTGroupLayer::PassThrough;
            group->blendMode = 0;
        } else {
            group->groupMode = 0;
            group->blendMode = blendMode;
        }
        group->colorLabel = color;
        group->opacity = opacity;
        KTLayerTable& table_ = m_container.layers;
        for (int k = 0; k < layers.size(); ++k) {
            const uint element = layers[k];
            if (element == 0 || element >= uint(table_.size()))
                continue;
            const KTLayerEntry& entry = table_[int(element)];
            // The first listed layer decides where the new group nests: if it lies in a group, the
            // new group becomes a member of that same group. This has to be read before the
            // layer's parent is overwritten further down.
            if (k == 0 && entry.layer->parentGroup) {
                group->parentGroup = entry.layer->parentGroup;
                group->flags |= FlagInGroup;
            }
            // The skip keeps nested members with their inner group. For the list 2, 3, 4, 5 with a
            // group at 2 holding 3 and 4, k goes from 0 to 2, the loop step makes it 3, and layer
            // 5 is next. It relies on the list naming the members right after their group.
            if (entry.kind == KTLayerKindGroup) {
                // Its members follow it in the list and stay in it.
                k += int(KTLayerContainer::CountGroupMembers(table_, element, true));
            } else if (entry.layer->colorLabel == QColor(Qt::transparent)) {
                // Only layers without a label take the new group's colour; a nested group never
                // does, as it goes through the other branch.
                entry.layer->colorLabel = color;
            }
            entry.layer->parentGroup = group;
            entry.layer->flags |= FlagInGroup;
        }
        group->uid = m_container.NewLayerID();
        const uint at = index != 0 ? index : (layers.isEmpty() ? 0 : layers.first());
        if (at > 0 && at < uint(table_.size()))
            table_.insert(int(at), {KTLayerKindGroup, group});
        else
            table_.append({KTLayerKindGroup, group});
    }
    // The position is sent as a row: index 4 goes out as 3. An index of 0 goes out as -1; in that
    // case the group was put at the first listed layer's index, or at the end of the table when
    // the list is empty.
    EmitGroupFromLayersCreated(layers, int(index) - 1, color);
    RequestBlend();
    return true;
    KT_DOC_CATCH(false)
}

// Dissolves one level of grouping: the direct members move to the group around it, or to none, and
// then the group is taken out of the table and deleted. A nested group moves as a whole, because
// its own members keep pointing to it.
void KTDocumentRGBA32i::Ungroup(uint groupIndex)
{
    KT_DOC_TRY
    KTGroupLayer* dissolved = nullptr;
    // Collects the layers that were clipped to the group. It lives outside the edit's block
    // because the signals for them go out after the edit has ended.
    QList<uint> released;
    {
        KTTableEdit edit = m_container.EditLayers();
        if (groupIndex == 0 || groupIndex >= uint(m_container.layers.size()))
            return;
        dissolved = m_container.layers[int(groupIndex)].AsGroup();
        if (!dissolved)
            return;
        // Null when the group was at top level; the members then leave grouping altogether and
        // lose FlagInGroup.
        KTGroupLayer* outer = dissolved->parentGroup;
        for (int i = m_container.layers.size() - 1; i >= 1; --i) {
            const KTLayerEntry& entry = m_container.layers[i];
            if (entry.layer->parentGroup != dissolved)
                continue;
            entry.layer->parentGroup = outer;
            if (outer)
                entry.layer->flags |= FlagInGroup;
            else
                entry.layer->flags &= ~uint(FlagInGroup);
        }
        // The entry goes before the scan for clipped layers, so the indexes gathered there are
        // those of the shortened table, which is what the signals after it must name.
        m_container.layers.removeAt(int(groupIndex));
        // Layers clipped to the group lose their base with it.
        for (int i = 1; i < m_container.layers.size(); ++i) {
            KTLayerEntry& entry = m_container.layers[i];
            // A clipBase left as it is would point to a deleted group. The pointer and
            // FlagClippingMask are cleared together, since GetClippingMasks stops its run at a
            // layer without the flag.
            if (entry.layer->clipBase == dissolved) {
                entry.layer->clipBase = nullptr;
                entry.layer->flags &= ~uint(FlagClippingMask);
                released.append(uint(i));
            }
        }
        m_container.ids.UnregisterID(dissolved->uid);
        // Must come before the delete, since the lock handed over is reached through the group
        // object.
        edit.Release(dissolved->GetLock());
        delete dissolved;
    }
    // This is the index the group had before it was removed; by now that position may hold another
    // layer.
    EmitUngrouped(groupIndex);
    // The panel shows them unclipped too.
    for (uint index : qAsConst(released))
        EmitClippingMaskReleased(index);
    RequestBlend();
    KT_DOC_CATCH()
}

// ---- clipping masks -------------------------------------------------------

QList<uint> KTDocumentRGBA32i::GetClippingMaskLayers() const
{
    KT_DOC_TRY
    QList<uint> indexes;
    QReadLocker table(&m_container.tableLock);
    for (int i = 1; i < m_container.layers.size(); ++i) {
        const KTLayer* layer = m_container.layers[i].layer;
        QReadLocker locker(layer->GetLock());
        if (layer->flags & FlagClippingMask)
            indexes.append(uint(i));
    }
    return indexes;
    KT_DOC_CATCH(QList<uint>())
}

// Clips each listed layer to the base beneath it. The entry at index + 1 lies directly below a
// layer, so the base is looked for there; if that neighbour is itself clipped, its base is shared,
// which keeps a whole stack bound to one layer instead of a chain.
bool KTDocumentRGBA32i::CreateClippingMasks(const QList<uint>& indexes)
{
    {
        QReadLocker table(&m_container.tableLock);
        KTLayerTable& layers = m_container.layers;
        const int count = layers.size();
        if (indexes.isEmpty() || indexes.last() == uint(count))
            return false;
        // Handled from the highest index down, so lower layers are bound before those above them.
        // With 2 and 3 over an unclipped layer 4, layer 3 gets base 4 first, and layer 2 then
        // finds that base through layer 3.
        QList<uint> sorted = indexes;
        std::sort(sorted.begin(), sorted.end(), std::greater<uint>());
        KTLayer* base = nullptr;
        uint previous = 0;
        bool rebased = false;
        // The base is tracked as a bare pointer, but SetClipLink takes an entry with its kind, so
        // the kind is looked up in the table again.
        auto baseEntry = [&layers](KTLayer* layer) { return KTLayerEntry{KTLayerContainer::KindOf(layers, layer), layer}; };
        for (uint d : sorted) {
            // Compared unsigned, and never the cache entry (the largest index
            // wraps to 0): an index outside the table is passed over.
            const uint e = d + 1;
            if (e > 0 && e < uint(count)) {
                KTLayer* below = layers[int(e)].layer;
                KTLayer* belowBase;
                {
                    // Ends before the group branch below, which takes the lock of the same layer
                    // for writing and would wait forever on a read lock still held here.
                    QReadLocker locker(below->GetLock());
                    belowBase = below->clipBase;
                }
                if (belowBase) {
                    base = belowBase;
                } else {
                    base = below;
                    if (KTGroupLayer* group = layers[int(e)].AsGroup()) {
                        // Marks the group as a base that layers clip to; ReleaseClippingMasks
                        // clears the bit again.
                        QWriteLocker locker(group->GetLock());
                        group->groupBits |= KTGroupLayer::ClipBase;
                    }
                }
            }
            // True when d does not sit directly above the index handled before it. After 6, index
            // 5 gives e = 6 and carries on the run; index 2 gives e = 3 and starts a new one. A
            // previous of 0 means that none has been handled yet.
            if (previous != 0 && previous != e) {
                KTLayerContainer::BindClippingMasksToBase(layers, e, base);
                rebased = true;
            }
            previous = d;
            if (d > 0 && d < uint(count)) {
                KTLayerEntry& entry = layers[int(d)];
                QWriteLocker locker(entry.layer->GetLock());
                entry.layer->clipBase = base;
                entry.layer->flags |= FlagClippingMask;
                KTLayerContainer::SetClipLink(entry, baseEntry(base));
            }
        }
        // Reached with rebased false when the indexes formed a single run, so that the binding is
        // done once in that case too.
        if (!rebased)
            KTLayerContainer::BindClippingMasksToBase(layers, indexes.last(), base);
    }
    for (uint index : indexes)
        EmitClippingMaskCreated(index);
    RequestBlend();
    return true;
}

QList<uint> KTDocumentRGBA32i::ReleaseClippingMasks(const QList<uint>& indexes)
{
    KT_DOC_TRY
    QList<uint> released;
    if (indexes.isEmpty())
        return released;
    {
        QReadLocker table(&m_container.tableLock);
        KTLayerTable& layers = m_container.layers;
        const int count = layers.size();
        // Undoes what CreateClippingMasks sets on a layer: base pointer, flag and link, all under
        // one write lock. It reports whether the layer was clipped at all, and both loops below
        // depend on that answer.
        auto release = [&](int i) {
            KTLayerEntry& entry = layers[i];
            QWriteLocker locker(entry.layer->GetLock());
            if (!(entry.layer->flags & FlagClippingMask))
                return false;
            entry.layer->clipBase = nullptr;
            entry.layer->flags &= ~uint(FlagClippingMask);
            // A released layer draws unclipped: no link to its former base.
            KTLayerContainer::SetClipLink(entry, KTLayerEntry());
            return true;
        };
        for (uint index : indexes) {
            if (index == 0 || index >= uint(count))
                continue;
            if (!release(int(index)))
                continue;
            // An index listed twice is reported once, because the second call of release finds the
            // flag already cleared.
            released.append(index);
            if (int(index) + 1 < count) {
                // The entry directly below may be the group that served as base. The released
                // layer's lock ended inside release, so the group's lock is taken on its own.
                if (KTGroupLayer* group = layers[int(index) + 1].AsGroup()) {
                    QWriteLocker locker(group->GetLock());
                    group->groupBits &= ~KTGroupLayer::ClipBase;
                }
            }
        }
        const uint first = indexes.first();
        // Layers stacked on the first listed one are released with it. With masks at 2, 3 and 4
        // over a base at 5, releasing 4 also releases 3 and 2; the walk stops at the first layer
        // that is not clipped.
        if (first != 0 && first < uint(count)) {
            for (int i = int(first) - 1; i >= 1; --i) {
                if (!release(i))
                    break;
                released.append(uint(i));
            }
        }
    }
    if (released.isEmpty())
        return released;
    for (uint index : released)
        EmitClippingMaskReleased(index);
    RequestBlend();
    // The signals above went out in the order of release; only the returned list is ascending.
    std::sort(released.begin(), released.end());
    return released;
    KT_DOC_CATCH(QList<uint>())
}

// ---- layer masks ----------------------------------------------------------

bool KTDocumentRGBA32i::CreateLayerMask(uint index, const VLImageRGBA32& mask, bool maskType)
{
    KT_DOC_TRY
    {
        QReadLocker table(&m_container.tableLock);
        if (index == 0 || index >= uint(m_container.layers.size()))
            return false;
        const KTLayerEntry& entry = m_container.layers[int(index)];
        if (!entry.IsValid())
            return false;
        entry.layer->scaledMaskCache = m_container.CreateScaledCacheBuffer(mask.Width(), mask.Height());
        KTAdjustmentLayer* adjustment = entry.AsAdjustment();
        {
            QWriteLocker locker(entry.layer->GetLock());
            entry.layer->flags |= FlagHasMask | FlagMaskEnabled;
            VisitLayer(entry, [&](auto& layer) {
                using Layer = std::decay_t<decltype(layer)>;
                // Raster and text layers have a position of their own, so the new mask is laid at
                // the layer's corner. For the other kinds the mask starts at the canvas origin.
                if constexpr (std::is_same_v<Layer, KTRasterLayer> || std::is_same_v<Layer, KTTextLayer>) {
                    layer.maskPosition = layer.position;
                    layer.maskImage = mask;
                } else if constexpr (std::is_same_v<Layer, KTAdjustmentLayer>) {
                    layer.maskPosition = QPoint(0, 0);
                    // An adjustment's mask image has a second lock besides the layer's. It is
                    // taken inside the layer's lock, the same order as in CopyLayerMask and
                    // CopyLayerPixels; the opposite order in one place could make two threads wait
                    // for each other.
                    QWriteLocker image(layer.GetAdjustmentLock());
                    layer.maskImage = mask;
                } else {
                    layer.maskPosition = QPoint(0, 0);
                    layer.maskImage = mask;
                }
                layer.maskType = maskType;
            });
        }
        if (adjustment && adjustment->adjustment && !IsInteractiveEdit()) {
            // The write lock on this layer ended with the block above, so it can be taken again
            // for reading. By now the position and type handed to the bridge are the new ones.
            // During an interactive edit this step is left out.
            QReadLocker locker(adjustment->GetLock());
            KTAdjustmentBridge::AttachMask(adjustment->adjustment, adjustment->session, &adjustment->maskHandle,
                                           &adjustment->maskPosition, adjustment->maskType);
        }
    }
    EmitLayerMaskCreated(index, maskType);
    RequestBlend();
    return true;
    KT_DOC_CATCH(false)
}

// ---- colour-fill layers ---------------------------------------------------

bool KTDocumentRGBA32i::GetFillType(uint index, int& fillType) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    KTColorFillLayer* fill = ColorFillAt(m_container, index);
    if (!fill)
        return false;
    QReadLocker locker(fill->GetLock());
    // Written only on success; when the result is false, the caller's variable keeps its value.
    fillType = fill->fillType;
    return true;
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::GetFillData(uint index, FillLayerDataBase*& data) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    KTColorFillLayer* fill = ColorFillAt(m_container, index);
    if (!fill)
        return false;
    QReadLocker locker(fill->GetLock());
    // The fill layer keeps ownership and the caller gets a plain pointer. It is not tested here,
    // so a true result says only that the index names a fill layer, and data may still be null.
    data = fill->fillData.get();
    return true;
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::GetFillColor(uint index, QColor& color) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    KTColorFillLayer* fill = ColorFillAt(m_container, index);
    if (!fill)
        return false;
    QReadLocker locker(fill->GetLock());
    auto* solid = dynamic_cast<SolidColorFillLayerData*>(fill->fillData.get());
    // Both tests must hold: fill type 0 is the solid colour, and the data object must really be of
    // the solid class.
    if (fill->fillType != 0 || !solid)
        return false;
    color = solid->color;
    return true;
    KT_DOC_CATCH(false)
}

// The kind is checked under a read lock, the picture is rendered with the layer unlocked so that
// its readers are not held up, and then picture and colour are stored under one write lock. A
// reader such as CopyLayerPixels, which takes both under one lock, therefore gets a matching pair.
void KTDocumentRGBA32i::SetFillColor(uint index, const QColor& color)
{
    KT_DOC_TRY
    {
        QReadLocker table(&m_container.tableLock);
        KTColorFillLayer* fill = ColorFillAt(m_container, index);
        if (!fill)
            return;
        SolidColorFillLayerData* solid;
        {
            QReadLocker locker(fill->GetLock());
            solid = dynamic_cast<SolidColorFillLayerData*>(fill->fillData.get());
            if (fill->fillType != 0 || !solid)
                return;
        }
        const VLImageRGBA32 image =
            KTFillRenderer::RenderSolid(QSize(m_container.width, m_container.height), color);
        QWriteLocker locker(fill->GetLock());
        fill->image = image;
        solid->color = color;
    }
    // Reached only when new pixels were stored, since the early returns leave the method.
    RequestBlend();
    KT_DOC_CATCH()
}

// Draws the gradient again at canvas size from the layer's present data, so it is the call to make
// after that data has changed. Unlike SetFillColor it renders under the write lock, because the
// renderer reads the gradient object that the layer owns.
void KTDocumentRGBA32i::UpdateGradientFill(uint index)
{
    KT_DOC_TRY
    {
        // The table for reading: the entries stay as they are, only the
        // fill's pixels change, under its own lock.
        QReadLocker table(&m_container.tableLock);
        KTColorFillLayer* fill = ColorFillAt(m_container, index);
        if (!fill)
            return;
        QWriteLocker locker(fill->GetLock());
        auto* gradient = dynamic_cast<GradientFillLayerData*>(fill->fillData.get());
        if (fill->fillType != 1 || !gradient)
            return;
        fill->image = KTFillRenderer::RenderGradient(QSize(m_container.width, m_container.height), *gradient);
    }
    RequestBlend();
    KT_DOC_CATCH()
}
