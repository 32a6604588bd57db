#pragma once

// The quick-export choice as a plain widget for the main tool bar manager:
// the twin of VLExportSettingsDialog (see there), with these differences:
// no signals, no remembered format row, its lists take no keyboard focus,
// and choosing JPG again selects the remembered size row before enabling
// the size list.

#include <QSize>
#include <QWidget>

class VLExportChoice;

class KTExportSettings : public QWidget
{
    Q_OBJECT

public:
    explicit KTExportSettings(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTExportSettings() override;

    QSize GetExportSize() const;
    // -1 for "No limits"; beyond the 32-bit range, the largest 32-bit value.
    int GetExportFileLimit() const;
    QString GetExportFileFormat() const;
    // The value of the entry reading exactly "JPG"; empty when none does.
    QString GetDefaultExportFileFormat() const;

private slots:
    void OnFormatChanged(int row);
    void OnResolutionIndexChanged(int row);
    void OnSizeIndexChanged(int row);
    void OnResolutionInserted(int index);
    void OnResolutionChanged(int index);
    void OnResolutionRemoved(int index);
    void OnSizeInserted(int index);
    void OnSizeChanged(int index);
    void OnSizeRemoved(int index);

private:
    friend class VLExportChoice;
    VLExportChoice* d;
};
