/*
 * Edits the airbrush intensity and dynamic control of the current brush. ReadBrushData fills the
 * controls from a brush, and the two change handlers write edits back and announce them.
 */
#include "VLAirbrush.h"

#include "VLBrushPageRows.h"

#include "IBrushAirbrush.h"

#include <KTCommonComboBox.h>
#include <VLSlider.h>

#include <QBoxLayout>
#include <QLabel>
#include <QSpinBox>

// Holds the rows of controls. Deleting it leaves the widgets to their Qt parents.
struct VLAirbrushForm
{
    VLBrushControlRow control;
    VLBrushValueRow intensity;
};

namespace {
const char kAirbrushContext[] = "Airbrush";
} // namespace

VLAirbrush::VLAirbrush(QWidget* parent)
    : VLBrushPage(parent)
    , m_form(new VLAirbrushForm())
{
    QBoxLayout* column = VLBrushPageColumn(this, kAirbrushContext, 359, 300);
    m_form->control = VLAddBrushControlRow(column, this, kAirbrushContext, "m_pControlAirbrush",
                                           "Set the airbrush dynamic control");
    m_form->control.label->setObjectName(QStringLiteral("label_11"));
    m_form->intensity = VLAddBrushValueRow(column, this, kAirbrushContext,
                                           {"Intensity:", "m_pAirbrushSpn", "m_pAirbrushSldr", 0, 100, "%",
                                            "Set the airbrush intensity"});
    m_form->intensity.label->setObjectName(QStringLiteral("label_8"));
    VLEndBrushPageColumn(column);
    ConnectData();
}

VLAirbrush::~VLAirbrush()
{
    delete m_form;
}

void VLAirbrush::ConnectData()
{
    connect(m_form->intensity.spin, qOverload<int>(&QSpinBox::valueChanged), this,
            &VLAirbrush::OnAirbrushIntencityChanged);
    connect(m_form->control.combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VLAirbrush::OnControlAirbrushChanged);
}

// Counterpart of ConnectData; a control connected there must be listed here too, or its handler
// would be connected twice after the next read.
void VLAirbrush::DisconnectData()
{
    VLCutBrushHandlers({m_form->intensity.spin, m_form->control.combo}, this);
}

void VLAirbrush::SetEnabled(bool enabled)
{
    EnablePart<IBrushAirbrush>(enabled);
}

void VLAirbrush::ReadBrushData(IBrush* brush)
{
    auto* part = dynamic_cast<IBrushAirbrush*>(brush);
    // A brush without an airbrush part leaves the controls as they were.
    if (!part)
        return;
    // Without this cut, setValue and setCurrentIndex would run the handlers, which would write to
    // the current part and announce an edit nobody made.
    DisconnectData();
    m_form->intensity.spin->setValue(part->GetIntensity(false));
    m_form->control.combo->setCurrentIndex(part->GetAirbrushControl());
    emit EnabledDynamics(part->IsEnabled());
    ConnectData();
}

void VLAirbrush::OnAirbrushIntencityChanged(int value)
{
    // Without a current part the new number stays in the control, but nothing is written or
    // announced.
    if (auto* part = CurrentPart<IBrushAirbrush>()) {
        part->SetIntensity(value);
        Announce();
    }
}

void VLAirbrush::OnControlAirbrushChanged(int index)
{
    if (auto* part = CurrentPart<IBrushAirbrush>()) {
        part->SetAirbrushControl(index);
        Announce();
    }
}
