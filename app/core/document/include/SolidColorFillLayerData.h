/*
 * Carries a fill layer's single colour, as fill type 0.
 */
#pragma once

#include "FillLayerDataBase.h"

#include <QColor>

class SolidColorFillLayerData : public FillLayerDataBase
{
public:
    /* Leaves the colour invalid, QColor's default state. */
    SolidColorFillLayerData() = default;
    explicit SolidColorFillLayerData(const QColor& c) : color(c) {}

    int GetFillType() const override { return 0; }

    QColor color;
};
