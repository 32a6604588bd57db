/*
 * Holds an action's flags; it starts unchecked in both ways and open to change.
 */
#pragma once

class VLActivateAction;

class VLActivateActionPrivate
{
public:
    explicit VLActivateActionPrivate(VLActivateAction* owner_) : owner(owner_) {}

    VLActivateAction* owner;
    bool checked = false;
    bool implicitlyChecked = false;
    bool allowChange = true;
    bool pathTool = false;
};
