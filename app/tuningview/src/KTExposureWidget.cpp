/*
 * Edits an exposure and an offset, with a slider and a spin box for both, and turns them into an
 * exposure transformation for preview jobs and image conversion. The spin boxes hold the values: a
 * slider move just writes its box, and the box's change handler then moves the slider and emits
 * the signals. The two setters raise m_silent so that the controls follow a new value without
 * those signals.
 */
#include "KTExposureWidget.h"

#include "private/KTTuningForms.h"

#include <KTToneTransformations.h>
#include <VLDoubleSpinBox.h>
#include <VLSlider.h>

#include <QGridLayout>
#include <QSignalBlocker>
#include <QSpacerItem>

namespace {

constexpr const char* kExposureContext = "ExposureParamWidget";
// Slider units per 1.0: position 2500 stands for 0.25. Being a double, it also keeps the divisions
// in the slider handlers from being integer ones.
constexpr double kExposureScale = 10000.0;

} // namespace

KTExposureWidget::KTExposureWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kExposureContext, 212, 93, "Exposure correction");
    auto* outer = new QGridLayout(content);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(grid, 0, 0);

    // Builds one row and hands the new slider and spin box back through the reference parameters,
    // here the member pointers. The limits have to agree: limit / 10000 equals range, as in 200000
    // for 20.0 and 5000 for 0.5.
    const auto row = [&](int r, const char* labelName, const char* text, const char* sliderName, int limit,
                         int step, int page, const char* spinName, double range, VLSlider*& slider,
                         VLDoubleSpinBox*& spin) {
        grid->addWidget(KTTuningForms::MakeLabel(content, labelName, kExposureContext, text), r, 0);
        slider = new VLSlider(Qt::Horizontal, content);
        slider->setObjectName(QLatin1String(sliderName));
        slider->setRange(-limit, limit);
        slider->setSingleStep(step);
        slider->setPageStep(page);
        slider->setValue(0);
        grid->addWidget(slider, r, 1);
        spin = new VLDoubleSpinBox(content);
        spin->setObjectName(QLatin1String(spinName));
        spin->setDecimals(4);
        spin->setRange(-range, range);
        spin->setSingleStep(0.001);
        spin->setValue(0.0);
        grid->addWidget(spin, r, 2);
    };
    row(0, "label", "Exposure:", "m_pExposureSlider", 200000, 1000, 10000, "m_pExposureSpin", 20.0,
        m_exposureSlider, m_exposureSpin);
    row(1, "label_2", "Offset:", "m_pOffsetSlider", 5000, 10, 100, "m_pOffsetSpin", 0.5, m_offsetSlider,
        m_offsetSpin);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0, 1, 3);

    // Connected after the rows have their start values, so building the form runs none of these
    // handlers.
    connect(m_exposureSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &KTExposureWidget::OnExposureChanged);
    connect(m_offsetSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &KTExposureWidget::OnOffsetChanged);
    connect(m_exposureSlider, &QSlider::valueChanged, this, &KTExposureWidget::OnExposureSlider);
    connect(m_offsetSlider, &QSlider::valueChanged, this, &KTExposureWidget::OnOffsetSlider);
}

KTExposureWidget::~KTExposureWidget() = default;

double KTExposureWidget::GetExposure() const
{
    return m_exposureSpin->value();
}

void KTExposureWidget::SetExposure(double exposure)
{
    // The box still calls OnExposureChanged, which moves the slider and then stops at this flag.
    m_silent = true;
    m_exposureSpin->setValue(KTTuningForms::ClampedReal(exposure, -20.0, 20.0));
    m_silent = false;
}

double KTExposureWidget::GetOffset() const
{
    return m_offsetSpin->value();
}

void KTExposureWidget::SetOffset(double offset)
{
    m_silent = true;
    m_offsetSpin->setValue(KTTuningForms::ClampedReal(offset, -0.5, 0.5));
    m_silent = false;
}

void KTExposureWidget::OnExposureSlider(int position)
{
    m_exposureSpin->setValue(position / kExposureScale);
}

void KTExposureWidget::OnOffsetSlider(int position)
{
    m_offsetSpin->setValue(position / kExposureScale);
}

void KTExposureWidget::Announce(VLSlider* slider, double value, void (KTExposureWidget::*signal)())
{
    {
        // Without the blocker the slider's valueChanged would write the box again from inside the
        // box's own change handler.
        const QSignalBlocker blocker(slider);
        slider->setValue(KTTuningForms::SliderPosition(value, kExposureScale));
    }
    if (m_silent)
        return;
    // Listeners hear AboutUserParamsChanged first and DataChanged last; the box already holds the
    // new value by then.
    emit AboutUserParamsChanged();
    (this->*signal)();
    emit DataChanged();
}

void KTExposureWidget::OnExposureChanged(double value)
{
    Announce(m_exposureSlider, value, &KTExposureWidget::ExposureChanged);
}

void KTExposureWidget::OnOffsetChanged(double value)
{
    Announce(m_offsetSlider, value, &KTExposureWidget::OffsetChanged);
}

void KTExposureWidget::Reset()
{
    // Not silent: a box that was not at zero announces its own change, so resetting two changed
    // values sends the three signals twice.
    m_exposureSpin->setValue(0.0);
    m_offsetSpin->setValue(0.0);
}

KTPreviewEngine::Kernel KTExposureWidget::MakeJob() const
{
    return MakeTransformationJob(KTExposureTransformation(GetExposure(), GetOffset()));
}

void KTExposureWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                    const QRect& rect)
{
    ApplyTransformation(KTExposureTransformation(GetExposure(), GetOffset()), image, selection, offset, rect);
}
