// The preset groups of the image style panel (KTImageStyleWidgetPrivate) and
// the upkeep of the preset list as the style manager registers, changes and
// removes styles and groups.

#include "KTImageStyleWidget_p.h"

#include "KTImageStyleWidgetSupport_p.h"
#include "KTStyleItemModel.h"
#include "VLDocumentWidget.h"

#include <KTCommonComboBox.h>
#include <KTStyle.h>
#include <KTStyleGroup.h>
#include <KTStyleManager.h>
#include <KTStyleProxy.h>

#include <QListView>
#include <QPushButton>

namespace {

// The UID is stored under kGroupRole and rows are looked up by it, so two groups may have the same
// name.
void AddGroupRow(QComboBox* combo, const QString& name, const QString& uid)
{
    combo->addItem(QIcon(), name);
    combo->setItemData(combo->count() - 1, uid, kGroupRole);
}

} // namespace

// ---------------------------------------------------------------------------
// Groups and list upkeep

void KTImageStyleWidgetPrivate::FillGroups()
{
    // Clearing and refilling the combo box changes its index several times; the raised counter
    // makes OnGroupIndexChanged ignore that.
    ++m_groupSlotDetached;
    QString remembered = CurrentGroupUID();
    m_pGroups->clear();
    // Without this, a group that is still registered would be connected twice after the refill,
    // and each inserted style would arrive twice.
    for (KTStyleGroup* group : qAsConst(m_groups))
        disconnect(group, &KTStyleGroup::StyleInserted, this, &KTImageStyleWidgetPrivate::OnStyleInserted);
    m_groups.clear();
    AddGroupRow(m_pGroups, PanelText("All"), kAllGroups);
    if (KTStyleManager* manager = KTStyleManager::Instance()) {
        for (KTStyleGroup* group : manager->GetGroups()) {
            if (!group)
                continue;
            AddGroupRow(m_pGroups, group->GetName(), group->GetUID());
            m_groups.insert(group->GetUID(), group);
            connect(group, &KTStyleGroup::StyleInserted, this, &KTImageStyleWidgetPrivate::OnStyleInserted);
        }
    }
    // Adding the first row made it current. Going back to -1 while the slot is quiet turns the
    // selection below into a real change, even for row 0, so the preset list is rebuilt once.
    m_pGroups->setCurrentIndex(-1);
    --m_groupSlotDetached;
    if (remembered.isEmpty())
        remembered = kAllGroups;
    // A remembered group that no longer exists gives -1 here and ends up at row 0, which is "All".
    const int row = m_pGroups->findData(remembered, kGroupRole);
    m_pGroups->setCurrentIndex(row >= 0 ? row : 0);
}

// An unknown UID selects "All". If the row is current already, the combo box emits no signal and
// the preset list stays as it is.
void KTImageStyleWidgetPrivate::SelectGroup(const QString& uid)
{
    const int row = m_pGroups->findData(uid, kGroupRole);
    m_pGroups->setCurrentIndex(row >= 0 ? row : 0);
}

// Returns to the last accepted group after a refused change. The slot stays quiet, or the user
// would be asked again.
void KTImageStyleWidgetPrivate::PutComboBack()
{
    ++m_groupSlotDetached;
    m_pGroups->setCurrentIndex(m_lastGroupIndex);
    --m_groupSlotDetached;
}

bool KTImageStyleWidgetPrivate::IsDocumentStyleInGroup(const QString& groupUID) const
{
    if (!m_window)
        return false;
    // "All" passes without a lookup, so even a document style that is not registered counts as
    // being in it.
    if (groupUID == kAllGroups)
        return true;
    KTStyleManager* manager = KTStyleManager::Instance();
    KTStyleGroup* group = manager ? manager->GetGroup(groupUID) : nullptr;
    KTStyleProxy* proxy = DocumentProxy();
    if (!group || !proxy)
        return false;
    const QString uid = proxy->GetStyleUID();
    for (KTStyle* style : group->GetStyles()) {
        if (style && style->GetUID() == uid)
            return true;
    }
    return false;
}

// Asks about changes to the document's style before the panel moves to a group without it. False
// means the user stays, and the combo box is already put back. On true the document has been
// loaded from its preset, or with the empty Normal style if none was found.
bool KTImageStyleWidgetPrivate::LeaveDocumentStyle()
{
    KTStyleProxy* document = DocumentProxy();
    if (!m_window || !document)
        return true;
    KTStyleProxy empty;
    empty.SetStyleName(KTStyleItemModel::GetNormalStyleName());
    empty.SetStyleUID(NormalUID());
    KTStyleProxy stored;
    KTStyleProxy* target = &empty;
    const QModelIndexList rows = SelectedPresets();
    if (rows.size() == 1) {
        if (!ConfirmStyleChanges(document, rows.first())) {
            PutComboBack();
            return false;
        }
        if (KTStyleProxy* row = RowProxy(rows.first()))
            target = row;
    } else if (document->rowCount() > 0) {
        // Reached when no single preset is selected but the document has effects, for example when
        // its style belongs to a group that is not on show.
        if (!ConfirmStyleChanges(document, QModelIndex())) {
            PutComboBack();
            const QModelIndexList remembered = m_rememberedSelection.indexes();
            if (remembered.size() == 1) {
                // The old row is selected again with the slot quiet, so that it is not applied to
                // the document once more. EnableEditing is therefore called directly.
                ++m_selectionSlotDetached;
                SelectRow(remembered.first(), false);
                --m_selectionSlotDetached;
                EnableEditing();
            }
            return false;
        }
        const QString uid = document->GetStyleUID();
        // A listed row is preferred, then the manager's stored style. If neither exists, target
        // still points to the empty Normal style.
        if (KTStyleProxy* row = RowProxy(m_model->FindStyle(uid))) {
            target = row;
        } else if (KTStyleManager* manager = KTStyleManager::Instance(); manager && manager->GetStyle(uid)) {
            // A style of another group: the stored version.
            KTStyle* style = manager->GetStyle(uid);
            stored.LoadFromStyle(style);
            target = &stored;
        }
    }
    ApplyPresetToDocument(document, target);
    return true;
}

void KTImageStyleWidgetPrivate::ConnectStyle(KTStyle* style)
{
    connect(style, &KTStyle::EffectInserted, this, &KTImageStyleWidgetPrivate::OnStyleChanged);
    connect(style, &KTStyle::EffectRemoved, this, &KTImageStyleWidgetPrivate::OnStyleChanged);
    connect(style, &KTStyle::EffectUpdated, this, &KTImageStyleWidgetPrivate::OnStyleChanged);
    connect(style, &KTStyle::NameChanged, this, &KTImageStyleWidgetPrivate::OnStyleChanged);
    connect(style, &KTStyle::GroupChanged, this, &KTImageStyleWidgetPrivate::OnStyleGroupChanged);
}

// The null signal and slot cut all connections from this style to the panel, whichever method made
// them.
void KTImageStyleWidgetPrivate::DisconnectStyle(KTStyle* style)
{
    disconnect(style, nullptr, this, nullptr);
}

// A style can be reported by both the manager and its group. The check against m_shownStyles gives
// it one row and one set of connections all the same.
void KTImageStyleWidgetPrivate::ListStyle(KTStyle* style)
{
    if (!style || m_shownStyles.contains(style->GetUID()))
        return;
    m_model->AppendStyle(style);
    m_shownStyles.insert(style->GetUID(), style);
    ConnectStyle(style);
}

void KTImageStyleWidgetPrivate::OnGroupIndexChanged(int row)
{
    if (m_groupSlotDetached)
        return;
    KTStyleManager* manager = KTStyleManager::Instance();
    bool inGroup = false;
    if (manager) {
        const QString groupUID = m_pGroups->itemData(row, kGroupRole).toString();
        inGroup = IsDocumentStyleInGroup(groupUID);
        // Asked before anything is taken down, so a refusal leaves the preset list untouched.
        if (!inGroup && !LeaveDocumentStyle())
            return;
        // Stored only after the change is accepted, so PutComboBack finds the last valid row here.
        m_lastGroupIndex = row;
        for (KTStyle* style : qAsConst(m_shownStyles))
            DisconnectStyle(style);
        m_shownStyles.clear();
        // Removing the rows can clear the selection. If the slot reacted to that, the document
        // could be changed by a mere rebuild of the list.
        ++m_selectionSlotDetached;
        m_model->removeRows(0, m_model->rowCount());
        m_model->AppendNormalStyle();
        QList<KTStyle*> styles;
        if (groupUID == kAllGroups)
            styles = manager->GetStyles();
        else if (KTStyleGroup* group = manager->GetGroup(groupUID))
            styles = group->GetStyles();
        for (KTStyle* style : qAsConst(styles))
            ListStyle(style);
        --m_selectionSlotDetached;
    }
    // Without a window there is no document style to follow, so the list starts at Normal.
    if (!m_window) {
        SelectAndApplyStyle(NormalUID());
        return;
    }
    KTStyleProxy* document = DocumentProxy();
    if (!document)
        return;
    SelectStyle(document->GetStyleUID());
    if (inGroup) {
        SetEffectModel(document);
        m_pSaveStyle->setEnabled(true);
        m_pSaveStyleAs->setEnabled(true);
    } else {
        // The document's style is not in this group, so its effects are taken off the panel.
        SetSettingsWidget(nullptr);
        if (qobject_cast<KTStyleProxy*>(m_pStyleDetails->model()))
            DetachEffectList();
    }
}

void KTImageStyleWidgetPrivate::OnNewGroupRegistered(const QString& uid)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    KTStyleGroup* group = manager ? manager->GetGroup(uid) : nullptr;
    // A group that is already known is skipped, which prevents a second row and a second
    // connection.
    if (!group || m_groups.contains(uid))
        return;
    ++m_groupSlotDetached;
    AddGroupRow(m_pGroups, group->GetName(), uid);
    --m_groupSlotDetached;
    connect(group, &KTStyleGroup::StyleInserted, this, &KTImageStyleWidgetPrivate::OnStyleInserted);
    m_groups.insert(uid, group);
}

void KTImageStyleWidgetPrivate::OnGroupUnregistered(const QString& uid)
{
    if (m_groups.remove(uid) == 0)
        return;
    const int row = m_pGroups->findData(uid, kGroupRole);
    if (row < 0)
        return;
    const bool wasCurrent = row == m_pGroups->currentIndex();
    // Rows after the removed one move up: with row 2 removed, a last index of 4 becomes 3. If the
    // current group itself goes, the last index falls back to 0, "All".
    if (m_lastGroupIndex > row)
        --m_lastGroupIndex;
    else if (wasCurrent)
        m_lastGroupIndex = 0;
    // Comes after the correction, since removing the current row changes the index and can run
    // OnGroupIndexChanged, which may put the combo box back to m_lastGroupIndex.
    m_pGroups->removeItem(row);
}

void KTImageStyleWidgetPrivate::OnNewStyleRegistered(const QString& uid)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    KTStyle* style = manager ? manager->GetStyle(uid) : nullptr;
    if (!style)
        return;
    const QString current = CurrentGroupUID();
    // A style without a group is listed only under "All"; one with a group is listed there and
    // under its own group.
    const bool listed = style->GetGroup() ? (style->GetGroup()->GetUID() == current || current == kAllGroups)
                                          : current == kAllGroups;
    if (listed)
        ListStyle(style);
}

// All groups share this slot, so sender() tells which one gained the style, and only the group on
// show matters.
void KTImageStyleWidgetPrivate::OnStyleInserted(KTStyle* style)
{
    auto* group = qobject_cast<KTStyleGroup*>(sender());
    if (group && style && group->GetUID() == CurrentGroupUID())
        ListStyle(style);
}

void KTImageStyleWidgetPrivate::OnStyleChanged()
{
    auto* style = qobject_cast<KTStyle*>(sender());
    if (style && m_shownStyles.contains(style->GetUID()))
        m_model->UpdateStyle(style->GetUID());
}

void KTImageStyleWidgetPrivate::OnStyleGroupChanged(KTStyleGroup* group)
{
    auto* style = qobject_cast<KTStyle*>(sender());
    if (!style)
        return;
    // A style taken out of its group counts as belonging to "All" alone, so it leaves the list if
    // a particular group is on show.
    const QString groupUID = group ? group->GetUID() : kAllGroups;
    const QString current = CurrentGroupUID();
    if (current == kAllGroups || current == groupUID) {
        ListStyle(style);
    } else if (m_shownStyles.contains(style->GetUID())) {
        m_model->RemoveStyle(style->GetUID());
        // From here on the panel ignores changes to this style. If it returns to the group on
        // show, StyleInserted leads to ListStyle, which connects it again.
        DisconnectStyle(style);
        m_shownStyles.remove(style->GetUID());
    }
}

void KTImageStyleWidgetPrivate::OnStyleUnregistered(const QString& uid)
{
    if (m_shownStyles.remove(uid) == 0)
        return;
    // Only the document's own preset leaving the list changes the document:
    // another row going must not replace its (maybe unsaved) effects.
    const QModelIndexList rows = SelectedPresets();
    // Read before the row is removed, as the selection no longer shows it afterwards.
    const bool wasSelected = rows.size() == 1 && rows.first().data(kStyleUIDRole).toString() == uid;
    ++m_selectionSlotDetached;
    m_model->RemoveStyle(uid);
    --m_selectionSlotDetached;
    // If removing the row leaves nothing selected, ApplySelectedPreset turns the document into the
    // Normal style.
    if (wasSelected)
        ApplySelectedPreset();
    else
        UpdateButtons();
}
