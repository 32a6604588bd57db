#pragma once

// The settings of Exposure: exposure and offset, each a slider (the value x
// 10000) and a spin box, which holds the value.

#include "KTAdjustmentWidget.h"

class VLDoubleSpinBox;
class VLSlider;

class KTExposureWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    explicit KTExposureWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTExposureWidget() override;

    double GetExposure() const;
    // Shows the value (clamped to -20..20) without a signal.
    void SetExposure(double exposure);
    double GetOffset() const;
    // Shows the value (clamped to -0.5..0.5) without a signal.
    void SetOffset(double offset);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

signals:
    void ExposureChanged();
    void OffsetChanged();

private slots:
    void OnExposureChanged(double value);
    void OnExposureSlider(int position);
    void OnOffsetChanged(double value);
    void OnOffsetSlider(int position);

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;
    void Announce(VLSlider* slider, double value, void (KTExposureWidget::*signal)());

    VLSlider* m_exposureSlider = nullptr;
    VLDoubleSpinBox* m_exposureSpin = nullptr;
    VLSlider* m_offsetSlider = nullptr;
    VLDoubleSpinBox* m_offsetSpin = nullptr;
    bool m_silent = false;
};
