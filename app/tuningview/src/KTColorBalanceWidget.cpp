/*
 * Shifts colours along three axes, separately for shadows, midtones and highlights. The three spin
 * boxes show the shifts of one tone range at a time; toneRange, 1 to 3, says which, and 0 means
 * none is chosen. A slider passes its value to its spin box, whose slot stores it through Axis in
 * the element for the current range, and ShowRange brings stored values back to the boxes. Code
 * that sets the controls itself works between Disconnect and Connect, so that its changes do not
 * look like user input.
 */
#include "KTColorBalanceWidget.h"

#include "private/KTTuningForms.h"
#include "private/KTTuningRecords.h"

#include <KTColorBalanceTransformation.h>
#include <VLDiagnostics.h>
#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QRadioButton>
#include <QSpacerItem>

#include <algorithm>

namespace {

constexpr const char* kColorBalanceTag = "VLColorBalance 1.00000";
constexpr const char* kColorBalanceContext = "ColorBalanceParamWidget";

// Gives the three shifts of an axis by number, 0 for cyanRed, 1 for magentaGreen and 2 for
// yellowBlue, so that other code can loop over them. The pointer leads into params itself: writing
// through it changes params, and it must not outlive them. The axis number is not checked.
qint32* Axis(KTColorBalanceWidget::Params& params, int axis)
{
    qint32* axes[3] = {params.cyanRed, params.magentaGreen, params.yellowBlue};
    return axes[axis];
}

const qint32* Axis(const KTColorBalanceWidget::Params& params, int axis)
{
    // The cast only lets the other overload be reused; that one writes nothing, and the result is
    // const again.
    return Axis(const_cast<KTColorBalanceWidget::Params&>(params), axis);
}

KTColorBalanceTransformation TransformationOf(const KTColorBalanceWidget::Params& params)
{
    return KTColorBalanceTransformation(params.cyanRed, params.magentaGreen, params.yellowBlue);
}

} // namespace

bool KTColorBalanceWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kColorBalanceTag))
        return false;
    // The record holds the flag as 0 or 1, the tone range, then nine shifts, axis by axis, each in
    // the order shadows, midtones, highlights. Read must follow the same order.
    stream << qint32(preserveLuminosity ? 1 : 0) << toneRange;
    for (int axis = 0; axis < 3; ++axis)
        for (int range = 0; range < 3; ++range)
            stream << Axis(*this, axis)[range];
    return stream.status() == QDataStream::Ok;
}

bool KTColorBalanceWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kColorBalanceTag))
        return false;
    // Filled apart from *this, so a record that ends early changes nothing.
    Params read;
    qint32 luminosity = 0;
    stream >> luminosity >> read.toneRange;
    for (int axis = 0; axis < 3; ++axis)
        for (int range = 0; range < 3; ++range)
            stream >> Axis(read, axis)[range];
    if (stream.status() != QDataStream::Ok)
        return false;
    // Any number but 0 counts as true.
    read.preserveLuminosity = luminosity != 0;
    read.Clamp();
    *this = read;
    return true;
}

// Limits toneRange to 0 to 3 and the shifts to -100 to 100, the span of the sliders and boxes. A
// toneRange of 7 becomes 3, which keeps the index toneRange - 1 inside the three-element arrays;
// -4 becomes 0, no range chosen.
void KTColorBalanceWidget::Params::Clamp()
{
    toneRange = std::clamp<qint32>(toneRange, 0, 3);
    for (int axis = 0; axis < 3; ++axis)
        for (int range = 0; range < 3; ++range)
            Axis(*this, axis)[range] = std::clamp<qint32>(Axis(*this, axis)[range], -100, 100);
}

// toneRange counts too, so two values with equal shifts differ if another range is chosen.
bool KTColorBalanceWidget::Params::operator==(const Params& other) const
{
    return std::equal(cyanRed, cyanRed + 3, other.cyanRed) &&
           std::equal(magentaGreen, magentaGreen + 3, other.magentaGreen) &&
           std::equal(yellowBlue, yellowBlue + 3, other.yellowBlue) && toneRange == other.toneRange &&
           preserveLuminosity == other.preserveLuminosity;
}

QDataStream& operator<<(QDataStream& stream, const KTColorBalanceWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write color balance data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTColorBalanceWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read color balance data error."));
        params = KTColorBalanceWidget::Params();
    }
    return stream;
}

KTColorBalanceWidget::KTColorBalanceWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kColorBalanceContext, 254, 341, "Color Balance");
    auto* outer = new QGridLayout(content);
    outer->setObjectName(QStringLiteral("gridLayout_3"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(grid, 0, 0);

    const struct
    {
        const char* left;
        const char* right;
        const char* slider;
        const char* spin;
        Qt::GlobalColor from;
        Qt::GlobalColor to;
    } axes[3] = {{"Cyan", "Red", "m_pCRSlider", "m_pCRSpin", Qt::cyan, Qt::red},
                 {"Magenta", "Green", "m_pMGSlider", "m_pMGSpin", Qt::magenta, Qt::green},
                 {"Yellow", "Blue", "m_pYBSlider", "m_pYBSpin", Qt::yellow, Qt::blue}};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(KTTuningForms::MakeLabel(content, axes[row].left, kColorBalanceContext, axes[row].left), row, 0);
        auto* slider = new VLSlider(Qt::Horizontal, content);
        slider->setObjectName(QLatin1String(axes[row].slider));
        slider->setRange(-100, 100);
        slider->setValue(0);
        grid->addWidget(slider, row, 1);
        auto* right = new QLabel(QCoreApplication::translate(kColorBalanceContext, axes[row].right), content);
        right->setObjectName(QLatin1String(axes[row].right));
        grid->addWidget(right, row, 2);
        auto* spin = new VLSpinBox(content);
        spin->setObjectName(QLatin1String(axes[row].spin));
        spin->setRange(-100, 100);
        spin->setValue(0);
        spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(spin, row, 3);
        // Slider and box have the same limits, so the pair settles: the setValue that comes back
        // meets an equal value and emits nothing. These links stay out of m_connections, so the
        // slider follows the box even while the slots are disconnected.
        connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), slider, &QSlider::setValue);
        QLinearGradient groove(0, 0, 1, 0);
        groove.setColorAt(0, axes[row].from);
        groove.setColorAt(1, axes[row].to);
        SetGrooveGradient(slider, groove);
        m_sliders[row] = slider;
        m_spins[row] = spin;
    }
    outer->addItem(new QSpacerItem(208, 6, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 0, 1, 4);
    auto* ranges = new QGridLayout;
    ranges->setObjectName(QStringLiteral("gridLayout_2"));
    const char* rangeNames[3][2] = {{"m_pShadows", "Shadows"}, {"m_pMidtones", "Midtones"},
                                    {"m_pHighlights", "Highlights"}};
    // The order here fixes the numbering: the button at index 0 stands for toneRange 1, the one at
    // index 2 for toneRange 3.
    for (int range = 0; range < 3; ++range) {
        m_ranges[range] = new QRadioButton(content);
        m_ranges[range]->setObjectName(QLatin1String(rangeNames[range][0]));
        m_ranges[range]->setText(QCoreApplication::translate(kColorBalanceContext, rangeNames[range][1]));
        ranges->addWidget(m_ranges[range], 0, range);
    }
    m_luminosity = new QCheckBox(content);
    m_luminosity->setObjectName(QStringLiteral("m_pLuminosity"));
    m_luminosity->setText(QCoreApplication::translate(kColorBalanceContext, "Preserve Luminosity"));
    ranges->addWidget(m_luminosity, 1, 0, 1, 3);
    outer->addLayout(ranges, 4, 0, 1, 4);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0, 1, 4);
    m_luminosity->hide();
    Connect();
}

KTColorBalanceWidget::~KTColorBalanceWidget() = default;

void KTColorBalanceWidget::Connect()
{
    const auto spin = [this](VLSpinBox* box, void (KTColorBalanceWidget::*slot)(int)) {
        m_connections << connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, slot);
    };
    spin(m_spins[0], &KTColorBalanceWidget::OnCRChanged);
    spin(m_spins[1], &KTColorBalanceWidget::OnMGChanged);
    spin(m_spins[2], &KTColorBalanceWidget::OnYBChanged);
    m_connections << connect(m_ranges[0], &QRadioButton::toggled, this, &KTColorBalanceWidget::OnShadowChanged);
    m_connections << connect(m_ranges[1], &QRadioButton::toggled, this, &KTColorBalanceWidget::OnMidtoneChanged);
    m_connections << connect(m_ranges[2], &QRadioButton::toggled, this, &KTColorBalanceWidget::OnHighLightChanged);
    m_connections << connect(m_luminosity, &QCheckBox::toggled, this, &KTColorBalanceWidget::OnLumChanged);
}

void KTColorBalanceWidget::Disconnect()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

KTColorBalanceWidget::Params KTColorBalanceWidget::GetValue() const
{
    return m_params;
}

// With toneRange 2 and cyanRed {10, -20, 5} the first box shows -20, element 1. Range 0 has no
// element, so the boxes show 0 and are disabled. Callers disconnect the slots first.
void KTColorBalanceWidget::ShowRange()
{
    const int range = m_params.toneRange;
    for (int axis = 0; axis < 3; ++axis) {
        m_spins[axis]->setValue(range == 0 ? 0 : Axis(m_params, axis)[range - 1]);
        m_spins[axis]->setEnabled(range != 0);
    }
    m_luminosity->setEnabled(range != 0);
}

// Stores a clamped copy without announcing it. The controls are set while disconnected, or
// checking a button would run OnRangeChosen and emit the change signals.
void KTColorBalanceWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params;
    m_params.Clamp();
    if (m_params.toneRange == 0) {
        // Exclusive buttons uncheck only with the group's exclusivity off.
        for (QRadioButton* button : m_ranges) {
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    } else {
        m_ranges[m_params.toneRange - 1]->setChecked(true);
    }
    ShowRange();
    m_luminosity->setChecked(m_params.preserveLuminosity);
    Connect();
}

// The flag is false when just the range on display changes: the parameters differ then, but the
// image does not, so DataChanged is held back.
void KTColorBalanceWidget::Announce(bool pixels)
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    if (pixels)
        emit DataChanged();
}

void KTColorBalanceWidget::OnShiftChanged(int axis, int value)
{
    // Range 0 has no element to write; without the test the index would be -1.
    if (m_params.toneRange >= 1 && m_params.toneRange <= 3)
        Axis(m_params, axis)[m_params.toneRange - 1] = value;
    Announce(true);
}

void KTColorBalanceWidget::OnCRChanged(int value)
{
    OnShiftChanged(0, value);
}

void KTColorBalanceWidget::OnMGChanged(int value)
{
    OnShiftChanged(1, value);
}

void KTColorBalanceWidget::OnYBChanged(int value)
{
    OnShiftChanged(2, value);
}

// Switching range toggles two buttons, and the one switched off is ignored. toneRange is set
// before ShowRange, which reads it. With the slots still connected, loading the shifts of the new
// range would announce changed pixels though no shift has changed.
void KTColorBalanceWidget::OnRangeChosen(int range, bool checked)
{
    if (!checked)
        return;
    m_params.toneRange = range;
    Disconnect();
    ShowRange();
    Connect();
    Announce(false);
}

void KTColorBalanceWidget::OnShadowChanged(bool checked)
{
    OnRangeChosen(1, checked);
}

void KTColorBalanceWidget::OnMidtoneChanged(bool checked)
{
    OnRangeChosen(2, checked);
}

void KTColorBalanceWidget::OnHighLightChanged(bool checked)
{
    OnRangeChosen(3, checked);
}

void KTColorBalanceWidget::OnLumChanged(bool checked)
{
    m_params.preserveLuminosity = checked;
    Announce(true);
}

// Announces changed pixels as well, since the defaults may replace shifts in all three ranges and
// not just the one on display.
void KTColorBalanceWidget::Reset()
{
    SetValue(Params());
    Announce(true);
}

// Uses the shifts of all three ranges, whichever one the boxes show; this is why choosing a range
// needs no new pixels.
KTPreviewEngine::Kernel KTColorBalanceWidget::MakeJob() const
{
    return MakeTransformationJob(TransformationOf(m_params));
}

void KTColorBalanceWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                        const QRect& rect)
{
    ApplyTransformation(TransformationOf(m_params), image, selection, offset, rect);
}
