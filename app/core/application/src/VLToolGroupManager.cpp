/*
 * Tracks two roles among the registered actions: the explicit action, which is the chosen tool,
 * and the implicit action, which is the tool in effect and may lie over the chosen one. Activate
 * and CheckActivatedTools only check and uncheck actions; the signals this raises reach OnToggled
 * and OnImplicitToggled, which move the roles. That needs direct signal delivery, since Activate
 * reads the roles again right after each step. When the implicit action ends, its role falls back
 * to the explicit one. The actions are not owned here: Remove and OnDestroyed drop them through
 * Forget.
 */
#include "VLToolGroupManager.h"
#include "VLToolGroupManager_p.h"

#include "VLActivateAction.h"
#include "VLPlugin.h"

namespace {
VLToolGroupManager* s_toolGroupManager = nullptr;

// The cast is unchecked; it holds because Add, which takes a VLActivateAction, is what fills the
// map. Null stays null, which the getters rely on.
VLActivateAction* AsAction(QObject* object)
{
    return static_cast<VLActivateAction*>(object);
}
} // namespace

VLActivateAction* VLToolGroupManager::pPrevExplicitAction = nullptr;

// ---------------------------------------------------------------------------
// Private object

void VLToolGroupManagerPrivate::SetImplicitQuietly(QObject* action, bool checked)
{
    // Without the disconnection the change would come back into OnImplicitToggled while the caller
    // is still moving the role, and could shift it a second time. Toggled and destroyed stay
    // connected.
    QObject::disconnect(action, SIGNAL(ImplicitToggled(bool)), owner, SLOT(OnImplicitToggled(bool)));
    AsAction(action)->SetImplicitChecked(checked);
    QObject::connect(action, SIGNAL(ImplicitToggled(bool)), owner, SLOT(OnImplicitToggled(bool)));
}

void VLToolGroupManagerPrivate::Connect(VLActivateAction* action)
{
    QObject::connect(action, SIGNAL(Toggled(bool)), owner, SLOT(OnToggled(bool)));
    QObject::connect(action, SIGNAL(ImplicitToggled(bool)), owner, SLOT(OnImplicitToggled(bool)));
    QObject::connect(action, SIGNAL(destroyed(QObject*)), owner, SLOT(OnDestroyed(QObject*)));
}

void VLToolGroupManagerPrivate::Disconnect(VLActivateAction* action)
{
    QObject::disconnect(action, SIGNAL(Toggled(bool)), owner, SLOT(OnToggled(bool)));
    QObject::disconnect(action, SIGNAL(ImplicitToggled(bool)), owner, SLOT(OnImplicitToggled(bool)));
    QObject::disconnect(action, SIGNAL(destroyed(QObject*)), owner, SLOT(OnDestroyed(QObject*)));
}

// Clears every reference to the action. It may be called during the action's destruction, so
// nothing is called on the action itself; only a different explicit action is touched, to take
// over the implicit role.
void VLToolGroupManagerPrivate::Forget(QObject* action)
{
    if (action == implicitAction) {
        implicitAction = nullptr;
        if (explicitAction && explicitAction != action) {
            SetImplicitQuietly(explicitAction, true);
            implicitAction = explicitAction;
        }
    }
    if (action == explicitAction)
        explicitAction = nullptr;
    uidByAction.remove(action);
    if (action == VLToolGroupManager::pPrevExplicitAction)
        VLToolGroupManager::pPrevExplicitAction = nullptr;
}

// ---------------------------------------------------------------------------
// Instance

VLToolGroupManager::VLToolGroupManager() : d(new VLToolGroupManagerPrivate(this)) {}

VLToolGroupManager::~VLToolGroupManager()
{
    delete d;
}

void VLToolGroupManager::InitInstance()
{
    if (!s_toolGroupManager)
        s_toolGroupManager = new VLToolGroupManager();
}

VLToolGroupManager* VLToolGroupManager::GetInstance()
{
    return s_toolGroupManager;
}

void VLToolGroupManager::ReleaseInstance()
{
    VLToolGroupManager* instance = s_toolGroupManager;
    // Static calls made during the deletion then see no manager and return early.
    s_toolGroupManager = nullptr;
    pPrevExplicitAction = nullptr;
    delete instance;
}

void VLToolGroupManager::Add(VLActivateAction* action, const QString& uid)
{
    if (!s_toolGroupManager || !action || s_toolGroupManager->d->uidByAction.contains(action))
        return;
    // A checked action must let go before it is connected, so this change does not reach the
    // slots. One that refuses the change is not registered at all, and the caller gets no notice
    // of it.
    if (action->IsChecked()) {
        if (!action->IsAllowChange())
            return;
        action->SetChecked(false);
    }
    s_toolGroupManager->d->Connect(action);
    s_toolGroupManager->d->uidByAction.insert(action, uid);
}

void VLToolGroupManager::Remove(VLActivateAction* action)
{
    if (!s_toolGroupManager || !action || !s_toolGroupManager->d->uidByAction.contains(action))
        return;
    // Disconnected first, so that nothing the action emits later can give it a role again.
    s_toolGroupManager->d->Disconnect(action);
    s_toolGroupManager->d->Forget(action);
}

bool VLToolGroupManager::Activate(VLActivateAction* action)
{
    if (!s_toolGroupManager || !action)
        return false;
    VLToolGroupManagerPrivate* d = s_toolGroupManager->d;
    // The answer is what happened, not what was asked: a caller that trusts
    // it goes on working with the tool.
    const auto inEffect = [d, action] { return d->explicitAction == action && d->implicitAction == action; };
    QObject* current = d->explicitAction;
    // Each pass releases one holder. Say A is explicit, B is implicit over it and C is asked for:
    // B lets go and the slot hands the implicit role back to A, then A is unchecked, and once both
    // roles are free C is checked. A holder that does not allow the change ends the call with
    // false, but what was released before it stays released.
    for (;;) {
        QObject* implicit = d->implicitAction;
        if (implicit && implicit != current) {
            if (!AsAction(implicit)->IsAllowChange())
                return false;
            AsAction(implicit)->SetImplicitChecked(false);
            // A tool that agreed to the change and then kept it anyway would
            // make this loop spin for ever.
            if (d->implicitAction == implicit)
                return false;
            if (!current)
                return false;
            continue;
        }
        if (!implicit && !current) {
            // An action checked directly (as tools do when they read their
            // settings) keeps its flag when another tool is checked after
            // it; checking it again would change nothing. It lets the flag
            // go first, so the group and every listener hear a full
            // activation, as at the start-up check.
            if (action->IsChecked())
                action->SetChecked(false);
            action->SetChecked(true);
            return inEffect();
        }
        if (current == action) {
            // The chosen tool whose implicit part ended with no other tool
            // over it.
            if (implicit != action)
                action->SetImplicitChecked(true);
            return inEffect();
        }
        if (!AsAction(current)->IsAllowChange())
            return false;
        // Set before the action is unchecked, so listeners of that toggle can already read it.
        pPrevExplicitAction = AsAction(current);
        AsAction(current)->SetChecked(false);
        if (d->explicitAction == current)
            return false;
        current = d->explicitAction;
    }
}

// Reduces the checked actions to one and activates that one again; actions whose parent is a
// VLPlugin are left alone. With X and Y checked and X met first, Y is unchecked and X is switched
// off and on. Returns false if none was checked.
bool VLToolGroupManager::CheckActivatedTools()
{
    if (!s_toolGroupManager)
        return false;
    // A copy of the keys, because unchecking an action runs listeners that may change the map; for
    // the same reason each action is looked up again before use.
    const QList<QObject*> actions = s_toolGroupManager->d->uidByAction.keys();
    VLActivateAction* kept = nullptr;
    for (QObject* object : actions) {
        if (!s_toolGroupManager || !s_toolGroupManager->d->uidByAction.contains(object))
            continue;
        VLActivateAction* action = AsAction(object);
        if (qobject_cast<VLPlugin*>(action->parent()) || !action->IsChecked())
            continue;
        if (!kept)
            kept = action;
        else
            action->SetChecked(false);
    }
    if (!kept)
        return false;
    // Switched off and on so that the group and the listeners hear a fresh activation, even if the
    // action was already checked.
    kept->SetChecked(false);
    kept->SetChecked(true);
    return true;
}

VLActivateAction* VLToolGroupManager::GetExplicitAction()
{
    return s_toolGroupManager ? AsAction(s_toolGroupManager->d->explicitAction) : nullptr;
}

VLActivateAction* VLToolGroupManager::GetImplicitAction()
{
    return s_toolGroupManager ? AsAction(s_toolGroupManager->d->implicitAction) : nullptr;
}

VLActivateAction* VLToolGroupManager::GetPrevExplicitAction()
{
    // An action that is no longer registered is not handed out.
    if (!s_toolGroupManager || !s_toolGroupManager->d->uidByAction.contains(pPrevExplicitAction))
        return nullptr;
    return pPrevExplicitAction;
}

QString VLToolGroupManager::GetExplicitToolUID()
{
    if (!s_toolGroupManager || !s_toolGroupManager->d->explicitAction)
        return QString();
    return s_toolGroupManager->d->uidByAction.value(s_toolGroupManager->d->explicitAction);
}

// A linear search that returns the first match; Add does not reject a uid that is already in use.
VLActivateAction* VLToolGroupManager::GetActionByUID(const QString& uid)
{
    if (!s_toolGroupManager)
        return nullptr;
    for (auto it = s_toolGroupManager->d->uidByAction.cbegin(); it != s_toolGroupManager->d->uidByAction.cend(); ++it) {
        if (it.value() == uid)
            return AsAction(it.key());
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Signals of the actions

void VLToolGroupManager::OnToggled(bool checked)
{
    // sender() is null when the slot is called directly instead of through a signal.
    QObject* action = sender();
    if (!action)
        return;
    if (checked) {
        QObject* oldImplicit = d->implicitAction;
        d->explicitAction = action;
        // Done quietly, since the explicit role has already moved: a heard change would make
        // OnImplicitToggled check the new action implicitly. The previous explicit action is not
        // unchecked here; Activate does that beforehand.
        if (oldImplicit && oldImplicit != action)
            d->SetImplicitQuietly(oldImplicit, false);
        d->implicitAction = action;
    } else if (action == d->explicitAction) {
        // Only the explicit role ends here; the implicit one is left to its own signal.
        d->explicitAction = nullptr;
    }
}

void VLToolGroupManager::OnImplicitToggled(bool checked)
{
    QObject* action = sender();
    if (!action)
        return;
    if (checked) {
        if (action == d->implicitAction)
            return;
        // The former holder is cleared quietly, or its signal would pass the role back to the
        // explicit action before the new one takes it.
        if (d->implicitAction)
            d->SetImplicitQuietly(d->implicitAction, false);
        d->implicitAction = action;
        return;
    }
    // An action that does not hold the role can go off without effect.
    if (action != d->implicitAction)
        return;
    d->SetImplicitQuietly(action, false);
    d->implicitAction = nullptr;
    // With A explicit and B implicit over it, the end of B makes A implicit again. If the explicit
    // action itself ended its implicit part, the role stays empty.
    if (d->explicitAction && d->explicitAction != action) {
        d->SetImplicitQuietly(d->explicitAction, true);
        d->implicitAction = d->explicitAction;
    }
}

void VLToolGroupManager::OnDestroyed(QObject* object)
{
    if (!d->uidByAction.contains(object))
        return;
    d->Forget(object);
}
