#pragma once

// Fixture plug-ins report what the loader asked of them as counters on the
// application object, where the tests read them back.

#include <QCoreApplication>
#include <QVariant>

inline void VLFixtureCount(const char* key)
{
    QCoreApplication* app = QCoreApplication::instance();
    app->setProperty(key, app->property(key).toInt() + 1);
}
