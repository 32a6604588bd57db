#pragma once

#include "VLMeasureUnit.h"

// Converts lengths between units and pixels at a resolution in pixels per
// inch.
class VLMeasureUnitConverter
{
public:
    VLMeasureUnitConverter(const VLMeasureUnit& from, const VLMeasureUnit& to, double resolution);
    VLMeasureUnitConverter(const VLMeasureUnitConverter&) = default;
    VLMeasureUnitConverter& operator=(const VLMeasureUnitConverter&) = default;

    double operator()(double value) const;

private:
    VLMeasureUnit m_from;
    VLMeasureUnit m_to;
    double m_resolution;
};
