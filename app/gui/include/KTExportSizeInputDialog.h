#pragma once

// Asks for one size-on-disk preset in kilobytes or megabytes, handed out in
// bytes. OK admits 1 Kb to 50 Mb and warns about anything else, keeping the
// dialog open.

#include "KTDialog.h"

class KTExportSizeInputDialogPrivate;

class KTExportSizeInputDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit KTExportSizeInputDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTExportSizeInputDialog() override;

    qint64 GetSize() const;
    // In Kb when the value is no whole number of megabytes, else in Mb; the
    // field clamps the number to 1 to 51200.
    void SetSize(qint64 bytes);

private slots:
    void OnAccept();

private:
    KTExportSizeInputDialogPrivate* d;
};
