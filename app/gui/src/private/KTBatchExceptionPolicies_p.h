#pragma once

#include "KTBatchExceptionPolicies.h"
#include "KTPreferenceForm.h"

class QGridLayout;
class QGroupBox;
class QRadioButton;

class KTBatchExceptionPolicies::Private
{
public:
    // The groups in the order Accept stores them.
    enum Kind { Input, Output, Processing, Naming, WriteToFormat, KindCount };

    // One group of the form: its buttons and the policy value each stands
    // for. Only the naming group has Overwrite.
    struct Group
    {
        QGroupBox* box = nullptr;
        QRadioButton* ask = nullptr;
        QRadioButton* stop = nullptr;
        QRadioButton* skip = nullptr;
        QRadioButton* overwrite = nullptr;
        int askValue = 0;
        int stopValue = 0;
        int skipValue = 0;
        int overwriteValue = -1;
    };

    explicit Private(KTBatchExceptionPolicies* owner);

    void BuildForm();
    // The value of the group's first checked button in the order Ask, Skip,
    // Stop, Overwrite; Ask's when none is checked.
    int Chosen(Kind kind) const;
    // Checks the button of value; a value that is no choice of the group
    // checks Ask when orAsk, else changes nothing.
    void Show(Kind kind, int value, bool orAsk);
    // Shows the batch manager's five policies.
    void ShowStored(const KTBatchManager& manager);

    KTBatchExceptionPolicies* q;
    KTPreferenceForm form;
    QGridLayout* gridLayout_2 = nullptr;
    QGridLayout* gridLayout = nullptr;
    Group groups[KindCount];
};
