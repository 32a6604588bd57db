// The small shared widgets in the gallery: both reference-point pickers,
// the swatch, the angle dial, a three-handle slider and an eliding label.

#include "KTAnchorSelection.h"
#include "KTAngleSlider.h"
#include "KTColorWidget.h"
#include "KTElidedTextLabel.h"
#include "KestCustomSlider.h"
#include "TransformationCenterPointControl.h"
#include "VLGallery.h"

#include <QFormLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QVBoxLayout>

namespace {

// A panel with a caption over each sample, as the option bars and dialogs
// that use these widgets show them.
QWidget* Panel(const QList<QPair<QString, QWidget*>>& rows, int width)
{
    // Only the width is fixed; the height follows from the rows. The samples arrive without a
    // parent, and adding them to the form makes them children of the panel, which then deletes
    // them with itself.
    auto* panel = new QWidget;
    panel->setFixedWidth(width);
    auto* form = new QFormLayout(panel);
    form->setContentsMargins(10, 10, 10, 10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (const auto& row : rows)
        form->addRow(row.first, row.second);
    return panel;
}

QWidget* BuildPickers()
{
    auto* centre = new TransformationCenterPointControl;
    centre->setFixedSize(40, 40);
    centre->SetState(TransformationCenterPointControl::CP_LEFT_BOTTOM);
    auto* anchor = new KTAnchorSelection;
    anchor->setFixedSize(84, 84);
    // Same size as the picker above, so the two rows can be compared directly: this one differs by
    // its top centre state and the horizontal shrink.
    auto* shrunk = new KTAnchorSelection;
    shrunk->setFixedSize(84, 84);
    shrunk->SetState(KTAnchorSelection::AS_CENTER_TOP);
    shrunk->ShrinkHorizontal(true);
    return Panel({{QStringLiteral("Reference point:"), centre},
                  {QStringLiteral("Anchor:"), anchor},
                  {QStringLiteral("Anchor, narrower:"), shrunk}},
                 260);
}

QWidget* BuildSwatchAndDial()
{
    auto* swatch = new KTColorWidget;
    swatch->setFixedSize(150, 24);
    // The gradient's end points match the swatch's fixed width of 150, which puts the middle stop
    // at x = 75. If the width changes, the end points must change too, or the colours are cut off
    // or padded.
    QLinearGradient gradient(0, 0, 150, 0);
    gradient.setColorAt(0, QColor(20, 40, 160));
    gradient.setColorAt(0.5, QColor(230, 200, 60));
    gradient.setColorAt(1, QColor(190, 30, 40));
    swatch->SetBackgroundBrush(gradient);
    auto* colour = new KTColorWidget;
    colour->setFixedSize(24, 24);
    colour->SetBackgroundBrush(QColor(102, 115, 207));
    auto* dial = new KTAngleSlider;
    dial->setFixedSize(48, 48);
    dial->setValue(30);
    return Panel({{QStringLiteral("Gradient:"), swatch},
                  {QStringLiteral("Colour:"), colour},
                  {QStringLiteral("Angle:"), dial}},
                 260);
}

// Levels-like input: a black-to-white strip with black, grey and white
// points below it.
QWidget* BuildSliderAndLabel()
{
    auto* strip = new QWidget;
    auto* column = new QVBoxLayout(strip);
    // Without margins and spacing the slider sits directly under the ramp, and as both are 256
    // wide their left and right edges line up.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* ramp = new KTColorWidget;
    ramp->setFixedSize(256, 16);
    // The ramp starts 4 in from the left and ends 4 before the right edge. Qt pads a gradient
    // beyond its ends by default, so x below 4 stays black and x above 252 stays white; the
    // halfway grey falls at x = 128, the middle of the strip.
    QLinearGradient grey(4, 0, 252, 0);
    grey.setColorAt(0, Qt::black);
    grey.setColorAt(1, Qt::white);
    ramp->SetBackgroundBrush(grey);
    auto* slider = new KestCustomSlider;
    slider->setFixedSize(256, 10);
    slider->SetRange(0, 255);
    slider->AddControl(0, 253, 16);
    slider->AddControl(1, 254, 110);
    slider->AddControl(2, 255, 230);
    // Black, mid grey and white go to 0, 1 and 2, after the three controls have been added.
    slider->SetBrush(0, QBrush(Qt::black));
    slider->SetBrush(1, QBrush(QColor(128, 128, 128)));
    slider->SetBrush(2, QBrush(Qt::white));
    column->addWidget(ramp);
    column->addWidget(slider);

    auto* label = new KTElidedTextLabel;
    label->setFixedWidth(120);
    label->setUnelidedText(QStringLiteral("Holiday at the lake, evening light.jpg"));
    // Has the same width and text as the label above, so any difference in the picture comes from
    // the elide mode alone.
    auto* middle = new KTElidedTextLabel;
    middle->setFixedWidth(120);
    middle->SetElideMode(Qt::ElideMiddle);
    middle->setUnelidedText(QStringLiteral("Holiday at the lake, evening light.jpg"));
    return Panel({{QStringLiteral("Input levels:"), strip},
                  {QStringLiteral("Elided:"), label},
                  {QStringLiteral("In the middle:"), middle}},
                 380);
}

// A namespace-scope object: its constructor runs during static initialization, so the entries need
// no call from elsewhere in this code.
VLGallery::Registrar sharedwidgetsEntries(QStringLiteral("sharedwidgets"), [] {
    return QList<VLGallery::Entry>{{QStringLiteral("pickers"), BuildPickers, nullptr, 100},
                                   {QStringLiteral("swatch-dial"), BuildSwatchAndDial, nullptr, 80},
                                   {QStringLiteral("slider-label"), BuildSliderAndLabel, nullptr, 60}};
});

} // namespace
