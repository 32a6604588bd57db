/*
 * Builds one grid row whose slider and spin box always follow each other, and hands the box back
 * as the row's value.
 */
#pragma once

// A form row of a label, a slider and a spin box that set each other.

#include "KTTuningForms.h"

#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QGridLayout>

namespace KTTuningForms {

inline VLSpinBox* AddSliderRow(QGridLayout* grid, QWidget* content, int row, const char* context, const char* label,
                               const char* labelText, const char* sliderName, const char* boxName, int low, int high,
                               const char* suffix = "", int column = 0)
{
    // Without a label the first cell stays empty, and slider and box keep their columns.
    if (label)
        grid->addWidget(MakeLabel(content, label, context, labelText), row, column);
    auto* slider = new VLSlider(Qt::Horizontal, content);
    slider->setObjectName(QLatin1String(sliderName));
    slider->setRange(low, high);
    grid->addWidget(slider, row, column + 1);
    auto* box = new VLSpinBox(content);
    box->setObjectName(QLatin1String(boxName));
    box->setRange(low, high);
    box->setSuffix(QLatin1String(suffix));
    grid->addWidget(box, row, column + 2);
    // Connected after both ranges are set: with a range of 1 to 100 both controls already stand at
    // 1, so they agree from the start.
    QObject::connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
    QObject::connect(box, QOverload<int>::of(&QSpinBox::valueChanged), slider, &QSlider::setValue);
    return box;
}

} // namespace KTTuningForms
