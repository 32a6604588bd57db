#pragma once

// The new-layer record of a colour-fill layer filled with a gradient (fill
// type 1). Written as base line, additional value, stop count, the stops
// (position, "#AARRGGBB"), style, angle, scale, reverse and draw outside,
// then the base record; the fill type follows from the class.

#include "NewLayerData.h"

#include <QtCore/qcontainerfwd.h>

class QLineF;

class NewGradientFillLayerData : public NewLayerData
{
public:
    NewGradientFillLayerData();
    ~NewGradientFillLayerData() override;

    // The fill type: 1, or -1 without payload.
    int GetType() const;
    // Without payload: a zero line, 0, no stops, style 0, angle 90, scale
    // 100, reverse and draw outside 0. A payload starts the same way.
    void SetBaseLine(const QLineF& line);
    QLineF GetBaseLine() const;
    void SetAdditionalValue(int value);
    int GetAdditionalValue() const;
    void SetGradientStops(const QVector<QPair<double, QColor>>& stops);
    QVector<QPair<double, QColor>> GetGradientStops() const;
    void SetGradientStyle(int style);
    int GetGradientStyle() const;
    void SetGradientAngle(int angle);
    int GetGradientAngle() const;
    void SetGradientScale(int scale);
    int GetGradientScale() const;
    void SetGradientReverse(int reverse);
    int GetGradientReverse() const;
    void SetGradientDrawOutside(int drawOutside);
    int GetGradientDrawOutside() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_fill;
};
