#pragma once

// The JPEG options: quality (slider and spin box), progressive, and in the
// advanced area Huffman optimisation and the DCT method (none chosen at
// first, which the record calls NoMethod).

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
};
