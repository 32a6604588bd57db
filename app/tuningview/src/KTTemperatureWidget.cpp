/*
 * Builds the color temperature panel and turns its three values into a correction for the preview
 * and for the final image. Edits pass from a spin box to its slot, into m_params and out through
 * Announce. SetValue takes the slots off while it fills the boxes, whereas Reset leaves them on
 * and lets the boxes announce. MakeJob and ConvertImage build their correction from m_params, so
 * both follow the values last set.
 */
#include "KTTemperatureWidget.h"

#include "private/KTSliderRows.h"
#include "private/KTTuningRecords.h"

#include <KTAutoCorrections.h>
#include <VLDiagnostics.h>

#include <QSpacerItem>

#include <algorithm>

namespace {

constexpr const char* kTemperatureTag = "VLTemperature 1.00000";
constexpr const char* kTemperatureContext = "TemperatureWidget";

} // namespace

// Works on a copy and leaves the source record as it is. Temperature 500, tint 150 and strength 30
// come back as 1000, 100 and 30. The limits repeat those of the slider rows in the constructor, so
// change both together.
KTTemperatureWidget::Params KTTemperatureWidget::Params::Clamped() const
{
    Params p;
    p.temperature = std::clamp<qint32>(temperature, 1000, 40000);
    p.tint = std::clamp<qint32>(tint, -100, 100);
    p.strength = std::clamp<qint32>(strength, 0, 100);
    return p;
}

// Tag first, then temperature, tint and strength; Read depends on exactly this order.
bool KTTemperatureWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kTemperatureTag))
        return false;
    stream << temperature << tint << strength;
    return stream.status() == QDataStream::Ok;
}

bool KTTemperatureWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kTemperatureTag))
        return false;
    // Reading into a local keeps this record unchanged if the stream ends early; only a complete
    // and clamped set is copied over.
    Params read;
    stream >> read.temperature >> read.tint >> read.strength;
    if (stream.status() != QDataStream::Ok)
        return false;
    *this = read.Clamped();
    return true;
}

QDataStream& operator<<(QDataStream& stream, const KTTemperatureWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write temperature data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTTemperatureWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read temperature data error."));
        // Read leaves the old values in place when it fails, so they are replaced here; a failed
        // load gives the defaults, not the previous settings.
        params = KTTemperatureWidget::Params();
    }
    return stream;
}

KTTemperatureWidget::KTTemperatureWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kTemperatureContext, 310, 105, "Temperature correction");
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    using KTTuningForms::AddSliderRow;
    // The pointers kept are the spin boxes of the rows, and the slots listen to these alone. The
    // rows run temperature, strength, tint, which is not the order in the stream.
    m_temperature = AddSliderRow(grid, content, 0, kTemperatureContext, "labelBrightness", "Temperature:",
                                 "ColorTemperatureSlider", "m_pTemperature", 1000, 40000, "K");
    m_strength = AddSliderRow(grid, content, 1, kTemperatureContext, "label", "Strength:", "m_pStrengthSldr",
                              "m_pStrength", 0, 100);
    m_tint = AddSliderRow(grid, content, 2, kTemperatureContext, "labelContrast", "Tint:", "TintSlider", "m_pTint",
                          -100, 100);
    grid->addItem(new QSpacerItem(198, 3, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0, 1, 3);
    m_temperature->setToolTip(QString());
    m_tint->setToolTip(QString());
    // Also makes the first call to Connect, so the panel does not react to edits before this
    // point.
    SetValue(Params());
}

KTTemperatureWidget::~KTTemperatureWidget() = default;

void KTTemperatureWidget::Connect()
{
    m_connections << connect(m_temperature, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &KTTemperatureWidget::OnTemperatureChanged);
    m_connections << connect(m_tint, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &KTTemperatureWidget::OnTintChanged);
    m_connections << connect(m_strength, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &KTTemperatureWidget::OnStrengthChanged);
}

// Emptying the list matters as much as disconnecting: Connect appends to it, and old handles would
// pile up with each SetValue.
void KTTemperatureWidget::Disconnect()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

KTTemperatureWidget::Params KTTemperatureWidget::GetValue() const
{
    return m_params;
}

void KTTemperatureWidget::SetValue(const Params& params)
{
    Disconnect();
    // The record is clamped before the boxes are filled, so GetValue and the display agree even
    // for values out of range.
    m_params = params.Clamped();
    m_temperature->setValue(m_params.temperature);
    m_tint->setValue(m_params.tint);
    m_strength->setValue(m_params.strength);
    Connect();
}

void KTTemperatureWidget::Announce()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KTTemperatureWidget::OnTemperatureChanged(int value)
{
    m_params.temperature = value;
    Announce();
}

void KTTemperatureWidget::OnTintChanged(int value)
{
    m_params.tint = value;
    Announce();
}

void KTTemperatureWidget::OnStrengthChanged(int value)
{
    m_params.strength = value;
    Announce();
}

// The slots stay connected, so each box whose value really changes announces itself: one signal
// round if only the strength differed, none if all were at their defaults. The record is replaced
// first, so even the first round already shows listeners the complete defaults.
void KTTemperatureWidget::Reset()
{
    m_params = Params();
    m_temperature->setValue(m_params.temperature);
    m_tint->setValue(m_params.tint);
    m_strength->setValue(m_params.strength);
}

KTPreviewEngine::Kernel KTTemperatureWidget::MakeJob() const
{
    // Strength is passed before tint here, the reverse of the order in the stream. ConvertImage
    // must pass the same order, or the result would differ from the preview.
    return MakeTransformationJob(KTTemperatureCorrection(m_params.temperature, m_params.strength, m_params.tint));
}

void KTTemperatureWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                       const QRect& rect)
{
    ApplyTransformation(KTTemperatureCorrection(m_params.temperature, m_params.strength, m_params.tint), image,
                        selection, offset, rect);
}
