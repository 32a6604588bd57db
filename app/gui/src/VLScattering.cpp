/*
 * Shows and edits the scatter settings of a brush, one value and one control choice. ReadBrushData
 * copies them from the brush into the widgets with the handlers cut. An edit goes the other way,
 * through a handler that writes to the current brush part and announces the change.
 */
#include "VLScattering.h"

#include "VLBrushPageRows.h"

#include "IBrushScatter.h"

#include <KTCommonComboBox.h>
#include <VLSlider.h>

#include <QBoxLayout>
#include <QSpinBox>

struct VLScatteringForm
{
    VLBrushControlRow control;
    VLBrushValueRow scatter;
};

namespace {
const char kScatterContext[] = "Scattering";
} // namespace

VLScattering::VLScattering(QWidget* parent)
    : VLBrushPage(parent)
    , m_form(new VLScatteringForm())
{
    QBoxLayout* column = VLBrushPageColumn(this, kScatterContext, 309, 367);
    m_form->control = VLAddBrushControlRow(column, this, kScatterContext, "m_pControlScatter",
                                           "Set the dynamic control for scatter");
    m_form->control.combo->setFixedSize(164, 22);
    m_form->scatter = VLAddBrushValueRow(column, this, kScatterContext,
                                         {"Scatter:", "m_pScatterSpn", "m_pScatterSldr", 0, 1000, "%",
                                          "Set the scatter randomness"});
    VLEndBrushPageColumn(column);
    ConnectData();
}

VLScattering::~VLScattering()
{
    delete m_form;
}

// Each call adds connections, so a second call without DisconnectData in between would run the
// handlers twice per edit.
void VLScattering::ConnectData()
{
    connect(m_form->scatter.spin, qOverload<int>(&QSpinBox::valueChanged), this, &VLScattering::OnScatterChanged);
    connect(m_form->control.combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VLScattering::OnControlScatterChanged);
}

void VLScattering::DisconnectData()
{
    VLCutBrushHandlers({m_form->scatter.spin, m_form->control.combo}, this);
}

void VLScattering::SetEnabled(bool enabled)
{
    EnablePart<IBrushScatter>(enabled);
}

void VLScattering::ReadBrushData(IBrush* brush)
{
    // Gives null for a null brush and for one without scatter settings; the widgets then keep
    // their values.
    auto* part = dynamic_cast<IBrushScatter*>(brush);
    if (!part)
        return;
    // With the handlers live, setValue would write the loaded number into the current part and
    // announce it as an edit.
    DisconnectData();
    m_form->scatter.spin->setValue(part->GetScatter(false));
    m_form->control.combo->setCurrentIndex(part->GetScatterControl());
    emit EnabledDynamics(part->IsEnabled());
    ConnectData();
}

void VLScattering::OnScatterChanged(int value)
{
    if (auto* part = CurrentPart<IBrushScatter>()) {
        part->SetScatter(value);
        Announce();
    }
}

void VLScattering::OnControlScatterChanged(int index)
{
    if (auto* part = CurrentPart<IBrushScatter>()) {
        part->SetScatterControl(index);
        Announce();
    }
}
