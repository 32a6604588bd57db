#pragma once

// The settings of Gamma Correction: a slider (gamma x 100) and a spin box,
// which holds the value.

#include "KTAdjustmentWidget.h"

class VLDoubleSpinBox;
class VLSlider;

class KTGammaCorrectionWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    explicit KTGammaCorrectionWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTGammaCorrectionWidget() override;

    double GetGamma() const;
    // Shows gamma (clamped to 0.01..5) without a signal.
    void SetGamma(double gamma);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

signals:
    void GammaChanged();

private slots:
    void OnGammaChanged(double value);
    void OnGammaSlider(int position);

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;

    VLSlider* m_slider = nullptr;
    VLDoubleSpinBox* m_spin = nullptr;
    bool m_silent = false;
};
