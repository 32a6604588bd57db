#pragma once

// The modal TIFF options dialog that the writer shows before a file is
// written: the options widget above "Don't ask (use default settings)" with
// OK and Cancel. The caller sets the title and decides what the box changes;
// the first toggle of the box shows a notice that Preferences can change it
// back.

#include "VLTIFFCompressionSettings.h"

#include <KTDialog.h>

class VLTIFFCompressionWidget;
class VLCompressionDialogParts;

class VLTIFFCompressionDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit VLTIFFCompressionDialog(QWidget* parent = nullptr);
    ~VLTIFFCompressionDialog() override;

    VLTIFFCompressionSettings GetSettings() const;
    void SetSettings(const VLTIFFCompressionSettings& settings);
    bool DontShowSettings() const;

private slots:
    void OnDontShowToggled(bool checked);

private:
    VLTIFFCompressionWidget* m_widget;
    VLCompressionDialogParts* m_parts;
};
