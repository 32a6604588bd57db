#pragma once

// The settings of Posterize: the number of levels on a slider and a spin
// box coupled both ways; the spin box holds the value.

#include "KTAdjustmentWidget.h"

class VLSlider;
class VLSpinBox;

class KTPosterizeWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    explicit KTPosterizeWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTPosterizeWidget() override;

    int GetPosterize() const;
    // Shows the levels (clamped to 2..255) without a signal.
    void SetPosterize(int levels);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

signals:
    void PosterizeChanged();

private slots:
    void OnPosterizeChanged(int value);

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;

    VLSlider* m_slider = nullptr;
    VLSpinBox* m_spin = nullptr;
    bool m_silent = false;
};
