/*
 * Lets the user pick a colour and an opacity and turns the two into one pixel value that fills the
 * picture. Edits land in m_params and are then published through Announce. MakeJob and
 * ConvertImage both read m_params through FillPixel, so the preview and the converted image use
 * the same pixel. Write, Read and the stream operators store the pair behind a text tag, and a
 * record that fails to load becomes the default value.
 */
#include "VLFillColorWidget.h"

#include "private/KTTuningForms.h"
#include "private/KTTuningRecords.h"

#include <KTToneTransformations.h>
#include <VLColorDialog.h>
#include <VLDiagnostics.h>
#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QGridLayout>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>

namespace {

constexpr const char* kFillColorTag = "VLFillColor 1.00000";
constexpr const char* kFillColorContext = "FillColor";

} // namespace

bool VLFillColorWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kFillColorTag))
        return false;
    stream << color << opacity;
    return stream.status() == QDataStream::Ok;
}

bool VLFillColorWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kFillColorTag))
        return false;
    stream >> color >> opacity;
    // A stored opacity is forced into 0 to 100, so 250 in a record loads as 100. The status check
    // that follows still reports a stream that ended too early.
    opacity = KTTuningForms::Clamped<qint32>(opacity, 0, 100);
    return stream.status() == QDataStream::Ok;
}

QDataStream& operator<<(QDataStream& stream, const VLFillColorWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write fill color data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, VLFillColorWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read fill color data error."));
        // Read may have replaced the colour or the opacity before it failed, so the whole value
        // goes back to its defaults instead of staying half loaded.
        params = VLFillColorWidget::Params();
    }
    return stream;
}

KTRGBA32i VLFillColorWidget::FillPixel(const Params& params)
{
    // Integer division rounds down: 100 percent gives 255 and 50 gives 12750 / 100 = 127. The
    // clamp is repeated here because SetValue keeps the opacity it is given, and more than 100
    // would not fit the alpha byte.
    const quint32 alpha = quint32(KTTuningForms::Clamped<qint32>(params.opacity, 0, 100) * 255 / 100);
    // The colour's own alpha is masked off, so the opacity alone decides the top byte.
    return KTRGBA32i((params.color.rgba() & 0x00FFFFFFu) | (alpha << 24));
}

VLFillColorWidget::VLFillColorWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kFillColorContext, 522, 116, "Fill color");
    auto* grid = new QGridLayout(content);
    grid->addWidget(KTTuningForms::MakeLabel(content, "label", kFillColorContext, "Color:"), 0, 0);
    m_color = new QPushButton(content);
    m_color->setObjectName(QStringLiteral("m_pColor"));
    m_color->setFixedHeight(24);
    grid->addWidget(m_color, 0, 2);
    grid->addWidget(KTTuningForms::MakeLabel(content, "label_2", kFillColorContext, "Opacity:"), 1, 0);
    m_slider = new VLSlider(Qt::Horizontal, content);
    m_slider->setObjectName(QStringLiteral("horizontalSlider"));
    m_slider->setRange(0, 100);
    m_slider->setValue(100);
    grid->addWidget(m_slider, 1, 1);
    m_opacity = new VLSpinBox(content);
    m_opacity->setObjectName(QStringLiteral("m_pOpacity"));
    m_opacity->setRange(0, 100);
    m_opacity->setValue(100);
    m_opacity->setSuffix(QStringLiteral("%"));
    grid->addWidget(m_opacity, 1, 2);
    grid->addItem(new QSpacerItem(0, 24, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0, 1, 3);
    // The two controls set each other without looping, because setting an unchanged value emits
    // nothing. These links are not kept in m_connections, so Disconnect leaves the slider and the
    // box in step.
    connect(m_slider, &QSlider::valueChanged, m_opacity, &QSpinBox::setValue);
    connect(m_opacity, QOverload<int>::of(&QSpinBox::valueChanged), m_slider, &QSlider::setValue);
    SetValue(Params());
}

VLFillColorWidget::~VLFillColorWidget() = default;

VLFillColorWidget::Params VLFillColorWidget::GetValue() const
{
    return m_params;
}

void VLFillColorWidget::Connect()
{
    m_connections << connect(m_color, &QPushButton::clicked, this, &VLFillColorWidget::OnColor);
    m_connections << connect(m_opacity, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &VLFillColorWidget::OnOpacityChanged);
}

void VLFillColorWidget::Disconnect()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void VLFillColorWidget::SetValue(const Params& params)
{
    // With the handlers off, filling the spin box cannot reach OnOpacityChanged and announce a
    // change that no user made. A caller that wants the signals, as Reset does, calls Announce
    // itself.
    Disconnect();
    m_params = params;
    SetColor(params.color);
    m_opacity->setValue(params.opacity);
    Connect();
}

void VLFillColorWidget::SetColor(const QColor& color)
{
    m_params.color = color;
    QPixmap swatch(m_color->iconSize());
    swatch.fill(color);
    m_color->setIcon(QIcon(swatch));
}

void VLFillColorWidget::Announce()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

// The dialog previews live: while it is open, OnCurrentColorChanged already writes its colour to
// m_params and announces it. What is left at the end is to catch up on accept or to roll back
// otherwise.
void VLFillColorWidget::OnColor()
{
    VLColorDialog dialog(this);
    dialog.setWindowTitle(tr("Select a color"));
    dialog.SetColor(m_params.color);
    connect(&dialog, &VLColorDialog::ColorChanged, this, &VLFillColorWidget::OnCurrentColorChanged);
    const QColor before = m_params.color;
    emit ColorDialogOpened(&dialog);
    if (dialog.Exec() == 1) {
        // The live updates have usually delivered this colour already, and a second announcement
        // would be redundant.
        if (dialog.GetColor() == m_params.color)
            return;
        SetColor(dialog.GetColor());
        Announce();
        return;
    }
    // If nothing changed while the dialog was open there is nothing to undo, so no signal goes
    // out.
    if (m_params.color == before)
        return;
    SetColor(before);
    Announce();
}

void VLFillColorWidget::OnCurrentColorChanged(const QColor& color)
{
    if (color == m_params.color)
        return;
    SetColor(color);
    Announce();
}

void VLFillColorWidget::OnOpacityChanged(int value)
{
    m_params.opacity = value;
    Announce();
}

void VLFillColorWidget::Reset()
{
    SetValue(Params());
    Announce();
}

KTPreviewEngine::Kernel VLFillColorWidget::MakeJob() const
{
    return MakeTransformationJob(VLFillTransformation(FillPixel(m_params)));
}

void VLFillColorWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                     const QRect& rect)
{
    ApplyTransformation(VLFillTransformation(FillPixel(m_params)), image, selection, offset, rect);
}
