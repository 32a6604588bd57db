/*
 * Builds the page for a brush's colour dynamics and ties it to the IBrushColorDynamics part of the
 * brush. Each edit goes through a handler that fetches the current part and sets one value.
 * ReadBrushData goes the other way and has to cut the handlers while it fills the widgets. The
 * gradient box splits the page in two: with it on, the steps can be edited, and with it off, the
 * jitters and the per-tip box.
 */
#include "VLColorDynamics.h"

#include "VLBrushPageRows.h"

#include "IBrushColorDynamics.h"

#include <KTCommonComboBox.h>
#include <VLSlider.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QSpinBox>

// Pointers and rows for the widgets built in the constructor. Deleting the struct does not delete
// the widgets, which belong to the page.
struct VLColorDynamicsForm
{
    VLBrushControlRow control;
    QCheckBox* applyForTip = nullptr;
    VLBrushValueRow fbJitter, hueJitter, saturationJitter, brightnessJitter, colorSteps;
    QCheckBox* useGradient = nullptr;
};

namespace {

const char kColorContext[] = "ColorDynamics";

// The name becomes the object name and is not shown, whereas the text is translated in the page's
// context.
QCheckBox* AddColorCheckBox(QBoxLayout* column, QWidget* page, const char* name, const char* text)
{
    auto* box = new QCheckBox(VLBrushTr(kColorContext, text), page);
    box->setObjectName(QLatin1String(name));
    column->addWidget(box);
    return box;
}

} // namespace

// Rows appear in the order they are added here. The handlers are connected last, when every
// pointer in the form is set, because ConnectData uses them all.
VLColorDynamics::VLColorDynamics(QWidget* parent)
    : VLBrushPage(parent)
    , m_form(new VLColorDynamicsForm())
{
    QBoxLayout* column = VLBrushPageColumn(this, kColorContext, 256, 428);
    VLColorDynamicsForm& f = *m_form;
    f.control = VLAddBrushControlRow(column, this, kColorContext, "m_pControlColorDynamics",
                                     "Set the color dynamic control");
    f.applyForTip = AddColorCheckBox(column, this, "m_pApplyForTip", "Apply Per Tip");
    f.applyForTip->setToolTip(VLBrushTr(kColorContext, "Apply color dynamics per tip"));
    f.fbJitter = VLAddBrushValueRow(column, this, kColorContext,
                                    {"Foreground/Background Jitter:", "m_pFBJitterSpn", "m_pFBJitterSlider", 0, 100, " %",
                                     "Set the dynamic control for color"});
    VLAddBrushSeparator(column, this);
    f.hueJitter = VLAddBrushValueRow(column, this, kColorContext,
                                     {"Hue Jitter:", "m_pHueJitterSpn", "m_pHueJitterSlider", 0, 359, nullptr,
                                      "Set the hue randomness"});
    VLAddBrushSeparator(column, this);
    // Saturation and brightness accept negative values, unlike the other rows, which start at 0.
    f.saturationJitter = VLAddBrushValueRow(column, this, kColorContext,
                                            {"Saturation Jitter:", "m_pSaturationJitterSpn", "m_pSaturationJitterSlider",
                                             -100, 100, " %", "Set the saturation randomness"});
    VLAddBrushSeparator(column, this);
    f.brightnessJitter = VLAddBrushValueRow(column, this, kColorContext,
                                            {"Brightness Jitter:", "m_pBrightnessJitterSpn", "m_pBrightnessJitterSlider",
                                             -100, 100, " %", "Set the brightness randomness"});
    VLAddBrushSeparator(column, this);
    f.useGradient = AddColorCheckBox(column, this, "m_pUseGradient", "Use Gradient");
    f.colorSteps = VLAddBrushValueRow(column, this, kColorContext,
                                      {"Steps:", "m_pColorStepsSpn", "m_pColorStepsSldr", 0, 9999, nullptr,
                                       "Set the steps for color change"});
    VLEndBrushPageColumn(column);
    ConnectData();
}

VLColorDynamics::~VLColorDynamics()
{
    delete m_form;
}

// Call this only with the handlers cut. The connections are not unique, so a second call in a row
// would run each handler twice per edit. The check boxes use clicked, which setChecked does not
// emit, but the combo box and spin boxes also signal changes made by code.
void VLColorDynamics::ConnectData()
{
    const auto changed = qOverload<int>(&QSpinBox::valueChanged);
    VLColorDynamicsForm& f = *m_form;
    connect(f.control.combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VLColorDynamics::OnControlColorChanged);
    connect(f.useGradient, &QCheckBox::clicked, this, &VLColorDynamics::OnUseGradientChanged);
    connect(f.colorSteps.spin, changed, this, &VLColorDynamics::OnColorStepsChanged);
    connect(f.applyForTip, &QCheckBox::clicked, this, &VLColorDynamics::OnApplyForTipChanged);
    connect(f.fbJitter.spin, changed, this, &VLColorDynamics::OnFBJitterChanged);
    connect(f.hueJitter.spin, changed, this, &VLColorDynamics::OnHueJitterChanged);
    connect(f.saturationJitter.spin, changed, this, &VLColorDynamics::OnSaturationJitterChanged);
    connect(f.brightnessJitter.spin, changed, this, &VLColorDynamics::OnBrightnessJitterChanged);
}

// The list must name the same widgets as ConnectData; one left out would gain another connection
// with each brush that is read. The sliders are absent because no handler is connected to them.
void VLColorDynamics::DisconnectData()
{
    VLColorDynamicsForm& f = *m_form;
    VLCutBrushHandlers({f.control.combo, f.useGradient, f.colorSteps.spin, f.applyForTip, f.fbJitter.spin,
                        f.hueJitter.spin, f.saturationJitter.spin, f.brightnessJitter.spin},
                       this);
}

// Enables one side of the page and disables the other. With true, only the steps can be edited;
// with false, the per-tip box and the four jitter rows. The control combo and the gradient box are
// left alone, so the user can always switch back.
void VLColorDynamics::SetDisableComponents(bool useGradient)
{
    VLColorDynamicsForm& f = *m_form;
    f.colorSteps.spin->setEnabled(useGradient);
    f.colorSteps.slider->setEnabled(useGradient);
    f.applyForTip->setEnabled(!useGradient);
    for (const VLBrushValueRow* row : {&f.fbJitter, &f.hueJitter, &f.saturationJitter, &f.brightnessJitter}) {
        row->spin->setEnabled(!useGradient);
        row->slider->setEnabled(!useGradient);
    }
}

void VLColorDynamics::SetEnabled(bool enabled)
{
    EnablePart<IBrushColorDynamics>(enabled);
}

// A null brush, or one without colour dynamics, leaves the page as it was and emits nothing. That
// return comes before the cut, so cutting and connecting stay paired.
void VLColorDynamics::ReadBrushData(IBrush* brush)
{
    auto* part = dynamic_cast<IBrushColorDynamics*>(brush);
    if (!part)
        return;
    // Without this, the combo box and spin boxes would send each loaded value to the current part,
    // through the handlers, in the middle of the load.
    DisconnectData();
    VLColorDynamicsForm& f = *m_form;
    f.useGradient->setChecked(part->IsUseGradient());
    f.colorSteps.spin->setValue(part->GetColorSteps(true));
    f.control.combo->setCurrentIndex(part->GetColorControl());
    f.applyForTip->setChecked(part->IsApplyPerTip());
    f.fbJitter.spin->setValue(part->GetFBJitter(false));
    f.hueJitter.spin->setValue(part->GetHueJitter(false));
    f.saturationJitter.spin->setValue(part->GetSaturationJitter(false));
    f.brightnessJitter.spin->setValue(part->GetBrightnessJitter(false));
    // Has to be called by hand, since setChecked does not emit clicked and OnUseGradientChanged
    // therefore does not run.
    SetDisableComponents(part->IsUseGradient());
    emit EnabledDynamics(part->IsEnabled());
    ConnectData();
}

// The combo index itself is the stored value, and ReadBrushData sets it back as an index.
// Reordering the entries would thus change what existing brushes show.
void VLColorDynamics::OnControlColorChanged(int index)
{
    if (auto* part = CurrentPart<IBrushColorDynamics>())
        part->SetColorControl(index);
}

// The page is switched over only if there is a part to take the value.
void VLColorDynamics::OnUseGradientChanged(bool on)
{
    if (auto* part = CurrentPart<IBrushColorDynamics>()) {
        part->SetUseGradient(on);
        SetDisableComponents(on);
    }
}

void VLColorDynamics::OnColorStepsChanged(int value)
{
    if (auto* part = CurrentPart<IBrushColorDynamics>())
        part->SetColorSteps(value);
}

void VLColorDynamics::OnApplyForTipChanged(bool on)
{
    if (auto* part = CurrentPart<IBrushColorDynamics>())
        part->SetApplyPerTip(on);
}

// As in the other handlers, an edit with no current part is dropped. Slider moves arrive here
// through the spin box.
void VLColorDynamics::OnFBJitterChanged(int value)
{
    if (auto* part = CurrentPart<IBrushColorDynamics>())
        part->SetFBJitter(value);
}

void VLColorDynamics::OnHueJitterChanged(int value)
{
    if (auto* part = CurrentPart<IBrushColorDynamics>())
        part->SetHueJitter(value);
}

void VLColorDynamics::OnSaturationJitterChanged(int value)
{
    if (auto* part = CurrentPart<IBrushColorDynamics>())
        part->SetSaturationJitter(value);
}

void VLColorDynamics::OnBrightnessJitterChanged(int value)
{
    if (auto* part = CurrentPart<IBrushColorDynamics>())
        part->SetBrightnessJitter(value);
}
