/*
 * Converts images with one of five fixed sets of channel weights or with custom ones, and keeps
 * that choice in a stream. Radio buttons and spin boxes lead to OnMode and OnWeight, which update
 * m_params and announce the change. MakeJob and ConvertImage both build their transformation from
 * m_params, so they work with the same weights. Code that sets the controls itself drops the
 * connections listed in m_connections first and restores them afterwards, so that its changes do
 * not look like user input.
 */
#include "KTBlackAndWhiteWidget.h"

#include "private/KTTuningForms.h"
#include "private/KTTuningRecords.h"

#include <KTColorBalanceTransformation.h>
#include <VLDiagnostics.h>
#include <VLDoubleSpinBox.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QRadioButton>
#include <QSpacerItem>

namespace {

constexpr const char* kBlackAndWhiteTag = "VLBlackAndWhite 1.00000";
constexpr const char* kDesaturateTag = "VLDesaturate 1.00000";
constexpr const char* kBlackAndWhiteContext = "BlackAndWhiteWidget";

// The weights of the fixed modes 0..4.
constexpr float kModeWeights[5][3] = {{0.333f, 0.333f, 0.333f},
                                      {0.212671f, 0.71516f, 0.072169f},
                                      {0.212671f, 0.71516f, 0.072169f},
                                      {0.3f, 0.59f, 0.11f},
                                      {0.212671f, 0.71516f, 0.072169f}};

// Picks the weight a channel (0 to 2) really gets: modes 0 to 4 take it from kModeWeights and
// ignore the stored r, g and b, while other modes return the stored value. With mode 3 and a
// stored g of 0.5, channel 1 gives 0.59; with mode 5 it gives 0.5.
float Effective(const KTBlackAndWhiteWidget::Params& p, int channel)
{
    if (p.mode >= 0 && p.mode < 5)
        return kModeWeights[p.mode][channel];
    const float stored[3] = {p.r, p.g, p.b};
    return stored[channel];
}

KTBlackAndWhiteTransformation TransformationOf(const KTBlackAndWhiteWidget::Params& p)
{
    return KTBlackAndWhiteTransformation(p.mode == KTBlackAndWhiteWidget::CIE, p.GetR(), p.GetG(), p.GetB());
}

} // namespace

float KTBlackAndWhiteWidget::Params::GetR() const
{
    return Effective(*this, 0);
}

float KTBlackAndWhiteWidget::Params::GetG() const
{
    return Effective(*this, 1);
}

float KTBlackAndWhiteWidget::Params::GetB() const
{
    return Effective(*this, 2);
}

// Writes the stored weights, not the effective ones, so custom weights survive a save made in a
// fixed mode. Read expects the fields in this order.
bool KTBlackAndWhiteWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kBlackAndWhiteTag))
        return false;
    stream << mode << r << g << b;
    return stream.status() == QDataStream::Ok;
}

bool KTBlackAndWhiteWidget::Params::Read(QDataStream& stream)
{
    // The older text is the shorter: its 20 bytes first, then the 3 that
    // make the longer one.
    QByteArray text(20, '\0');
    const int first = stream.readRawData(text.data(), 20);
    bool known = first == 20 && text == QByteArray(kDesaturateTag);
    // Reading on only after a mismatch matters: behind the short tag, the next 3 bytes already
    // belong to mode.
    if (!known) {
        QByteArray rest(3, '\0');
        const int second = stream.readRawData(rest.data(), 3);
        known = first == 20 && second == 3 && text + rest == QByteArray(kBlackAndWhiteTag);
    }
    if (!known)
        return false;
    // Both tags are followed by the same four fields. They go into a temporary, so a stream that
    // ends early leaves this object as it was.
    Params read;
    stream >> read.mode >> read.r >> read.g >> read.b;
    if (stream.status() != QDataStream::Ok)
        return false;
    *this = read;
    return true;
}

QDataStream& operator<<(QDataStream& stream, const KTBlackAndWhiteWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write BlackAndWhite data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTBlackAndWhiteWidget::Params& params)
{
    // A failed read leaves the defaults in params, not the previous value. The stream is not
    // rewound, so bytes taken up to the failure stay consumed.
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read BlackAndWhite data error."));
        params = KTBlackAndWhiteWidget::Params();
    }
    return stream;
}

KTBlackAndWhiteWidget::KTBlackAndWhiteWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kBlackAndWhiteContext, 327, 215, "Black & White...");
    auto* outer = new QGridLayout(content);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(6, 6, 6, 6);
    outer->addLayout(grid, 0, 0);
    const char* modes[6][2] = {{"m_pAverage", "Average"},        {"m_pLuminance", "Luminance"},
                               {"m_pD65", "D65"},                {"m_pNTSC", "NTSC Specification"},
                               {"m_pCIE", "CIE Specification"}, {"m_pCustom", "Custom weights:"}};
    // The row number doubles as the mode: SetValue indexes m_modes with params.mode, so this
    // table, the enum and the slot list in Connect must keep one order.
    for (int mode = 0; mode < 6; ++mode) {
        m_modes[mode] = new QRadioButton(content);
        m_modes[mode]->setObjectName(QLatin1String(modes[mode][0]));
        m_modes[mode]->setText(QCoreApplication::translate(kBlackAndWhiteContext, modes[mode][1]));
        grid->addWidget(m_modes[mode], mode, 0, 1, 8);
    }
    m_modes[Average]->setChecked(true);
    grid->addItem(new QSpacerItem(16, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 6, 0);
    const char* weights[3][4] = {{"label", "R:", "m_pRed", "Custom weight for R channel"},
                                 {"label_2", "G:", "m_pGreen", "Custom weight for G channel"},
                                 {"label_3", "B:", "m_pBlue", "Custom weight for B channel"}};
    for (int c = 0; c < 3; ++c) {
        grid->addWidget(KTTuningForms::MakeLabel(content, weights[c][0], kBlackAndWhiteContext, weights[c][1]), 6,
                        1 + 2 * c);
        auto* box = new VLDoubleSpinBox(content);
        box->setObjectName(QLatin1String(weights[c][2]));
        box->setToolTip(QCoreApplication::translate(kBlackAndWhiteContext, weights[c][3]));
        box->setDecimals(3);
        box->setRange(0.0, 1.0);
        box->setSingleStep(0.001);
        box->setValue(0.333);
        box->setEnabled(false);
        grid->addWidget(box, 6, 2 + 2 * c);
        // This connection is kept out of m_connections, so the boxes are still enabled and
        // disabled with the Custom button while the slots are disconnected.
        connect(m_modes[Custom], &QRadioButton::toggled, box, &QWidget::setEnabled);
        m_weights[c] = box;
    }
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 6, 7);
    grid->addItem(new QSpacerItem(228, 29, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 0, 1, 8);
    Connect();
}

KTBlackAndWhiteWidget::~KTBlackAndWhiteWidget() = default;

void KTBlackAndWhiteWidget::Connect()
{
    void (KTBlackAndWhiteWidget::*modeSlots[6])(bool) = {
        &KTBlackAndWhiteWidget::OnAverage, &KTBlackAndWhiteWidget::OnLuminance, &KTBlackAndWhiteWidget::OnD65,
        &KTBlackAndWhiteWidget::OnNTSC,    &KTBlackAndWhiteWidget::OnCIE,       &KTBlackAndWhiteWidget::OnCustom};
    for (int mode = 0; mode < 6; ++mode)
        m_connections << connect(m_modes[mode], &QRadioButton::toggled, this, modeSlots[mode]);
    void (KTBlackAndWhiteWidget::*weightSlots[3])(double) = {&KTBlackAndWhiteWidget::OnRedChanged,
                                                            &KTBlackAndWhiteWidget::OnGreenChanged,
                                                            &KTBlackAndWhiteWidget::OnBlueChanged};
    for (int c = 0; c < 3; ++c)
        m_connections << connect(m_weights[c], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                                 weightSlots[c]);
}

// Cuts just the connections that Connect recorded. Until Connect runs again, user input does not
// reach m_params.
void KTBlackAndWhiteWidget::Disconnect()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

KTBlackAndWhiteWidget::Params KTBlackAndWhiteWidget::GetValue() const
{
    return m_params;
}

void KTBlackAndWhiteWidget::ShowWeights()
{
    m_weights[0]->setValue(m_params.GetR());
    m_weights[1]->setValue(m_params.GetG());
    m_weights[2]->setValue(m_params.GetB());
}

// Takes over params without emitting the change signals. A mode outside 0 to 5 leaves the radio
// buttons as they are, and the boxes then show the stored weights.
void KTBlackAndWhiteWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params;
    if (params.mode >= 0 && params.mode < 6)
        m_modes[params.mode]->setChecked(true);
    ShowWeights();
    Connect();
}

void KTBlackAndWhiteWidget::Announce()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

// A change of mode toggles two buttons, one off and one on; the early return drops the first, so
// the change is announced once. The stored weights stay untouched, and returning to Custom brings
// them back.
void KTBlackAndWhiteWidget::OnMode(int mode, bool checked)
{
    if (!checked)
        return;
    m_params.mode = mode;
    // In Custom mode a live connection would let ShowWeights write rounded values into the stored
    // weights and announce up to three extra changes.
    Disconnect();
    ShowWeights();
    Connect();
    Announce();
}

void KTBlackAndWhiteWidget::OnAverage(bool checked)
{
    OnMode(Average, checked);
}

void KTBlackAndWhiteWidget::OnLuminance(bool checked)
{
    OnMode(Luminance, checked);
}

void KTBlackAndWhiteWidget::OnD65(bool checked)
{
    OnMode(D65, checked);
}

void KTBlackAndWhiteWidget::OnNTSC(bool checked)
{
    OnMode(NTSC, checked);
}

void KTBlackAndWhiteWidget::OnCIE(bool checked)
{
    OnMode(CIE, checked);
}

void KTBlackAndWhiteWidget::OnCustom(bool checked)
{
    OnMode(Custom, checked);
}

// The reference leads to a field of m_params, so the assignment changes the parameters directly.
// Outside Custom the boxes show fixed weights, which must not overwrite the stored ones.
void KTBlackAndWhiteWidget::OnWeight(float& weight, double value)
{
    if (m_params.mode != Custom)
        return;
    weight = float(value);
    Announce();
}

void KTBlackAndWhiteWidget::OnRedChanged(double value)
{
    OnWeight(m_params.r, value);
}

void KTBlackAndWhiteWidget::OnGreenChanged(double value)
{
    OnWeight(m_params.g, value);
}

void KTBlackAndWhiteWidget::OnBlueChanged(double value)
{
    OnWeight(m_params.b, value);
}

// SetValue is silent, so the change is announced here, once, even if the defaults were already
// set.
void KTBlackAndWhiteWidget::Reset()
{
    SetValue(Params());
    Announce();
}

KTPreviewEngine::Kernel KTBlackAndWhiteWidget::MakeJob() const
{
    return MakeTransformationJob(TransformationOf(m_params));
}

void KTBlackAndWhiteWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                         const QRect& rect)
{
    ApplyTransformation(TransformationOf(m_params), image, selection, offset, rect);
}
