/*
 * Holds the widgets behind the color management preference page: a preference form, group boxes
 * with the policy check boxes and radio buttons, and a combo box for the working profile. Separate
 * steps build the form, fill the profiles, and read and store the policies.
 */
#pragma once

#include "KTColorManagementSettings.h"
#include "KTPreferenceForm.h"

class KTCommonComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;

class KTColorManagementSettings::Private
{
public:
    explicit Private(KTColorManagementSettings* owner);

    void BuildForm();
    void FillProfiles();
    void ReadPolicies();
    /* Being const, it cannot assign to the widget pointers. */
    void StorePolicies() const;

    KTColorManagementSettings* q;
    KTPreferenceForm form;
    QLabel* label_2 = nullptr;
    QGroupBox* groupBox = nullptr;
    QCheckBox* m_pMissignAsk = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QCheckBox* m_pMatchesAsk = nullptr;
    QGroupBox* groupBox_3 = nullptr;
    QRadioButton* m_pMismatchPreserve = nullptr;
    QRadioButton* m_pMismatchAssignWorking = nullptr;
    QRadioButton* m_pMismatchToWorking = nullptr;
    QRadioButton* m_pMismatchAsk = nullptr;
    QGroupBox* groupBox_4 = nullptr;
    QRadioButton* m_pMismatchSpaceConvertWorking = nullptr;
    QRadioButton* m_pMismatchSpaceAsk = nullptr;
    QLabel* label = nullptr;
    KTCommonComboBox* m_pWorkingProfile = nullptr;
};
