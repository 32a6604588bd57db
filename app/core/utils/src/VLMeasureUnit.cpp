#include "VLMeasureUnit.h"

VLMeasureUnit::VLMeasureUnit(const QString& name, const QString& abbreviation, double factor)
    : m_name(name)
    , m_abbreviation(abbreviation)
    , m_factor(factor)
{
}

QList<VLMeasureUnit> VLMeasureUnit::StandardUnits()
{
    // Millimetres per inch as stored values have always held it: the
    // single-precision 25.4, widened.
    return {VLMeasureUnit(QStringLiteral("Inches"), QStringLiteral("in"), 1.0),
            VLMeasureUnit(QStringLiteral("Millimeters"), QStringLiteral("mm"), double(25.4f))};
}
