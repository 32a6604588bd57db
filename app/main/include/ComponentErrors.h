#pragma once

// The component report of start-up: for each component that failed (a
// plug-in file, a missing part of the installation) its name, in ascending
// case-sensitive order, with the problem and its details. A later entry for
// the same name replaces the earlier one.

#include <QMap>
#include <QPair>
#include <QString>

using ComponentErrors = QMap<QString, QPair<QString, QString>>;
