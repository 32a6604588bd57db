#pragma once

// The settings of Hue Saturation: hue, saturation and lightness as slider
// and spin-box pairs, the colorize switch, and two colour strips: a fixed
// hue rainbow and what the settings make of it (one flat colour with
// colorize on).

#include "KTAdjustmentWidget.h"

#include <QDataStream>
#include <QLinearGradient>

class KTColorWidget;
class QCheckBox;
class VLSlider;
class VLSpinBox;

class KTHueSaturationWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    struct Params
    {
        qint32 hue = 0;
        qint32 saturation = 0;
        qint32 lightness = 0;
        bool colorize = false;

        // The 39-byte record: "VLHueSaturation 1.00000", hue, saturation,
        // lightness and colorize (1 or 0) as qint32.
        bool Write(QDataStream& stream) const;
        // False (fields untouched) for another text or a short stream; any
        // non-zero colorize reads as on; values outside the controls'
        // ranges are clamped.
        bool Read(QDataStream& stream);
        bool operator==(const Params& other) const
        {
            return hue == other.hue && saturation == other.saturation && lightness == other.lightness &&
                   colorize == other.colorize;
        }
    };

    explicit KTHueSaturationWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTHueSaturationWidget() override;

    Params GetValue() const;
    // Shows the values (clamped to the controls' ranges) without a signal.
    void SetValue(const Params& params);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

    // The hue slider's groove: the hue circle at the saturation and lightness.
    static QLinearGradient GetHue(int saturation, int lightness);
    // The saturation slider's groove: grey to full colour of the hue.
    static QLinearGradient GetSaturation(int hue, int lightness);
    // The strips: the fixed rainbow and the result of the settings on it.
    static QLinearGradient PaletteGradient();
    static QLinearGradient ResultGradient(const Params& params);

signals:
    void ValueChanged();

public slots:
    void OnHueChanged(int value);
    void OnSaturationChanged(int value);
    void OnLightnessChanged(int value);
    void OnColorizeChanged(bool value);

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;
    void Couple(VLSlider* slider, VLSpinBox* spin);
    void Changed();
    void UpdateColorLabels();

    Params m_params;
    VLSlider* m_hueSlider = nullptr;
    VLSpinBox* m_hueSpin = nullptr;
    VLSlider* m_saturationSlider = nullptr;
    VLSpinBox* m_saturationSpin = nullptr;
    VLSlider* m_lightnessSlider = nullptr;
    VLSpinBox* m_lightnessSpin = nullptr;
    QCheckBox* m_colorize = nullptr;
    KTColorWidget* m_palette = nullptr;
    KTColorWidget* m_result = nullptr;
    bool m_silent = false;
    bool m_coupling = false;
};

QDataStream& operator<<(QDataStream& stream, const KTHueSaturationWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTHueSaturationWidget::Params& params);
