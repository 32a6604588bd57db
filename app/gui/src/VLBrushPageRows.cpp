/*
 * Builds the recurring pieces of the brush pages in two layouts. The column functions stack rows:
 * VLBrushPageColumn comes first, rows and separators follow, and VLEndBrushPageColumn goes last.
 * The grid functions put a label, spin box and slider in columns 0, 1 and 2 of a row the caller
 * picks. The widgets become children of the page, which deletes them with itself.
 */
#include "VLBrushPageRows.h"

#include "BrushDynamicControl.h"

#include <KTCommonComboBox.h>
#include <VLSlider.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

QString VLBrushTr(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

QBoxLayout* VLBrushPageColumn(QWidget* page, const char* objectName, int width, int height)
{
    page->setObjectName(QLatin1String(objectName));
    page->resize(width, height);
    page->setWindowTitle(QCoreApplication::translate(objectName, "Form"));
    auto* grid = new QGridLayout(page);
    auto* column = new QVBoxLayout;
    grid->addLayout(column, 0, 0);
    return column;
}

// The expanding spacer takes up the spare height and so holds the rows at the top; a row added
// afterwards would land beneath it.
void VLEndBrushPageColumn(QBoxLayout* column)
{
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

VLBrushValueRow VLAddBrushValueRow(QBoxLayout* column, QWidget* page, const char* context, const VLBrushRowSpec& spec)
{
    VLBrushValueRow row;
    auto* line = new QHBoxLayout;
    row.label = new QLabel(VLBrushTr(context, spec.label), page);
    row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(row.label);
    line->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row.spin = new QSpinBox(page);
    row.spin->setObjectName(QLatin1String(spec.spinName));
    row.spin->setFixedSize(60, 22);
    row.spin->setRange(spec.minimum, spec.maximum);
    // A range that starts above 0 clamps this: 1 to 500 starts at 1. The slider gets the same
    // range and value, so the pair starts out equal.
    row.spin->setValue(0);
    if (spec.suffix)
        row.spin->setSuffix(QString::fromUtf8(spec.suffix));
    line->addWidget(row.spin);
    column->addLayout(line);
    row.slider = new VLSlider(Qt::Horizontal, page);
    row.slider->setObjectName(QLatin1String(spec.sliderName));
    row.slider->setFixedHeight(22);
    row.slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row.slider->setRange(spec.minimum, spec.maximum);
    row.slider->setValue(0);
    column->addWidget(row.slider);
    if (spec.toolTip) {
        row.spin->setToolTip(VLBrushTr(context, spec.toolTip));
        row.slider->setToolTip(VLBrushTr(context, spec.toolTip));
    }
    // The two follow each other without looping, because a spin box emits valueChanged only on a
    // real change. Going from 0 to 30 sets the slider to 30, whose signal hands the spin box the
    // 30 it already holds.
    QObject::connect(row.spin, qOverload<int>(&QSpinBox::valueChanged), row.slider, &VLSlider::setValue);
    QObject::connect(row.slider, &QSlider::valueChanged, row.spin, &QSpinBox::setValue);
    return row;
}

VLBrushControlRow VLAddBrushControlRow(QBoxLayout* column, QWidget* page, const char* context, const char* comboName,
                                       const char* toolTip)
{
    VLBrushControlRow row;
    auto* line = new QHBoxLayout;
    row.label = new QLabel(VLBrushTr(context, "Control:"), page);
    row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(row.label);
    row.combo = new KTCommonComboBox(page);
    row.combo->setObjectName(QLatin1String(comboName));
    row.combo->setFixedWidth(164);
    // The order matters: an entry's index stands for the control value, so Off is 0, Pen Pressure
    // 1 and Pen Tilt 2. The assertion below checks the constant, not the order of these calls.
    row.combo->addItem(VLBrushTr(context, "Off"));
    row.combo->addItem(VLBrushTr(context, "Pen Pressure"));
    row.combo->addItem(VLBrushTr(context, "Pen Tilt"));
    static_assert(BrushDynamicControl::PenTilt == 2, "the entries are the controls' values");
    row.combo->setToolTip(VLBrushTr(context, toolTip));
    line->addWidget(row.combo);
    line->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(line);
    return row;
}

QFrame* VLAddBrushSeparator(QBoxLayout* column, QWidget* page)
{
    auto* frame = new QFrame(page);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    column->addWidget(frame);
    return frame;
}

// Cuts the connections from each control to this receiver, whatever the signal or slot. The link
// between a spin box and its slider stays, as its receiver is another object. A null receiver
// would act as a wildcard and cut that too.
void VLCutBrushHandlers(std::initializer_list<QObject*> controls, QObject* receiver)
{
    for (QObject* control : controls)
        QObject::disconnect(control, nullptr, receiver, nullptr);
}

QLabel* VLBrushGridLabel(QWidget* page, QGridLayout* grid, const char* context, int row, const char* name, const char* text)
{
    auto* label = new QLabel(VLBrushTr(context, text), page);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, 0);
    return label;
}

QSpinBox* VLBrushGridSpin(QWidget* page, QGridLayout* grid, const char* context, int row, const char* name, int minimum, int maximum, int value,
                  const QString& suffix, const char* toolTip)
{
    auto* spin = new QSpinBox(page);
    spin->setObjectName(QLatin1String(name));
    spin->setFixedWidth(60);
    // The range has to come before the value: a new spin box stops at 99, so 150 set first would
    // be clamped.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    spin->setSuffix(suffix);
    spin->setToolTip(VLBrushTr(context, toolTip));
    grid->addWidget(spin, row, 1);
    return spin;
}

VLSlider* VLBrushGridSlider(QWidget* page, QGridLayout* grid, const char* context, int row, const char* name, int minimum, int maximum, int value,
                    const char* toolTip)
{
    auto* slider = new VLSlider(Qt::Horizontal, page);
    slider->setObjectName(QLatin1String(name));
    slider->setFixedWidth(164);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setToolTip(VLBrushTr(context, toolTip));
    grid->addWidget(slider, row, 2);
    return slider;
}

// Both controls need the same range, or the narrower one clamps the value and sends it back to the
// other.
void VLLinkBrushRow(QSpinBox* spin, VLSlider* slider)
{
    QObject::connect(spin, qOverload<int>(&QSpinBox::valueChanged), slider, &VLSlider::setValue);
    QObject::connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
}

QCheckBox* VLBrushGridFlip(QWidget* page, QGridLayout* grid, const char* context, int column, const char* name, const char* text,
                   const char* toolTip)
{
    auto* box = new QCheckBox(VLBrushTr(context, text), page);
    box->setObjectName(QLatin1String(name));
    box->setLayoutDirection(Qt::RightToLeft);
    box->setToolTip(VLBrushTr(context, toolTip));
    grid->addWidget(box, 0, column);
    return box;
}

