#pragma once

// The tool-box groups of the workshop: several tools behind one tool-box
// button (a VLButtonsContainer) with a key that selects the group and
// Shift + the key that steps through it. Each group has a fixed position in
// the tool box and a fixed place for each member; a group appears with its
// first bound member, and whatever the order in which the tools bind, the
// group's menu lists them in their places.
//
// | group | position | key | members in order                          |
// |-------|----------|-----|-------------------------------------------|
// | W     | 3        | W   | quick selection, magic wand               |
// | F     | 4        | F   | paint bucket, gradient types              |
// | J     | 7        | J   | spot healing, healing brush, red eye      |
// | I     | 11       | I   | colour picker, colour sampler             |
// | O     | 13       | O   | dodge, burn                               |
//
// Every operation is static and does nothing without an instance (the
// workshop container makes it while it is loaded).

#include <QIcon>
#include <QString>

#include <map>
#include <memory>

class VLActivateAction;
class VLButtonsContainer;

class VLToolBoxGroups
{
public:
    enum Group
    {
        WandGroup,
        FillGroup,
        HealingGroup,
        PickerGroup,
        ToningGroup,
    };
    // Places inside the groups.
    enum Member
    {
        QuickSelectionMember = 0,
        MagicWandMember = 1,
        PaintBucketMember = 0,
        // Gradient types take places from here on, one each.
        GradientMember = 1,
        SpotHealingMember = 0,
        HealingBrushMember = 1,
        RedEyeMember = 2,
        ColorPickerMember = 0,
        ColorSamplerMember = 1,
        DodgeMember = 0,
        BurnMember = 1,
    };

    static void InitInstance();
    static void ReleaseInstance();
    static bool HasInstance();

    // Binds a tool's action at its place in the group; an empty text or a
    // null icon takes the place's own where it has one (the magic wand's).
    static void Bind(Group group, int place, VLActivateAction* action, const QString& text, const QIcon& icon);
    // The group's button, null until a member is bound.
    static VLButtonsContainer* Button(Group group);

    static int Position(Group group);
    static QString Key(Group group);

private:
    struct Binding;
    struct GroupState;
    VLToolBoxGroups();
    ~VLToolBoxGroups();
    void Rebuild(Group group, GroupState& state);

    std::map<int, GroupState> m_groups;
};
