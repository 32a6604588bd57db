#pragma once

#include <QList>
#include <QString>

// A length unit: how many of it make one inch. A factor of zero or less
// stands for pixels (the size dialogs use -1).
class VLMeasureUnit
{
public:
    VLMeasureUnit() = default;
    VLMeasureUnit(const QString& name, const QString& abbreviation, double factor);
    VLMeasureUnit(const VLMeasureUnit&) = default;
    VLMeasureUnit& operator=(const VLMeasureUnit&) = default;

    QString GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    QString GetAbbreviation() const { return m_abbreviation; }
    void SetAbbreviation(const QString& abbreviation) { m_abbreviation = abbreviation; }
    double GetFactor() const { return m_factor; }
    void SetFactor(double factor) { m_factor = factor; }

    // Inches (1.0) and millimetres (25.4 as stored in single precision,
    // 25.399999618530273), in this order.
    static QList<VLMeasureUnit> StandardUnits();

private:
    QString m_name;
    QString m_abbreviation;
    double m_factor = 0.0;
};
