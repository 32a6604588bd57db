#pragma once

// Asks what to do with an image that has no embedded colour profile, or one
// that cannot be read.

#include <KTDialog.h>

class KTProfileQuestionPrivate;
class QRadioButton;
class VLCMSProfile;

class KTMissingProfileQuestion : public KTDialog
{
    Q_OBJECT

public:
    enum Action
    {
        AssignWorking = 0,
        AssignCustom = 1,
    };

    explicit KTMissingProfileQuestion(QWidget* parent = nullptr);
    ~KTMissingProfileQuestion() override;

    // Says that the image embeds a profile that is damaged or does not fit
    // it (and is left out) instead of none; before SetFileName.
    void SetProfileUnreadable();
    void SetFileName(const QString& fileName);
    int GetAction() const;
    // The chosen profile's index in the colour-management list, or -1.
    int GetCustomProfileID() const;

private slots:
    void OnAccept();

private:
    KTProfileQuestionPrivate* d;
    QRadioButton* m_assignWorking;
    QRadioButton* m_assignCustom;
};
