#pragma once

// The quick-export choice of the main tool bar as a modal dialog: target
// dimensions, a size-on-disk limit and a file format. The dimension and size
// lists show the application's export presets between "No limits" and
// "Custom"; "Custom" asks for a value and adds it to the presets, and the
// lists follow every change of the presets. Its twin KTExportSettings offers
// the same choice as a tool-bar widget.
//
// Decisions recorded here:
// - Each list remembers the row the user chose last: a cancelled or refused
//   custom entry returns to it, GetIndexes reports it. When a preset is
//   removed, the remembered row goes on naming the same preset, or the row
//   above when the removed preset was the one chosen (which the list then
//   shows).
// - The presets the dialog adds for its own custom entries are announced as
//   CustomAdded only, never as IndexesChanged: the main tool bar keeps its
//   settings while a run that added one is cancelled.
// - A byte limit beyond the 32-bit range (a hand-edited preset file) is
//   reported as the largest 32-bit value instead of wrapping.
// - RestoreIndexes applies the format rule even when the format does not
//   change, so a lossless format never shows a size limit.

#include "KTDialog.h"

#include <QSize>
#include <QString>

class VLExportChoice;

class VLExportSettingsDialog : public KTDialog
{
    Q_OBJECT

public:
    struct ExportData
    {
        QSize exportSize;          // invalid for "No limits"
        qint32 exportFileLimit = -1;  // bytes; -1 for "No limits"
        QString exportFileFormat;  // "JPG", "PNG" or "BMP"
    };

    struct ExportIndexes
    {
        qint32 resolutionIndex = 0;
        qint32 sizeIndex = 0;
        qint32 formatIndex = 0;
    };

    explicit VLExportSettingsDialog(QWidget* parent = nullptr);
    ~VLExportSettingsDialog() override;

    ExportData GetData() const;
    ExportIndexes GetIndexes() const;
    void RestoreIndexes(const ExportIndexes& indexes);

    // "%1 Kb" when the value is no whole number of megabytes, else "%1 Mb".
    static QString FormatSizeOnDisk(qint64 bytes);

signals:
    void IndexesChanged();
    void CustomAdded();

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
    int FindResolutionIndex(const QSize& size) const;
    int FindSizeIndex(qint64 bytes) const;
    QString GetExportFileFormat() const;

    VLExportChoice* d;
};
