#pragma once

// The system report dialog, opened by the user: it offers to mail the log
// report to the support address or to copy it to the clipboard.

#include "KTDialog.h"

class KTSystemReportDlgForm;

class KTSystemReportDlg : public KTDialog
{
    Q_OBJECT
public:
    KTSystemReportDlg(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTSystemReportDlg() override;

public slots:
    void OnSendToSupport();
    void OnCopyToClipboard();

private:
    KTSystemReportDlgForm* m_pForm;
    QString m_subject;
};
