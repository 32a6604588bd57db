#pragma once

// Shared pictures travel in item roles and queued signals as
// QSharedPointer<QImage>.

#include <QImage>
#include <QMetaType>
#include <QSharedPointer>

Q_DECLARE_METATYPE(QSharedPointer<QImage>)
