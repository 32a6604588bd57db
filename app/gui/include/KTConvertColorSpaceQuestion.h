#pragma once

// Asks what to do with an image stored in a colour space other than RGB.

#include <KTDialog.h>

class KTProfileQuestionPrivate;
class QRadioButton;
class VLCMSProfile;

class KTConvertColorSpaceQuestion : public KTDialog
{
    Q_OBJECT

public:
    enum Action
    {
        ConvertWorking = 0,
        ConvertCustom = 1,
    };

    KTConvertColorSpaceQuestion(const VLCMSProfile& imageProfile, QWidget* parent);
    ~KTConvertColorSpaceQuestion() override;

    void SetFileName(const QString& fileName);
    int GetAction() const;
    // The chosen profile's index in the colour-management list, or -1.
    int GetCustomProfileID() const;

private slots:
    void OnAccept();

private:
    KTProfileQuestionPrivate* d;
    QRadioButton* m_keepEmbedded;
    QRadioButton* m_convertWorking;
    QRadioButton* m_convertCustom;
};
