/*
 * Shows the colour profile preferences and carries them between the widgets and the program's
 * settings. The constructor builds the widgets, then lists the RGB profiles, then reads the stored
 * policies; the last two steps write into widgets that the first creates. Accept is the way back:
 * it stores the working profile, if one is selected, and then all four policies.
 */
#include "KTColorManagementSettings.h"

#include "KTColorManagementSettings_p.h"

#include "KTCommonComboBox.h"
#include "VLApplication.h"
#include "VLCMSManager.h"
#include "VLCMSProfile.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The margins every group of the page keeps above and below its choices.
constexpr int kGroupTop = 15;
constexpr int kGroupBottom = 9;

// The font is changed on a copy, so it has to be set on the label again to take effect.
QLabel* BoldLabel(const KTPreferenceForm& form, QWidget* parent, const char* name, const char* text)
{
    auto* label = form.Make<QLabel>(parent, name, text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

KTColorManagementSettings::Private::Private(KTColorManagementSettings* owner)
    : q(owner)
    , form(owner, "ColorManagementSettings", "Color Management")
{
}

// Sets a default choice in both radio groups before any stored value is read, because ReadPolicies
// leaves a group untouched when its value matches no case.
void KTColorManagementSettings::Private::BuildForm()
{
    auto* grid = new QGridLayout(q);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setVerticalSpacing(9);
    // Choices are added later through the returned box's layout(), so the box must come back with
    // the rows already installed as its layout.
    const auto group = [this](const char* name, const char* title) {
        auto* rows = new QVBoxLayout;
        return form.Group(q, name, title, rows, kGroupTop, kGroupBottom);
    };

    label_2 = BoldLabel(form, q, "label_2", "Actions on opening images:");

    groupBox = group("groupBox", "Image without a color profile");
    m_pMissignAsk = form.Make<QCheckBox>(groupBox, "m_pMissignAsk", "Ask ");
    groupBox->layout()->addWidget(m_pMissignAsk);

    groupBox_2 = group("groupBox_2", "Image with a color profile that matches the working profile");
    m_pMatchesAsk = form.Make<QCheckBox>(groupBox_2, "m_pMatchesAsk", "Ask");
    groupBox_2->layout()->addWidget(m_pMatchesAsk);

    groupBox_3 = group("groupBox_3", "Image with a color profile that doesn't match the working profile");
    m_pMismatchPreserve = form.Make<QRadioButton>(groupBox_3, "m_pMismatchPreserve", "Keep the image profile");
    m_pMismatchAssignWorking =
        form.Make<QRadioButton>(groupBox_3, "m_pMismatchAssignWorking", "Assign the working profile");
    m_pMismatchToWorking =
        form.Make<QRadioButton>(groupBox_3, "m_pMismatchToWorking", "Assign the working profile and convert");
    m_pMismatchAsk = form.Make<QRadioButton>(groupBox_3, "m_pMismatchAsk", "Ask");
    for (QRadioButton* choice : {m_pMismatchPreserve, m_pMismatchAssignWorking, m_pMismatchToWorking, m_pMismatchAsk})
        groupBox_3->layout()->addWidget(choice);
    // Radio buttons under one parent exclude each other by default, so checking one here or in
    // ReadPolicies clears its siblings without further code.
    m_pMismatchAsk->setChecked(true);

    groupBox_4 = group("groupBox_4", "Color space mismatch");
    m_pMismatchSpaceConvertWorking =
        form.Make<QRadioButton>(groupBox_4, "m_pMismatchSpaceConvertWorking", "Convert to the working profile");
    m_pMismatchSpaceAsk = form.Make<QRadioButton>(groupBox_4, "m_pMismatchSpaceAsk", "Ask");
    groupBox_4->layout()->addWidget(m_pMismatchSpaceConvertWorking);
    groupBox_4->layout()->addWidget(m_pMismatchSpaceAsk);
    // Like the other profile group, an unknown stored value reads as "Ask":
    // the program asks rather than converting unasked.
    m_pMismatchSpaceAsk->setChecked(true);

    auto* profileRow = new QHBoxLayout;
    profileRow->setObjectName(QStringLiteral("horizontalLayout"));
    label = BoldLabel(form, q, "label", "Working profile:");
    m_pWorkingProfile = KTPreferenceForm::Make<KTCommonComboBox>(q, "m_pWorkingProfile");
    // Only the horizontal policy changes: the box takes the spare width of the row and keeps its
    // usual height behaviour.
    m_pWorkingProfile->setSizePolicy(QSizePolicy::Expanding, m_pWorkingProfile->sizePolicy().verticalPolicy());
    profileRow->addWidget(label);
    profileRow->addWidget(m_pWorkingProfile);

    int row = 0;
    for (QWidget* widget : {static_cast<QWidget*>(label_2), static_cast<QWidget*>(groupBox),
                            static_cast<QWidget*>(groupBox_2), static_cast<QWidget*>(groupBox_3),
                            static_cast<QWidget*>(groupBox_4)})
        grid->addWidget(widget, row++, 0);
    grid->addLayout(profileRow, row++, 0);
    // The label and the four groups take rows 0 to 4 and the profile row takes 5, so row is 6
    // here. That empty row absorbs the spare height and keeps the content at the top.
    grid->setRowStretch(row, 1);
}

// Appends the profiles in the manager's order and skips none, so an entry's index in the box is
// also the manager's profile index. Accept relies on this when it stores currentIndex directly;
// sorting or filtering the list would break it.
void KTColorManagementSettings::Private::FillProfiles()
{
    const VLCMSManager* manager = VLCMSManager::GetInstance();
    // Without a manager the list stays empty with no current entry, and Accept then leaves the
    // working profile alone.
    if (!manager)
        return;
    const int count = manager->GetRGBProfileCount();
    for (int i = 0; i < count; ++i)
        m_pWorkingProfile->addItem(manager->GetRGBProfile(i).GetInfo());
    // A working index outside the list leaves no entry current, so Accept
    // keeps it.
    const int working = manager->GetWorkingRGBIndex();
    // The explicit -1 matters, because a combo box makes its first added entry current by itself.
    // With 4 profiles, index 3 is selected, while 4 or -1 clears the selection.
    m_pWorkingProfile->setCurrentIndex(working >= 0 && working < count ? working : -1);
}

void KTColorManagementSettings::Private::ReadPolicies()
{
    switch (VLApplication::GetColorManagementColorSpaceMismatchPolicy()) {
    case VLApplication::MismatchAsk:
        m_pMismatchSpaceAsk->setChecked(true);
        break;
    case VLApplication::MismatchConvert:
        m_pMismatchSpaceConvertWorking->setChecked(true);
        break;
    }
    // A check box shows only whether the policy is the asking one; any other value reads as
    // unchecked.
    m_pMissignAsk->setChecked(VLApplication::GetColorManagementMissingPolicy() == VLApplication::MissingAsk);
    m_pMatchesAsk->setChecked(VLApplication::GetColorManagementEqualPolicy() == VLApplication::EqualAsk);
    switch (VLApplication::GetColorManagementNotEqualPolicy()) {
    case VLApplication::NotEqualAsk:
        m_pMismatchAsk->setChecked(true);
        break;
    case VLApplication::NotEqualAssignAndConvert:
        m_pMismatchToWorking->setChecked(true);
        break;
    case VLApplication::NotEqualAssign:
        m_pMismatchAssignWorking->setChecked(true);
        break;
    case VLApplication::NotEqualKeep:
        m_pMismatchPreserve->setChecked(true);
        break;
    }
}

void KTColorManagementSettings::Private::StorePolicies() const
{
    VLApplication::SetColorManagementMissingPolicy(m_pMissignAsk->isChecked() ? VLApplication::MissingAsk
                                                                              : VLApplication::MissingDoNotAsk);
    VLApplication::SetColorManagementEqualPolicy(m_pMatchesAsk->isChecked() ? VLApplication::EqualAsk
                                                                            : VLApplication::EqualDoNotAsk);
    // Starting from "Ask" means that no button needs testing for it: it stays when none of the
    // other three is checked.
    VLApplication::ColorManagementNotEqualPolicy notEqual = VLApplication::NotEqualAsk;
    if (m_pMismatchToWorking->isChecked())
        notEqual = VLApplication::NotEqualAssignAndConvert;
    else if (m_pMismatchAssignWorking->isChecked())
        notEqual = VLApplication::NotEqualAssign;
    else if (m_pMismatchPreserve->isChecked())
        notEqual = VLApplication::NotEqualKeep;
    VLApplication::SetColorManagementNotEqualPolicy(notEqual);
    VLApplication::SetColorManagementColorSpaceMismatchPolicy(
        m_pMismatchSpaceAsk->isChecked() ? VLApplication::MismatchAsk : VLApplication::MismatchConvert);
}

KTColorManagementSettings::KTColorManagementSettings(QWidget* parent) : QWidget(parent), d(new Private(this))
{
    d->BuildForm();
    d->FillProfiles();
    d->ReadPolicies();
}

KTColorManagementSettings::~KTColorManagementSettings()
{
    delete d;
}

void KTColorManagementSettings::Accept()
{
    const int index = d->m_pWorkingProfile->currentIndex();
    // With no current entry, both the manager's index and the stored WorkingProfileID keep their
    // values. With one, the user value is written even if there is no manager to update.
    if (index >= 0) {
        if (VLCMSManager* manager = VLCMSManager::GetInstance())
            manager->SetWorkingRGBIndex(index);
        VLApplication::SetUserValue(VLApplication::WorkingProfileID, index);
    }
    d->StorePolicies();
}

// Has nothing to roll back, since edits stay in the widgets until Accept. The widgets themselves
// are not reset here.
void KTColorManagementSettings::Reject()
{
}
