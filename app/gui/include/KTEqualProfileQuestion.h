#pragma once

// Asks what to do with an image whose embedded profile matches the working one.

#include <KTDialog.h>

class KTProfileQuestionPrivate;
class QRadioButton;
class VLCMSProfile;

class KTEqualProfileQuestion : public KTDialog
{
    Q_OBJECT

public:
    enum Action
    {
        KeepWorking = 0,
        AssignCustom = 1,
    };

    explicit KTEqualProfileQuestion(QWidget* parent = nullptr);
    ~KTEqualProfileQuestion() override;

    void SetFileName(const QString& fileName);
    int GetAction() const;
    // The chosen profile's index in the colour-management list, or -1.
    int GetCustomProfileID() const;
    bool NeedConverting() const;

private slots:
    void OnAccept();

private:
    KTProfileQuestionPrivate* d;
    QRadioButton* m_keepWorking;
    QRadioButton* m_assignCustom;
};
