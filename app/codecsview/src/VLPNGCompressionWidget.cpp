/*
 * Edits PNG export options through two generated forms, one in the general area and one in the
 * advanced area. GetSettings and SetSettings translate between the widgets and a
 * VLPNGCompressionSettings value. SerializeSettings and RestoreSettings go through that same pair,
 * so a new option has to be added to both to survive being saved and restored.
 */
#include "VLPNGCompressionWidget.h"

#include "VLWriterForms_p.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

VLPNGCompressionWidget::VLPNGCompressionWidget(QWidget* parent, Qt::WindowFlags flags)
    : VLFormatCompressionWidget(parent, flags)
    , m_basic(new VLWriterForms::WriterPNGBasic)
    , m_advanced(new VLWriterForms::WriterPNGAdvanced)
{
    m_basic->setupUi(GetGeneralArea());
    m_advanced->setupUi(GetAdvancedArea());
    VLWriterForms::Link(m_basic->m_pCompressionSlider, m_basic->m_pCompressionSpinBox);
    m_advanced->m_pGrayscale->hide();
    // The footer area is optional, so the pointer is tested before it is used.
    if (GetFooterArea())
        GetFooterArea()->hide();
}

VLPNGCompressionWidget::~VLPNGCompressionWidget()
{
    // The form structures are plain objects outside the widget tree, so they are deleted by hand;
    // the widgets they point to belong to the areas they were set up in.
    delete m_basic;
    delete m_advanced;
}

int VLPNGCompressionWidget::GetColorSpace() const
{
    // Greyscale is never offered, so never read back.
    return m_advanced->m_pRGB8bit->isChecked() ? VLPNGCompressionSettings::RGBColor
                                                : VLPNGCompressionSettings::RGBAColor;
}

VLPNGCompressionSettings VLPNGCompressionWidget::GetSettings() const
{
    VLPNGCompressionSettings settings;
    settings.m_compression = m_basic->m_pCompressionSpinBox->value();
    // The forms offer no choice for this, so it is the same for every export.
    settings.m_interlace = 0;
    settings.m_colorType = GetColorSpace();
    settings.m_embedICCProfile = m_advanced->m_pICCProfile->isChecked();
    return settings;
}

void VLPNGCompressionWidget::SetSettings(const VLPNGCompressionSettings& settings)
{
    m_basic->m_pCompressionSpinBox->setValue(settings.m_compression);
    switch (settings.m_colorType) {
    case VLPNGCompressionSettings::GrayscaleColor:
        m_advanced->m_pGrayscale->setChecked(true);
        break;
    case VLPNGCompressionSettings::RGBColor:
        m_advanced->m_pRGB8bit->setChecked(true);
        break;
    case VLPNGCompressionSettings::RGBAColor:
        m_advanced->m_pRGBA8bit->setChecked(true);
        break;
    // An unknown colour type leaves the current choice standing.
    default:
        break;
    }
    m_advanced->m_pICCProfile->setChecked(settings.m_embedICCProfile);
}

QByteArray VLPNGCompressionWidget::SerializeSettings() const
{
    return GetSettings().Serialize();
}

void VLPNGCompressionWidget::RestoreSettings(const QByteArray& data)
{
    VLPNGCompressionSettings settings;
    settings.Restore(data);
    SetSettings(settings);
}
