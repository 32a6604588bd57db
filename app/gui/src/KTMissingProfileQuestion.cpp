#include "KTMissingProfileQuestion.h"

#include "KTProfileQuestion_p.h"

#include <VLApplication.h>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

KTMissingProfileQuestion::KTMissingProfileQuestion(QWidget* parent)
    : KTDialog(parent), d(new KTProfileQuestionPrivate(this, "MissingProfileDialog"))
{
    m_assignWorking = d->AddChoice("m_pAssignWorking", "Assign the working profile:  [profileName]");
    m_assignCustom = d->AddChoice("m_pAssignCustom", "Assign another profile:", true);
    m_assignWorking->setChecked(true);
    connect(m_assignCustom, &QRadioButton::toggled, d->m_pDontAsk, &QWidget::setDisabled);
    connect(this, &KTDialog::Accepted, this, &KTMissingProfileQuestion::OnAccept);
    // A picture without a profile may take any of them; the list starts on
    // the working one, as the first entry (often a log or wide-gamut space)
    // is seldom what such a picture was made in.
    d->FillProfiles(nullptr, nullptr, {m_assignWorking}, true);
    d->Finish("Missing color profile", "Image \"[fileName]\" doesn't have an embedded color profile.");
}

KTMissingProfileQuestion::~KTMissingProfileQuestion()
{
    delete d;
}

void KTMissingProfileQuestion::SetProfileUnreadable()
{
    d->m_pMainMessage->setText(
        d->Tr("The color profile embedded in image \"[fileName]\" is damaged or does not fit the image; it is left "
              "out."));
}

void KTMissingProfileQuestion::SetFileName(const QString& fileName)
{
    d->SetFileName(fileName);
}

int KTMissingProfileQuestion::GetAction() const
{
    return m_assignWorking->isChecked() ? AssignWorking : AssignCustom;
}

int KTMissingProfileQuestion::GetCustomProfileID() const
{
    return m_assignWorking->isChecked() ? -1 : d->ChosenProfile();
}

void KTMissingProfileQuestion::OnAccept()
{
    if (d->m_pDontAsk->isEnabled() && d->m_pDontAsk->isChecked())
        VLApplication::SetColorManagementMissingPolicy(VLApplication::MissingDoNotAsk);
}
