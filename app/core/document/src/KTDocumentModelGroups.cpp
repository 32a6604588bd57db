// The layers model's groups, clipping chains, collapse state and the eye
// protocol of the layers panel.

#include "KTDocumentModel.h"

#include "KTDocumentInterface.h"
#include "KTItemRole.h"

#include <QListView>

#include <algorithm>

namespace {

// An invalid color, such as a row with no color label gives, counts as transparent. The comparison
// covers all components, so a color with alpha 0 but a red part of 255 still counts as set.
bool IsTransparent(const QColor& color)
{
    return !color.isValid() || color == QColor(Qt::transparent);
}

} // namespace

// Combines a row's own eye with the hiding it takes from its surroundings; a null item gives
// false, so callers can pass the parent of a top-level row.
bool KTDocumentModel::IsShownHidden(const QStandardItem* item) const
{
    return item && (!RoleOf<bool>(item, VisibleRole) || RoleOf<bool>(item, InheritedHiddenRole));
}

// Climbs the parent links and leaves the item's own collapse flag out. The guard allows at most
// rowCount() steps, so parent links that form a loop cannot hang the walk.
bool KTDocumentModel::InCollapsedGroup(const QStandardItem* item) const
{
    int guard = rowCount();
    for (const QStandardItem* group = ParentOf(item); group && guard-- > 0; group = ParentOf(group))
        if (RoleOf<bool>(group, GroupCollapsedRole))
            return true;
    return false;
}

// Rows count from 0 and document indexes from 1, so row 2 is layer 3. If layers 3 and 4 are masks
// and 5 is not, the walk stops at 5 and reads the eye of row 4. A chain that runs out without a
// base finds no item and gives false.
bool KTDocumentModel::IsHiddenByBase(int row) const
{
    // A non-group clipping mask whose base row is switched off.
    const QStandardItem* it = item(row);
    if (!m_document || !it || RoleOf<bool>(it, GroupRole) || !m_document->IsClippingMask(uint(row + 1)))
        return false;
    const uint count = m_document->GetLayerCount();
    uint base = uint(row + 1);
    while (base < count && m_document->IsClippingMask(base))
        ++base;
    const QStandardItem* baseItem = item(int(base) - 1);
    return baseItem && !RoleOf<bool>(baseItem, VisibleRole);
}

// The order of the list matters: each call clears ClippedBelowRole on its own row and sets it on
// the row above. With masks 3 and 4, the call for 4 has to follow the call for 3, or row 2 loses
// its flag.
void KTDocumentModel::UpdateClippingMaskRole()
{
    if (!m_document)
        return;
    for (uint index : m_document->GetClippingMaskLayers())
        ClippingMaskCreated(index);
}

// Marks the row as a mask, works out whether its base or groups hide it, and flags the row above
// as resting on a mask. For index 3 the mask is row 2 and the flagged row is row 1.
void KTDocumentModel::ClippingMaskCreated(uint index)
{
    QStandardItem* it = item(int(index) - 1);
    if (!m_document || !it)
        return;
    it->setData(true, ClippingMaskRole);
    it->setData(false, ClippedBelowRole);
    const uint count = m_document->GetLayerCount();
    uint base = index;
    while (base < count && m_document->IsClippingMask(base))
        ++base;
    // Without a base below the mask there is no visibility to take over, so the inherited flag and
    // the row above keep their values.
    if (base >= count)
        return;
    it->setData(!(m_document->IsGroupChainVisible(index) && m_document->IsLayerVisible(base)), InheritedHiddenRole);
    if (QStandardItem* above = item(int(index) - 2))
        above->setData(true, ClippedBelowRole);
}

void KTDocumentModel::ClippingMaskReleased(uint index)
{
    QStandardItem* it = item(int(index) - 1);
    if (!m_document || !it)
        return;
    it->setData(false, LayerSelectedRole);
    it->setData(false, ClippingMaskRole);
    // Once released, the layer no longer depends on its base's eye; just the chain of groups
    // around it can hide it.
    it->setData(!m_document->IsGroupChainVisible(index), InheritedHiddenRole);
    for (int row = 0; row < rowCount(); ++row) {
        QStandardItem* candidate = item(row);
        if (!RoleOf<bool>(candidate, ClippedBelowRole))
            continue;
        const QStandardItem* above = item(row - 1);
        if (row == 0 || !above || !RoleOf<bool>(above, ClippingMaskRole)) {
            candidate->setData(false, ClippedBelowRole);
            break;
        }
    }
}

// Expects the document to hold the new group already at index g while the model still has the old
// rows. With layers 3 and 4, g is 3, the group goes in at row 2, and the members become 4 and 5.
// Without layers, position is the row to insert at.
void KTDocumentModel::GroupFromLayersCreated(QList<uint> layers, int position, QColor color)
{
    KTDocumentInterface* d = m_document;
    if (!d)
        return;
    const uint g = layers.isEmpty() ? uint(position + 1) : layers.first();
    auto* group = new QStandardItem(d->GetLayerName(g));
    group->setData(d->GetLayerOpacity(g), OpacityRole);
    group->setData(uint(d->GetLayerBlendMode(g)), BlendModeRole);
    group->setData(d->IsLayerVisible(g), VisibleRole);
    group->setData(d->GetLayerLocks(g), LockFlagsRole);
    group->setData(d->IsMaskEnabled(g), MaskEnabledRole);
    group->setData(d->GetLayerRect(g), LayerRectRole);
    group->setData(d->IsClippingMask(g + 1) ? RoleOf<bool>(item(int(g)), InheritedHiddenRole) : false,
                   InheritedHiddenRole);
    group->setData(true, GroupRole);
    group->setData(false, GroupCollapsedRole);
    group->setData(d->IsGroupCollapsed(g), CollapsedHiddenRole);
    group->setData(color, ColorLabelRole);
    // The row is not inserted yet, so g - 1 is still the first member's row. The group takes over
    // that member's parent and sits one level below it.
    if (const QStandardItem* first = item(int(g) - 1)) {
        QStandardItem* parent = ParentOf(first);
        group->setData(QVariant::fromValue<void*>(parent), ParentGroupRole);
        if (parent)
            group->setData(RoleOf<int>(parent, GroupDepthRole) + 1, GroupDepthRole);
    }
    // The minimum turns a position past the end into an append. The insertion has to come before
    // SetGroupForLayers, which reads group->row() and looks members up by their shifted indexes.
    insertRow(std::min(int(g) - 1, rowCount()), group);
    QList<uint> members;
    for (uint layer : layers)
        members.append(layer + 1);
    // The document already knows the membership, so only the model's roles are brought up to date.
    SetGroupForLayers(members, true, group);
}

// Puts the layers into the group, or at the top level when group is null, and refreshes parent,
// depth, color and hidden flags. A group in the list must be followed directly by its members,
// since the loop consumes them along with it. With onlyModel false the document is changed first.
void KTDocumentModel::SetGroupForLayers(const QList<uint>& layers, bool onlyModel, QStandardItem* group)
{
    KTDocumentInterface* d = m_document;
    if (!d || layers.isEmpty())
        return;
    bool baseShown = true;
    // The first entry of the chain is taken as the mask next to the base, so adding 1 gives the
    // base. This is read once, from the first layer, and applied to all plain layers in the list.
    const QList<uint> chain = d->GetClippingMasks(layers.first());
    if (!chain.isEmpty())
        baseShown = d->IsLayerVisible(chain.first() + 1);

    // These defaults describe the top level: group index 0, depth 0, shown, no color to hand down.
    uint groupIndex = 0;
    int depth = 0;
    bool groupShown = true;
    QColor color(Qt::transparent);
    bool collapsed = false;
    if (group) {
        groupIndex = uint(group->row() + 1);
        depth = RoleOf<int>(group, GroupDepthRole) + 1;
        groupShown = RoleOf<bool>(group, VisibleRole) && !RoleOf<bool>(group, InheritedHiddenRole);
        color = group->data(ColorLabelRole).value<QColor>();
        // A group that is itself folded away inside a collapsed one hides its new members just as
        // a collapsed group does.
        collapsed = RoleOf<bool>(group, GroupCollapsedRole) || RoleOf<bool>(group, CollapsedHiddenRole);
    }

    for (int i = 0; i < layers.size(); ++i) {
        const uint r = layers[i];
        QStandardItem* it = item(int(r) - 1);
        if (!it)
            continue;
        if (!onlyModel) {
            d->SetLayerGroup(r, groupIndex, true);
            // The document refuses a group into itself or a group it holds:
            // the row, and those of its members, stay as the layers stay.
            if (d->GetLayerGroup(r) != groupIndex) {
                // Steps over the refused group's members so they are not moved on their own. The
                // minimum keeps i inside the list: with 4 entries, i at 1 and 5 members, it adds 2
                // and the loop ends.
                if (RoleOf<bool>(it, GroupRole))
                    i += std::min(int(d->GetGroupLayerCount(r)), int(layers.size()) - 1 - i);
                continue;
            }
        }
        if (RoleOf<bool>(it, GroupRole)) {
            it->setData(!groupShown, InheritedHiddenRole);
            it->setData(QVariant::fromValue<void*>(group), ParentGroupRole);
            const int oldDepth = RoleOf<int>(it, GroupDepthRole);
            it->setData(depth, GroupDepthRole);
            int shift = oldDepth;
            if (group) {
                if (collapsed)
                    it->setData(true, CollapsedHiddenRole);
                // Members keep their depth relative to the moved group. A group going from depth 2
                // to 1 gives a shift of 1, so a member at 3 ends at 2; a move deeper gives a
                // negative shift and adds levels.
                shift = oldDepth - depth;
            }
            const int members = int(d->GetGroupLayerCount(r));
            for (int k = 0; k < members && i + 1 < layers.size(); ++k) {
                ++i;
                QStandardItem* member = item(int(layers[i]) - 1);
                if (!member || member == it)
                    continue;
                // Members keep their own parent links. Because a parent is listed before its
                // members, the flags read here are the ones this loop has already refreshed.
                const QStandardItem* parent = ParentOf(member);
                member->setData(parent ? !(RoleOf<bool>(parent, VisibleRole) &&
                                           !RoleOf<bool>(parent, InheritedHiddenRole))
                                       : true,
                                InheritedHiddenRole);
                member->setData(RoleOf<int>(member, GroupDepthRole) - shift, GroupDepthRole);
                if (group && collapsed)
                    member->setData(true, CollapsedHiddenRole);
            }
        } else {
            it->setData(!(groupShown && baseShown), InheritedHiddenRole);
            it->setData(QVariant::fromValue<void*>(group), ParentGroupRole);
            it->setData(depth, GroupDepthRole);
            // A color label the layer already has is kept; the group's color fills in only where
            // there is none.
            if (IsTransparent(it->data(ColorLabelRole).value<QColor>()))
                it->setData(color, ColorLabelRole);
            it->setData(group && collapsed, CollapsedHiddenRole);
        }
    }
    CheckHiddenRows();
}

// Moves a layer, together with the members that follow it, into another group. Index 4 with 2
// members gives the list 4, 5, 6, the order SetGroupForLayers relies on. A groupIndex of 0 or
// outside the document means the top level.
void KTDocumentModel::GroupChanged(uint index, uint groupIndex)
{
    KTDocumentInterface* d = m_document;
    if (!d)
        return;
    QList<uint> list;
    const uint members = d->GetGroupLayerCount(index);
    for (uint k = 0; k <= members; ++k)
        list.append(index + k);
    QStandardItem* target = (groupIndex != 0 && groupIndex < d->GetLayerCount()) ? item(int(groupIndex) - 1) : nullptr;
    SetGroupForLayers(list, false, target);
}

// Dissolves a group whose row is still in the model, handing its members to the group around it.
// By the end the document must have dropped the group, as index is then read as the first member.
void KTDocumentModel::Ungrouped(uint index)
{
    const int row = int(index) - 1;
    if (!m_document || row < 0 || row >= rowCount())
        return;
    QStandardItem* group = item(row);
    if (!RoleOf<bool>(group, GroupRole))
        return;
    const bool visible = RoleOf<bool>(group, VisibleRole);
    const int depth = RoleOf<int>(group, GroupDepthRole);
    QStandardItem* newParent = ParentOf(group);
    // Parent links are raw item pointers, so the direct members have to be moved to the new parent
    // before the group's row is removed and its item deleted.
    for (int r = row + 1; r < rowCount(); ++r) {
        QStandardItem* it = item(r);
        if (static_cast<QStandardItem*>(RoleOf<void*>(it, ParentGroupRole)) == group) {
            it->setData(QVariant::fromValue<void*>(newParent), ParentGroupRole);
            if (!visible)
                it->setData(false, InheritedHiddenRole);
            it->setData(false, CollapsedHiddenRole);
            if (!RoleOf<bool>(it, GroupRole) && newParent &&
                IsTransparent(it->data(ColorLabelRole).value<QColor>()))
                it->setData(newParent->data(ColorLabelRole), ColorLabelRole);
        }
    }
    for (int r = row + 1; r < rowCount(); ++r) {
        QStandardItem* it = item(r);
        // Ends at the first row that is not inside the group. For a group at depth 1, rows at
        // depths 2 and 3 become 1 and 2, and a following row at depth 1 stops the loop.
        const int d = RoleOf<int>(it, GroupDepthRole);
        if (d == 0 || d <= depth)
            break;
        it->setData(d - 1, GroupDepthRole);
        // Rows deeper down were hidden by the dissolved group too: they stay
        // hidden only inside a group still collapsed.
        if (static_cast<QStandardItem*>(RoleOf<void*>(it, ParentGroupRole)) != newParent)
            it->setData(InCollapsedGroup(it), CollapsedHiddenRole);
    }
    // The qualified call runs the base class removal directly, bypassing any override. The group
    // pointer is dead after this line, which is why its values were copied beforehand.
    QStandardItemModel::removeRows(row, 1);
    // The row above the group's now rests on its first member: it shows
    // whether that one is a clipping mask.
    if (QStandardItem* above = item(row - 1))
        above->setData(m_document->IsClippingMask(index), ClippedBelowRole);
    CheckHiddenRows();
}

// Folds or unfolds a group in both the model and the list view. Without a view nothing changes,
// not even the collapse flag.
void KTDocumentModel::CollapseGroup(uint index, bool state)
{
    KTDocumentInterface* d = m_document;
    QStandardItem* group = item(int(index) - 1);
    if (!d || !m_listView || !group || !d->IsGroup(index))
        return;
    // Has to be set before the loop, which reads this flag through the parent of each direct
    // member; with the old value, opening the group would skip them all.
    group->setData(state, GroupCollapsedRole);
    const uint members = d->GetGroupLayerCount(index);
    for (uint k = 1; k <= members; ++k) {
        const int r = int(index + k) - 1;
        QStandardItem* it = item(r);
        if (!it)
            continue;
        const QStandardItem* parent = ParentOf(it);
        // The skipped row may itself be an open group inside the collapsed one. Its members have a
        // parent that is not collapsed and would be shown by mistake, so k jumps past them as
        // well.
        if (!state && parent && RoleOf<bool>(parent, GroupCollapsedRole)) {
            // A nested collapsed group keeps its members hidden.
            k += d->GetGroupLayerCount(index + k);
            continue;
        }
        it->setData(state, CollapsedHiddenRole);
        m_listView->setRowHidden(r, state);
    }
}

// Copies the collapse flag of each row to the view in both directions, so rows whose flag was
// cleared appear again.
void KTDocumentModel::CheckHiddenRows()
{
    if (!m_listView)
        return;
    for (int row = 0; row < rowCount(); ++row)
        m_listView->setRowHidden(row, RoleOf<bool>(item(row), CollapsedHiddenRole));
}

// ---- the eye protocol ----------------------------------------------------------

bool KTDocumentModel::SetClippingMaskGroupEnable(int row)
{
    // The result is false only on the path that switches a hidden chain back on; the other paths
    // return true.
    KTDocumentInterface* d = m_document;
    if (!d)
        return true;
    const uint index = uint(row + 1);
    const QList<uint> list = d->GetClippingMasks(index);
    if (list.isEmpty())
        return true;
    // A row that has masks but is not one is their base. Its present visibility becomes the masks'
    // hidden flag, so the result fits a call made before the base is toggled: a base visible now
    // leaves its masks hidden. Masks inside a group are left alone.
    if (!d->IsClippingMask(index)) {
        const bool baseVisible = d->IsLayerVisible(index);
        for (uint mask : list)
            if (QStandardItem* it = item(int(mask) - 1); it && !ParentOf(it))
                it->setData(baseVisible, InheritedHiddenRole);
        return true;
    }
    if (!RoleOf<bool>(item(row), InheritedHiddenRole))
        return true;
    // The clicked mask is hidden from outside, so it is the base that gets switched on rather than
    // the mask.
    const uint base = list.first() + 1;
    d->SetLayerVisible(base, true);
    if (d->IsGroup(base)) {
        const int baseRow = int(base) - 1;
        const int baseDepth = RoleOf<int>(item(baseRow), GroupDepthRole);
        bool running = false;
        for (int r = baseRow + 1; r < rowCount(); ++r) {
            QStandardItem* it = item(r);
            if (RoleOf<int>(it, GroupDepthRole) <= baseDepth)
                break;
            if (const QStandardItem* parent = ParentOf(it))
                running = RoleOf<bool>(parent, InheritedHiddenRole) || !RoleOf<bool>(parent, VisibleRole);
            if (!RoleOf<bool>(it, GroupRole) && !d->GetClippingMasks(uint(r + 1)).isEmpty() && IsHiddenByBase(r))
                running = true;
            it->setData(running, InheritedHiddenRole);
        }
    }
    for (uint mask : list)
        if (QStandardItem* it = item(int(mask) - 1); it && !ParentOf(it))
            it->setData(false, InheritedHiddenRole);
    return false;
}

// Handles three cases: a group nothing else hides, which passes its state down; a group or grouped
// layer hidden from outside, which is revealed by switching on the groups above it; and the
// remaining layers, which change alone or with their masks.
void KTDocumentModel::SetLayerGroupVisibility(unsigned index, bool visible)
{
    KTDocumentInterface* d = m_document;
    const int row = int(index) - 1;
    QStandardItem* it = item(row);
    if (!d || !it)
        return;
    const bool isGroup = RoleOf<bool>(it, GroupRole);
    if (isGroup && !RoleOf<bool>(it, InheritedHiddenRole)) {
        const QStandardItem* parent = ParentOf(it);
        const bool parentHidden = parent && IsShownHidden(parent);
        d->SetLayerVisible(index, visible);
        it->setData(visible, VisibleRole);
        it->setData(parentHidden, InheritedHiddenRole);
        const int depth = RoleOf<int>(it, GroupDepthRole);
        bool running = false;
        for (int r = row + 1; r < rowCount(); ++r) {
            QStandardItem* member = item(r);
            const int memberDepth = RoleOf<int>(member, GroupDepthRole);
            if (memberDepth == 0 || memberDepth <= depth)
                break;
            const QStandardItem* memberParent = ParentOf(member);
            // A direct member starts afresh from the group's own state, so hiding picked up in one
            // nested group does not carry over to the next direct member.
            if (memberParent == it)
                running = !visible || parentHidden;
            else if (memberParent && IsShownHidden(memberParent))
                running = true;
            if (IsHiddenByBase(r))
                running = true;
            // Only the inherited flag changes. Each member's own eye setting survives, so showing
            // the group again brings back the earlier mix of visible and hidden layers.
            member->setData(!visible || running, InheritedHiddenRole);
        }
        for (uint mask : d->GetClippingMasks(index))
            if (QStandardItem* maskItem = item(int(mask) - 1))
                maskItem->setData(!visible, InheritedHiddenRole);
        return;
    }
    // The visible argument plays no part here: a click on a row hidden from outside always
    // reveals. The row's own eye is left as it was.
    if ((ParentOf(it) || isGroup) && RoleOf<bool>(it, InheritedHiddenRole)) {
        QStandardItem* outermost = nullptr;
        for (QStandardItem* group = ParentOf(it); group; group = ParentOf(group)) {
            group->setData(true, VisibleRole);
            d->SetLayerVisible(uint(group->row() + 1), true);
            outermost = group;
            // Stops the climb if the parent links lead back to the starting row.
            if (group == it)
                break;
        }
        if (!outermost && isGroup)
            outermost = it;
        if (outermost) {
            const int top = outermost->row();
            const int depth = RoleOf<int>(outermost, GroupDepthRole);
            if (outermost == it)
                it->setData(false, InheritedHiddenRole);
            // Switching on the outer groups affects siblings too, so everything below the
            // outermost one is worked out again. Going from top to bottom means a parent's flags
            // are settled before its members read them.
            for (int r = top + 1; r < rowCount(); ++r) {
                QStandardItem* member = item(r);
                if (RoleOf<int>(member, GroupDepthRole) <= depth)
                    break;
                const QStandardItem* parent = ParentOf(member);
                member->setData((parent && IsShownHidden(parent)) || IsHiddenByBase(r), InheritedHiddenRole);
            }
        }
        return;
    }
    const QList<uint> masks = d->GetClippingMasks(index);
    // A mask hidden by its base changes just its inherited flag; its own visibility in the
    // document stays untouched.
    if (d->IsClippingMask(index) && RoleOf<bool>(it, InheritedHiddenRole)) {
        it->setData(!visible, InheritedHiddenRole);
    } else {
        d->SetLayerVisible(index, visible);
        it->setData(visible, VisibleRole);
    }
    // The chain lists the masks themselves, so finding index in it means a mask was clicked and
    // the others stay as they are. Otherwise the layer is the base and its masks follow it.
    if (!masks.contains(index))
        for (uint mask : masks)
            if (QStandardItem* maskItem = item(int(mask) - 1))
                maskItem->setData(!visible, InheritedHiddenRole);
}

// ---- drops into groups ------------------------------------------------------------

void KTDocumentModel::CheckGroup(QList<uint> layers, QList<uint>&, QList<int>& rows)
{
    // Expects rows in ascending order, as the first and last entries are taken as the edges of the
    // dropped block. For rows 3 and 4, a drop on or below an item looks at row 2, and a drop above
    // an item looks at row 5.
    if (rows.isEmpty())
        return;
    int neighbour = -1;
    bool hasNeighbour = true;
    switch (m_dropIndicator) {
    case 0: // on an item
    case 2: // below an item
        neighbour = rows.first() - 1;
        break;
    case 1: // above an item
        neighbour = rows.last() + 1;
        break;
    default: // the empty area: top level
        hasNeighbour = false;
        break;
    }
    QStandardItem* target = nullptr;
    if (hasNeighbour && neighbour >= 0 && neighbour < rowCount()) {
        QStandardItem* it = item(neighbour);
        // A drop on or just below a group goes into it. A drop above a group lands beside it, in
        // whatever group holds it. A neighbour outside the model leaves the target null, which
        // means the top level.
        if (RoleOf<bool>(it, GroupRole) && m_dropIndicator != 1)
            target = it;
        else
            target = ParentOf(it);
    }
    SetGroupForLayers(layers, false, target);
}
