#pragma once

// The form the four colour-profile questions share: icon and main message,
// a group of choices with the list of other RGB profiles, an optional
// "Convert after assignment" box, and "Don't ask again", "Open" and
// "Don't open". Texts are translated in the form's own context.

#include <VLCMSProfile.h>

#include <QString>

class KTCommonComboBox;
class KTDialog;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;

class KTProfileQuestionPrivate
{
public:
    // formName is the form's object name and translation context.
    KTProfileQuestionPrivate(KTDialog* dialog, const char* formName);

    QString Tr(const char* text) const;
    // Adds a radio button on its own row (or beside the profile list).
    QRadioButton* AddChoice(const char* objectName, const char* text, bool withList = false);
    // The "Convert after assignment" box on its own row, indented.
    void AddConvert(int indentWidth, int indentHeight);
    // Fills the list with the manager's RGB profiles other than the working
    // one (and, when given, other than the image's by description) and
    // replaces "[profileName]" in the choices' texts. With withWorking the
    // working profile stays in the list and is its current entry.
    void FillProfiles(const VLCMSProfile* imageProfile, QRadioButton* imageChoice,
                      const QList<QRadioButton*>& workingChoices, bool withWorking = false);
    // Lays out the bottom row and ends the form; every question calls it.
    void Finish(const char* title, const char* message);
    void SetFileName(const QString& fileName);
    // The chosen list entry's index in the manager's list, or -1.
    int ChosenProfile() const;

    KTDialog* dialog;
    const char* context;
    VLCMSProfile imageProfile;
    QLabel* m_pMainMessage = nullptr;
    QGridLayout* choices = nullptr;
    QHBoxLayout* bottom = nullptr;
    int rows = 0;
    KTCommonComboBox* m_pProfileList = nullptr;
    QCheckBox* m_pConvertIntoAssigned = nullptr;
    QCheckBox* m_pDontAsk = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
