#pragma once

// Asks what to do with an image whose embedded RGB profile is not the working
// one. No choice is made at the start, and "Open" waits for one.

#include <KTDialog.h>

class KTProfileQuestionPrivate;
class QRadioButton;
class VLCMSProfile;

class KTNotEqualProfileQuestion : public KTDialog
{
    Q_OBJECT

public:
    enum Action
    {
        KeepEmbedded = 0,
        AssignWorking = 1,
        AssignCustom = 2,
    };

    KTNotEqualProfileQuestion(const VLCMSProfile& imageProfile, QWidget* parent);
    ~KTNotEqualProfileQuestion() override;

    void SetFileName(const QString& fileName);
    int GetAction() const;
    // The chosen profile's index in the colour-management list, or -1.
    int GetCustomProfileID() const;
    bool NeedConverting() const;

private slots:
    void OnAccept();
    void OnActionToggled(bool checked);
private:
    KTProfileQuestionPrivate* d;
    QRadioButton* m_keepEmbedded;
    QRadioButton* m_assignWorking;
    QRadioButton* m_assignCustom;
};
