/*
 * Asks whether to keep the working profile or assign another to an image whose embedded profile
 * matches it. KTProfileQuestionPrivate builds the choices and the profile list, and the getters
 * report the choice from the state of the buttons.
 */
#include "KTEqualProfileQuestion.h"

#include "KTProfileQuestion_p.h"

#include <VLApplication.h>

#include <QCheckBox>
#include <QRadioButton>

KTEqualProfileQuestion::KTEqualProfileQuestion(QWidget* parent)
    : KTDialog(parent), d(new KTProfileQuestionPrivate(this, "EqualProfileDialog"))
{
    m_keepWorking = d->AddChoice("m_pKeepWorkingProfile", "Keep the working profile:  [profileName]");
    m_assignCustom = d->AddChoice("m_pAssignCustom", "Assign another profile:", true);
    d->AddConvert(24, 20);
    m_keepWorking->setChecked(true);
    connect(m_keepWorking, &QRadioButton::toggled, d->m_pDontAsk, &QWidget::setEnabled);
    connect(m_assignCustom, &QRadioButton::toggled, d->m_pConvertIntoAssigned, &QWidget::setEnabled);
    connect(this, &KTDialog::Accepted, this, &KTEqualProfileQuestion::OnAccept);
    d->FillProfiles(nullptr, nullptr, {m_keepWorking});
    d->Finish("Color profile match",
              "Image \"[fileName]\" has an embedded color profile that matches the working profile.");
}

KTEqualProfileQuestion::~KTEqualProfileQuestion()
{
    delete d;
}

void KTEqualProfileQuestion::SetFileName(const QString& fileName)
{
    d->SetFileName(fileName);
}

int KTEqualProfileQuestion::GetAction() const
{
    return m_keepWorking->isChecked() ? KeepWorking : AssignCustom;
}

// Gives -1 while the working profile is kept, so a profile picked before switching back is not
// reported.
int KTEqualProfileQuestion::GetCustomProfileID() const
{
    return m_keepWorking->isChecked() ? -1 : d->ChosenProfile();
}

bool KTEqualProfileQuestion::NeedConverting() const
{
    return !m_keepWorking->isChecked() && d->m_pConvertIntoAssigned->isChecked();
}

void KTEqualProfileQuestion::OnAccept()
{
    // The box is enabled and disabled along with the keep choice; testing isEnabled ignores a tick
    // left from before the user switched to assigning.
    if (d->m_pDontAsk->isEnabled() && d->m_pDontAsk->isChecked())
        VLApplication::SetColorManagementEqualPolicy(VLApplication::EqualDoNotAsk);
}
