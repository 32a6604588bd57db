/*
 * Turns pen input and a random number into the varied value of a brush setting. Vary scales a base
 * value and VaryAngle adds to a base angle, both reading the pen through ControlValue, which gives
 * a factor from 0 to 1.
 */
#include "VLDynamicsEvaluator.h"

#include "BrushDynamicControl.h"

#include <algorithm>
#include <cmath>

double VLDynamicsEvaluator::ControlValue(int control, const VLDynamicsInput& input)
{
    if (control == BrushDynamicControl::Off)
        return 1.0;
    // A preview has no pen, so a sine hump stands in: 0 at both ends of the stroke, 1 in the
    // middle.
    if (input.preview)
        return std::sin(M_PI * std::min(1.0, std::max(0.0, input.strokePosition)));
    if (!input.tablet)
        return 1.0;
    // NaN is replaced before the clamp and counts as full pressure.
    if (control == BrushDynamicControl::PenPressure)
        return std::min(1.0, std::max(0.0, std::isnan(input.pressure) ? 1.0 : input.pressure));
    // Any other control reads tilt: upright gives 1, 60 degrees or more gives 0.
    return 1.0 - std::min(1.0, std::hypot(double(input.xTilt), double(input.yTilt)) / 60.0);
}

// With base 100, minimum 0.2, control value 0.5, jitter 0.5 and u = 1: the factor is 0.6, the
// value 30, above the floor of 20.
double VLDynamicsEvaluator::Vary(double base, int control, bool minimumOn, double minimum, double jitter, double u,
                                 const VLDynamicsInput& input)
{
    double factor = 1.0;
    if (control != BrushDynamicControl::Off) {
        const double v = ControlValue(control, input);
        factor = minimumOn ? minimum + (1.0 - minimum) * v : v;
    }
    double value = base * factor * (1.0 - jitter * u);
    if (minimumOn)
        value = std::max(value, minimum * base);
    return value;
}

double VLDynamicsEvaluator::VaryAngle(double base, int control, double jitter, double u,
                                      const VLDynamicsInput& input)
{
    double angle = base;
    if (control == BrushDynamicControl::PenPressure)
        angle += 360.0 * ControlValue(control, input);
    else if (control == BrushDynamicControl::PenTilt && input.tablet && !input.preview)
        angle += std::atan2(-double(input.yTilt), double(input.xTilt)) * 180.0 / M_PI;
    else if (control == BrushDynamicControl::PenTilt && input.preview)
        angle += 360.0 * ControlValue(control, input);
    // Maps u from 0..1 to -1..1, so jitter 0.5 turns by up to 90 degrees either way. The sum is
    // not wrapped.
    angle += (2.0 * u - 1.0) * 180.0 * jitter;
    return angle;
}
