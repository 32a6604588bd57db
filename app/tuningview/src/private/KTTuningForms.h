#pragma once

// What the tone widgets' forms share: the content widget's name, size and
// title, labels, and the positions of sliders that show a decimal value.

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace KTTuningForms {

// Names the content (when it has no name yet), sizes it and titles it; the
// title is translated in the form's own context.
inline void PrepareContent(QWidget* content, const char* name, int width, int height, const char* title)
{
    if (content->objectName().isEmpty())
        content->setObjectName(QLatin1String(name));
    content->resize(width, height);
    content->setMinimumSize(0, 0);
    content->setMaximumSize(16777215, 16777215);
    content->setWindowTitle(QCoreApplication::translate(name, title));
}

inline QLabel* MakeLabel(QWidget* parent, const char* objectName, const char* context, const char* text)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setText(QCoreApplication::translate(context, text));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The slider position of a decimal value shown at `scale` positions a unit:
// the nearest position, so negative values land as exactly as positive ones.
inline int SliderPosition(double value, double scale)
{
    return int(std::lround(value * scale));
}

template <class T>
T Clamped(T value, T low, T high)
{
    return std::min(std::max(value, low), high);
}

// NaN to the low end.
inline double ClampedReal(double value, double low, double high)
{
    return std::isnan(value) ? low : std::min(std::max(value, low), high);
}

} // namespace KTTuningForms
