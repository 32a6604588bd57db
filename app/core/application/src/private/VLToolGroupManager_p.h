#pragma once

#include <QMap>
#include <QString>

class QObject;
class VLActivateAction;
class VLToolGroupManager;

class VLToolGroupManagerPrivate
{
public:
    explicit VLToolGroupManagerPrivate(VLToolGroupManager* owner_) : owner(owner_) {}

    // Changes another action's implicit flag without hearing the change back.
    void SetImplicitQuietly(QObject* action, bool checked);
    void Connect(VLActivateAction* action);
    void Disconnect(VLActivateAction* action);
    // What removal and destruction share: hand the implicit role back to the
    // explicit tool, forget the action.
    void Forget(QObject* action);

    VLToolGroupManager* owner;
    QObject* explicitAction = nullptr;
    QObject* implicitAction = nullptr;
    QMap<QObject*, QString> uidByAction;
};
