/*
 * Asks which profile an image in a non-RGB colour space is converted to: the working one or
 * another from a list. KTProfileQuestionPrivate builds the shared parts of the dialog, and
 * GetAction and GetCustomProfileID report the choice.
 */
#include "KTConvertColorSpaceQuestion.h"

#include "KTProfileQuestion_p.h"

#include <VLApplication.h>

#include <QCheckBox>
#include <QRadioButton>

KTConvertColorSpaceQuestion::KTConvertColorSpaceQuestion(const VLCMSProfile& imageProfile, QWidget* parent)
    : KTDialog(parent), d(new KTProfileQuestionPrivate(this, "ConvertColorSpaceDialog"))
{
    m_keepEmbedded = d->AddChoice("m_pKeepEmbedded", "Keep the embedded profile:  [profileName]");
    m_convertWorking = d->AddChoice("m_pConvertIntoWorking", "Convert to the working profile:  [profileName]");
    m_convertCustom = d->AddChoice("m_pConvertIntoCustom", "Convert to another profile:", true);
    // This choice is visible but cannot be picked, so GetAction needs to tell only two outcomes
    // apart.
    m_keepEmbedded->setEnabled(false);
    m_keepEmbedded->setChecked(false);
    m_convertWorking->setChecked(true);
    // The stored policy can say "convert" but names no profile, so a custom choice cannot be
    // remembered.
    connect(m_convertCustom, &QRadioButton::toggled, d->m_pDontAsk, &QWidget::setDisabled);
    connect(this, &KTDialog::Accepted, this, &KTConvertColorSpaceQuestion::OnAccept);
    d->FillProfiles(&imageProfile, m_keepEmbedded, {m_convertWorking});
    d->Finish("Color space mismatch", "Image \"[fileName]\" stored in non RGB color space data format.");
}

KTConvertColorSpaceQuestion::~KTConvertColorSpaceQuestion()
{
    delete d;
}

void KTConvertColorSpaceQuestion::SetFileName(const QString& fileName)
{
    d->SetFileName(fileName);
}

int KTConvertColorSpaceQuestion::GetAction() const
{
    return m_convertWorking->isChecked() ? ConvertWorking : ConvertCustom;
}

// Returns -1 when the working profile is chosen.
int KTConvertColorSpaceQuestion::GetCustomProfileID() const
{
    return m_convertWorking->isChecked() ? -1 : d->ChosenProfile();
}

void KTConvertColorSpaceQuestion::OnAccept()
{
    // A disabled box can still be checked: tick it, then pick the custom profile, and isChecked()
    // stays true.
    if (d->m_pDontAsk->isEnabled() && d->m_pDontAsk->isChecked() && GetAction() == ConvertWorking)
        VLApplication::SetColorManagementColorSpaceMismatchPolicy(VLApplication::MismatchConvert);
}
