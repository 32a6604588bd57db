/*
 * Builds a compact tool window for brush size, hardness, spacing, angle and roundness, with a list
 * of brush previews below. The constructor has Build create the widgets and their inner links,
 * then adds the links that turn spin box changes into this class's signals. Spin boxes hold the
 * values: a slider or the roundness control moves its box, and the change goes out from there. The
 * setters cut that outward link for a moment, so a value pushed in isn't reported back. Size
 * stands apart, as its slider works in converter positions, not pixels.
 */
#include "VLSmallBrushSettings.h"

#include "BrushGeneralPreviewList.h"
#include "BrushRoundnessControl.h"
#include "private/VLBrushPageRows.h"

#include <KTCommonComboBox.h>
#include <KTTitleBar.h>
#include <VLBrushSizeConverter.h>
#include <VLSlider.h>

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QSpinBox>

namespace {

const char* const kSmallSettingsContext = "SmallBrushSettings";

} // namespace

// Plain holder of pointers into the widget tree. The widgets are created under the widget given to
// Build and belong to it, so deleting the holder doesn't delete them.
class VLSmallBrushSettingsForm
{
public:
    VLBrushValueRow size;
    VLBrushValueRow hardness;
    VLBrushValueRow spacing;
    // Both spacers are looked up at the end of Build. They stay null when a row has no spacer in
    // second place, which HideSmallRow allows for.
    QSpacerItem* hardnessSpacer = nullptr;
    QSpacerItem* spacingSpacer = nullptr;
    BrushRoundnessControl* m_pRoundnessControl = nullptr;
    QSpinBox* m_pAngleSpn = nullptr;
    QSpinBox* m_pRoundnessSpn = nullptr;
    BrushGeneralPreviewList* m_pBrushesList = nullptr;
    QLabel* m_pControlSizeLbl = nullptr;
    KTCommonComboBox* m_pControlSize = nullptr;

    void Build(QWidget* form);
};

namespace {

// The expanding spacer of a value row (the second item of its line).
QSpacerItem* SmallRowSpacer(QLabel* label)
{
    // Nested layouts are QObject children of the layout they were added to, so the recursive
    // search from the form's top layout reaches the row lines too.
    auto* column = label->parentWidget()->layout();
    if (!column)
        return nullptr;
    for (QObject* child : column->findChildren<QHBoxLayout*>()) {
        auto* line = static_cast<QHBoxLayout*>(child);
        // indexOf gives -1 for a line without the label, so those are passed over. If the second
        // item is a widget, spacerItem() gives null.
        if (line->indexOf(label) == 0 && line->count() > 1)
            return line->itemAt(1)->spacerItem();
    }
    return nullptr;
}

QSpinBox* SmallSpin(QWidget* form, const char* name, int minimum, int maximum, const char* suffix, const char* tip)
{
    auto* spin = new QSpinBox(form);
    spin->setObjectName(QLatin1String(name));
    spin->setFixedWidth(60);
    spin->setRange(minimum, maximum);
    spin->setSuffix(QString::fromUtf8(suffix));
    spin->setToolTip(VLBrushTr(kSmallSettingsContext, tip));
    return spin;
}

QLabel* SmallLabel(QWidget* form, const char* name, const char* text)
{
    auto* label = new QLabel(VLBrushTr(kSmallSettingsContext, text), form);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

void VLSmallBrushSettingsForm::Build(QWidget* form)
{
    form->setObjectName(QStringLiteral("SmallBrushSettings"));
    form->setWindowTitle(VLBrushTr(kSmallSettingsContext, "Form"));
    form->resize(294, 514);
    auto* grid = new QGridLayout(form);
    auto* column = new QVBoxLayout;
    grid->addLayout(column, 0, 0);

    size = VLAddBrushValueRow(column, form, kSmallSettingsContext,
                              {"Size:", "m_pSizeSpn", "m_pSizeSldr", 1, 2500, " px", "Set the brush size"});
    // The size slider walks the converter's positions, never the size itself.
    QObject::disconnect(size.spin, qOverload<int>(&QSpinBox::valueChanged), size.slider, &VLSlider::setValue);
    // With direct links left in, a size of 500 would push the slider to its end at 153, and that
    // would come back to the box as 153 px. The constructor links the pair through the converter
    // instead.
    QObject::disconnect(size.slider, &QSlider::valueChanged, size.spin, &QSpinBox::setValue);
    size.slider->setRange(0, 153);
    size.label->setObjectName(QStringLiteral("label_16"));
    hardness = VLAddBrushValueRow(column, form, kSmallSettingsContext,
                                  {"Hardness:", "m_pHardnessSpn", "m_pHardnessSldr", 0, 100, "%", "Set the brush hardness"});
    hardness.label->setObjectName(QStringLiteral("m_pHardnessLbl"));
    spacing = VLAddBrushValueRow(column, form, kSmallSettingsContext,
                                 {"Spacing:", "m_pSpacingSpn", "m_pSpacingSldr", 1, 1000, "%", "Set the brush spacing"});
    spacing.label->setObjectName(QStringLiteral("label_18"));
    for (QSpinBox* spin : {size.spin, hardness.spin, spacing.spin}) {
        spin->setFixedWidth(60);
        spin->setMinimumHeight(0);
        spin->setMaximumHeight(22);
    }

    auto* shape = new QHBoxLayout;
    m_pRoundnessControl = new BrushRoundnessControl(form);
    m_pRoundnessControl->setObjectName(QStringLiteral("m_pRoundnessControl"));
    m_pRoundnessControl->setFixedSize(90, 90);
    shape->addWidget(m_pRoundnessControl);
    auto* values = new QGridLayout;
    m_pAngleSpn = SmallSpin(form, "m_pAngleSpn", -180, 180, "º", "Set the brush angle");
    m_pRoundnessSpn = SmallSpin(form, "m_pRoundnessSpn", 0, 100, "%", "Set the brush roundness");
    // A new box starts at 0. The link to the roundness control isn't made yet, so the constructor
    // hands this value over later.
    m_pRoundnessSpn->setValue(100);
    values->addWidget(SmallLabel(form, "label_5", "Angle:"), 0, 0);
    values->addWidget(m_pAngleSpn, 0, 1);
    values->addWidget(SmallLabel(form, "label_6", "Roundness:"), 1, 0);
    values->addWidget(m_pRoundnessSpn, 1, 1);
    shape->addLayout(values);
    column->addLayout(shape);

    m_pBrushesList = new BrushGeneralPreviewList(form);
    m_pBrushesList->setObjectName(QStringLiteral("m_pBrushesList"));
    m_pBrushesList->setMaximumHeight(260);
    column->addWidget(m_pBrushesList);

    auto* control = new QHBoxLayout;
    m_pControlSizeLbl = SmallLabel(form, "m_pControlSizeLbl", "Size:");
    m_pControlSize = new KTCommonComboBox(form);
    m_pControlSize->setObjectName(QStringLiteral("m_pControlSize"));
    m_pControlSize->setFixedWidth(164);
    for (const char* entry : {"Off", "Pen Pressure", "Pen Tilt"})
        m_pControlSize->addItem(VLBrushTr(kSmallSettingsContext, entry));
    m_pControlSize->setToolTip(VLBrushTr(kSmallSettingsContext, "Set the dynamic control for size"));
    control->addWidget(m_pControlSizeLbl);
    control->addWidget(m_pControlSize);
    control->addItem(new QSpacerItem(68, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(control);

    hardnessSpacer = SmallRowSpacer(hardness.label);
    spacingSpacer = SmallRowSpacer(spacing.label);

    // The links run both ways and come to rest because a spin box emits nothing when set to the
    // value it already has. An angle of 30 from the control sets the box, which calls
    // SetAngle(30); a second 30 would end there. An angle of 200 is clamped, and the control gets
    // 180 back.
    QObject::connect(m_pRoundnessControl, &BrushRoundnessControl::AngleChanged, m_pAngleSpn, &QSpinBox::setValue);
    QObject::connect(m_pRoundnessControl, &BrushRoundnessControl::RoundnessChanged, m_pRoundnessSpn,
                     &QSpinBox::setValue);
    QObject::connect(m_pAngleSpn, qOverload<int>(&QSpinBox::valueChanged), m_pRoundnessControl,
                     &BrushRoundnessControl::SetAngle);
    QObject::connect(m_pRoundnessSpn, qOverload<int>(&QSpinBox::valueChanged), m_pRoundnessControl,
                     &BrushRoundnessControl::SetRoundness);
}

VLSmallBrushSettings::VLSmallBrushSettings(QWidget* parent)
    : KTWidget(parent, Qt::Tool, false)
    , m_form(new VLSmallBrushSettingsForm())
{
    QWidget* content = Content();
    m_form->Build(content);
    if (KTTitleBar* bar = TitleBar())
        bar->hide();
    IgnoreResize(true);
    IgnoreTitleMove(true);
    m_form->m_pControlSizeLbl->hide();
    m_form->m_pControlSize->hide();
    m_form->m_pBrushesList->setStyleSheet(QStringLiteral("border: none;"));
    // The inner links carry changes alone, and the roundness of 100 was set before they existed,
    // so the control gets both start values by hand.
    m_form->m_pRoundnessControl->SetAngle(m_form->m_pAngleSpn->value());
    m_form->m_pRoundnessControl->SetRoundness(m_form->m_pRoundnessSpn->value());

    VLSlider* slider = m_form->size.slider;
    slider->SetBrushFlag(true);
    slider->SetKeyStepFlag(true);
    // Qt calls slots in the order of connection, so the slider has followed the new size before
    // SizeChanged goes out. SetSize reconnects SizeChanged at the end, which keeps that order.
    connect(m_form->size.spin, qOverload<int>(&QSpinBox::valueChanged), this, &VLSmallBrushSettings::SetSliderValue);
    connect(slider, &QSlider::valueChanged, this, &VLSmallBrushSettings::SetSpinBoxValue);
    connect(slider, &VLSlider::KeyLeftOrRightPressed, this, &VLSmallBrushSettings::SetSpinBoxValueFromSliderPress);
    connect(m_form->size.spin, qOverload<int>(&QSpinBox::valueChanged), this, &VLSmallBrushSettings::SizeChanged);
    connect(m_form->hardness.spin, qOverload<int>(&QSpinBox::valueChanged), this,
            &VLSmallBrushSettings::HardnessChanged);
    connect(m_form->spacing.spin, qOverload<int>(&QSpinBox::valueChanged), this,
            &VLSmallBrushSettings::SpacingChanged);
    connect(m_form->m_pAngleSpn, qOverload<int>(&QSpinBox::valueChanged), this, &VLSmallBrushSettings::AngleChanged);
    connect(m_form->m_pRoundnessSpn, qOverload<int>(&QSpinBox::valueChanged), this,
            &VLSmallBrushSettings::RoundnessChanged);
    connect(m_form->m_pBrushesList, &BrushGeneralPreviewList::SelectBrush, this, &VLSmallBrushSettings::SelectBrush);
}

VLSmallBrushSettings::~VLSmallBrushSettings()
{
    delete m_form;
}

BrushGeneralPreviewList* VLSmallBrushSettings::BrushesList() const
{
    return m_form->m_pBrushesList;
}

namespace {

// Sets a spin box with its link to the signal cut, so the setter does not
// echo; the form's inner links still run.
template <class Signal>
void SetSmallSpinQuietly(QSpinBox* spin, int value, VLSmallBrushSettings* owner, Signal signal)
{
    // setValue would emit nothing for an equal value. The test sees the unclamped number: with the
    // size at 2500, a request for 3000 gets past it, is clamped to 2500 and changes nothing.
    if (spin->value() == value)
        return;
    // This cuts one link by its member, so the size slider and the roundness control still follow.
    // Blocking the box's signals would leave them behind.
    QObject::disconnect(spin, qOverload<int>(&QSpinBox::valueChanged), owner, signal);
    spin->setValue(value);
    QObject::connect(spin, qOverload<int>(&QSpinBox::valueChanged), owner, signal);
}

} // namespace

void VLSmallBrushSettings::SetSize(int size)
{
    SetSmallSpinQuietly(m_form->size.spin, size, this, &VLSmallBrushSettings::SizeChanged);
}

void VLSmallBrushSettings::SetHardness(int hardness)
{
    SetSmallSpinQuietly(m_form->hardness.spin, hardness, this, &VLSmallBrushSettings::HardnessChanged);
}

void VLSmallBrushSettings::SetSpacing(int spacing)
{
    SetSmallSpinQuietly(m_form->spacing.spin, spacing, this, &VLSmallBrushSettings::SpacingChanged);
}

void VLSmallBrushSettings::SetAngle(int angle)
{
    SetSmallSpinQuietly(m_form->m_pAngleSpn, angle, this, &VLSmallBrushSettings::AngleChanged);
}

void VLSmallBrushSettings::SetRoundness(int roundness)
{
    SetSmallSpinQuietly(m_form->m_pRoundnessSpn, roundness, this, &VLSmallBrushSettings::RoundnessChanged);
}

void VLSmallBrushSettings::SetControlSize(int index)
{
    KTCommonComboBox* combo = m_form->m_pControlSize;
    // The constructor doesn't connect ControlSizeChanged; that happens here. The flag lets a call
    // through while the link is still to be made, even if the index asked for, such as 0, is
    // already shown.
    if (combo->currentIndex() == index && m_controlSizeLinked)
        return;
    disconnect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &VLSmallBrushSettings::ControlSizeChanged);
    combo->setCurrentIndex(index);
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &VLSmallBrushSettings::ControlSizeChanged);
    m_controlSizeLinked = true;
}

void VLSmallBrushSettings::SetHardnessEnabled(bool enabled)
{
    for (QWidget* control : {static_cast<QWidget*>(m_form->hardness.label), static_cast<QWidget*>(m_form->hardness.spin),
                             static_cast<QWidget*>(m_form->hardness.slider)})
        control->setEnabled(enabled);
}

namespace {

// A hidden widget gives up its room in the layout, but a spacer can't be hidden, so it is shrunk
// to nothing. Its old size isn't kept, so showing the widgets again wouldn't restore the row.
void HideSmallRow(const VLBrushValueRow& row, QSpacerItem* spacer)
{
    if (spacer)
        spacer->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    row.label->hide();
    row.spin->hide();
    row.slider->hide();
}

} // namespace

void VLSmallBrushSettings::HideHardness()
{
    HideSmallRow(m_form->hardness, m_form->hardnessSpacer);
}

void VLSmallBrushSettings::HideSpacing()
{
    HideSmallRow(m_form->spacing, m_form->spacingSpacer);
}

void VLSmallBrushSettings::AddBrush(IBrush* brush)
{
    m_form->m_pBrushesList->AppendBrush(brush);
}

// Fires the list's own signal from outside, which works because Qt signals are public functions.
// News goes into the list this way, while SelectBrush carries a choice out of it.
void VLSmallBrushSettings::BrushRemoved(IBrush* brush)
{
    emit m_form->m_pBrushesList->BrushRemoved(brush);
}

void VLSmallBrushSettings::BrushSelected(IBrush* brush)
{
    emit m_form->m_pBrushesList->BrushSelected(brush);
}

void VLSmallBrushSettings::RepaintCurrentBrush()
{
    m_form->m_pBrushesList->RepaintCurrentBrush();
}

void VLSmallBrushSettings::Clear()
{
    m_form->m_pBrushesList->Clear();
}

void VLSmallBrushSettings::SetSliderValue(int size)
{
    m_form->size.slider->setValue(VLBrushSizeConverter::ConvertBrushSizeToSliderValue(qBound(1, size, 2500)));
}

void VLSmallBrushSettings::SetSpinBoxValue(int position)
{
    // Without this test the slider's answer to SetSliderValue would rewrite the size. With 2500
    // sizes on 154 positions, about 16 share one, so a typed size could jump to a neighbour. Moves
    // the slider doesn't count as the user's stop here.
    if (m_form->size.slider->IsUserChange())
        m_form->size.spin->setValue(VLBrushSizeConverter::ConvertSliderValueToBrushSize(position));
}

// A key press shifts the size itself by the step, not the slider by a position, so sizes between
// two positions can be reached. The box clamps: 2500 plus 1 stays 2500 and emits nothing.
void VLSmallBrushSettings::SetSpinBoxValueFromSliderPress(int step)
{
    m_form->size.spin->setValue(m_form->size.spin->value() + step);
}

void VLSmallBrushSettings::resizeEvent(QResizeEvent* event)
{
    // The items are 44 px narrower than the window: a width of 294 gives items of 250 by 50.
    m_form->m_pBrushesList->SetItemSize(QSize(event->size().width() - 44, 50));
    KTWidget::resizeEvent(event);
}
