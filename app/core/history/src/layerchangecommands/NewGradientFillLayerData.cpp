#include "NewGradientFillLayerData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "KestRecordFields.h"

#include <GradientFillLayerData.h>

struct NewGradientFillLayerData::Payload
{
    Payload()
    {
        gradient.gradientAngle = 90;
        gradient.gradientScale = 100;
    }

    int fillType = 1;
    GradientFillLayerData gradient;
};

NewGradientFillLayerData::NewGradientFillLayerData() = default;
NewGradientFillLayerData::~NewGradientFillLayerData() = default;

int NewGradientFillLayerData::GetType() const
{
    return m_fill ? m_fill->fillType : -1;
}

void NewGradientFillLayerData::SetBaseLine(const QLineF& line)
{
    EnsurePayload(m_fill).gradient.baseLine = line;
}

QLineF NewGradientFillLayerData::GetBaseLine() const
{
    return m_fill ? m_fill->gradient.baseLine : QLineF();
}

void NewGradientFillLayerData::SetAdditionalValue(int value)
{
    EnsurePayload(m_fill).gradient.additionalValue = value;
}

int NewGradientFillLayerData::GetAdditionalValue() const
{
    return m_fill ? m_fill->gradient.additionalValue : 0;
}

void NewGradientFillLayerData::SetGradientStops(const QVector<QPair<double, QColor>>& stops)
{
    EnsurePayload(m_fill).gradient.gradientStops = stops;
}

QVector<QPair<double, QColor>> NewGradientFillLayerData::GetGradientStops() const
{
    return m_fill ? m_fill->gradient.gradientStops : QVector<QPair<double, QColor>>();
}

void NewGradientFillLayerData::SetGradientStyle(int style)
{
    EnsurePayload(m_fill).gradient.gradientStyle = style;
}

int NewGradientFillLayerData::GetGradientStyle() const
{
    return m_fill ? m_fill->gradient.gradientStyle : 0;
}

void NewGradientFillLayerData::SetGradientAngle(int angle)
{
    EnsurePayload(m_fill).gradient.gradientAngle = angle;
}

int NewGradientFillLayerData::GetGradientAngle() const
{
    return m_fill ? m_fill->gradient.gradientAngle : 90;
}

void NewGradientFillLayerData::SetGradientScale(int scale)
{
    EnsurePayload(m_fill).gradient.gradientScale = scale;
}

int NewGradientFillLayerData::GetGradientScale() const
{
    return m_fill ? m_fill->gradient.gradientScale : 100;
}

void NewGradientFillLayerData::SetGradientReverse(int reverse)
{
    EnsurePayload(m_fill).gradient.gradientReverse = reverse != 0;
}

int NewGradientFillLayerData::GetGradientReverse() const
{
    return m_fill && m_fill->gradient.gradientReverse ? 1 : 0;
}

void NewGradientFillLayerData::SetGradientDrawOutside(int drawOutside)
{
    EnsurePayload(m_fill).gradient.gradientDrawOutside = drawOutside != 0;
}

int NewGradientFillLayerData::GetGradientDrawOutside() const
{
    return m_fill && m_fill->gradient.gradientDrawOutside ? 1 : 0;
}

bool NewGradientFillLayerData::Serialize(IWriter* writer)
{
    if (!m_fill || !writer)
        return false;
    return KestWriteGradientLine(writer, m_fill->gradient) && KestWriteGradientLook(writer, m_fill->gradient) &&
           NewLayerData::Serialize(writer);
}

bool NewGradientFillLayerData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_fill.reset(new Payload);
    return KestReadGradientLine(reader, m_fill->gradient) && KestReadGradientLook(reader, m_fill->gradient) &&
           NewLayerData::Deserialize(reader);
}

void NewGradientFillLayerData::ReleaseSerializeData()
{
    m_fill.reset();
    NewLayerData::ReleaseSerializeData();
}

unsigned int NewGradientFillLayerData::GetDataType() const
{
    return KestDataType_NewGradientFillLayerData;
}
