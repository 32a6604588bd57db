#pragma once

// The system diagnostic dialog, shown at start-up when components failed to
// load: it lists them (name and problem, the details kept with the name),
// warns the user and offers to mail a report to the support address or copy
// it to the clipboard. The report is the list in the table's current order
// followed by the log report.

#include "ComponentErrors.h"
#include "KTDialog.h"

#include <QStringList>

class QStandardItemModel;
class KTSystemDiagnosticDlgForm;

class KTSystemDiagnosticDlg : public KTDialog
{
    Q_OBJECT
public:
    KTSystemDiagnosticDlg(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTSystemDiagnosticDlg() override;

    void SetComponents(const ComponentErrors& components);

    // "Some components have not been loaded.", two line breaks, one line
    // "name, problem, details" per row, then the log report.
    QString BuildReport(const QString& lineBreak) const;

public slots:
    void OnSendToSupport();
    void OnCopyToClipboard();

private:
    // One "name, problem, details" line per row, in the table's order.
    QStringList ReportLines(const QString& lineBreak) const;

    KTSystemDiagnosticDlgForm* m_pForm;
    QStandardItemModel* m_pModel;
};
