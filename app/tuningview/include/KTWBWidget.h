#pragma once

// The settings of the white balance (the automatic picture correction): one
// of three corrections (automatic, overexposure, underexposure), each with
// a power of its own; in automatic mode optionally the advanced correction
// (the full correction, automatic levels, blended back at the power); and
// optionally a colour temperature tint through the photo filter.
//
// Process is the whole pipeline; the preview and ConvertImage run it, so
// the dialog gives what its preview shows. Records are brought within their
// ranges on reading and in SetValue (a mode outside 0..2 is kept and
// changes nothing).

#include "KTAdjustmentWidget.h"

#include <QDataStream>

class QCheckBox;
class QGroupBox;
class QRadioButton;
class VLSlider;
class VLSpinBox;

class KTWBWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    struct Params
    {
        bool advanced = false;
        qint32 autoStrength = 50;
        qint32 overexposureStrength = 100;
        qint32 underexposureStrength = 100;
        qint32 mode = 0;
        bool useTemperature = false;
        qint32 temperature = 0; // -100..100
        qint32 temperatureStrength = 50;

        // The 48-byte record: "VLWhiteBalance 1.00000", the fields in
        // order, the flags as one byte each.
        bool Write(QDataStream& stream) const;
        bool Read(QDataStream& stream);
        Params Clamped() const;
        // The power of the mode (0 for a mode outside 0..2).
        int Power() const;
        bool operator==(const Params& o) const;
    };

    // One run of the pipeline.
    struct WBData
    {
        VLImageRGBA32 image;
        VLImageRGBA32 selection;
        QRect rect;
        QPoint offset;
        Params params;
    };

    explicit KTWBWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTWBWidget() override;

    Params GetValue() const;
    void SetValue(const Params& params);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

    // The pipeline over data.image (cancel may be null); progress through
    // progressTo when given.
    static VLImageRGBA32 Process(WBData data, const std::atomic<int>* cancel,
                                 const KTAdjustmentWidget* progressTo = nullptr);
    // The automatic levels of the whole image, applied within the selection.
    static VLImageRGBA32 ApplyAutolevels(const WBData& data, const std::atomic<int>* cancel,
                                         const KTAdjustmentWidget* progressTo = nullptr);
    // The kelvin of the tint: 6500 - 25 t (t <= 0) or 6500 - 45 t.
    static int TintKelvin(int temperature) { return temperature <= 0 ? 6500 - 25 * temperature : 6500 - 45 * temperature; }
    // The blend opacity of the advanced correction (256 = full).
    static int AdvancedOpacity(int autoStrength) { return autoStrength * 256 / 100; }

    QRadioButton* AutoButton() const { return m_auto; }
    QRadioButton* OverexposureButton() const { return m_overexposure; }
    QRadioButton* UnderexposureButton() const { return m_underexposure; }
    QCheckBox* AdvancedBox() const { return m_enchanced; }
    QGroupBox* TemperatureGroup() const { return m_temperatureContent; }
    VLSpinBox* PowerBox() const { return m_power; }
    VLSpinBox* TemperatureBox() const { return m_temperature; }
    VLSpinBox* TemperatureStrengthBox() const { return m_tempStrength; }

signals:
    void ValueChanged();

public slots:
    void OnWBStrengthChanged(int value);
    void OnTemperature(int value);
    void OnTemperatureStrength(int value);
    void OnOverexposure(bool checked);
    void OnUnderexposure(bool checked);
    void OnAuto(bool checked);
    void OnEnchanced(bool checked);
    void OnUseTemperature(bool checked);

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;
    void Connect();
    void Disconnect();
    void Announce();
    void ShowModePower();
    void ChooseMode(int mode);

    Params m_params;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_powerConnection;
    QRadioButton* m_auto = nullptr;
    QRadioButton* m_overexposure = nullptr;
    QRadioButton* m_underexposure = nullptr;
    QCheckBox* m_enchanced = nullptr;
    VLSlider* m_powerSlider = nullptr;
    VLSpinBox* m_power = nullptr;
    QGroupBox* m_temperatureContent = nullptr;
    VLSpinBox* m_temperature = nullptr;
    VLSpinBox* m_tempStrength = nullptr;
};

QDataStream& operator<<(QDataStream& stream, const KTWBWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTWBWidget::Params& params);
