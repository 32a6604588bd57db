#include "KTPhotoFilterWidget.h"

#include "private/KTTuningForms.h"
#include "private/KTTuningRecords.h"

#include <KTColorBalanceTransformation.h>
#include <KTCommonComboBox.h>
#include <VLColorDialog.h>
#include <VLDiagnostics.h>
#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>

namespace {

constexpr const char* kPhotoFilterTag = "VLPhotoFilter 1.00000";
constexpr const char* kPhotoFilterContext = "PhotoFilterWidget";

KTPhotoFilterTransformation TransformationOf(const KTPhotoFilterWidget::Params& params)
{
    return KTPhotoFilterTransformation(KTRGBA32i(params.color.rgba()), params.density);
}

} // namespace

bool KTPhotoFilterWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kPhotoFilterTag))
        return false;
    stream << color << density;
    return stream.status() == QDataStream::Ok;
}

bool KTPhotoFilterWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kPhotoFilterTag))
        return false;
    Params read;
    stream >> read.color >> read.density;
    if (stream.status() != QDataStream::Ok)
        return false;
    read.density = std::clamp<qint32>(read.density, 0, 100);
    *this = read;
    return true;
}

QDataStream& operator<<(QDataStream& stream, const KTPhotoFilterWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write photo filter data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTPhotoFilterWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read photo filter data error."));
        params = KTPhotoFilterWidget::Params();
    }
    return stream;
}

KTPhotoFilterWidget::KTPhotoFilterWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kPhotoFilterContext, 276, 172, "Photo filter");
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(KTTuningForms::MakeLabel(content, "label_2", kPhotoFilterContext, "Color:"), 0, 0);
    m_color = new QPushButton(content);
    m_color->setObjectName(QStringLiteral("m_pColor"));
    m_color->setMinimumWidth(0);
    m_color->setFixedHeight(24);
    grid->addWidget(m_color, 0, 2);
    grid->addWidget(KTTuningForms::MakeLabel(content, "label", kPhotoFilterContext, "Density:"), 1, 0);
    m_slider = new VLSlider(Qt::Horizontal, content);
    m_slider->setObjectName(QStringLiteral("horizontalSlider"));
    m_slider->setRange(0, 100);
    m_slider->setValue(50);
    grid->addWidget(m_slider, 1, 1);
    m_density = new VLSpinBox(content);
    m_density->setObjectName(QStringLiteral("m_pDensity"));
    m_density->setRange(0, 100);
    m_density->setValue(50);
    m_density->setSuffix(QStringLiteral("%"));
    grid->addWidget(m_density, 1, 2);
    grid->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 0, 1, 3);
    grid->addWidget(KTTuningForms::MakeLabel(content, "label_3", kPhotoFilterContext, "Preset:"), 3, 0);
    m_presets = new KTCommonComboBox(content);
    m_presets->setObjectName(QStringLiteral("m_pPresetList"));
    grid->addWidget(m_presets, 3, 1, 1, 2);
    grid->addItem(new QSpacerItem(20, 37, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0, 1, 3);
    connect(m_slider, &QSlider::valueChanged, m_density, &QSpinBox::setValue);
    connect(m_density, QOverload<int>::of(&QSpinBox::valueChanged), m_slider, &QSlider::setValue);
    FillPresets();
    connect(m_presets, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KTPhotoFilterWidget::OnPresetChanged);
    Connect();
    SetValue(Params());
}

KTPhotoFilterWidget::~KTPhotoFilterWidget() = default;

void KTPhotoFilterWidget::FillPresets()
{
    static const struct
    {
        const char* text;
        const char* colour;
    } presets[] = {{"Warming Filter (85)", "#EC8A00"}, {"Warming Filter (LBA)", "#FA9600"},
                   {"Warming Filter (81)", "#EBB113"}, {"Coolling Filter (80)", "#006DFF"},
                   {"Cooling Filter (LBB)", "#005DFF"}, {"Cooling Filter (82)", "#00B5FF"},
                   {"Red", "#EA1A1A"},                 {"Orange", "#F38417"},
                   {"Yellow", "#F9E31C"},              {"Green", "#19C919"},
                   {"Cyan", "#1DCBEA"},                {"Blue", "#1D35EA"},
                   {"Violet", "#9B1DEA"},              {"Magenta", "#E318E3"},
                   {"Sepia", "#AC7A33"},               {"Deep Red", "#FF0000"},
                   {"Deep Blue", "#0022CD"},           {"Deep Emerald", "#008C00"},
                   {"Deep Yellow", "#FFD500"},         {"Underwater", "#00C1B1"}};
    const QSignalBlocker blocker(m_presets);
    m_presets->clear();
    m_presets->addItem(tr("Custom"), QColor(0, 0, 0, 0));
    for (const auto& preset : presets)
        m_presets->addItem(tr(preset.text), QColor(QLatin1String(preset.colour)));
}

void KTPhotoFilterWidget::Connect()
{
    m_connections << connect(m_color, &QPushButton::clicked, this, &KTPhotoFilterWidget::OnColor);
    m_connections << connect(m_density, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &KTPhotoFilterWidget::OnDensityChanged);
}

void KTPhotoFilterWidget::Disconnect()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

KTPhotoFilterWidget::Params KTPhotoFilterWidget::GetValue() const
{
    return m_params;
}

void KTPhotoFilterWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params;
    m_params.density = std::clamp<qint32>(params.density, 0, 100);
    SetColor(m_params.color);
    UpdatePresetIndex(m_params.color);
    m_density->setValue(m_params.density);
    Connect();
}

void KTPhotoFilterWidget::SetColor(const QColor& color)
{
    m_params.color = color;
    QPixmap swatch(m_color->iconSize());
    swatch.fill(color);
    m_color->setIcon(QIcon(swatch));
}

void KTPhotoFilterWidget::UpdatePresetIndex(const QColor& color)
{
    int index = m_presets->findData(color, Qt::UserRole, Qt::MatchExactly);
    if (index < 0)
        index = m_presets->findText(tr("Custom"));
    if (index >= 0)
        m_presets->setCurrentIndex(index);
}

void KTPhotoFilterWidget::Announce()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KTPhotoFilterWidget::OnPresetChanged(int index)
{
    const QColor color = m_presets->itemData(index, Qt::UserRole).value<QColor>();
    if (color == QColor(0, 0, 0, 0) || color == m_params.color)
        return;
    SetColor(color);
    UpdatePresetIndex(color);
    Announce();
}

void KTPhotoFilterWidget::OnColor()
{
    VLColorDialog dialog(this);
    dialog.setWindowTitle(tr("Select a filter color"));
    dialog.SetColor(m_params.color);
    const QColor before = m_params.color;
    connect(&dialog, &VLColorDialog::ColorChanged, this, &KTPhotoFilterWidget::OnCurrentColorChanged);
    emit ColorDialogOpened(&dialog);
    if (dialog.Exec() == 1) {
        if (dialog.GetColor() == m_params.color)
            return;
        SetColor(dialog.GetColor());
    } else {
        if (before == m_params.color)
            return;
        SetColor(before);
    }
    UpdatePresetIndex(m_params.color);
    Announce();
}

void KTPhotoFilterWidget::OnCurrentColorChanged(const QColor& color)
{
    if (color == m_params.color)
        return;
    SetColor(color);
    UpdatePresetIndex(color);
    Announce();
}

void KTPhotoFilterWidget::OnDensityChanged(int value)
{
    m_params.density = value;
    Announce();
}

void KTPhotoFilterWidget::Reset()
{
    SetValue(Params());
    Announce();
}

KTPreviewEngine::Kernel KTPhotoFilterWidget::MakeJob() const
{
    return MakeTransformationJob(TransformationOf(m_params));
}

void KTPhotoFilterWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                       const QRect& rect)
{
    ApplyTransformation(TransformationOf(m_params), image, selection, offset, rect);
}
