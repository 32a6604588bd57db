#pragma once

// One pen sample of a tablet, as the tools take it from the tablet event and
// the brushes read it for the coming dab. A plain 16-byte value that travels
// in queued signals (the program registers it under its name at start-up).

#include <QMetaType>

namespace Tablet {

struct TabletProperties
{
    double pressure = 0.0;
    int xTilt = 0;
    int yTilt = 0;
};

static_assert(sizeof(TabletProperties) == 16, "a pen sample is a 16-byte record");

} // namespace Tablet

Q_DECLARE_METATYPE(Tablet::TabletProperties)
