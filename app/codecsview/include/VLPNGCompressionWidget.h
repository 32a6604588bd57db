#pragma once

// The PNG options: the compression level, and in the advanced area RGB or
// RGB with alpha and whether the ICC profile is embedded. The greyscale
// button stays hidden: a record asking for greyscale checks it, so no
// visible button is checked and the widget reads back RGB with alpha.

#include "VLFormatCompressionWidget.h"
#include "VLPNGCompressionSettings.h"

namespace VLWriterForms {
struct WriterPNGBasic;
struct WriterPNGAdvanced;
} // namespace VLWriterForms

class VLPNGCompressionWidget : public VLFormatCompressionWidget
{
    Q_OBJECT

public:
    explicit VLPNGCompressionWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~VLPNGCompressionWidget() override;

    VLPNGCompressionSettings GetSettings() const;
    void SetSettings(const VLPNGCompressionSettings& settings);

    QByteArray SerializeSettings() const override;
    void RestoreSettings(const QByteArray& data) override;

private:
    int GetColorSpace() const;

    VLWriterForms::WriterPNGBasic* m_basic;
    VLWriterForms::WriterPNGAdvanced* m_advanced;
};
