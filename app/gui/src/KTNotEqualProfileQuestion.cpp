/*
 * Asks what to do with an image whose embedded profile differs from the working one: keep it,
 * assign the working profile or assign another. The shared private object holds the widgets and
 * the profile lists, and the getters translate the radio buttons into an action, a profile ID and
 * a convert flag. If the user asks not to be asked again, OnAccept stores the answer as the
 * application's policy.
 */
#include "KTNotEqualProfileQuestion.h"

#include "KTProfileQuestion_p.h"

#include <VLApplication.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

KTNotEqualProfileQuestion::KTNotEqualProfileQuestion(const VLCMSProfile& imageProfile, QWidget* parent)
    : KTDialog(parent), d(new KTProfileQuestionPrivate(this, "NotEqualProfileDialog"))
{
    m_keepEmbedded = d->AddChoice("m_pKeepEmbedded", "Keep the embedded profile:  [profileName]");
    m_assignWorking = d->AddChoice("m_pAssignWorkingProfile", "Assign the working profile:  [profileName]");
    m_assignCustom = d->AddChoice("m_pAssignCustom", "Assign another profile:", true);
    d->AddConvert(21, 15);
    m_keepEmbedded->setChecked(false);
    // No answer is preselected, so OK stays off until a button is toggled.
    d->m_pOk->setEnabled(false);
    for (QRadioButton* choice : {m_keepEmbedded, m_assignWorking, m_assignCustom}) {
        // On a switch between exclusive buttons Qt reports the old one's false before the new
        // one's true, so OK ends up enabled.
        connect(choice, &QRadioButton::toggled, d->m_pOk, &QWidget::setEnabled);
        connect(choice, &QRadioButton::toggled, this, &KTNotEqualProfileQuestion::OnActionToggled);
    }
    // Keeping the embedded profile assigns nothing, so there is nothing to convert into.
    connect(m_keepEmbedded, &QRadioButton::toggled, d->m_pConvertIntoAssigned, &QWidget::setDisabled);
    // A custom profile cannot be remembered: OnAccept has no policy to store for it.
    connect(m_assignCustom, &QRadioButton::toggled, d->m_pDontAsk, &QWidget::setDisabled);
    connect(this, &KTDialog::Accepted, this, &KTNotEqualProfileQuestion::OnAccept);
    d->FillProfiles(&imageProfile, m_keepEmbedded, {m_assignWorking});
    d->Finish("Color profile mismatch",
              "Image \"[fileName]\" has an embedded color profile that doesn't match the working profile.");
}

KTNotEqualProfileQuestion::~KTNotEqualProfileQuestion()
{
    delete d;
}

void KTNotEqualProfileQuestion::SetFileName(const QString& fileName)
{
    d->SetFileName(fileName);
}

int KTNotEqualProfileQuestion::GetAction() const
{
    if (m_keepEmbedded->isChecked())
        return KeepEmbedded;
    // Before any choice this yields AssignCustom, so the result means something only once a button
    // is checked.
    return m_assignWorking->isChecked() ? AssignWorking : AssignCustom;
}

int KTNotEqualProfileQuestion::GetCustomProfileID() const
{
    return m_assignCustom->isChecked() ? d->ChosenProfile() : -1;
}

bool KTNotEqualProfileQuestion::NeedConverting() const
{
    // The box can stay ticked while it is disabled, so the embedded choice is tested as well.
    return !m_keepEmbedded->isChecked() && d->m_pConvertIntoAssigned->isChecked();
}

// Assigning as the first choice does not toggle the embedded button, so that button's connection
// alone would not enable the box.
void KTNotEqualProfileQuestion::OnActionToggled(bool)
{
    // The first choice decides the box once; the form's own connection
    // follows the embedded choice from then on.
    d->m_pConvertIntoAssigned->setEnabled(!m_keepEmbedded->isChecked());
    for (QRadioButton* choice : {m_keepEmbedded, m_assignWorking, m_assignCustom})
        disconnect(choice, &QRadioButton::toggled, this, &KTNotEqualProfileQuestion::OnActionToggled);
}

void KTNotEqualProfileQuestion::OnAccept()
{
    // A tick left in a disabled box does not count.
    if (!d->m_pDontAsk->isEnabled() || !d->m_pDontAsk->isChecked())
        return;
    switch (GetAction()) {
    case KeepEmbedded:
        VLApplication::SetColorManagementNotEqualPolicy(VLApplication::NotEqualKeep);
        break;
    case AssignWorking:
        VLApplication::SetColorManagementNotEqualPolicy(d->m_pConvertIntoAssigned->isChecked()
                                                            ? VLApplication::NotEqualAssignAndConvert
                                                            : VLApplication::NotEqualAssign);
        break;
    default:
        break;
    }
}
