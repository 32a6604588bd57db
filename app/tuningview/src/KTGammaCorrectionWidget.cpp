/*
 * Edits a single gamma value with a slider and a spin box and builds a gamma transformation from
 * it for preview jobs and image conversion. The spin box is the one store of the value: the slider
 * writes to it, and OnGammaChanged moves the slider back in step and sends the signals. SetGamma
 * takes the same path with m_silent set, which leaves the signals out.
 */
#include "KTGammaCorrectionWidget.h"

#include "private/KTTuningForms.h"

#include <KTToneTransformations.h>
#include <VLDoubleSpinBox.h>
#include <VLSlider.h>

#include <QGridLayout>
#include <QSignalBlocker>
#include <QSpacerItem>

namespace {

constexpr const char* kGammaContext = "GammaParamWidget";
// Position 250 is gamma 2.5. The slider range 1..500 matches 0.01..5.00 in the box, and starting
// at 1 keeps gamma above zero.
constexpr double kGammaScale = 100.0;

} // namespace

KTGammaCorrectionWidget::KTGammaCorrectionWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kGammaContext, 208, 105, "Gamma correction");
    auto* outer = new QGridLayout(content);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(grid, 0, 0);
    grid->addWidget(KTTuningForms::MakeLabel(content, "label", kGammaContext, "Gamma:"), 0, 0);
    m_slider = new VLSlider(Qt::Horizontal, content);
    m_slider->setObjectName(QStringLiteral("m_pGammaSlider"));
    m_slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_slider->setRange(1, 500);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(10);
    m_slider->setValue(100);
    grid->addWidget(m_slider, 0, 1);
    m_spin = new VLDoubleSpinBox(content);
    m_spin->setObjectName(QStringLiteral("m_pGammaSpin"));
    // With two decimals one slider unit is the smallest difference the box can hold; after
    // SetGamma(1.234) GetGamma returns 1.23.
    m_spin->setDecimals(2);
    m_spin->setRange(0.01, 5.0);
    m_spin->setSingleStep(0.01);
    m_spin->setValue(1.0);
    grid->addWidget(m_spin, 0, 2);
    grid->addItem(new QSpacerItem(168, 25, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0, 1, 3);

    connect(m_spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &KTGammaCorrectionWidget::OnGammaChanged);
    connect(m_slider, &QSlider::valueChanged, this, &KTGammaCorrectionWidget::OnGammaSlider);
}

KTGammaCorrectionWidget::~KTGammaCorrectionWidget() = default;

double KTGammaCorrectionWidget::GetGamma() const
{
    return m_spin->value();
}

void KTGammaCorrectionWidget::SetGamma(double gamma)
{
    m_silent = true;
    m_spin->setValue(KTTuningForms::ClampedReal(gamma, 0.01, 5.0));
    m_silent = false;
}

void KTGammaCorrectionWidget::OnGammaSlider(int position)
{
    m_spin->setValue(position / kGammaScale);
}

void KTGammaCorrectionWidget::OnGammaChanged(double value)
{
    {
        const QSignalBlocker blocker(m_slider);
        // Done before the silent check, so the slider follows SetGamma too; the blocker keeps it
        // from calling OnGammaSlider in return.
        m_slider->setValue(KTTuningForms::SliderPosition(value, kGammaScale));
    }
    if (m_silent)
        return;
    emit AboutUserParamsChanged();
    emit GammaChanged();
    emit DataChanged();
}

void KTGammaCorrectionWidget::Reset()
{
    // Gamma 1.0 is also the start value from the constructor. The change is announced only if the
    // box held something else.
    m_spin->setValue(1.0);
}

KTPreviewEngine::Kernel KTGammaCorrectionWidget::MakeJob() const
{
    return MakeTransformationJob(KTGammaCorrectionTransformation(GetGamma()));
}

void KTGammaCorrectionWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                           const QRect& rect)
{
    ApplyTransformation(KTGammaCorrectionTransformation(GetGamma()), image, selection, offset, rect);
}
