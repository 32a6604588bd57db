#pragma once

// The legal notices: the components the program contains, each with its
// copyright statement and a link to its notice file under "legal" in the
// resource folder. A relative link opens that file with the desktop when it
// exists; any other link goes to the desktop as it is.

#include "KTDialog.h"

#include <QUrl>

class KTLegalNoticesDlgForm;

class KTLegalNoticesDlg : public KTDialog
{
    Q_OBJECT
public:
    KTLegalNoticesDlg(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTLegalNoticesDlg() override;

public slots:
    void OnLink(QUrl url);

private:
    KTLegalNoticesDlgForm* m_pForm;
};
