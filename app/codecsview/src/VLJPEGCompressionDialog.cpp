/*
 * Wraps the JPEG options widget in a dialog: settings go straight to and from the widget, while
 * the check box and its notice are left to the shared parts, which must be built before either is
 * used.
 */
#include "VLJPEGCompressionDialog.h"

#include "VLJPEGCompressionWidget.h"
#include "VLCompressionDialogParts_p.h"

#include <QCheckBox>

VLJPEGCompressionDialog::VLJPEGCompressionDialog(QWidget* parent)
    : KTDialog(parent), m_widget(nullptr), m_parts(new VLCompressionDialogParts)
{
    // Build returns the base type; the cast holds because the function passed in creates exactly
    // this widget.
    m_widget = static_cast<VLJPEGCompressionWidget*>(
        m_parts->Build(this, [](QWidget* content) { return new VLJPEGCompressionWidget(content); }));
    // Connected after Build, which sets up the footer holding the box.
    connect(m_parts->DontShowBox(), &QCheckBox::toggled, this, &VLJPEGCompressionDialog::OnDontShowToggled);
}

VLJPEGCompressionDialog::~VLJPEGCompressionDialog()
{
    delete m_parts;
}

VLJPEGCompressionSettings VLJPEGCompressionDialog::GetSettings() const
{
    return m_widget->GetSettings();
}

void VLJPEGCompressionDialog::SetSettings(const VLJPEGCompressionSettings& settings)
{
    m_widget->SetSettings(settings);
}

bool VLJPEGCompressionDialog::DontShowSettings() const
{
    return m_parts->DontShow();
}

void VLJPEGCompressionDialog::OnDontShowToggled(bool)
{
    m_parts->ShowNoticeOnce("VLJPEGCompressionDialog");
}
