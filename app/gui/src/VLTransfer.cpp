/*
 * Shows and edits the transfer part of a brush: jitter, dynamic control and minimum, once for
 * opacity and once for flow. ReadBrushData fills the rows with the handlers cut, and a later
 * change in a row is written to the current brush part and followed by Announce. Within each half
 * the control decides whether the minimum counts: index 0 switches the minimum off, any other
 * index switches it on. ApplyTransferMinimum keeps that rule for loading and for picking alike.
 */
#include "VLTransfer.h"

#include "VLBrushPageRows.h"

#include "IBrushTransfer.h"

#include <KTCommonComboBox.h>
#include <VLSlider.h>

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QSpinBox>

// The fields follow the page from top to bottom, with the flow half starting at the separator.
struct VLTransferForm
{
    VLBrushValueRow opacityJitter;
    VLBrushControlRow controlOpacity;
    VLBrushValueRow minOpacity;
    QFrame* separator = nullptr;
    VLBrushValueRow flowJitter;
    VLBrushControlRow controlFlow;
    VLBrushValueRow minFlow;
};

namespace {

const char kTransferContext[] = "Transfer";

// A minimum takes part only while its value is driven; the shown value is
// the brush's when it does, else what the row showed.
template <class Setter, class Getter>
void ApplyTransferMinimum(const VLBrushValueRow& row, bool active, Setter enable, Getter minimum)
{
    // With the control at 2 and a stored minimum of 25, the row is enabled and shows 25. Back at 0
    // it is greyed out and still shows 25, as the value isn't read again. The enable call writes
    // to the brush, so even loading sets the brush's minimum flag.
    row.spin->setEnabled(active);
    row.slider->setEnabled(active);
    enable(active);
    if (active)
        row.spin->setValue(static_cast<int>(minimum()));
}

} // namespace

VLTransfer::VLTransfer(QWidget* parent)
    : VLBrushPage(parent)
    , m_form(new VLTransferForm())
{
    QBoxLayout* column = VLBrushPageColumn(this, kTransferContext, 286, 367);
    VLTransferForm& f = *m_form;
    f.opacityJitter = VLAddBrushValueRow(column, this, kTransferContext,
                                         {"Opacity Jitter:", "m_pOpacityJitterSpn", "m_pOpacityJitterSldr", 0, 100, "%",
                                          "Set the opacity randomness"});
    f.controlOpacity = VLAddBrushControlRow(column, this, kTransferContext, "m_pControlOpacity",
                                            "Set the dynamic control for opacity");
    f.minOpacity = VLAddBrushValueRow(column, this, kTransferContext,
                                      {"Minimum:", "m_pMinOpacitySpn", "m_pMinOpacitySldr", 0, 100, "%",
                                       "Set the minimum brush opacity"});
    f.separator = VLAddBrushSeparator(column, this);
    f.flowJitter = VLAddBrushValueRow(column, this, kTransferContext,
                                      {"Flow Jitter:", "m_pFlowJitterSpn", "m_pFlowJitterSldr", 0, 100, "%",
                                       "Set the flow randomness"});
    f.controlFlow =
        VLAddBrushControlRow(column, this, kTransferContext, "m_pControlFlow", "Set the dynamic control for flow");
    f.minFlow = VLAddBrushValueRow(column, this, kTransferContext,
                                   {"Minimum:", "m_pMinFlowSpn", "m_pMinFlowSldr", 0, 100, "%",
                                    "Set the minimum brush flow"});
    VLEndBrushPageColumn(column);
    ConnectData();
}

VLTransfer::~VLTransfer()
{
    // Frees the holder alone; the widgets were created with the page as their parent and go with
    // it.
    delete m_form;
}

void VLTransfer::ConnectData()
{
    const auto changed = qOverload<int>(&QSpinBox::valueChanged);
    const auto picked = qOverload<int>(&QComboBox::currentIndexChanged);
    VLTransferForm& f = *m_form;
    connect(f.opacityJitter.spin, changed, this, &VLTransfer::OnOpacityJitterChanged);
    connect(f.controlOpacity.combo, picked, this, &VLTransfer::OnControlOpacityChanged);
    connect(f.minOpacity.spin, changed, this, &VLTransfer::OnMinimumOpacityChanged);
    connect(f.flowJitter.spin, changed, this, &VLTransfer::OnFlowJitterChanged);
    connect(f.controlFlow.combo, picked, this, &VLTransfer::OnControlFlowChanged);
    connect(f.minFlow.spin, changed, this, &VLTransfer::OnMinimumFlowChanged);
}

// Must name the same senders as ConnectData. One left out would still write to the brush while
// ReadBrushData fills the rows, and would be linked twice afterwards.
void VLTransfer::DisconnectData()
{
    VLTransferForm& f = *m_form;
    VLCutBrushHandlers({f.opacityJitter.spin, f.controlOpacity.combo, f.minOpacity.spin, f.flowJitter.spin,
                        f.controlFlow.combo, f.minFlow.spin},
                       this);
}

void VLTransfer::SetEnabled(bool enabled)
{
    EnablePart<IBrushTransfer>(enabled);
}

void VLTransfer::SetFlowVisibility(bool visible)
{
    VLTransferForm& f = *m_form;
    // Covers the whole flow half with its separator; a widget added to that half must be listed
    // here too. The casts give the braced list a single element type. Hidden rows keep their
    // values and links.
    for (QWidget* widget : {static_cast<QWidget*>(f.separator), static_cast<QWidget*>(f.flowJitter.label),
                            static_cast<QWidget*>(f.flowJitter.spin), static_cast<QWidget*>(f.flowJitter.slider),
                            static_cast<QWidget*>(f.controlFlow.label), static_cast<QWidget*>(f.controlFlow.combo),
                            static_cast<QWidget*>(f.minFlow.label), static_cast<QWidget*>(f.minFlow.spin),
                            static_cast<QWidget*>(f.minFlow.slider)})
        widget->setVisible(visible);
}

void VLTransfer::ReadBrushData(IBrush* brush)
{
    // The cast gives null for a null brush as well as for one without a transfer part, and the
    // page then stays as it was.
    auto* part = dynamic_cast<IBrushTransfer*>(brush);
    if (!part)
        return;
    DisconnectData();
    VLTransferForm& f = *m_form;
    f.opacityJitter.spin->setValue(part->GetOpacityJitter(true));
    f.controlOpacity.combo->setCurrentIndex(part->GetOpacityControl());
    // The combo's handler is cut, so setting its index doesn't update the minimum row, and that is
    // done here by hand. The lambdas hold a bare pointer to the part, which is fine because they
    // are used up within the call.
    ApplyTransferMinimum(
        f.minOpacity, part->GetOpacityControl() != 0, [part](bool on) { part->SetMinimumOpacityEnabled(on); },
        [part] { return part->GetMinimumOpacity(false); });
    f.flowJitter.spin->setValue(part->GetFlowJitter(true));
    f.controlFlow.combo->setCurrentIndex(part->GetFlowControl());
    ApplyTransferMinimum(
        f.minFlow, part->GetFlowControl() != 0, [part](bool on) { part->SetMinimumFlowEnabled(on); },
        [part] { return part->GetMinimumFlow(false); });
    emit EnabledDynamics(part->IsEnabled());
    ConnectData();
}

void VLTransfer::OnOpacityJitterChanged(int value)
{
    if (auto* part = CurrentPart<IBrushTransfer>()) {
        part->SetOpacityJitter(value);
        Announce();
    }
}

void VLTransfer::OnControlOpacityChanged(int index)
{
    auto* part = CurrentPart<IBrushTransfer>();
    if (!part)
        return;
    // The handlers are live here, unlike in ReadBrushData. If the stored minimum differs from the
    // number shown, setting the box runs OnMinimumOpacityChanged, which writes the value back and
    // announces once before the new control is stored. The Announce at the end therefore has to
    // stay last, so listeners also hear of the finished state.
    ApplyTransferMinimum(
        m_form->minOpacity, index != 0, [part](bool on) { part->SetMinimumOpacityEnabled(on); },
        [part] { return part->GetMinimumOpacity(false); });
    part->SetOpacityControl(index);
    Announce();
}

void VLTransfer::OnMinimumOpacityChanged(int value)
{
    if (auto* part = CurrentPart<IBrushTransfer>()) {
        part->SetMinimumOpacity(value);
        Announce();
    }
}

void VLTransfer::OnFlowJitterChanged(int value)
{
    if (auto* part = CurrentPart<IBrushTransfer>()) {
        part->SetFlowJitter(value);
        Announce();
    }
}

// Works as OnControlOpacityChanged does, with the flow row: going from 0 to 1 enables the minimum
// and fetches it from the brush, and going back to 0 disables it.
void VLTransfer::OnControlFlowChanged(int index)
{
    auto* part = CurrentPart<IBrushTransfer>();
    if (!part)
        return;
    ApplyTransferMinimum(
        m_form->minFlow, index != 0, [part](bool on) { part->SetMinimumFlowEnabled(on); },
        [part] { return part->GetMinimumFlow(false); });
    part->SetFlowControl(index);
    Announce();
}

void VLTransfer::OnMinimumFlowChanged(int value)
{
    if (auto* part = CurrentPart<IBrushTransfer>()) {
        part->SetMinimumFlow(value);
        Announce();
    }
}
