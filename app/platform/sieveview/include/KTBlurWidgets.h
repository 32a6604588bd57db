#pragma once

// The settings of the separable filters: one value each, as a slider and a
// spin box. They compute with the image library's processing, the one the
// filter jobs run, so a dialog's result and the same record run as a layer
// effect give the same pixels. The blurs grow the image by the blur's reach,
// clipped to the canvas (SetBoundExtending; no clipping while that is not
// valid), and give the grown image with its layer position; with a
// selection they do not grow.

#include "KTFilterWidgetBase.h"

#include <KTBlurProcessing.h>

class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QSlider;

// A labelled value: a slider and a spin box kept together in the controls
// grid of a filter widget; Changed() only for the user's edits.
class KTFilterValueControls : public QObject
{
    Q_OBJECT

public:
    // decimals: 0 for whole numbers, 1 for tenths.
    KTFilterValueControls(QWidget* widget, QGridLayout* grid, const QString& label, const QString& name,
                          double minimum, double maximum, int decimals, const QString& suffix);

    double Value() const;
    // Sets the value without Changed(); clamped to the range.
    void SetValue(double value);

signals:
    void Changed();

private:
    QSlider* m_slider = nullptr;
    QDoubleSpinBox* m_spin = nullptr;
    double m_scale = 1.0;
    bool m_loading = false;
};

// The result of the blurs: the image and where its top-left goes in the
// layer's coordinates (the layer position plus the growth).
template <class Result>
class KTPositionedFilterWidget : public KTFilterWidgetImp<Result>
{
public:
    using KTFilterWidgetImp<Result>::KTFilterWidgetImp;

    Result GetProcessingResult() const override
    {
        KTPreviewEngine* engine = const_cast<KTPositionedFilterWidget*>(this)->GetEngine();
        Result result;
        if (engine->HasResult()) {
            result.image = engine->Result();
            result.position = this->GetLayerPos() + result.image.GetRect().topLeft();
        } else {
            result.image = engine->Source();
            result.position = this->GetLayerPos();
        }
        result.image.SetRect(QRect(result.position, result.image.Size()));
        return result;
    }
};

// A kernel that grows the image by the reach of the value before running
// apply over it (no growth with a selection); the result's rectangle holds
// the growth (its top-left in layer coordinates).
KTPreviewEngine::Kernel KTGrowingKernel(int reach, const QRect& bounds, bool selection,
                                        const std::function<bool(VLImageRGBA32&, const QRect&,
                                                                 const std::atomic<int>*)>& apply);

class KTGaussianBlurWidget : public KTPositionedFilterWidget<KTGaussianBlurProcessing::ResultEx>
{
    Q_OBJECT

public:
    explicit KTGaussianBlurWidget(Form form, QWidget* parent = nullptr);
    ~KTGaussianBlurWidget() override;

    KTGaussianBlurProcessing::Params GetValue() const;
    void SetValue(const KTGaussianBlurProcessing::Params& params);
    void Reset() override;

protected:
    KTPreviewEngine::Kernel MakeKernel() const override;

private:
    KTFilterValueControls* m_radius = nullptr;
};

class KTBoxBlurWidget : public KTPositionedFilterWidget<KTBoxBlurProcessing::ResultEx>
{
    Q_OBJECT

public:
    explicit KTBoxBlurWidget(Form form, QWidget* parent = nullptr);
    ~KTBoxBlurWidget() override;

    KTBoxBlurProcessing::Params GetValue() const;
    void SetValue(const KTBoxBlurProcessing::Params& params);
    void Reset() override;

protected:
    KTPreviewEngine::Kernel MakeKernel() const override;

private:
    KTFilterValueControls* m_radius = nullptr;
};

class KTSharpenWidget : public KTFilterWidget
{
    Q_OBJECT

public:
    explicit KTSharpenWidget(Form form, QWidget* parent = nullptr);
    ~KTSharpenWidget() override;

    KTSharpenProcessing::Params GetValue() const;
    void SetValue(const KTSharpenProcessing::Params& params);
    void Reset() override;

protected:
    KTPreviewEngine::Kernel MakeKernel() const override;

private:
    KTFilterValueControls* m_strength = nullptr;
};

class KTSmoothenWidget : public KTFilterWidget
{
    Q_OBJECT

public:
    explicit KTSmoothenWidget(Form form, QWidget* parent = nullptr);
    ~KTSmoothenWidget() override;

    KTSmoothenProcessing::Params GetValue() const;
    void SetValue(const KTSmoothenProcessing::Params& params);
    void Reset() override;

protected:
    KTPreviewEngine::Kernel MakeKernel() const override;

private:
    KTFilterValueControls* m_value = nullptr;
};
