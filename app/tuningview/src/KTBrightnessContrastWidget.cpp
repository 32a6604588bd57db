/*
 * Edits a brightness and a contrast value, each through a slider and a spin box, and applies them
 * to images. The spin boxes lead: a slider writes to its spin box, and the spin box's change
 * reaches m_params through OnBrightnessChanged or OnContrastChanged. Two flags steer the signals:
 * m_coupling stops the echo from a slider, and m_silent keeps SetValue from announcing. MakeJob
 * and ConvertImage take both values from m_params.
 */
#include "KTBrightnessContrastWidget.h"

#include "private/KTTuningForms.h"
#include "private/KTTuningRecords.h"

#include <KTToneTransformations.h>
#include <VLDiagnostics.h>
#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QGridLayout>
#include <QSpacerItem>

namespace {

constexpr const char* kBrightnessContrastTag = "VLBrightnessContrast 1.00000";
constexpr const char* kBrightnessContrastContext = "BrightnessContrastParamWidget";
constexpr int kBrightnessContrastLimit = 127;

// Brings both values within -127 to 127, the range of the spin boxes, so that m_params and the
// boxes cannot disagree: a stored 200 becomes 127.
KTBrightnessContrastWidget::Params ClampedBrightnessContrast(KTBrightnessContrastWidget::Params params)
{
    params.brightness = KTTuningForms::Clamped(params.brightness, -kBrightnessContrastLimit, kBrightnessContrastLimit);
    params.contrast = KTTuningForms::Clamped(params.contrast, -kBrightnessContrastLimit, kBrightnessContrastLimit);
    return params;
}

} // namespace

bool KTBrightnessContrastWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kBrightnessContrastTag))
        return false;
    stream << brightness << contrast;
    return stream.status() == QDataStream::Ok;
}

bool KTBrightnessContrastWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kBrightnessContrastTag))
        return false;
    // Read into locals first, so a truncated record leaves the object unchanged; the members are
    // set after the status check and then clamped.
    qint32 b = 0, c = 0;
    stream >> b >> c;
    if (stream.status() != QDataStream::Ok)
        return false;
    brightness = b;
    contrast = c;
    *this = ClampedBrightnessContrast(*this);
    return true;
}

QDataStream& operator<<(QDataStream& stream, const KTBrightnessContrastWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write brightness and contrast data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTBrightnessContrastWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read brightness and contrast data error."));
        params = KTBrightnessContrastWidget::Params();
    }
    return stream;
}

KTBrightnessContrastWidget::KTBrightnessContrastWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kBrightnessContrastContext, 208, 103, "Brightness and Contrast");
    auto* outer = new QGridLayout(content);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(grid, 0, 0);

    const auto pair = [&](int row, const char* labelName, const char* text, const char* sliderName,
                          const char* spinName, VLSlider*& slider, VLSpinBox*& spin) {
        grid->addWidget(KTTuningForms::MakeLabel(content, labelName, kBrightnessContrastContext, text), row, 0);
        slider = new VLSlider(Qt::Horizontal, content);
        slider->setObjectName(QLatin1String(sliderName));
        // The slider covers a narrower span than the spin box, so values beyond 100 either way can
        // be typed but not dragged.
        slider->setRange(-100, 100);
        slider->setValue(0);
        grid->addWidget(slider, row, 1);
        spin = new VLSpinBox(content);
        spin->setObjectName(QLatin1String(spinName));
        spin->setRange(-kBrightnessContrastLimit, kBrightnessContrastLimit);
        spin->setSingleStep(1);
        spin->setValue(0);
        grid->addWidget(spin, row, 2);
        // Coupled before the slots below are connected. Qt calls slots in the order of connection,
        // so the slider has caught up by the time the change is announced.
        Couple(slider, spin);
    };
    pair(0, "labelBrightness", "Brightness:", "m_pBrightnessSlider", "m_pBrightnessSpin", m_brightnessSlider,
         m_brightnessSpin);
    pair(1, "labelContrast", "Contrast:", "m_pContrastSlider", "m_pContrastSpin", m_contrastSlider, m_contrastSpin);
    grid->addItem(new QSpacerItem(188, 24, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0, 1, 3);

    connect(m_brightnessSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KTBrightnessContrastWidget::OnBrightnessChanged);
    connect(m_contrastSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KTBrightnessContrastWidget::OnContrastChanged);
}

KTBrightnessContrastWidget::~KTBrightnessContrastWidget() = default;

void KTBrightnessContrastWidget::Couple(VLSlider* slider, VLSpinBox* spin)
{
    // The slider follows the spin box within its range; a slider moved by
    // the user sets the spin box, but a slider stopped at its end never
    // pulls a typed value back.
    connect(slider, &QSlider::valueChanged, this, [this, spin](int value) {
        // Typing 120 moves the slider to 100, which emits 100; without this check that would set
        // the spin box back to 100. While the user drags the slider the flag is false and the
        // value goes through.
        if (!m_coupling)
            spin->setValue(value);
    });
    connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, slider](int value) {
        m_coupling = true;
        // A drag comes back here with the value the slider already has, so setValue emits nothing
        // and the loop ends.
        slider->setValue(value);
        m_coupling = false;
    });
}

KTBrightnessContrastWidget::Params KTBrightnessContrastWidget::GetValue() const
{
    return m_params;
}

// The slots still run and store the same clamped values, but m_silent makes them return before
// emitting. A caller that wants listeners to know has to tell them itself.
void KTBrightnessContrastWidget::SetValue(const Params& params)
{
    m_silent = true;
    m_params = ClampedBrightnessContrast(params);
    m_brightnessSpin->setValue(m_params.brightness);
    m_contrastSpin->setValue(m_params.contrast);
    m_silent = false;
}

void KTBrightnessContrastWidget::OnBrightnessChanged(int value)
{
    // Stored before the silent check, so m_params follows the box in either case.
    m_params.brightness = value;
    if (m_silent)
        return;
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KTBrightnessContrastWidget::OnContrastChanged(int value)
{
    m_params.contrast = value;
    if (m_silent)
        return;
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

// Works through the spin boxes with m_silent off, so the slots store the zeros and announce them.
// A box already at 0 emits nothing: resetting from brightness 30 and contrast 0 gives one
// announcement, from 30 and 10 two.
void KTBrightnessContrastWidget::Reset()
{
    m_brightnessSpin->setValue(0);
    m_contrastSpin->setValue(0);
}

KTPreviewEngine::Kernel KTBrightnessContrastWidget::MakeJob() const
{
    return MakeTransformationJob(KTBrightnessContrastTransformation(m_params.brightness, m_params.contrast));
}

void KTBrightnessContrastWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection,
                                              const QPoint& offset, const QRect& rect)
{
    ApplyTransformation(KTBrightnessContrastTransformation(m_params.brightness, m_params.contrast), image,
                        selection, offset, rect);
}
