/*
 * Holds the state of a settings page: a pointer back to the page, the shared form helper, and the
 * group box and check boxes, null until assigned.
 */
#pragma once

#include "KTMessagesAndConfirmationsSettings.h"
#include "KTPreferenceForm.h"

class QCheckBox;
class QGroupBox;

class KTMessagesAndConfirmationsSettings::Private
{
public:
    explicit Private(KTMessagesAndConfirmationsSettings* owner);

    void BuildForm();
    void Read();

    KTMessagesAndConfirmationsSettings* q;
    KTPreferenceForm form;
    QGroupBox* groupBox = nullptr;
    QCheckBox* m_pPNGOptions = nullptr;
    QCheckBox* m_pJPGOptions = nullptr;
    QCheckBox* m_pTIFFOptions = nullptr;
    QCheckBox* m_pWanrAboutLayerInfo = nullptr;
};
