#pragma once

// An activation action whose change permission is answered by a member
// function of its owner (a tool, an adjustment, a filter), so that the owner
// can refuse a change of tools while its own work is under way. The owner is
// also the action's Qt parent: the action dies with it.

#include "VLActivateAction.h"

#include <functional>

template <class Owner>
class VLActivateActionByMember : public VLActivateAction
{
public:
    using Permission = bool (Owner::*)();
    using ConstPermission = bool (Owner::*)() const;

    VLActivateActionByMember(Owner* owner, Permission permission)
        : VLActivateAction(owner), m_permission([owner, permission] { return (owner->*permission)(); })
    {
    }
    VLActivateActionByMember(Owner* owner, ConstPermission permission)
        : VLActivateAction(owner), m_permission([owner, permission] { return (owner->*permission)(); })
    {
    }

    bool IsAllowChange() override { return m_permission(); }

private:
    std::function<bool()> m_permission;
};
