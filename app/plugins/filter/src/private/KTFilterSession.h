#pragma once

// One session of a filter: the role values under the data lock, the three
// trigger lists each under a lock of its own, and the session's widget.

#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QReadWriteLock>
#include <QVariant>
#include <QWidget>

class VLTrigger;

struct KTFilterSession
{
    mutable QReadWriteLock dataLock;
    QMap<int, QVariant> roles;
    QMutex aboutLock;
    QList<VLTrigger*> aboutChange;
    QMutex changeLock;
    QList<VLTrigger*> change;
    QMutex releaseLock;
    QList<VLTrigger*> release;
    mutable QMutex widgetLock;
    QPointer<QWidget> widget;
};
