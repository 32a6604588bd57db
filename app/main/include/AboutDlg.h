#pragma once

// The About dialog: the emblem, the version, the build and a copyright
// warning, with two buttons that end it with a code on which the main window
// opens the licence agreement (11) or the legal notices (12); "Close" ends it
// with 0. It cannot be resized.

#include "KTDialog.h"

class AboutDlgForm;

class AboutDlg : public KTDialog
{
    Q_OBJECT
public:
    enum EndCode { LicenseCode = 11, LegalNoticesCode = 12 };

    explicit AboutDlg(QWidget* parent);
    ~AboutDlg() override;

private slots:
    void OnLicense();
    void OnLegalNoteces();

private:
    AboutDlgForm* m_pForm;
};
