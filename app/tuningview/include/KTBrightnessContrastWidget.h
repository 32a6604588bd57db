#pragma once

// The settings of Brightness and Contrast: two slider and spin-box pairs.
// The spin boxes hold the current values (what previews and ConvertImage
// apply and GetValue answers); each slider shows its spin box within its
// shorter range.

#include "KTAdjustmentWidget.h"

#include <QDataStream>

class VLSlider;
class VLSpinBox;

class KTBrightnessContrastWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    struct Params
    {
        qint32 brightness = 0;
        qint32 contrast = 0;

        // The 36-byte record: "VLBrightnessContrast 1.00000" and the two
        // integers.
        bool Write(QDataStream& stream) const;
        // False (fields untouched) for another text or a short stream.
        bool Read(QDataStream& stream);
        bool operator==(const Params& other) const
        {
            return brightness == other.brightness && contrast == other.contrast;
        }
    };

    explicit KTBrightnessContrastWidget(bool dialog, QWidget* parent = nullptr,
                                        Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTBrightnessContrastWidget() override;

    Params GetValue() const;
    // Shows the values (clamped to the spin boxes' ranges) without a signal.
    void SetValue(const Params& params);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

signals:
    void ValueChanged();

private slots:
    void OnBrightnessChanged(int value);
    void OnContrastChanged(int value);

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;
    void Couple(VLSlider* slider, VLSpinBox* spin);

    Params m_params;
    VLSlider* m_brightnessSlider = nullptr;
    VLSpinBox* m_brightnessSpin = nullptr;
    VLSlider* m_contrastSlider = nullptr;
    VLSpinBox* m_contrastSpin = nullptr;
    bool m_silent = false;
    bool m_coupling = false;
};

QDataStream& operator<<(QDataStream& stream, const KTBrightnessContrastWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTBrightnessContrastWidget::Params& params);
