/*
 * Gathers related tools under shared tool box buttons, each with a key for the group and a second
 * one for cycling. Bind records a tool's action under its group and place, then either appends it
 * to the existing button or has Rebuild make the button anew in place order. One instance holds
 * the groups: without it Bind does nothing and Button returns null, while Position and Key read
 * only the fixed table and work regardless.
 */
#include "VLToolBoxGroups.h"

#include "VLActivateAction.h"
#include "VLButtonsContainer.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QPointer>

namespace {

struct ToolBoxGroupRow
{
    VLToolBoxGroups::Group group;
    int position;
    const char* key;
    const char* cycleKey;
};

// Bind refuses a group without a row here, and for it Position gives -1 and Key an empty string.
const ToolBoxGroupRow kToolBoxGroupRows[] = {
    {VLToolBoxGroups::WandGroup, 3, "W", "Shift+W"},
    {VLToolBoxGroups::FillGroup, 4, "F", "Shift+F"},
    {VLToolBoxGroups::HealingGroup, 7, "J", "Shift+J"},
    {VLToolBoxGroups::PickerGroup, 11, "I", "Shift+I"},
    {VLToolBoxGroups::ToningGroup, 13, "O", "Shift+O"},
};

const ToolBoxGroupRow* GroupRowOf(VLToolBoxGroups::Group group)
{
    for (const ToolBoxGroupRow& row : kToolBoxGroupRows) {
        if (row.group == group)
            return &row;
    }
    return nullptr;
}

VLToolBoxGroups* g_toolBoxGroups = nullptr;

} // namespace

struct VLToolBoxGroups::Binding
{
    // Becomes null when the action is destroyed; the entry stays in the map and Rebuild skips it.
    QPointer<VLActivateAction> action;
    QString text;
    QIcon icon;
};

struct VLToolBoxGroups::GroupState
{
    // Keyed by place, so iteration gives the menu order and the last key is the highest place.
    std::map<int, Binding> members;
    QPointer<VLButtonsContainer> button;
};

VLToolBoxGroups::VLToolBoxGroups() = default;

VLToolBoxGroups::~VLToolBoxGroups()
{
    for (auto& entry : m_groups)
        delete entry.second.button.data();
}

void VLToolBoxGroups::InitInstance()
{
    if (!g_toolBoxGroups)
        g_toolBoxGroups = new VLToolBoxGroups;
}

void VLToolBoxGroups::ReleaseInstance()
{
    delete g_toolBoxGroups;
    g_toolBoxGroups = nullptr;
}

bool VLToolBoxGroups::HasInstance()
{
    return g_toolBoxGroups != nullptr;
}

void VLToolBoxGroups::Bind(Group group, int place, VLActivateAction* action, const QString& text, const QIcon& icon)
{
    if (!g_toolBoxGroups || !action || !GroupRowOf(group))
        return;
    Binding binding{action, text, icon};
    // Empty text and a null icon are filled in separately, for this member only; the others are
    // shown as given.
    if (group == WandGroup && place == MagicWandMember) {
        if (binding.text.isEmpty())
            binding.text = QCoreApplication::translate("VLWorkshop", "Magic Wand");
        if (binding.icon.isNull())
            binding.icon = QIcon(QStringLiteral("theme:tool-bar-wand.png"));
    }
    GroupState& state = g_toolBoxGroups->m_groups[group];
    // A member bound after those of later places makes the group anew, so
    // the menu keeps every member in its place.
    const bool appends = state.members.empty() || state.members.rbegin()->first < place;
    // Stored after the test above, which must compare with the earlier members alone. With places
    // 1 and 3 bound, 5 is appended, while 2 rebuilds the menu as 1, 2, 3. Binding 3 again also
    // rebuilds, so the member is replaced and not listed twice.
    state.members[place] = binding;
    // The first member counts as appending but finds no button yet, so it goes to Rebuild, which
    // makes one.
    if (appends && state.button)
        state.button->BindAction(action, binding.text, binding.icon);
    else
        g_toolBoxGroups->Rebuild(group, state);
}

void VLToolBoxGroups::Rebuild(Group group, GroupState& state)
{
    const ToolBoxGroupRow* row = GroupRowOf(group);
    // The old button goes before its successor takes the same name, keys and position. A pointer
    // got from Button earlier is dangling after this, so callers should ask again and not keep it.
    delete state.button.data();
    auto* button = new VLButtonsContainer;
    button->setObjectName(QStringLiteral("ToolBoxGroup") + QString::fromLatin1(row->key));
    for (auto& member : state.members) {
        if (member.second.action)
            button->BindAction(member.second.action, member.second.text, member.second.icon);
    }
    button->SetShortcut(QKeySequence(QString::fromLatin1(row->key)));
    button->SetCycleShortcut(QKeySequence(QString::fromLatin1(row->cycleKey)));
    button->RegisterButton(row->position);
    state.button = button;
}

VLButtonsContainer* VLToolBoxGroups::Button(Group group)
{
    if (!g_toolBoxGroups)
        return nullptr;
    auto it = g_toolBoxGroups->m_groups.find(group);
    return it == g_toolBoxGroups->m_groups.end() ? nullptr : it->second.button.data();
}

int VLToolBoxGroups::Position(Group group)
{
    const ToolBoxGroupRow* row = GroupRowOf(group);
    return row ? row->position : -1;
}

QString VLToolBoxGroups::Key(Group group)
{
    const ToolBoxGroupRow* row = GroupRowOf(group);
    return row ? QString::fromLatin1(row->key) : QString();
}
