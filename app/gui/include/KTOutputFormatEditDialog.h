#pragma once

// The output format of a batch and its options: "Original" (keep each
// input's format) and every format the image file plug-ins write except the
// program's own layered one, with the options widget the plug-in gives for
// the selected format. The dialog knows nothing of any format: widgets,
// option blocks and their descriptions come from the plug-in.

#include "KTDialog.h"

#include <QByteArray>

class KTOutputFormatEditDialogPrivate;

class KTOutputFormatEditDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit KTOutputFormatEditDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTOutputFormatEditDialog() override;

    // "format, description of the options", or the bare format text.
    static QString GetCompressionDesc(const QString& format, const QByteArray& options);
    // The options block of the shown widget when `format` (exact case) is an
    // entry other than the first; else empty.
    QByteArray GetCompressionSettings(const QString& format) const;
    QByteArray GetCompressionSettings() const;
    QString GetFormat() const;
    void SetFormat(const QString& format, const QByteArray& options);
    void RemoveOriginalFormat();
    void SetFormatsVisibility(bool visible);

private slots:
    void OnFormatChanged(int index);

private:
    KTOutputFormatEditDialogPrivate* d;
};
