/*
 * Edits input limits, gamma and output limits for four channels, RGB first and then red, green and
 * blue, showing one channel at a time. Single edits meet in the spin boxes: a slider drag writes a
 * box, and the box's handler stores the value in m_params, moves the slider with its signals
 * blocked and calls Announce. Changes of the whole form instead go through Disconnect, SetChannel
 * and Connect, so that filling the controls does not run those handlers. The source image feeds a
 * histogram, whose counts OnAutoAdjust uses to choose the limits.
 */
#include "KTLevelsWidget.h"

#include "private/KTTuningForms.h"
#include "private/KTTuningRecords.h"

#include <KTColorWidget.h>
#include <KTCommonComboBox.h>
#include <KTToneTransformations.h>
#include <KestCustomSlider.h>
#include <VLDiagnostics.h>
#include <VLDoubleSpinBox.h>
#include <VLSpinBox.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr const char* kLevelsTag = "VLLevels 1.00000";
constexpr const char* kLevelsContext = "LevelsWidget";
constexpr double kLevelsGammaLow = 0.01;
constexpr double kLevelsGammaHigh = 9.99;

// Copies the parameters into the plain arrays the transformation takes. The middles are left out:
// they are just handle positions derived from the gammas, so a change to a middle alone would not
// alter the image.
KTLevelsTransformation LevelsTransformation(const KTLevelsWidget::Params& params)
{
    int inputs[4][2];
    int outputs[4][2];
    double gammas[4];
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 2; ++i) {
            inputs[c][i] = params.inputs[c][i];
            outputs[c][i] = params.outputs[c][i];
        }
        gammas[c] = params.gammas[c];
    }
    return KTLevelsTransformation(inputs, outputs, gammas, 100);
}

QHBoxLayout* LevelsRow(const char* name)
{
    auto* row = new QHBoxLayout;
    row->setObjectName(QLatin1String(name));
    return row;
}

VLSpinBox* LevelsBox(QWidget* parent, const char* name, int value, const char* tip)
{
    auto* box = new VLSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setKeyboardTracking(true);
    // Must come before setValue: a spin box starts with a maximum of 99 and would cut 255 down to
    // it.
    box->setMaximum(255);
    box->setValue(value);
    box->setToolTip(QCoreApplication::translate(kLevelsContext, tip));
    return box;
}

KTColorWidget* LevelsStrip(QWidget* parent, const char* name)
{
    auto* strip = new KTColorWidget(parent);
    strip->setObjectName(QLatin1String(name));
    strip->setFixedHeight(10);
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::StretchToDeviceMode);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    strip->SetBackgroundBrush(QBrush(gradient));
    return strip;
}

QSpacerItem* LevelsSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

// Brings the values into the state SetChannel relies on: a valid channel index, limits within
// 0..255 and a high input at least 2 above the low one.
void KTLevelsWidget::Params::Clamp()
{
    using KTTuningForms::Clamped;
    channel = Clamped<qint32>(channel, 0, 3);
    for (int c = 0; c < 4; ++c) {
        qint32& low = inputs[c][0];
        qint32& high = inputs[c][1];
        low = Clamped<qint32>(low, 0, 255);
        high = Clamped<qint32>(high, 0, 255);
        // Inputs less than 2 apart widen as the transformation widens them.
        if (high - low < 2) {
            // Low wins unless there is no room above it: 100 and 50 become 100 and 102, while 255
            // and 255 become 253 and 255.
            high = std::min(255, low + 2);
            low = high - 2;
        }
        // Follows the widening, because low and high refer to the stored inputs and must be final
        // here.
        middles[c] = Clamped<qint32>(middles[c], low, high);
        // The outputs are limited one by one, with no order between them: a low output above the
        // high one is kept.
        outputs[c][0] = Clamped<qint32>(outputs[c][0], 0, 255);
        outputs[c][1] = Clamped<qint32>(outputs[c][1], 0, 255);
        gammas[c] = KTTuningForms::ClampedReal(gammas[c], kLevelsGammaLow, kLevelsGammaHigh);
    }
}

// Counts the selected channel and the middles as well, so two sets with equal tones but different
// channels on show are not equal. Gammas are compared exactly.
bool KTLevelsWidget::Params::operator==(const Params& other) const
{
    if (channel != other.channel)
        return false;
    for (int c = 0; c < 4; ++c)
        if (inputs[c][0] != other.inputs[c][0] || inputs[c][1] != other.inputs[c][1] ||
            middles[c] != other.middles[c] || outputs[c][0] != other.outputs[c][0] ||
            outputs[c][1] != other.outputs[c][1] || gammas[c] != other.gammas[c])
            return false;
    return true;
}

bool KTLevelsWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kLevelsTag))
        return false;
    // Record order is the channel, four input pairs, four output pairs, then four gammas. The
    // middles are not stored, since Read works them out again.
    stream << channel;
    for (const auto& pair : inputs)
        stream << pair[0] << pair[1];
    for (const auto& pair : outputs)
        stream << pair[0] << pair[1];
    for (double gamma : gammas)
        stream << gamma;
    return stream.status() == QDataStream::Ok;
}

bool KTLevelsWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kLevelsTag))
        return false;
    // Filled on the side and assigned at the end, so a failed read leaves this object unchanged.
    Params read;
    stream >> read.channel;
    for (auto& pair : read.inputs)
        stream >> pair[0] >> pair[1];
    for (auto& pair : read.outputs)
        stream >> pair[0] >> pair[1];
    for (double& gamma : read.gammas)
        stream >> gamma;
    if (stream.status() != QDataStream::Ok)
        return false;
    // Clamping comes first because MiddleValue needs the final input limits and gamma; the loop
    // then replaces the middles that Clamp had merely limited.
    read.Clamp();
    for (int c = 0; c < 4; ++c)
        read.middles[c] = MiddleValue(read.inputs[c][0], read.inputs[c][1], read.gammas[c]);
    *this = read;
    return true;
}

QDataStream& operator<<(QDataStream& stream, const KTLevelsWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write levels data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTLevelsWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read levels data error."));
        // A failed read hands back default parameters in place of the caller's old ones.
        params = KTLevelsWidget::Params();
    }
    return stream;
}

// Turns a gamma into the position of the middle handle. Gamma 1.0 sits halfway, smaller gammas
// move towards high, reached at 0.01, and larger ones towards low, reached at 9.99; the two halves
// have separate linear scales.
int KTLevelsWidget::MiddleValue(int low, int high, double gamma)
{
    // Gamma in thousandths, 10..9990, so the rest is integer arithmetic. For 0..255 the midpoint
    // is 127: gamma 2.0 gives 127 + 1000 * -127 / 8990 = 113, and gamma 0.5 gives 255 + -128 * 490
    // / 990 = 192.
    const qint32 g = qint32(KTTuningForms::ClampedReal(gamma, kLevelsGammaLow, kLevelsGammaHigh) * 1000.0);
    const qint32 m = (low + high) / 2;
    if (g > 1000)
        return m + (g - 1000) * (low - m) / 8990;
    return high + (m - high) * (g - 10) / 990;
}

// Reverse of MiddleValue, but not an exact one, as handle positions are whole numbers. With
// 0..255, gamma 2.0 puts the handle at 113, and 113 comes back as (-7998 + 9990) * 0.001 = 1.992,
// shown as 1.99 in the box.
double KTLevelsWidget::ToneValue(int low, int high, int middle)
{
    const qint32 m = (low + high) / 2;
    // Inputs are kept 2 apart; a closer pair has no grey range.
    if (middle < m)
        return m > low ? ((low - middle) * 8990 / (m - low) + 9990) * 0.001 : 1.0;
    // The midpoint gives 1.0 and the high end (-990 + 1000) * 0.001 = 0.01, the lowest gamma the
    // box takes.
    return high > m ? ((m - middle) * 990 / (high - m) + 1000) * 0.001 : 1.0;
}

// The indices follow the entries of the channel box, RGB, Red, Green, Blue; reordering those
// entries means changing this switch and the parameter arrays' use too.
HistogramWidget::ColorChannel KTLevelsWidget::IndexToHistogrammChannel(int index)
{
    switch (index) {
    case 1:
        return HistogramWidget::ShowRed;
    case 2:
        return HistogramWidget::ShowGreen;
    case 3:
        return HistogramWidget::ShowBlue;
    default:
        return HistogramWidget::ShowRGB;
    }
}

KTLevelsWidget::KTLevelsWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    // Has to run first, since the lines below use the widgets it creates.
    BuildForm();
    m_inputSlider->SetRange(0, 255);
    // The handles are added in the order low, middle, high. SetChannel and OnInputChanged address
    // them as 0, 1 and 2, so this order is fixed; the output slider has 0 for low and 1 for high.
    m_inputSlider->SetBrush(uint(m_inputSlider->AddControl(0, 255, 0)), QBrush(Qt::black));
    m_inputSlider->SetBrush(uint(m_inputSlider->AddControl(0, 255, 128)), QBrush(Qt::gray));
    m_inputSlider->SetBrush(uint(m_inputSlider->AddControl(0, 255, 255)), QBrush(Qt::white));
    m_outputSlider->SetRange(0, 255);
    m_outputSlider->SetBrush(uint(m_outputSlider->AddControl(0, 255, 0)), QBrush(Qt::black));
    m_outputSlider->SetBrush(uint(m_outputSlider->AddControl(0, 255, 255)), QBrush(Qt::white));

    // These three stay connected for the life of the widget. They are not in m_connections, so
    // Disconnect does not touch them.
    connect(this, &KTAdjustmentWidget::SourceChanged, this, &KTLevelsWidget::OnSourceChanged);
    connect(m_histogram, &HistogramWidget::HistogrammComplete, this, &KTLevelsWidget::OnHistogrammComplete);
    connect(m_auto, &QPushButton::clicked, this, &KTLevelsWidget::OnAutoAdjust);
    // Filled before Connect, so the start values are shown without being announced as a change.
    SetChannel(m_params.channel);
    Connect();
}

KTLevelsWidget::~KTLevelsWidget()
{
    // The histogram counts on the pool from the shared copy: it stops
    // reading before the copy goes.
    delete m_histogram;
    // Deleting a child widget also takes it off its parent, so Qt does not delete it a second time
    // with the form.
    m_histogram = nullptr;
}

// Creates and lays out the controls only; slider handles, connections and the channel's values are
// left to the constructor, which calls this once.
void KTLevelsWidget::BuildForm()
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kLevelsContext, 508, 269, "Levels");
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));

    QHBoxLayout* row0 = LevelsRow("horizontalLayout");
    auto* label = new QLabel(QCoreApplication::translate(kLevelsContext, "Channel:"), content);
    label->setObjectName(QStringLiteral("label"));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row0->addWidget(label);
    m_channel = new KTCommonComboBox(content);
    m_channel->setObjectName(QStringLiteral("m_pChannel"));
    for (const char* item : {"RGB", "Red", "Green", "Blue"})
        m_channel->addItem(QCoreApplication::translate(kLevelsContext, item));
    m_channel->setMinimumWidth(120);
    m_channel->setToolTip(QCoreApplication::translate(kLevelsContext, "Channel for input signal"));
    row0->addWidget(m_channel);
    m_auto = new QPushButton(QCoreApplication::translate(kLevelsContext, "Auto"), content);
    m_auto->setObjectName(QStringLiteral("m_pAutoBtn"));
    m_auto->setMinimumWidth(100);
    // Off until OnHistogrammComplete runs, because the automatic limits are taken from the
    // finished counts.
    m_auto->setEnabled(false);
    row0->addWidget(m_auto);
    row0->addItem(LevelsSpacer());
    grid->addLayout(row0, 0, 0);

    auto* row1 = new QVBoxLayout;
    row1->setObjectName(QStringLiteral("verticalLayout_2"));
    row1->setSpacing(2);
    m_histogram = new HistogramWidget(content);
    m_histogram->setObjectName(QStringLiteral("m_pHistogramm"));
    m_histogram->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_histogram->setMinimumHeight(100);
    row1->addWidget(m_histogram);
    m_inputSlider = new KestCustomSlider(content);
    m_inputSlider->setObjectName(QStringLiteral("m_pInputSlider"));
    m_inputSlider->setMinimumHeight(10);
    row1->addWidget(m_inputSlider);
    grid->addLayout(row1, 1, 0);

    QHBoxLayout* row2 = LevelsRow("horizontalLayout_2");
    auto* input = new QLabel(QCoreApplication::translate(kLevelsContext, "Input"), content);
    input->setObjectName(QStringLiteral("label_3"));
    row2->addWidget(input);
    row2->addItem(LevelsSpacer());
    m_lowInput = LevelsBox(content, "m_pLowInput", 0, "Lowest input signal value");
    row2->addWidget(m_lowInput);
    m_middleInput = new VLDoubleSpinBox(content);
    m_middleInput->setObjectName(QStringLiteral("m_pMiddleInput"));
    m_middleInput->setKeyboardTracking(true);
    m_middleInput->setDecimals(2);
    m_middleInput->setRange(kLevelsGammaLow, kLevelsGammaHigh);
    m_middleInput->setSingleStep(0.01);
    m_middleInput->setValue(1.0);
    m_middleInput->setToolTip(QCoreApplication::translate(kLevelsContext, "Middle signal input value"));
    row2->addWidget(m_middleInput);
    m_highInput = LevelsBox(content, "m_pHighInput", 255, "Highest signal input value");
    row2->addWidget(m_highInput);
    grid->addLayout(row2, 2, 0);

    m_inputLabel = LevelsStrip(content, "m_pInputLabel");
    grid->addWidget(m_inputLabel, 3, 0);

    QHBoxLayout* row4 = LevelsRow("horizontalLayout_3");
    auto* output = new QLabel(QCoreApplication::translate(kLevelsContext, "Output"), content);
    output->setObjectName(QStringLiteral("label_2"));
    row4->addWidget(output);
    row4->addItem(LevelsSpacer());
    m_lowOutput = LevelsBox(content, "m_pLowOutput", 0, "Lowest output value");
    row4->addWidget(m_lowOutput);
    m_highOutput = LevelsBox(content, "m_pHighOutput", 255, "Highest output value");
    row4->addWidget(m_highOutput);
    grid->addLayout(row4, 4, 0);

    auto* row5 = new QVBoxLayout;
    row5->setObjectName(QStringLiteral("verticalLayout"));
    row5->setSpacing(1);
    m_outputLabel = LevelsStrip(content, "m_pOutputLabel");
    row5->addWidget(m_outputLabel);
    m_outputSlider = new KestCustomSlider(content);
    m_outputSlider->setObjectName(QStringLiteral("m_pOutputSlider"));
    m_outputSlider->setMinimumHeight(10);
    row5->addWidget(m_outputSlider);
    grid->addLayout(row5, 5, 0);
}

void KTLevelsWidget::Connect()
{
    // A second round of connections would run the handlers twice for one change, so a filled list
    // means there is nothing to do.
    if (!m_connections.isEmpty())
        return;
    // A new control whose handler edits m_params belongs in this list; left out, it would stay
    // live while SetChannel fills the form.
    m_connections << connect(m_channel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                             &KTLevelsWidget::OnChannelChanged)
                  << connect(m_inputSlider, &KestCustomSlider::ValueChanged, this, &KTLevelsWidget::OnInputChanged)
                  << connect(m_outputSlider, &KestCustomSlider::ValueChanged, this, &KTLevelsWidget::OnOutputChanged)
                  << connect(m_lowInput, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &KTLevelsWidget::OnLowInputChanged)
                  << connect(m_middleInput, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                             &KTLevelsWidget::OnMiddleInputChanged)
                  << connect(m_highInput, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &KTLevelsWidget::OnHighInputChanged)
                  << connect(m_lowOutput, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &KTLevelsWidget::OnLowOutputChanged)
                  << connect(m_highOutput, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &KTLevelsWidget::OnHighOutputChanged);
}

void KTLevelsWidget::Disconnect()
{
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
    // The empty list is what lets the next Connect go ahead.
    m_connections.clear();
}

// Shows one channel's values in the controls. The callers cut the connections first, or have not
// made them yet; with them in place the handlers would write half-filled boxes back into m_params
// and announce them.
void KTLevelsWidget::SetChannel(int channel)
{
    const int ch = KTTuningForms::Clamped(channel, 0, 3);
    m_histogram->SetChannel(IndexToHistogrammChannel(ch));
    m_params.channel = ch;
    const int low = m_params.inputs[ch][0];
    const int high = m_params.inputs[ch][1];
    // Limits are set before values, as the previous channel's limits could cut the new ones: a low
    // box still capped at 98 would turn 150 into 98. For inputs 10 and 200 the low side may go up
    // to 198, the high side down to 12, and the middle from 10 to 200.
    m_inputSlider->SetControlMax(0, high - 2);
    m_inputSlider->SetControlMin(2, low + 2);
    m_inputSlider->SetControlMin(1, low);
    m_inputSlider->SetControlMax(1, high);
    m_lowInput->setRange(0, high - 2);
    m_highInput->setRange(low + 2, 255);
    m_inputSlider->ChangeValue(0, low);
    m_inputSlider->ChangeValue(1, m_params.middles[ch]);
    m_inputSlider->ChangeValue(2, high);
    m_lowInput->setValue(low);
    m_middleInput->setValue(m_params.gammas[ch]);
    m_highInput->setValue(high);
    m_outputSlider->ChangeValue(0, m_params.outputs[ch][0]);
    m_outputSlider->ChangeValue(1, m_params.outputs[ch][1]);
    m_lowOutput->setValue(m_params.outputs[ch][0]);
    m_highOutput->setValue(m_params.outputs[ch][1]);
    m_channel->setCurrentIndex(ch);
}

// Sent after m_params is complete, so listeners that call GetValue get the new state.
void KTLevelsWidget::Announce()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

KTLevelsWidget::Params KTLevelsWidget::GetValue() const
{
    return m_params;
}

// Shows and stores new parameters without a signal; a caller that wants listeners to know has to
// tell them itself. The values are clamped on the stored copy before SetChannel uses them.
void KTLevelsWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params;
    m_params.Clamp();
    SetChannel(m_params.channel);
    Connect();
}

void KTLevelsWidget::OnLowInputChanged(int value)
{
    const int ch = m_params.channel;
    m_params.inputs[ch][0] = value;
    // The gamma stays and the handle moves to suit the new limits: raising low from 0 to 55 with
    // high 255 and gamma 1.0 moves the middle from 127 to 155.
    m_params.middles[ch] = MiddleValue(value, m_highInput->value(), m_middleInput->value());
    {
        // A slider signal from here would reach OnInputChanged, which would compute the gamma from
        // a whole handle position and could turn 2.00 into 1.99.
        const QSignalBlocker blocker(m_inputSlider);
        m_inputSlider->SetControlMin(2, value + 2);
        m_inputSlider->ChangeValue(0, value);
        m_inputSlider->SetControlMin(1, value);
        m_inputSlider->ChangeValue(1, m_params.middles[ch]);
    }
    // Keeps the pair 2 apart. The high value itself is not moved, since the low box was already
    // limited to high - 2.
    m_highInput->setMinimum(value + 2);
    Announce();
}

void KTLevelsWidget::OnHighInputChanged(int value)
{
    const int ch = m_params.channel;
    m_params.inputs[ch][1] = value;
    m_params.middles[ch] = MiddleValue(m_lowInput->value(), value, m_middleInput->value());
    {
        const QSignalBlocker blocker(m_inputSlider);
        // Both lower handles get their new ceiling before the values change: with high at 200, the
        // low handle may reach 198 and the middle one 200.
        m_inputSlider->SetControlMax(0, value - 2);
        m_inputSlider->SetControlMax(1, value);
        m_inputSlider->ChangeValue(2, value);
        m_inputSlider->ChangeValue(1, m_params.middles[ch]);
    }
    // Mirror of the minimum set in OnLowInputChanged; together the two lines keep the boxes from
    // crossing.
    m_lowInput->setMaximum(value - 2);
    Announce();
}

void KTLevelsWidget::OnMiddleInputChanged(double gamma)
{
    const int ch = m_params.channel;
    m_params.middles[ch] = MiddleValue(m_lowInput->value(), m_highInput->value(), gamma);
    // The gamma is stored as entered, while the middle is its rounded position. The gamma is what
    // the transformation and the stream record use.
    m_params.gammas[ch] = gamma;
    {
        const QSignalBlocker blocker(m_inputSlider);
        m_inputSlider->ChangeValue(1, m_params.middles[ch]);
    }
    Announce();
}

// A drag stores nothing here. It writes the matching box, whose handler updates m_params and
// announces; a value the box already holds therefore has no effect.
void KTLevelsWidget::OnInputChanged(unsigned int index, int value)
{
    switch (index) {
    case 0:
        m_lowInput->setValue(value);
        break;
    case 1:
        // The box keeps two decimals: an unchanged rounded gamma leaves the
        // handle where it was dragged.
        m_middleInput->setValue(ToneValue(m_lowInput->value(), m_highInput->value(), value));
        break;
    case 2:
        m_highInput->setValue(value);
        break;
    default:
        break;
    }
}

// Unlike the inputs, the two outputs do not limit each other: neither box changes the range of the
// other.
void KTLevelsWidget::OnLowOutputChanged(int value)
{
    m_params.outputs[m_params.channel][0] = value;
    {
        const QSignalBlocker blocker(m_outputSlider);
        m_outputSlider->ChangeValue(0, value);
    }
    Announce();
}

void KTLevelsWidget::OnHighOutputChanged(int value)
{
    m_params.outputs[m_params.channel][1] = value;
    {
        const QSignalBlocker blocker(m_outputSlider);
        m_outputSlider->ChangeValue(1, value);
    }
    Announce();
}

void KTLevelsWidget::OnOutputChanged(unsigned int index, int value)
{
    if (index == 0)
        m_lowOutput->setValue(value);
    else if (index == 1)
        m_highOutput->setValue(value);
}

// Switching the channel on show changes m_params.channel but not the tones, which
// LevelsTransformation reads for all four channels; so DataChanged is not sent here.
void KTLevelsWidget::OnChannelChanged(int index)
{
    Disconnect();
    SetChannel(index);
    Connect();
    emit AboutUserParamsChanged();
    emit ValueChanged();
}

void KTLevelsWidget::OnHistogrammComplete()
{
    m_auto->setEnabled(true);
}

void KTLevelsWidget::OnAutoAdjust()
{
    // Starts from fresh parameters: the RGB entry, outputs and gammas go back to their defaults,
    // and just the inputs and middles of the three colors are worked out below.
    Params params;
    const int pixels = m_histogram->GetPixelsCount();
    // Share of one pixel in the total; an empty image gives 0 instead of a division by zero.
    const double f = pixels > 0 ? 1.0 / pixels : 0.0;
    for (int k = 0; k < 3; ++k) {
        const auto table = HistogramWidget::HistogrammChannel(k);
        int lo = 0;
        int hi = 0;
        m_histogram->GetRange(table, lo, hi);
        lo = KTTuningForms::Clamped(lo, 0, 255);
        hi = KTTuningForms::Clamped(hi, 0, 255);
        int low = lo;
        int high = hi;
        // Nothing counted: no level is occupied.
        if (pixels <= 0)
            low = high = 0;
        else if (lo <= hi) {
            qint64 sum = 0;
            // Walks up the running total. low ends on the last level with less than 0.2 percent of
            // the pixels counted, high on the first with at least 99.8 percent: about 200 and
            // 99800 of 100000. If the first level already holds more than the lower share, low
            // stays at lo.
            for (int v = lo; v <= hi; ++v) {
                sum += m_histogram->GetCount(table, v);
                if (f * double(sum) < 0.002) {
                    low = v;
                } else if (f * double(sum) >= 0.998) {
                    high = v;
                    break;
                }
            }
        }
        // Limits closer than 16 are spread round their midpoint: 100 and 104 become 94 and 110.
        // Near the top the pair is moved down, so 250 and 255 become 239 and 255; with nothing
        // counted the result is 0 and 16.
        if (high - low < 16) {
            const int m = (low + high) / 2;
            low = std::max(0, m - 8);
            high = low + 16;
            if (high > 255) {
                high = 255;
                low = 239;
            }
        }
        // Table k belongs to channel k + 1, because channel 0 is the joint RGB entry.
        params.inputs[k + 1][0] = low;
        params.inputs[k + 1][1] = high;
        // The midpoint is the handle position MiddleValue gives for gamma 1.0.
        params.middles[k + 1] = (low + high) / 2;
    }
    // Keeps the channel the user is looking at; Reset, by contrast, goes back to RGB.
    params.channel = m_params.channel;
    Disconnect();
    m_params = params;
    SetChannel(m_params.channel);
    Connect();
    Announce();
}

// Announces once for the whole form, and does so even if the parameters were already at their
// defaults.
void KTLevelsWidget::Reset()
{
    Disconnect();
    m_params = Params();
    SetChannel(0);
    Connect();
    Announce();
}

void KTLevelsWidget::OnSourceChanged()
{
    // Hands the new source to the histogram, whose HistogrammComplete signal later enables the
    // Auto button.
    FeedSource(SourceImage());
}

KTPreviewEngine::Kernel KTLevelsWidget::MakeJob() const
{
    return MakeTransformationJob(LevelsTransformation(m_params));
}

void KTLevelsWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                  const QRect& rect)
{
    // Built from m_params just as in MakeJob, so a converted image gets the same levels as a job
    // made at that moment.
    ApplyTransformation(LevelsTransformation(m_params), image, selection, offset, rect);
}
