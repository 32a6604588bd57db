/*
 * Edits hue, saturation, lightness and a colorize flag, and builds the matching transformation for
 * preview jobs and image conversion. Three slider and spin box pairs are tied together by Couple;
 * a box change goes to its handler, which stores the value in m_params and calls Changed to
 * recolor the strips and send the signals. Unlike the boxes, m_params is what GetValue, MakeJob
 * and ConvertImage read, so the handlers must keep it current. The parameters can also be written
 * to and read from a tagged stream record.
 */
#include "KTHueSaturationWidget.h"

#include "private/KTTuningForms.h"
#include "private/KTTuningRecords.h"

#include <KTColorWidget.h>
#include <KTHueSaturationTransformation.h>
#include <VLDiagnostics.h>
#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QSpacerItem>

namespace {

constexpr const char* kHueSaturationTag = "VLHueSaturation 1.00000";
constexpr const char* kHueSaturationContext = "HueSaturationParamWidget";

// Limits by cutting off, not by wrapping round the color circle: a hue of 400 becomes 359, not 40.
KTHueSaturationWidget::Params ClampedHueSaturation(KTHueSaturationWidget::Params params)
{
    params.hue = KTTuningForms::Clamped(params.hue, 0, 359);
    params.saturation = KTTuningForms::Clamped(params.saturation, -100, 100);
    params.lightness = KTTuningForms::Clamped(params.lightness, -100, 100);
    return params;
}

// (v + 100) x 255 / 200 in integers: -100..100 to 0..255.
int Level(int value)
{
    // The division drops the fraction, so the neutral value 0 gives 25500 / 200 = 127. Adding 100
    // first keeps the product from going negative for inputs in range.
    return (value + 100) * 255 / 200;
}

KTHueSaturationTransformation TransformationOf(const KTHueSaturationWidget::Params& params)
{
    return KTHueSaturationTransformation(params.hue, params.saturation, params.lightness, params.colorize);
}

} // namespace

bool KTHueSaturationWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kHueSaturationTag))
        return false;
    // The order hue, saturation, lightness, colorize is the record format; Read takes four 32-bit
    // integers back in the same order.
    stream << hue << saturation << lightness << qint32(colorize ? 1 : 0);
    return stream.status() == QDataStream::Ok;
}

bool KTHueSaturationWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kHueSaturationTag))
        return false;
    // Read into locals first, so a stream that ends early leaves the fields as they were. Values
    // outside the ranges are accepted and clamped afterwards, and a colorize number other than 0
    // counts as true.
    qint32 h = 0, s = 0, l = 0, c = 0;
    stream >> h >> s >> l >> c;
    if (stream.status() != QDataStream::Ok)
        return false;
    hue = h;
    saturation = s;
    lightness = l;
    colorize = c != 0;
    *this = ClampedHueSaturation(*this);
    return true;
}

QDataStream& operator<<(QDataStream& stream, const KTHueSaturationWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write hue and saturation data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTHueSaturationWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read hue and saturation data error."));
        // After a failed read the caller gets default parameters, not the ones it passed in.
        params = KTHueSaturationWidget::Params();
    }
    return stream;
}

KTHueSaturationWidget::KTHueSaturationWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kHueSaturationContext, 223, 177, "Hue and Saturation");
    auto* outer = new QGridLayout(content);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(grid, 0, 0);

    // Builds one row and returns its slider and box through the reference parameters. Range and
    // start value are set before Couple connects the two, so they cause no cross calls.
    const auto pair = [&](int row, const char* labelName, const char* text, const char* sliderName, int low,
                          int sliderHigh, int spinHigh, const char* spinName, bool percent, VLSlider*& slider,
                          VLSpinBox*& spin) {
        grid->addWidget(KTTuningForms::MakeLabel(content, labelName, kHueSaturationContext, text), row, 0);
        slider = new VLSlider(Qt::Horizontal, content);
        slider->setObjectName(QLatin1String(sliderName));
        slider->setRange(low, sliderHigh);
        slider->setValue(0);
        grid->addWidget(slider, row, 1);
        spin = new VLSpinBox(content);
        spin->setObjectName(QLatin1String(spinName));
        spin->setRange(low, spinHigh);
        spin->setValue(0);
        spin->setMinimumWidth(50);
        if (percent)
            spin->setSuffix(QStringLiteral("%"));
        grid->addWidget(spin, row, 2);
        Couple(slider, spin);
    };
    pair(0, "m_hueLabel", "Hue:", "m_pHueSlider", 0, 360, 359, "m_pHueSpin", false, m_hueSlider, m_hueSpin);
    pair(1, "m_saturationLabel", "Saturation:", "m_pSaturationSlider", -100, 100, 100, "m_pSaturationSpin", true,
         m_saturationSlider, m_saturationSpin);
    pair(2, "m_lightnessLabel", "Lightness:", "m_pLightnessSlider", -100, 100, 100, "m_pLightnessSpin", true,
         m_lightnessSlider, m_lightnessSpin);
    m_colorize = new QCheckBox(content);
    m_colorize->setObjectName(QStringLiteral("m_pColorizeCheckBox"));
    m_colorize->setText(QCoreApplication::translate(kHueSaturationContext, "Colorize"));
    m_colorize->setToolTip(
        QCoreApplication::translate(kHueSaturationContext, "Use the checkbox to colorize the picture in mono color."));
    grid->addWidget(m_colorize, 3, 1, 1, 2);
    m_palette = new KTColorWidget(content);
    m_palette->setObjectName(QStringLiteral("m_pPaletteLabel"));
    m_palette->setFixedHeight(16);
    grid->addWidget(m_palette, 4, 1, 1, 2);
    m_result = new KTColorWidget(content);
    m_result->setObjectName(QStringLiteral("m_pColorizeLabel"));
    m_result->setFixedHeight(16);
    grid->addWidget(m_result, 5, 1, 1, 2);
    grid->addItem(new QSpacerItem(188, 18, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0, 1, 3);

    // The lightness groove runs from black to white whatever the parameters are, so it is set once
    // here; the hue and saturation grooves depend on the other values and are redone in
    // UpdateColorLabels.
    QLinearGradient grey(0, 0, 1, 0);
    grey.setColorAt(0, Qt::black);
    grey.setColorAt(1, Qt::white);
    SetGrooveGradient(m_lightnessSlider, grey);

    // Couple has already connected to the same box signals, and Qt calls slots in the order of
    // connection: the slider is in place before these handlers announce the change.
    connect(m_hueSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &KTHueSaturationWidget::OnHueChanged);
    connect(m_saturationSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KTHueSaturationWidget::OnSaturationChanged);
    connect(m_lightnessSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KTHueSaturationWidget::OnLightnessChanged);
    connect(m_colorize, &QCheckBox::toggled, this, &KTHueSaturationWidget::OnColorizeChanged);
    UpdateColorLabels();
}

KTHueSaturationWidget::~KTHueSaturationWidget() = default;

void KTHueSaturationWidget::Couple(VLSlider* slider, VLSpinBox* spin)
{
    // The hue slider reaches 360 where the spin box stops at 359: the spin
    // box clamps and the slider is pulled back to it.
    connect(slider, &QSlider::valueChanged, this, [this, spin, slider](int value) {
        // Set while the box moves the slider, so that this move does not write the box again.
        if (m_coupling)
            return;
        spin->setValue(value);
        // Matters when the box already stands at 359: setValue(360) then changes nothing and emits
        // nothing, and this line alone takes the slider from 360 back to 359.
        if (spin->value() != value)
            slider->setValue(spin->value());
    });
    connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, slider](int value) {
        m_coupling = true;
        slider->setValue(value);
        m_coupling = false;
    });
}

KTHueSaturationWidget::Params KTHueSaturationWidget::GetValue() const
{
    return m_params;
}

void KTHueSaturationWidget::SetValue(const Params& params)
{
    // The box and check box writes below run the change handlers, which fill m_params and recolor
    // the strips; the flag only holds back the signals.
    m_silent = true;
    const Params clamped = ClampedHueSaturation(params);
    m_hueSpin->setValue(clamped.hue);
    m_saturationSpin->setValue(clamped.saturation);
    m_lightnessSpin->setValue(clamped.lightness);
    m_colorize->setChecked(clamped.colorize);
    // A control that already shows its new value calls no handler, so the whole set is stored here
    // as well.
    m_params = clamped;
    m_silent = false;
    UpdateColorLabels();
}

void KTHueSaturationWidget::Changed()
{
    // Comes before the silent check because the strips must also follow values set through
    // SetValue.
    UpdateColorLabels();
    if (m_silent)
        return;
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KTHueSaturationWidget::OnHueChanged(int value)
{
    m_params.hue = value;
    Changed();
}

void KTHueSaturationWidget::OnSaturationChanged(int value)
{
    m_params.saturation = value;
    Changed();
}

void KTHueSaturationWidget::OnLightnessChanged(int value)
{
    m_params.lightness = value;
    Changed();
}

void KTHueSaturationWidget::OnColorizeChanged(bool value)
{
    m_params.colorize = value;
    Changed();
}

QLinearGradient KTHueSaturationWidget::GetHue(int saturation, int lightness)
{
    QLinearGradient gradient(0, 0, 1, 0);
    // Twenty-one stops, 18 degrees apart: stop 10 is hue 180 at the middle, and stop 20 comes to
    // 360 % 360 = 0, so the groove ends in the hue it began with. The std::min keeps rounding from
    // pushing the last position past 1, which setColorAt would refuse.
    for (int i = 0; i <= 20; ++i)
        gradient.setColorAt(std::min(1.0, i * 0.05),
                            QColor::fromHsl((i * 18) % 360, Level(saturation), Level(lightness), 255));
    return gradient;
}

QLinearGradient KTHueSaturationWidget::GetSaturation(int hue, int lightness)
{
    // Two stops are enough, since the gradient blends from grey at saturation 0 to the full color
    // at 255.
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setColorAt(0, QColor::fromHsl(hue % 360, 0, Level(lightness), 255));
    gradient.setColorAt(1, QColor::fromHsl(hue % 360, 255, Level(lightness), 255));
    return gradient;
}

QLinearGradient KTHueSaturationWidget::PaletteGradient()
{
    QLinearGradient gradient(0, 0, 1, 0);
    // Makes the 0..1 coordinates span the whole painted widget; otherwise the gradient would be
    // one pixel wide.
    gradient.setCoordinateMode(QGradient::StretchToDeviceMode);
    for (int i = 0; i <= 6; ++i)
        gradient.setColorAt(i / 6.0, QColor::fromHsl((i * 60) % 360, 255, 127, 255));
    return gradient;
}

QLinearGradient KTHueSaturationWidget::ResultGradient(const Params& params)
{
    // Neutral 0 maps to 127, -100 to 0 and 100 to 254. The hue is used as it is, so params must
    // already lie within 0..359.
    const int a = KTTuningForms::Clamped(params.saturation * 255 / 200 + 127, 0, 255);
    const int b = KTTuningForms::Clamped(params.lightness * 255 / 200 + 127, 0, 255);
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::StretchToDeviceMode);
    for (int i = 0; i <= 6; ++i) {
        // With colorize the seven stops share one hue and the strip is plain. Otherwise the color
        // circle is turned by hue: for hue 90, stop 5 is (90 + 300) % 360 = 30.
        const int hue = params.colorize ? params.hue : (params.hue + i * 60) % 360;
        gradient.setColorAt(i / 6.0, QColor::fromHsl(hue, a, b, 255));
    }
    return gradient;
}

void KTHueSaturationWidget::UpdateColorLabels()
{
    m_palette->SetBackgroundBrush(PaletteGradient());
    m_result->SetBackgroundBrush(ResultGradient(m_params));
    SetGrooveGradient(m_hueSlider, GetHue(m_params.saturation, m_params.lightness));
    SetGrooveGradient(m_saturationSlider, GetSaturation(m_params.hue, m_params.lightness));
}

void KTHueSaturationWidget::Reset()
{
    // Changes that are not silent: a control away from its zero state sends its own set of
    // signals, so one reset may announce up to four times, or not at all.
    m_hueSpin->setValue(0);
    m_saturationSpin->setValue(0);
    m_lightnessSpin->setValue(0);
    m_colorize->setChecked(false);
}

KTPreviewEngine::Kernel KTHueSaturationWidget::MakeJob() const
{
    return MakeTransformationJob(TransformationOf(m_params));
}

void KTHueSaturationWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                         const QRect& rect)
{
    ApplyTransformation(TransformationOf(m_params), image, selection, offset, rect);
}
