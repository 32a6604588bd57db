#include "KTReplaceColorWidget.h"

#include "private/KTTuningForms.h"
#include "private/KTTuningRecords.h"

#include <KTCommonComboBox.h>
#include <KTFloodFillHelper.h>
#include <VLColorDialog.h>
#include <VLDiagnostics.h>
#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>

namespace {

constexpr const char* kReplaceTag = "VLReplaceColor 1.00000";
constexpr const char* kReplaceContext = "ReplaceColor";

} // namespace

bool KTReplaceColorWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kReplaceTag))
        return false;
    stream << tolerance << positionType << color << opacity;
    return stream.status() == QDataStream::Ok;
}

bool KTReplaceColorWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kReplaceTag))
        return false;
    stream >> tolerance >> positionType >> color >> opacity;
    tolerance = KTTuningForms::Clamped<qint32>(tolerance, 0, 255);
    opacity = KTTuningForms::Clamped<qint32>(opacity, 0, 100);
    return stream.status() == QDataStream::Ok;
}

QDataStream& operator<<(QDataStream& stream, const KTReplaceColorWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write replace color data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTReplaceColorWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read replace color data error."));
        params = KTReplaceColorWidget::Params();
    }
    return stream;
}

QPoint KTReplaceColorWidget::SeedPoint(int positionType, const QSize& size)
{
    switch (positionType) {
    case RightTop:
        return QPoint(size.width() - 1, 0);
    case LeftBottom:
        return QPoint(0, size.height() - 1);
    case RightBottom:
        return QPoint(size.width() - 1, size.height() - 1);
    default:
        return QPoint(0, 0);
    }
}

KTRGBA32i KTReplaceColorWidget::FillPixel(const Params& params)
{
    const quint32 alpha = quint32(KTTuningForms::Clamped<qint32>(params.opacity, 0, 100) * 255 / 100);
    return KTRGBA32i((params.color.rgb() & 0x00FFFFFFu) | (alpha << 24));
}

KTRGBA32i KTReplaceColorWidget::TolerancePixel(qint32 tolerance)
{
    const quint32 t = quint32(KTTuningForms::Clamped<qint32>(tolerance, 0, 255));
    return KTRGBA32i(t | t << 8 | t << 16 | t << 24);
}

KTReplaceColorWidget::KTReplaceColorWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kReplaceContext, 300, 246, "Color Replacement");
    auto* grid = new QGridLayout(content);
    grid->setVerticalSpacing(9);
    grid->setContentsMargins(9, 12, 9, 9);

    auto* source = new QGroupBox(QCoreApplication::translate(kReplaceContext, "Source"), content);
    auto* sourceGrid = new QGridLayout(source);
    sourceGrid->setVerticalSpacing(9);
    sourceGrid->setContentsMargins(9, 12, 9, 9);
    QLabel* positionLabel = KTTuningForms::MakeLabel(source, "label", kReplaceContext, "Position:");
    positionLabel->setFixedWidth(100);
    sourceGrid->addWidget(positionLabel, 0, 0);
    m_position = new KTCommonComboBox(source);
    m_position->setObjectName(QStringLiteral("m_pPositionType"));
    sourceGrid->addWidget(m_position, 0, 1, 1, 2);
    sourceGrid->addWidget(KTTuningForms::MakeLabel(source, "label_2", kReplaceContext, "Tolerance:"), 1, 0);
    m_tolerance = new VLSlider(Qt::Horizontal, source);
    m_tolerance->setObjectName(QStringLiteral("m_pSourceTolerance"));
    m_tolerance->setRange(0, 255);
    sourceGrid->addWidget(m_tolerance, 1, 1);
    m_toleranceBox = new VLSpinBox(source);
    m_toleranceBox->setObjectName(QStringLiteral("spinBox"));
    m_toleranceBox->setRange(0, 255);
    sourceGrid->addWidget(m_toleranceBox, 1, 2);
    grid->addWidget(source, 0, 0);

    auto* colour = new QGroupBox(QCoreApplication::translate(kReplaceContext, "Color"), content);
    auto* colourGrid = new QGridLayout(colour);
    colourGrid->setVerticalSpacing(9);
    colourGrid->setContentsMargins(9, 12, 9, 9);
    QLabel* opacityLabel = KTTuningForms::MakeLabel(colour, "label_3", kReplaceContext, "Opacity:");
    opacityLabel->setFixedWidth(100);
    colourGrid->addWidget(opacityLabel, 0, 0);
    m_opacity = new VLSlider(Qt::Horizontal, colour);
    m_opacity->setObjectName(QStringLiteral("m_pDestinationOpacity"));
    m_opacity->setRange(0, 100);
    colourGrid->addWidget(m_opacity, 0, 1);
    m_opacityBox = new VLSpinBox(colour);
    m_opacityBox->setObjectName(QStringLiteral("spinBox_2"));
    m_opacityBox->setRange(0, 100);
    m_opacityBox->setSuffix(QStringLiteral("%"));
    colourGrid->addWidget(m_opacityBox, 0, 2);
    colourGrid->addItem(new QSpacerItem(6, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 3);
    m_color = new QPushButton(colour);
    m_color->setObjectName(QStringLiteral("m_pSelectDestinationColor"));
    m_color->setFixedSize(24, 24);
    colourGrid->addWidget(m_color, 0, 4);
    grid->addWidget(colour, 1, 0);
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);

    connect(m_tolerance, &QSlider::valueChanged, m_toleranceBox, &QSpinBox::setValue);
    connect(m_toleranceBox, QOverload<int>::of(&QSpinBox::valueChanged), m_tolerance, &QSlider::setValue);
    connect(m_opacity, &QSlider::valueChanged, m_opacityBox, &QSpinBox::setValue);
    connect(m_opacityBox, QOverload<int>::of(&QSpinBox::valueChanged), m_opacity, &QSlider::setValue);
    QWidget::setTabOrder(m_position, m_tolerance);
    QWidget::setTabOrder(m_tolerance, m_toleranceBox);
    QWidget::setTabOrder(m_toleranceBox, m_opacity);
    QWidget::setTabOrder(m_opacity, m_opacityBox);
    QWidget::setTabOrder(m_opacityBox, m_color);
    FillSourcePositions();
    SetValue(Params());
    Announce();
}

KTReplaceColorWidget::~KTReplaceColorWidget() = default;

void KTReplaceColorWidget::FillSourcePositions()
{
    m_position->clear();
    m_position->addItem(tr("Left top"), int(LeftTop));
    m_position->addItem(tr("Right top"), int(RightTop));
    m_position->addItem(tr("Left bottom"), int(LeftBottom));
    m_position->addItem(tr("Right bottom"), int(RightBottom));
}

KTReplaceColorWidget::Params KTReplaceColorWidget::GetValue() const
{
    return m_params;
}

int KTReplaceColorWidget::GetPositionIndex(int positionType) const
{
    for (int index = 0; index < m_position->count(); ++index)
        if (m_position->itemData(index, Qt::UserRole).toInt() == positionType)
            return index;
    return -1;
}

int KTReplaceColorWidget::GetPositionType(int index) const
{
    if (index < 0 || index >= m_position->count())
        return 0;
    return m_position->itemData(index, Qt::UserRole).toInt();
}

void KTReplaceColorWidget::Connect()
{
    m_connections << connect(m_tolerance, &QSlider::valueChanged, this,
                             &KTReplaceColorWidget::OnSourceToleranceChanged);
    m_connections << connect(m_position, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                             &KTReplaceColorWidget::OnSourcePosTypeChanged);
    m_connections << connect(m_color, &QPushButton::clicked, this, &KTReplaceColorWidget::OnDestinationColor);
    m_connections << connect(m_opacity, &QSlider::valueChanged, this,
                             &KTReplaceColorWidget::OnDestinationOpacityChanged);
}

void KTReplaceColorWidget::Disconnect()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void KTReplaceColorWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params;
    m_tolerance->setValue(params.tolerance);
    m_position->setCurrentIndex(GetPositionIndex(params.positionType));
    SetDestinationColor(params.color);
    m_opacity->setValue(params.opacity);
    Connect();
}

void KTReplaceColorWidget::SetDestinationColor(const QColor& color)
{
    m_params.color = color;
    QPixmap swatch(m_color->iconSize());
    swatch.fill(color);
    m_color->setIcon(QIcon(swatch));
}

void KTReplaceColorWidget::Announce()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KTReplaceColorWidget::OnSourceToleranceChanged(int value)
{
    m_params.tolerance = value;
    Announce();
}

void KTReplaceColorWidget::OnSourcePosTypeChanged(int index)
{
    m_params.positionType = GetPositionType(index);
    Announce();
}

void KTReplaceColorWidget::OnDestinationOpacityChanged(int value)
{
    m_params.opacity = value;
    Announce();
}

void KTReplaceColorWidget::OnCurrentColorChanged(const QColor& color)
{
    if (color == m_params.color)
        return;
    SetDestinationColor(color);
    Announce();
}

void KTReplaceColorWidget::OnDestinationColor()
{
    VLColorDialog dialog(this);
    dialog.setWindowTitle(tr("Select replacement color"));
    dialog.SetColor(m_params.color);
    connect(&dialog, &VLColorDialog::ColorChanged, this, &KTReplaceColorWidget::OnCurrentColorChanged);
    const QColor before = m_params.color;
    m_dialog = &dialog;
    emit ColorDialogOpened(&dialog);
    const int result = dialog.Exec();
    m_dialog = nullptr;
    if (result == 1) {
        SetDestinationColor(dialog.GetColor());
        Announce();
        return;
    }
    if (m_params.color == before)
        return;
    SetDestinationColor(before);
    Announce();
}

void KTReplaceColorWidget::Reset()
{
    SetValue(Params());
    Announce();
}

KTPreviewEngine::Kernel KTReplaceColorWidget::MakeJob() const
{
    const Params params = m_params;
    return [params](VLImageRGBA32& image, const QRect&, const std::atomic<int>*) {
        KTFloodFillHelper::FloodFill(image, SeedPoint(params.positionType, QSize(image.Width(), image.Height())),
                                     TolerancePixel(params.tolerance), FillPixel(params));
        return true;
    };
}
