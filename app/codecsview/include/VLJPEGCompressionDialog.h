#pragma once

// The modal JPEG options dialog that the writer shows before a file is
// written: the options widget above "Don't ask (use default settings)" with
// OK and Cancel. The caller sets the title and decides what the box changes;
// the first toggle of the box shows a notice that Preferences can change it
// back.

#include "VLJPEGCompressionSettings.h"

#include <KTDialog.h>

class VLJPEGCompressionWidget;
class VLCompressionDialogParts;

class VLJPEGCompressionDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit VLJPEGCompressionDialog(QWidget* parent = nullptr);
    ~VLJPEGCompressionDialog() override;

    VLJPEGCompressionSettings GetSettings() const;
    void SetSettings(const VLJPEGCompressionSettings& settings);
    bool DontShowSettings() const;

private slots:
    void OnDontShowToggled(bool checked);

private:
    VLJPEGCompressionWidget* m_widget;
    VLCompressionDialogParts* m_parts;
};
