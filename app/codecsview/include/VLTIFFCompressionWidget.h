#pragma once

// The TIFF options: compression and whether the ICC profile is embedded. The
// colour space is always RGB here (the greyscale and CMYK buttons stay
// hidden). A fresh widget shows its form's own start values (uncompressed,
// no profile), not the record's defaults.

#include "VLFormatCompressionWidget.h"
#include "VLTIFFCompressionSettings.h"

namespace VLWriterForms {
struct WriterTIFFBasic;
} // namespace VLWriterForms

class VLTIFFCompressionWidget : public VLFormatCompressionWidget
{
    Q_OBJECT

public:
    explicit VLTIFFCompressionWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~VLTIFFCompressionWidget() override;

    VLTIFFCompressionSettings GetSettings() const;
    void SetSettings(const VLTIFFCompressionSettings& settings);

    QByteArray SerializeSettings() const override;
    void RestoreSettings(const QByteArray& data) override;

private:
    int GetColorSpace() const;
    int GetCompressionMethod() const;

    VLWriterForms::WriterTIFFBasic* m_form;
};
