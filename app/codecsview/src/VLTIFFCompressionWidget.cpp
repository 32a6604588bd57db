/*
 * Shows the TIFF write options as a form and converts between its buttons and
 * VLTIFFCompressionSettings. Saving and restoring go through the same conversion, so the byte
 * format stays inside the settings class.
 */
#include "VLTIFFCompressionWidget.h"

#include "VLWriterForms_p.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>

VLTIFFCompressionWidget::VLTIFFCompressionWidget(QWidget* parent, Qt::WindowFlags flags)
    : VLFormatCompressionWidget(parent, flags), m_form(new VLWriterForms::WriterTIFFBasic)
{
    m_form->setupUi(GetGeneralArea());
    // The hidden colour choices go with GetColorSpace, which answers RGBSpace whichever button is
    // checked.
    m_form->m_pGrayScale->hide();
    m_form->m_pCMYK->hide();
    // The base class may give no state button, hence the null test.
    if (GetStateButton())
        GetStateButton()->hide();
}

VLTIFFCompressionWidget::~VLTIFFCompressionWidget()
{
    delete m_form;
}

int VLTIFFCompressionWidget::GetColorSpace() const
{
    return VLTIFFCompressionSettings::RGBSpace;
}

int VLTIFFCompressionWidget::GetCompressionMethod() const
{
    if (m_form->m_pUncompressed->isChecked())
        return VLTIFFCompressionSettings::NoCompression;
    if (m_form->m_pPackBits->isChecked())
        return VLTIFFCompressionSettings::PackBitsCompression;
    // LZW is the answer when neither of the other two buttons is checked.
    return VLTIFFCompressionSettings::LZWCompression;
}

VLTIFFCompressionSettings VLTIFFCompressionWidget::GetSettings() const
{
    VLTIFFCompressionSettings settings;
    settings.m_compression = GetCompressionMethod();
    settings.m_colorSpace = GetColorSpace();
    settings.m_embedICCProfile = m_form->m_pICCProfile->isChecked();
    return settings;
}

void VLTIFFCompressionWidget::SetSettings(const VLTIFFCompressionSettings& settings)
{
    // The stored value is the index here, so the order must match the colour space constants. A
    // value outside 0 to 2 leaves the current choice alone.
    QRadioButton* const spaces[] = {m_form->m_pGrayScale, m_form->m_pRGB8Bit, m_form->m_pCMYK};
    if (settings.m_colorSpace >= 0 && settings.m_colorSpace < 3)
        spaces[settings.m_colorSpace]->setChecked(true);
    QRadioButton* const compressions[] = {m_form->m_pUncompressed, m_form->m_pPackBits, m_form->m_pLZW};
    if (settings.m_compression >= 0 && settings.m_compression < 3)
        compressions[settings.m_compression]->setChecked(true);
    m_form->m_pICCProfile->setChecked(settings.m_embedICCProfile);
}

QByteArray VLTIFFCompressionWidget::SerializeSettings() const
{
    return GetSettings().Serialize();
}

void VLTIFFCompressionWidget::RestoreSettings(const QByteArray& data)
{
    VLTIFFCompressionSettings settings;
    // Empty or rejected data gives the default settings, so the form is then reset rather than
    // left as it was.
    settings.Restore(data);
    SetSettings(settings);
}
