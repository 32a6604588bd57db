#pragma once

// The licence agreement: the text file "legal/EULA/license-<language>.txt" of
// the resource folder for the current language, one paragraph per line (an
// empty line keeps a blank paragraph). There is no fall-back to another
// language: without the file the page stays empty.

#include "KTDialog.h"

class KTLicenseDlgForm;

class KTLicenseDlg : public KTDialog
{
    Q_OBJECT
public:
    KTLicenseDlg(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTLicenseDlg() override;

    // The agreement file of a language, in native separators.
    static QString AgreementFile(const QString& language);
    // The file's lines as the page's paragraphs; empty when it cannot be
    // read. Lines are UTF-8 unless a byte-order mark says otherwise, and
    // are taken as HTML.
    static QString AgreementParagraphs(const QString& fileName);

private:
    KTLicenseDlgForm* m_pForm;
};
