/*
 * Shows and edits how size, angle and roundness of a brush vary, each with a jitter value and a
 * control choice. ReadBrushData loads the widgets with the handlers cut, and each handler writes
 * one setting to the current brush part and announces it. Size and roundness also have a minimum,
 * which is in force only while its jitter or control is in use. That rule is applied both on
 * loading and in the jitter and control handlers, so a change to it has to be made in all of these
 * places.
 */
#include "VLShapeDynamics.h"

#include "VLBrushPageRows.h"

#include "IBrushShapeDynamics.h"

#include <KTCommonComboBox.h>
#include <VLSlider.h>

#include <QBoxLayout>
#include <QSpinBox>

struct VLShapeDynamicsForm
{
    VLBrushValueRow sizeJitter, minSize, angleJitter, roundnessJitter, minRoundness;
    VLBrushControlRow controlSize, controlAngle, controlRoundness;
};

namespace {

const char kShapeContext[] = "ShapeDynamics";

// Enables or disables the row of a minimum.
void ApplyShapeMinimum(const VLBrushValueRow& row, bool active)
{
    row.spin->setEnabled(active);
    row.slider->setEnabled(active);
}

} // namespace

VLShapeDynamics::VLShapeDynamics(QWidget* parent)
    : VLBrushPage(parent)
    , m_form(new VLShapeDynamicsForm())
{
    QBoxLayout* column = VLBrushPageColumn(this, kShapeContext, 346, 445);
    VLShapeDynamicsForm& f = *m_form;
    f.sizeJitter = VLAddBrushValueRow(column, this, kShapeContext,
                                      {"Size Jitter:", "m_pSizeJitterSpn", "m_pSizeJitterSldr", 0, 100, "%",
                                       "Set the size randomness"});
    VLAddBrushSeparator(column, this);
    f.controlSize = VLAddBrushControlRow(column, this, kShapeContext, "m_pControlSize", "Set the dynamic control for size");
    f.minSize = VLAddBrushValueRow(column, this, kShapeContext,
                                   {"Min. Size:", "m_pMinSizeSpn", "m_pMinSizeSldr", 0, 100, "%",
                                    "Set the minimum brush diameter"});
    VLAddBrushSeparator(column, this);
    f.controlAngle =
        VLAddBrushControlRow(column, this, kShapeContext, "m_pControlAngle", "Set the dynamic control for angle");
    f.angleJitter = VLAddBrushValueRow(column, this, kShapeContext,
                                       {"Angle Jitter:", "m_pAngleJitterSpn", "m_pAngleJitterSldr", 0, 100, "%",
                                        "Set the angle randomness"});
    f.roundnessJitter = VLAddBrushValueRow(column, this, kShapeContext,
                                           {"Roundness Jitter:", "m_pRoundnessJitterSpn", "m_pRoundnessJitterSldr", 0,
                                            100, "%", "Set the roundness randomness"});
    VLAddBrushSeparator(column, this);
    f.controlRoundness = VLAddBrushControlRow(column, this, kShapeContext, "m_pControlRoundness",
                                              "Set the dynamic control for roundness");
    f.minRoundness = VLAddBrushValueRow(column, this, kShapeContext,
                                        {"Min. Roundness:", "m_pMinRoundnessSpn", "m_pMinRoundnessSldr", 0, 100, "%",
                                         "Set the minimum brush roundness"});
    VLEndBrushPageColumn(column);
    ConnectData();
}

VLShapeDynamics::~VLShapeDynamics()
{
    delete m_form;
}

// Connects spin boxes and lists but no sliders, so a value reaches the brush only when its spin
// box changes. The connections add up with each call, which is why ReadBrushData runs
// DisconnectData first.
void VLShapeDynamics::ConnectData()
{
    const auto changed = qOverload<int>(&QSpinBox::valueChanged);
    const auto picked = qOverload<int>(&QComboBox::currentIndexChanged);
    VLShapeDynamicsForm& f = *m_form;
    connect(f.sizeJitter.spin, changed, this, &VLShapeDynamics::OnSizeJitterChanged);
    connect(f.minSize.spin, changed, this, &VLShapeDynamics::OnMinSizeChanged);
    connect(f.angleJitter.spin, changed, this, &VLShapeDynamics::OnAngleJitterChanged);
    connect(f.roundnessJitter.spin, changed, this, &VLShapeDynamics::OnRoundnessJitterChanged);
    connect(f.minRoundness.spin, changed, this, &VLShapeDynamics::OnMinRoundnessChanged);
    connect(f.controlSize.combo, picked, this, &VLShapeDynamics::OnControlSizeChanged);
    connect(f.controlAngle.combo, picked, this, &VLShapeDynamics::OnControlAngleChanged);
    connect(f.controlRoundness.combo, picked, this, &VLShapeDynamics::OnControlRoundnessChanged);
}

void VLShapeDynamics::DisconnectData()
{
    VLShapeDynamicsForm& f = *m_form;
    // Has to name the same eight senders as ConnectData. One left out would write to the brush
    // during loading and be connected a second time afterwards.
    VLCutBrushHandlers({f.sizeJitter.spin, f.minSize.spin, f.angleJitter.spin, f.roundnessJitter.spin, f.minRoundness.spin,
                        f.controlSize.combo, f.controlAngle.combo, f.controlRoundness.combo},
                       this);
}

void VLShapeDynamics::SetEnabled(bool enabled)
{
    EnablePart<IBrushShapeDynamics>(enabled);
}

// Loading also writes to the part: it is told whether each minimum is in force. No Announce
// follows, since nothing was edited. A brush without these settings, or a null one, leaves the
// page as it was.
void VLShapeDynamics::ReadBrushData(IBrush* brush)
{
    auto* part = dynamic_cast<IBrushShapeDynamics*>(brush);
    if (!part)
        return;
    DisconnectData();
    VLShapeDynamicsForm& f = *m_form;
    f.sizeJitter.spin->setValue(part->GetSizeJitter());
    // The conversion drops any fraction, so 12.7 would show as 12. With the handlers cut, the
    // shortened number is not written back to the part.
    f.minSize.spin->setValue(static_cast<int>(part->GetMinimumSize(false)));
    f.angleJitter.spin->setValue(part->GetAngleJitter());
    f.roundnessJitter.spin->setValue(part->GetRoundnessJitter());
    f.minRoundness.spin->setValue(part->GetMinimumRoundness(false));
    f.controlSize.combo->setCurrentIndex(part->GetSizeControl());
    f.controlAngle.combo->setCurrentIndex(part->GetAngleControl());
    f.controlRoundness.combo->setCurrentIndex(part->GetRoundnessControl());
    // A minimum is in force when a control is chosen, index not 0, or the jitter is above 0.
    // Control 0 with jitter 0 gives false, control 0 with jitter 25 gives true. The jitter is read
    // from the spin box, so this must come after its setValue.
    const bool sizeActive = part->GetSizeControl() != 0 || f.sizeJitter.spin->value() > 0;
    ApplyShapeMinimum(f.minSize, sizeActive);
    part->SetMinimumSizeEnabled(sizeActive);
    const bool roundnessActive = part->GetRoundnessControl() != 0 || f.roundnessJitter.spin->value() > 0;
    ApplyShapeMinimum(f.minRoundness, roundnessActive);
    part->SetMinimumRoundnessEnabled(roundnessActive);
    // Sent while the handlers are still cut, so a listener that changes these widgets does not
    // cause a write to the brush.
    emit EnabledDynamics(part->IsEnabled());
    ConnectData();
}

void VLShapeDynamics::OnSizeJitterChanged(int value)
{
    auto* part = CurrentPart<IBrushShapeDynamics>();
    if (!part)
        return;
    part->SetSizeJitter(value);
    // The same rule as on loading, with the new jitter taken from value and the control from its
    // list.
    const bool active = m_form->controlSize.combo->currentIndex() != 0 || value > 0;
    ApplyShapeMinimum(m_form->minSize, active);
    part->SetMinimumSizeEnabled(active);
    // Read after the part was told that the minimum is in force. If the number differs from the
    // one shown, the spin box runs OnMinSizeChanged, which stores it and announces once before the
    // Announce below. While inactive, the box keeps its old number.
    if (active)
        m_form->minSize.spin->setValue(static_cast<int>(part->GetMinimumSize(false)));
    Announce();
}

// Mirrors OnSizeJitterChanged: index is the new control, and the jitter comes from its spin box.
// Going to index 0 with a jitter of 0 turns the minimum off.
void VLShapeDynamics::OnControlSizeChanged(int index)
{
    auto* part = CurrentPart<IBrushShapeDynamics>();
    if (!part)
        return;
    const bool active = index != 0 || m_form->sizeJitter.spin->value() > 0;
    ApplyShapeMinimum(m_form->minSize, active);
    part->SetMinimumSizeEnabled(active);
    if (active)
        m_form->minSize.spin->setValue(static_cast<int>(part->GetMinimumSize(false)));
    part->SetSizeControl(index);
    Announce();
}

// Also runs when a jitter or control handler reloads the spin box with a different number, not
// only on an edit by the user.
void VLShapeDynamics::OnMinSizeChanged(int value)
{
    if (auto* part = CurrentPart<IBrushShapeDynamics>()) {
        part->SetMinimumSize(value);
        Announce();
    }
}

// Angle has no minimum, so neither this handler nor the one for its control has another row to
// update.
void VLShapeDynamics::OnAngleJitterChanged(int value)
{
    if (auto* part = CurrentPart<IBrushShapeDynamics>()) {
        part->SetAngleJitter(value);
        Announce();
    }
}

void VLShapeDynamics::OnControlAngleChanged(int index)
{
    if (auto* part = CurrentPart<IBrushShapeDynamics>()) {
        part->SetAngleControl(index);
        Announce();
    }
}

void VLShapeDynamics::OnRoundnessJitterChanged(int value)
{
    auto* part = CurrentPart<IBrushShapeDynamics>();
    if (!part)
        return;
    part->SetRoundnessJitter(value);
    const bool active = m_form->controlRoundness.combo->currentIndex() != 0 || value > 0;
    ApplyShapeMinimum(m_form->minRoundness, active);
    part->SetMinimumRoundnessEnabled(active);
    if (active)
        m_form->minRoundness.spin->setValue(part->GetMinimumRoundness(false));
    Announce();
}

void VLShapeDynamics::OnControlRoundnessChanged(int index)
{
    auto* part = CurrentPart<IBrushShapeDynamics>();
    if (!part)
        return;
    // Going to index 0 does not by itself end the minimum: with a roundness jitter of 10 it stays
    // in force, with 0 it is switched off.
    const bool active = index != 0 || m_form->roundnessJitter.spin->value() > 0;
    ApplyShapeMinimum(m_form->minRoundness, active);
    part->SetMinimumRoundnessEnabled(active);
    if (active)
        m_form->minRoundness.spin->setValue(part->GetMinimumRoundness(false));
    part->SetRoundnessControl(index);
    Announce();
}

void VLShapeDynamics::OnMinRoundnessChanged(int value)
{
    if (auto* part = CurrentPart<IBrushShapeDynamics>()) {
        part->SetMinimumRoundness(value);
        Announce();
    }
}
