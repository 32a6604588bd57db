#pragma once

// The JPEG options: quality (slider and spin box), progressive, and in the
// advanced area Huffman optimisation and the DCT method.
//
// A record without a method of its own (NoMethod, the default, or a value
// no button stands for) is written with the fastest method: the fast integer
// button shows it, so the three choices never stand all empty. The record
// reads back unchanged until the user picks a method, whichever.

#include "VLFormatCompressionWidget.h"
#include "VLJPEGCompressionSettings.h"

namespace VLWriterForms {
struct WriterJPEGBasic;
struct WriterJPEGAdvanced;
} // namespace VLWriterForms

class VLJPEGCompressionWidget : public VLFormatCompressionWidget
{
    Q_OBJECT

public:
    explicit VLJPEGCompressionWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~VLJPEGCompressionWidget() override;

    VLJPEGCompressionSettings GetSettings() const;
    void SetSettings(const VLJPEGCompressionSettings& settings);

    QByteArray SerializeSettings() const override;
    void RestoreSettings(const QByteArray& data) override;

private:
    int GetDCTMethod() const;

    VLWriterForms::WriterJPEGBasic* m_basic;
    VLWriterForms::WriterJPEGAdvanced* m_advanced;
    // The fast button stands for a record without a method (not a choice).
    bool m_methodShownOnly = false;
    bool m_settingMethod = false;
};
