#pragma once

// A role's value of a model item as T; T() for no item.

#include <QStandardItem>

template <class T>
T RoleOf(const QStandardItem* item, int role)
{
    return item ? item->data(role).value<T>() : T();
}
