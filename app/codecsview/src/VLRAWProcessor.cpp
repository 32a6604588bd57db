/*
 * Scales three colour multipliers so that the smallest becomes 1, and reports whether the results
 * fit between 1 and 5.
 */
#include "VLRAWProcessor.h"

#include <algorithm>

VLRAWProcessor::VLRAWProcessor() = default;

VLRAWProcessor& VLRAWProcessor::operator=(const VLRAWProcessor&)
{
    return *this;
}

VLRAWProcessor::~VLRAWProcessor() = default;

bool VLRAWProcessor::NormalizeMultipliers(double& red, double& green, double& blue)
{
    const double smallest = std::min({red, green, blue});
    // The negated test also rejects a smallest value that is NaN. The arguments are then left
    // unscaled.
    if (!(smallest > 0))
        return false;
    red /= smallest;
    green /= smallest;
    blue /= smallest;
    // Multipliers of 2, 1 and 1.5 pass; 6, 1 and 2 fail, and the arguments keep their scaled
    // values.
    const auto inRange = [](double v) { return v >= 1.0 && v <= 5.0; };
    return inRange(red) && inRange(green) && inRange(blue);
}
