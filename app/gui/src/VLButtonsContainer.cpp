/*
 * Lets one toolbox button stand for a group of tools, with a menu entry for each. m_actions maps
 * the entries to their tools, and the button's default action is the entry of the tool it shows. A
 * press or a menu pick asks VLToolGroupManager to activate the tool, and the tool's Toggled signal
 * then brings the button in line through OnActivated. Tools can die before the button, in which
 * case Unbind removes their entries.
 */
#include "VLButtonsContainer.h"

#include "VLButtonsContainer_p.h"

#include "KToolBoxWidget.h"
#include "VLActivateAction.h"
#include "VLToolGroupManager.h"

#include <QActionGroup>
#include <QIcon>
#include <QMenu>

// The menu has no parent and is deleted by the destructor. The action group is its child and goes
// with it.
VLButtonsContainerPrivate::VLButtonsContainerPrivate(VLButtonsContainer* owner)
    : q(owner)
    , m_pMenu(new QMenu)
    , m_pActionGroup(new QActionGroup(m_pMenu))
{
    m_pActionGroup->setExclusive(true);
}

VLButtonsContainerPrivate::~VLButtonsContainerPrivate()
{
    delete m_pMenu;
}

VLActivateAction* VLButtonsContainerPrivate::ToolOf(QAction* menuAction) const
{
    auto it = m_actions.find(menuAction);
    return it == m_actions.end() ? nullptr : it->second.data();
}

QAction* VLButtonsContainerPrivate::MenuActionOf(const VLActivateAction* tool) const
{
    if (!tool)
        return nullptr;
    for (const auto& entry : m_actions) {
        if (entry.second == tool)
            return entry.first;
    }
    return nullptr;
}

// A null or unbound tool yields no entry and is ignored, so tool is not touched before that check.
void VLButtonsContainerPrivate::ShowTool(VLActivateAction* tool)
{
    QAction* menuAction = MenuActionOf(tool);
    if (!menuAction)
        return;
    const bool checked = tool->IsChecked();
    menuAction->setChecked(checked);
    q->setDefaultAction(menuAction);
    q->setChecked(checked);
}

// Runs when a tool is destroyed. QObject clears guarded pointers before it emits destroyed, so the
// dead tool's entry is normally recognised by its null pointer rather than by the address.
void VLButtonsContainerPrivate::Unbind(QObject* tool)
{
    QAction* menuAction = nullptr;
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        if (it->second.isNull() || static_cast<QObject*>(it->second.data()) == tool) {
            menuAction = it->first;
            m_actions.erase(it);
            break;
        }
    }
    if (!menuAction)
        return;
    // This must be asked before the entry is deleted, since afterwards the button no longer has it
    // as its default action.
    const bool wasShown = q->defaultAction() == menuAction;
    delete menuAction;
    if (!m_pCurrentAction.isNull() && static_cast<QObject*>(m_pCurrentAction.data()) == tool)
        m_pCurrentAction = nullptr;
    if (!wasShown)
        return;
    // The first remaining tool takes the button, as the first bound one did.
    VLActivateAction* next = nullptr;
    // The menu keeps the order of binding, which the map, keyed by pointer, does not promise.
    for (QAction* entry : m_pMenu->actions()) {
        if ((next = ToolOf(entry)))
            break;
    }
    if (next) {
        m_pCurrentAction = next;
        ShowTool(next);
    } else {
        q->setDefaultAction(nullptr);
        q->setChecked(false);
    }
}

VLButtonsContainer::VLButtonsContainer(QWidget* parent)
    : KToolBoxButton(parent)
    , d(new VLButtonsContainerPrivate(this))
{
    setMenu(d->m_pMenu);
    connect(d->m_pMenu, &QMenu::triggered, this, &QToolButton::setDefaultAction);
    connect(this, &KToolBoxButton::LMousePressed, this, &VLButtonsContainer::OnTrigger);
    connect(this, &KToolBoxButton::RMousePressed, this, &VLButtonsContainer::OnTrigger);
}

// The connected slots use d, and QObject would cut the connections only after d is gone.
VLButtonsContainer::~VLButtonsContainer()
{
    // The tools outlive the button: stop hearing of them first.
    for (const auto& entry : d->m_actions) {
        if (entry.second)
            entry.second->disconnect(this);
    }
    delete d;
}

// Binding a tool twice has no effect. The first tool takes the button even when unchecked, and a
// later one replaces it only if it is checked at that moment.
void VLButtonsContainer::BindAction(VLActivateAction* tool, const QString& text, const QIcon& icon)
{
    if (!tool || d->MenuActionOf(tool))
        return;
    const bool first = d->m_actions.empty();
    auto* menuAction = d->m_pMenu->addAction(icon, text);
    menuAction->setCheckable(true);
    menuAction->setIconVisibleInMenu(true);
    menuAction->setChecked(tool->IsChecked());
    d->m_pActionGroup->addAction(menuAction);
    d->m_actions[menuAction] = tool;
    if (first || tool->IsChecked()) {
        setDefaultAction(menuAction);
        setChecked(tool->IsChecked());
        d->m_pCurrentAction = tool;
    }
    connect(tool, &VLActivateAction::Toggled, this, &VLButtonsContainer::OnActivated);
    connect(menuAction, &QAction::triggered, this, &VLButtonsContainer::OnAction);
    // With this as the context object, the destructor's disconnect(this) also cuts the lambda.
    connect(tool, &QObject::destroyed, this, [this](QObject* object) { d->Unbind(object); });
}

void VLButtonsContainer::RegisterButton(int position)
{
    if (KToolBoxWidget* panel = KToolBoxWidget::GetInstance())
        panel->AddToolButton(this, position);
}

VLActivateAction* VLButtonsContainer::GetCurrentTool() const
{
    return d->m_pCurrentAction.data();
}

// The checked state is read back from the tool, so a refused activation leaves the button
// unchecked.
void VLButtonsContainer::OnTrigger(KToolBoxButton*)
{
    VLActivateAction* tool = d->ToolOf(defaultAction());
    if (!tool)
        return;
    if (!tool->IsChecked() && VLToolGroupManager::Activate(tool))
        d->m_pCurrentAction = tool;
    setChecked(tool->IsChecked());
}

// Uses sender(), so it works only as a slot of a menu entry. On success nothing is updated here:
// m_pCurrentAction follows when the tool's Toggled reaches OnActivated.
void VLButtonsContainer::OnAction()
{
    auto* menuAction = qobject_cast<QAction*>(sender());
    VLActivateAction* tool = d->ToolOf(menuAction);
    if (!tool || tool->IsChecked())
        return;
    if (VLToolGroupManager::Activate(tool))
        return;
    // Refused: the entry the menu checked for it goes back, and the button
    // goes on showing the tool that stays active.
    menuAction->setChecked(false);
    VLActivateAction* current = d->m_pCurrentAction.data();
    if (current && current != tool) {
        d->ShowTool(current);
    } else {
        setChecked(false);
    }
}

// Switching off changes only the checked state. The entry stays on the button, so the next press
// activates the same tool again.
void VLButtonsContainer::OnActivated(bool on)
{
    auto* tool = qobject_cast<VLActivateAction*>(sender());
    if (on && tool) {
        if (QAction* menuAction = d->MenuActionOf(tool)) {
            d->m_pCurrentAction = tool;
            menuAction->setChecked(true);
            setDefaultAction(menuAction);
        }
    }
    setChecked(on);
}
