#pragma once

// What the three option dialogs share: the dialog's content form with the
// format widget in it, the footer with "Don't ask (use default settings)" and
// OK and Cancel in the widget's footer area, and the notice shown the first
// time the box is toggled.

#include "VLWriterForms_p.h"

#include <functional>

class KTDialog;
class VLFormatCompressionWidget;

class VLCompressionDialogParts
{
public:
    using WidgetMaker = std::function<VLFormatCompressionWidget*(QWidget* parent)>;

    VLCompressionDialogParts();
    ~VLCompressionDialogParts();

    // Builds the content into dialog; returns the format widget made by
    // make. The footer's buttons end the dialog.
    VLFormatCompressionWidget* Build(KTDialog* dialog, const WidgetMaker& make);

    bool DontShow() const;
    QCheckBox* DontShowBox() const;
    // The notice, on the first call only; context names the dialog class
    // whose translation the text takes.
    void ShowNoticeOnce(const char* context);

private:
    VLWriterForms::WriterFooter m_footer;
    VLWriterForms::WriterSettingsMain m_main;
    bool m_noticePending = true;
};
