/*
 * Shows a JPEG settings record in the page's controls and builds a new record from them on
 * request. The byte-block methods go through the same pair, GetSettings and SetSettings. Since the
 * fast integer button also stands for a record without a method, m_methodShownOnly remembers which
 * of the two it means; SetSettings sets it, a choice by the user clears it, and GetDCTMethod reads
 * it.
 */
#include "VLJPEGCompressionWidget.h"

#include "VLWriterForms_p.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

VLJPEGCompressionWidget::VLJPEGCompressionWidget(QWidget* parent, Qt::WindowFlags flags)
    : VLFormatCompressionWidget(parent, flags)
    , m_basic(new VLWriterForms::WriterJPEGBasic)
    , m_advanced(new VLWriterForms::WriterJPEGAdvanced)
{
    m_basic->setupUi(GetGeneralArea());
    m_advanced->setupUi(GetAdvancedArea());
    VLWriterForms::Link(m_basic->m_pQualitySlider, m_basic->m_pQualitySpinBox);
    // The footer stays hidden unless a host fills it, as the option dialogs do.
    if (GetFooterArea())
        GetFooterArea()->hide();
    // A method the user picks (by the mouse or the keys) is theirs, the one
    // that stood for a record without a method too.
    connect(m_advanced->m_pDCTGroup, QOverload<QAbstractButton*, bool>::of(&QButtonGroup::buttonToggled), this,
            [this](QAbstractButton*, bool checked) {
                // The group reports the button being released as well as the one being checked,
                // and just the latter is a choice. Checks made by SetSettings are left out through
                // m_settingMethod.
                if (checked && !m_settingMethod)
                    m_methodShownOnly = false;
            });
    // Clicking the fast button while it is already checked toggles nothing, so the click itself
    // has to count as choosing it.
    connect(m_advanced->m_pDCTGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            [this] { m_methodShownOnly = false; });
    SetSettings(VLJPEGCompressionSettings());
}

VLJPEGCompressionWidget::~VLJPEGCompressionWidget()
{
    delete m_basic;
    delete m_advanced;
}

int VLJPEGCompressionWidget::GetDCTMethod() const
{
    // Must come before the plain test of the fast button. A record with method 3 checks that
    // button and reads back 3; after the user clicks it, the result is 1.
    if (m_methodShownOnly && m_advanced->m_pFastDCTRadioButton->isChecked())
        return VLJPEGCompressionSettings::NoMethod;
    if (m_advanced->m_pIntDCTRadioButton->isChecked())
        return VLJPEGCompressionSettings::IntegerMethod;
    if (m_advanced->m_pFastDCTRadioButton->isChecked())
        return VLJPEGCompressionSettings::FastIntegerMethod;
    if (m_advanced->m_pFloatDCTRadioButton->isChecked())
        return VLJPEGCompressionSettings::FloatMethod;
    return VLJPEGCompressionSettings::NoMethod;
}

VLJPEGCompressionSettings VLJPEGCompressionWidget::GetSettings() const
{
    VLJPEGCompressionSettings settings;
    // Just the slider is read, so the spin box counts through its link to the slider.
    settings.m_quality = m_basic->m_pQualitySlider->value();
    settings.m_reserved = 0;
    settings.m_progressive = m_basic->m_pProgressiveJPEGCheckBox->isChecked();
    settings.m_optimizeHuffman = m_advanced->m_pOptimizeHuffmanCheckBox->isChecked();
    settings.m_dctMethod = GetDCTMethod();
    return settings;
}

void VLJPEGCompressionWidget::SetSettings(const VLJPEGCompressionSettings& settings)
{
    // The slider limits the value to its own range, so a quality outside it reads back changed.
    m_basic->m_pQualitySlider->setValue(settings.m_quality);
    m_basic->m_pProgressiveJPEGCheckBox->setChecked(settings.m_progressive);
    m_advanced->m_pOptimizeHuffmanCheckBox->setChecked(settings.m_optimizeHuffman);
    QRadioButton* method = nullptr;
    switch (settings.m_dctMethod) {
    case VLJPEGCompressionSettings::IntegerMethod:
        method = m_advanced->m_pIntDCTRadioButton;
        break;
    case VLJPEGCompressionSettings::FastIntegerMethod:
        method = m_advanced->m_pFastDCTRadioButton;
        break;
    case VLJPEGCompressionSettings::FloatMethod:
        method = m_advanced->m_pFloatDCTRadioButton;
        break;
    default:
        // Written with the fastest method, which is the fast integer one.
        method = m_advanced->m_pFastDCTRadioButton;
        break;
    }
    // setChecked emits the toggle before it returns, so the flag needs to be up just for this
    // call.
    m_settingMethod = true;
    method->setChecked(true);
    m_settingMethod = false;
    // Set last, from the record and not from the button: methods 0 to 2 give false, while 3, -1 or
    // 7 give true and read back as NoMethod.
    m_methodShownOnly = settings.m_dctMethod < VLJPEGCompressionSettings::IntegerMethod
                        || settings.m_dctMethod > VLJPEGCompressionSettings::FloatMethod;
}

QByteArray VLJPEGCompressionWidget::SerializeSettings() const
{
    return GetSettings().Serialize();
}

void VLJPEGCompressionWidget::RestoreSettings(const QByteArray& data)
{
    // An empty or foreign block leaves this record at its defaults, so the controls are reset and
    // keep nothing from before.
    VLJPEGCompressionSettings settings;
    settings.Restore(data);
    SetSettings(settings);
}
