#pragma once

// Asks for one dimensions preset: a width and a height of 1 to 10000 pixels.
// The caller sets the window title ("Add dimensions", "Edit dimensions"),
// may fill in a value, runs it with Exec(true) and reads the value after an
// answer of 1.

#include "KTDialog.h"

class KTExportResolutionInputDialogPrivate;

class KTExportResolutionInputDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit KTExportResolutionInputDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTExportResolutionInputDialog() override;

    QSize GetResolution() const;
    // Clamped to 1 to 10000 each way.
    void SetResolution(const QSize& size);

private:
    KTExportResolutionInputDialogPrivate* d;
};
