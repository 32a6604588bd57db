#pragma once

// What drives a brush dynamic: the entry index of every "Control:" combo box,
// passed to the brushes as a plain int.

namespace BrushDynamicControl {
enum Value
{
    Off = 0,
    PenPressure = 1,
    PenTilt = 2,
};
} // namespace BrushDynamicControl
