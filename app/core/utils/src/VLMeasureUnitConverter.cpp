/*
 * Converts a value between two units whose factors count units per inch. A factor of zero or less
 * marks a unit measured in dots, which the resolution in dots per inch ties to the inch.
 */
#include "VLMeasureUnitConverter.h"

#include "VLDiagnostics.h"

VLMeasureUnitConverter::VLMeasureUnitConverter(const VLMeasureUnit& from, const VLMeasureUnit& to, double resolution)
    : m_from(from)
    , m_to(to)
    , m_resolution(resolution)
{
}

double VLMeasureUnitConverter::operator()(double value) const
{
    const double f = m_from.GetFactor();
    const double t = m_to.GetFactor();
    if (f > 0.0) {
        if (t > 0.0)
            return value * t / f;
        return value * m_resolution / f;
    }
    if (t > 0.0) {
        if (m_resolution == 0.0) {
            VL_LOG("Warning! Conversion dpi is NULL.");
            return value;
        }
        // At 300 dpi, 600 dots become 600 * 25.4 / 300 = 50.8 mm.
        return value * t / m_resolution;
    }
    return value;
}
