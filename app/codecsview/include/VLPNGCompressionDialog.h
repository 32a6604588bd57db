#pragma once

// The modal PNG options dialog that the writer shows before a file is
// written: the options widget above "Don't ask (use default settings)" with
// OK and Cancel. The caller sets the title and decides what the box changes;
// the first toggle of the box shows a notice that Preferences can change it
// back.

#include "VLPNGCompressionSettings.h"

#include <KTDialog.h>

class VLPNGCompressionWidget;
class VLCompressionDialogParts;

class VLPNGCompressionDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit VLPNGCompressionDialog(QWidget* parent = nullptr);
    ~VLPNGCompressionDialog() override;

    VLPNGCompressionSettings GetSettings() const;
    void SetSettings(const VLPNGCompressionSettings& settings);
    bool DontShowSettings() const;

private slots:
    void OnDontShowToggled(bool checked);

private:
    VLPNGCompressionWidget* m_widget;
    VLCompressionDialogParts* m_parts;
};
