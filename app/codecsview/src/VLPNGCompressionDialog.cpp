/*
 * Wraps the PNG options widget in a dialog: settings pass directly between caller and widget, and
 * the shared parts supply the footer, the state of the check box and the notice on its first
 * toggle.
 */
#include "VLPNGCompressionDialog.h"

#include "VLPNGCompressionWidget.h"
#include "VLCompressionDialogParts_p.h"

#include <QCheckBox>

VLPNGCompressionDialog::VLPNGCompressionDialog(QWidget* parent)
    : KTDialog(parent), m_widget(nullptr), m_parts(new VLCompressionDialogParts)
{
    // The cast relies on the function passed in creating a PNG widget, which gets the content area
    // as its parent.
    m_widget = static_cast<VLPNGCompressionWidget*>(
        m_parts->Build(this, [](QWidget* content) { return new VLPNGCompressionWidget(content); }));
    connect(m_parts->DontShowBox(), &QCheckBox::toggled, this, &VLPNGCompressionDialog::OnDontShowToggled);
}

VLPNGCompressionDialog::~VLPNGCompressionDialog()
{
    // The parts are created without a parent, so they are deleted here.
    delete m_parts;
}

VLPNGCompressionSettings VLPNGCompressionDialog::GetSettings() const
{
    return m_widget->GetSettings();
}

void VLPNGCompressionDialog::SetSettings(const VLPNGCompressionSettings& settings)
{
    m_widget->SetSettings(settings);
}

bool VLPNGCompressionDialog::DontShowSettings() const
{
    return m_parts->DontShow();
}

void VLPNGCompressionDialog::OnDontShowToggled(bool)
{
    m_parts->ShowNoticeOnce("VLPNGCompressionDialog");
}
