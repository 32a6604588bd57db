/*
 * Pairs a slider with a spin box for each value and builds the kernels of the two blurs, Sharpen
 * and Smoothen from them. A user's edit goes from the spin box through Changed to
 * UserParamsChanged, while SetValue loads silently and then calls ParamsLoaded. Each MakeKernel
 * copies its value into the returned function. The blurs wrap theirs in KTGrowingKernel, which
 * enlarges the image first and records the growth in the image's rectangle; the other two work on
 * the image at its own size.
 */
#include "KTBlurWidgets.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include <cmath>

// ---- the value controls ---------------------------------------------------------------------

KTFilterValueControls::KTFilterValueControls(QWidget* widget, QGridLayout* grid, const QString& label,
                                             const QString& name, double minimum, double maximum, int decimals,
                                             const QString& suffix)
    : QObject(widget), m_scale(std::pow(10.0, decimals))
{
    m_slider = new QSlider(Qt::Horizontal, widget);
    m_slider->setObjectName(name + QStringLiteral("Slider"));
    // A slider holds whole numbers only, so its positions are the value times m_scale. With one
    // decimal the scale is 10, and a value of 2.5 is position 25; with none the two are equal.
    m_slider->setRange(int(std::lround(minimum * m_scale)), int(std::lround(maximum * m_scale)));
    m_spin = new QDoubleSpinBox(widget);
    m_spin->setObjectName(name);
    m_spin->setDecimals(decimals);
    m_spin->setRange(minimum, maximum);
    m_spin->setSingleStep(decimals > 0 ? 0.1 : 1.0);
    m_spin->setSuffix(suffix);
    if (grid) {
        // rowCount() is one past the last row, so each new set of controls lands below those
        // already in the grid. Without a grid the two controls are created but not placed, and
        // there is no label.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(label, widget), row, 0);
        grid->addWidget(m_slider, row, 1);
        grid->addWidget(m_spin, row, 2);
        grid->setColumnStretch(1, 1);
    }
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        // The spin box is written only when it stands for another position. When it was the one
        // that moved the slider, the positions already agree and its value is left alone.
        if (std::lround(m_spin->value() * m_scale) != position)
            m_spin->setValue(position / m_scale);
    });
    connect(m_spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double value) {
        // The slider follows before Changed() is emitted, and also while loading, so both controls
        // agree by the time a receiver reads Value(). A drag of the slider passes through here
        // too, which makes this the one place that announces edits.
        m_slider->setValue(int(std::lround(value * m_scale)));
        if (!m_loading)
            emit Changed();
    });
}

double KTFilterValueControls::Value() const
{
    return m_spin->value();
}

void KTFilterValueControls::SetValue(double value)
{
    m_loading = true;
    // NaN and infinity become the minimum, as clamping alone gives no useful value for NaN. Finite
    // values are clamped and rounded to the decimals by the spin box.
    m_spin->setValue(std::isfinite(value) ? value : m_spin->minimum());
    m_loading = false;
}

KTPreviewEngine::Kernel KTGrowingKernel(int reach, const QRect& bounds, bool selection,
                                        const std::function<bool(VLImageRGBA32&, const QRect&,
                                                                 const std::atomic<int>*)>& apply)
{
    // Everything is captured by value, apply included, so the kernel does not depend on the widget
    // or on the caller's variables. Bounds or a selection set later do not affect a kernel already
    // made.
    return [reach, bounds, selection, apply](VLImageRGBA32& image, const QRect& rect,
                                             const std::atomic<int>* cancel) {
        const QRect own = image.GetImageRect();
        // Without growth the given rect is passed on and the image keeps its size. Its rectangle
        // is set back to the one it had at the start, so no offset is added to the layer position.
        if (selection || reach <= 0) {
            const bool done = apply(image, rect, cancel);
            image.SetRect(own);
            return done;
        }
        QRect grown = own.adjusted(-reach, -reach, reach, reach);
        // The union with own keeps all source pixels when the layer sticks out of the canvas. For
        // a 100 x 50 image, a reach of 5 and bounds from (0, -20) sized 300 x 200, the grown
        // rectangle starts at (0, -5) and is 105 x 60. Were the canvas only 80 wide, the
        // intersection would cut the width to 80 and the union would bring back 100.
        if (bounds.isValid())
            grown = grown.intersected(bounds).united(own);
        VLImageRGBA32 out(grown.width(), grown.height(), image.IsTiled());
        out.TakeAttributes(image);
        // At least one element, so the buffer is never empty even for an image of zero width.
        std::vector<KTRGBA32i> row(std::size_t(std::max(1, own.width())));
        for (int y = 0; y < own.height(); ++y) {
            image.ReadLine(y, 0, row.data(), own.width() * int(sizeof(KTRGBA32i)));
            // grown.left() and grown.top() are zero or negative, so subtracting them moves the
            // source inwards: with a top of -5, source row 0 is written to row 5.
            out.WriteLine(y - grown.top(), -grown.left(), row.data(), own.width() * int(sizeof(KTRGBA32i)));
        }
        // The whole grown image is processed, not rect, because the blur must also fill the new
        // border.
        const bool done = apply(out, out.GetImageRect(), cancel);
        // Set after apply, which works in the new image's own coordinates. The top-left is what
        // GetProcessingResult adds to the layer position: (0, -5) on a layer at (20, 30) gives
        // (20, 25).
        out.SetRect(grown);
        // The grown image replaces the input whatever apply returned; the outcome is told by the
        // return value alone.
        image = out;
        return done;
    };
}

// ---- Gaussian blur ------------------------------------------------------------------------------

KTGaussianBlurWidget::KTGaussianBlurWidget(Form form, QWidget* parent)
    : KTPositionedFilterWidget<KTGaussianBlurProcessing::ResultEx>(form, parent)
{
    m_radius = new KTFilterValueControls(this, ControlsLayout(), tr("Radius:"), QStringLiteral("Radius"),
                                         KTGaussianBlurProcessing::MinRadius, KTGaussianBlurProcessing::MaxRadius, 1,
                                         tr(" px"));
    connect(m_radius, &KTFilterValueControls::Changed, this, [this] { UserParamsChanged(); });
    // Needs m_radius to exist already; it ends in ParamsLoaded, not in UserParamsChanged, so the
    // defaults do not count as an edit.
    SetValue(KTGaussianBlurProcessing::Params());
}

KTGaussianBlurWidget::~KTGaussianBlurWidget() = default;

KTGaussianBlurProcessing::Params KTGaussianBlurWidget::GetValue() const
{
    return KTGaussianBlurProcessing::Params{m_radius->Value()};
}

void KTGaussianBlurWidget::SetValue(const KTGaussianBlurProcessing::Params& params)
{
    m_radius->SetValue(params.radius);
    ParamsLoaded();
}

void KTGaussianBlurWidget::Reset()
{
    // Silent: SetValue of the controls emits no Changed(), and ParamsLoaded is not called here.
    m_radius->SetValue(KTGaussianBlurProcessing::Params().radius);
}

KTPreviewEngine::Kernel KTGaussianBlurWidget::MakeKernel() const
{
    const double radius = GetValue().radius;
    // The reach is worked out from the same radius that the blur gets, so border and blur always
    // match within one kernel.
    return KTGrowingKernel(KTGaussianBlurProcessing::Reach(radius), GetBoundExtending(), HasSelection(),
                           [radius](VLImageRGBA32& image, const QRect& rect, const std::atomic<int>* cancel) {
                               return KTGaussianBlurProcessing::Apply(image, rect, radius, cancel);
                           });
}

// ---- Box blur ---------------------------------------------------------------------------------------

KTBoxBlurWidget::KTBoxBlurWidget(Form form, QWidget* parent)
    : KTPositionedFilterWidget<KTBoxBlurProcessing::ResultEx>(form, parent)
{
    m_radius = new KTFilterValueControls(this, ControlsLayout(), tr("Radius:"), QStringLiteral("Radius"),
                                         KTBoxBlurProcessing::MinRadius, KTBoxBlurProcessing::MaxRadius, 0, tr(" px"));
    connect(m_radius, &KTFilterValueControls::Changed, this, [this] { UserParamsChanged(); });
    SetValue(KTBoxBlurProcessing::Params());
}

KTBoxBlurWidget::~KTBoxBlurWidget() = default;

KTBoxBlurProcessing::Params KTBoxBlurWidget::GetValue() const
{
    // The spin box gives a double; rounding instead of truncating keeps a whole radius from
    // dropping by one.
    return KTBoxBlurProcessing::Params{qint32(std::lround(m_radius->Value()))};
}

void KTBoxBlurWidget::SetValue(const KTBoxBlurProcessing::Params& params)
{
    m_radius->SetValue(params.radius);
    ParamsLoaded();
}

void KTBoxBlurWidget::Reset()
{
    m_radius->SetValue(KTBoxBlurProcessing::Params().radius);
}

KTPreviewEngine::Kernel KTBoxBlurWidget::MakeKernel() const
{
    const int radius = GetValue().radius;
    // Reach, bounds and selection are read now, when the kernel is made, and not when it runs.
    return KTGrowingKernel(KTBoxBlurProcessing::Reach(radius), GetBoundExtending(), HasSelection(),
                           [radius](VLImageRGBA32& image, const QRect& rect, const std::atomic<int>* cancel) {
                               return KTBoxBlurProcessing::Apply(image, rect, radius, cancel);
                           });
}

// ---- Sharpen ---------------------------------------------------------------------------------------

KTSharpenWidget::KTSharpenWidget(Form form, QWidget* parent) : KTFilterWidget(form, parent)
{
    m_strength = new KTFilterValueControls(this, ControlsLayout(), tr("Strength:"), QStringLiteral("Strength"),
                                           KTSharpenProcessing::MinStrength, KTSharpenProcessing::MaxStrength, 0,
                                           QStringLiteral(" %"));
    connect(m_strength, &KTFilterValueControls::Changed, this, [this] { UserParamsChanged(); });
    SetValue(KTSharpenProcessing::Params());
}

KTSharpenWidget::~KTSharpenWidget() = default;

KTSharpenProcessing::Params KTSharpenWidget::GetValue() const
{
    return KTSharpenProcessing::Params{qint32(std::lround(m_strength->Value()))};
}

void KTSharpenWidget::SetValue(const KTSharpenProcessing::Params& params)
{
    m_strength->SetValue(params.strength);
    ParamsLoaded();
}

void KTSharpenWidget::Reset()
{
    m_strength->SetValue(KTSharpenProcessing::Params().strength);
}

KTPreviewEngine::Kernel KTSharpenWidget::MakeKernel() const
{
    const int strength = GetValue().strength;
    // Passes rect through unchanged and does not grow the image, so the result stays aligned with
    // the layer.
    return [strength](VLImageRGBA32& image, const QRect& rect, const std::atomic<int>* cancel) {
        return KTSharpenProcessing::Apply(image, rect, strength, cancel);
    };
}

// ---- Smoothen --------------------------------------------------------------------------------------

KTSmoothenWidget::KTSmoothenWidget(Form form, QWidget* parent) : KTFilterWidget(form, parent)
{
    m_value = new KTFilterValueControls(this, ControlsLayout(), tr("Value:"), QStringLiteral("Value"), KTSmoothenProcessing::MinValue,
                                        KTSmoothenProcessing::MaxValue, 0, QString());
    connect(m_value, &KTFilterValueControls::Changed, this, [this] { UserParamsChanged(); });
    SetValue(KTSmoothenProcessing::Params());
}

KTSmoothenWidget::~KTSmoothenWidget() = default;

KTSmoothenProcessing::Params KTSmoothenWidget::GetValue() const
{
    // The control has no decimals, so the rounding only changes the type, not the number shown.
    return KTSmoothenProcessing::Params{qint32(std::lround(m_value->Value()))};
}

void KTSmoothenWidget::SetValue(const KTSmoothenProcessing::Params& params)
{
    m_value->SetValue(params.value);
    ParamsLoaded();
}

void KTSmoothenWidget::Reset()
{
    m_value->SetValue(KTSmoothenProcessing::Params().value);
}

KTPreviewEngine::Kernel KTSmoothenWidget::MakeKernel() const
{
    const int value = GetValue().value;
    // Holds the number alone, not the widget, so moving the slider during a run cannot change the
    // value halfway through the image.
    return [value](VLImageRGBA32& image, const QRect& rect, const std::atomic<int>* cancel) {
        return KTSmoothenProcessing::Apply(image, rect, value, cancel);
    };
}
