/*
 * Holds an on/off state in two levels, explicit and implicit, behind one gate that can block
 * changes to either, and signals each real change. An explicit change carries the implicit flag
 * along with it, while an implicit change leaves the explicit flag alone.
 */
#include "VLActivateAction.h"
#include "VLActivateAction_p.h"

VLActivateAction::VLActivateAction(QObject* parent) : QObject(parent), d(new VLActivateActionPrivate(this)) {}

VLActivateAction::~VLActivateAction()
{
    delete d;
}

bool VLActivateAction::IsChecked() const
{
    return d->checked;
}

bool VLActivateAction::IsImplicitlyChecked() const
{
    return d->implicitlyChecked;
}

bool VLActivateAction::IsPathTool() const
{
    return d->pathTool;
}

void VLActivateAction::SetPathToolFlag(bool pathTool)
{
    d->pathTool = pathTool;
}

bool VLActivateAction::IsAllowChange()
{
    return d->allowChange;
}

void VLActivateAction::AllowChange(bool allow)
{
    d->allowChange = allow;
}

void VLActivateAction::Toggle()
{
    SetChecked(!IsChecked());
}

void VLActivateAction::ImplicitToggle()
{
    SetImplicitChecked(!IsImplicitlyChecked());
}

void VLActivateAction::SetChecked(bool checked)
{
    if (d->checked == checked || !IsAllowChange())
        return;
    // From false/false, SetChecked(true) emits ImplicitToggled and then Toggled; with the implicit
    // flag already true it emits only Toggled. Directly connected listeners of ImplicitToggled
    // still see the old IsChecked().
    if (d->implicitlyChecked != checked) {
        d->implicitlyChecked = checked;
        emit ImplicitToggled(checked);
    }
    d->checked = checked;
    emit Toggled(checked);
}

void VLActivateAction::SetImplicitChecked(bool checked)
{
    if (d->implicitlyChecked == checked || !IsAllowChange())
        return;
    d->implicitlyChecked = checked;
    emit ImplicitToggled(checked);
}
