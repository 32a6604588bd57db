#pragma once

#include "KTMiscellaneousSettings.h"
#include "KTPreferenceForm.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class VLSpinBoxWithSlider;

class KTMiscellaneousSettings::Private
{
public:
    explicit Private(KTMiscellaneousSettings* owner);

    void BuildForm();
    void Read();
    void SelectTempPath();
    void RestoreDefaultTempPath();
    void ShowTempPath(const QString& path);
    // Shows a new folder and gives the restart notice.
    void ChangeTempPath(const QString& path);

    KTMiscellaneousSettings* q;
    KTPreferenceForm form;
    QLabel* label_2 = nullptr;
    QSpinBox* m_pFavoritesNumber = nullptr;
    QLabel* label = nullptr;
    QSpinBox* m_pRecentsNumber = nullptr;
    QFrame* line_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* m_pTempPath = nullptr;
    QPushButton* m_pSelectTempPath = nullptr;
    QPushButton* m_pRestoreDefaultTempPath = nullptr;
    QFrame* line = nullptr;
    QCheckBox* m_pBackupEnabled = nullptr;
    QSpinBox* m_pBackupDuration = nullptr;
    QFrame* line_3 = nullptr;
    QCheckBox* m_pDRSCheckBox = nullptr;
    VLSpinBoxWithSlider* m_pDRSSlider = nullptr;

    KTRestartNotice tempPathNotice;
    // The values as last accepted, at first as stored (so a stored value that
    // the boxes bring into range is announced in its new form): Accept
    // announces only what differs from them.
    bool backupEnabled = true;
    int backupDuration = 5;
    bool scalingEnabled = true;
    int scalingValue = 50;
};
