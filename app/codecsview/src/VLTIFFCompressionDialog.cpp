/*
 * Puts a TIFF settings widget into a dialog whose common parts come from VLCompressionDialogParts,
 * and passes settings straight through to that widget.
 */
#include "VLTIFFCompressionDialog.h"

#include "VLTIFFCompressionWidget.h"
#include "VLCompressionDialogParts_p.h"

#include <QCheckBox>

VLTIFFCompressionDialog::VLTIFFCompressionDialog(QWidget* parent)
    : KTDialog(parent), m_widget(nullptr), m_parts(new VLCompressionDialogParts)
{
    // The cast relies on Build returning the very widget that the lambda creates. A different one
    // would make every later call through m_widget invalid.
    m_widget = static_cast<VLTIFFCompressionWidget*>(
        m_parts->Build(this, [](QWidget* content) { return new VLTIFFCompressionWidget(content); }));
    connect(m_parts->DontShowBox(), &QCheckBox::toggled, this, &VLTIFFCompressionDialog::OnDontShowToggled);
}

VLTIFFCompressionDialog::~VLTIFFCompressionDialog()
{
    delete m_parts;
}

VLTIFFCompressionSettings VLTIFFCompressionDialog::GetSettings() const
{
    return m_widget->GetSettings();
}

void VLTIFFCompressionDialog::SetSettings(const VLTIFFCompressionSettings& settings)
{
    m_widget->SetSettings(settings);
}

bool VLTIFFCompressionDialog::DontShowSettings() const
{
    return m_parts->DontShow();
}

void VLTIFFCompressionDialog::OnDontShowToggled(bool)
{
    m_parts->ShowNoticeOnce("VLTIFFCompressionDialog");
}
