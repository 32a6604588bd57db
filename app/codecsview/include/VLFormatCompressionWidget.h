#pragma once

// The base of the JPEG, PNG and TIFF option widgets: a settings page whose
// options travel as the settings records' byte blocks, so hosts can keep
// them without knowing the format.

#include <KTSettingsWidget.h>

#include <QByteArray>

class VLFormatCompressionWidget : public KTSettingsWidget
{
    Q_OBJECT

public:
    explicit VLFormatCompressionWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~VLFormatCompressionWidget() override;

    // The options shown, as the record's byte block.
    virtual QByteArray SerializeSettings() const = 0;
    // Shows the options of a byte block (a foreign or empty block shows the
    // record's defaults).
    virtual void RestoreSettings(const QByteArray& data) = 0;
};
