/*
 * Drives a colorize adjustment from two values, a colour and an amount in percent, and stores them
 * in a tagged stream record. Edits from the colour dialog and the amount field land in m_params
 * first and are then announced by three signals. SetValue is the quiet way in: it cuts the
 * user-edit connections while it fills the controls. Preview and final conversion both build their
 * transformation from m_params, so they work from the same values.
 */
#include "KTColorizeWidget.h"

#include "private/KTTuningForms.h"
#include "private/KTTuningRecords.h"

#include <KTColorBalanceTransformation.h>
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

constexpr const char* kColorizeTag = "VLColorizeFilter 1.00000";
constexpr const char* kColorizeContext = "ColorizeWidget";

KTColorizeTransformation TransformationOf(const KTColorizeWidget::Params& params)
{
    // The amount is held to 0..100 here as well, since Read and SetValue keep in m_params whatever
    // number they were given; 140 becomes 100.
    return KTColorizeTransformation(KTRGBA32i(params.color.rgba()), std::clamp<qint32>(params.amount, 0, 100));
}

} // namespace

bool KTColorizeWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kColorizeTag))
        return false;
    stream << color << amount;
    return stream.status() == QDataStream::Ok;
}

bool KTColorizeWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kColorizeTag))
        return false;
    // Values go into a local first, so a stream that fails halfway leaves the object as it was.
    Params read;
    stream >> read.color >> read.amount;
    if (stream.status() != QDataStream::Ok)
        return false;
    *this = read;
    return true;
}

QDataStream& operator<<(QDataStream& stream, const KTColorizeWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write colorize data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTColorizeWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read colorize data error."));
        // A failed read ends in defaults, not in the target's earlier values; a caller that must
        // keep those has to use Read itself.
        params = KTColorizeWidget::Params();
    }
    return stream;
}

KTColorizeWidget::KTColorizeWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kColorizeContext, 229, 101, "Colorize");
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(KTTuningForms::MakeLabel(content, "label", kColorizeContext, "Color:"), 0, 0);
    m_color = new QPushButton(content);
    m_color->setObjectName(QStringLiteral("m_pColor"));
    m_color->setFixedHeight(24);
    grid->addWidget(m_color, 0, 2);
    grid->addWidget(KTTuningForms::MakeLabel(content, "label_2", kColorizeContext, "Amount:"), 1, 0);
    m_slider = new VLSlider(Qt::Horizontal, content);
    m_slider->setObjectName(QStringLiteral("horizontalSlider"));
    m_slider->setRange(0, 100);
    m_slider->setValue(50);
    grid->addWidget(m_slider, 1, 1);
    m_amount = new VLSpinBox(content);
    m_amount->setObjectName(QStringLiteral("m_pAmount"));
    m_amount->setRange(0, 100);
    m_amount->setSuffix(QStringLiteral("%"));
    m_amount->setValue(50);
    grid->addWidget(m_amount, 1, 2);
    grid->addItem(new QSpacerItem(0, 24, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0, 1, 3);
    // Slider and spin box drive each other. The loop ends because Qt emits valueChanged only when
    // the value really changes. These two links stay out of m_connections, so the slider still
    // follows when SetValue sets the spin box.
    connect(m_slider, &QSlider::valueChanged, m_amount, &QSpinBox::setValue);
    connect(m_amount, QOverload<int>::of(&QSpinBox::valueChanged), m_slider, &QSlider::setValue);
    m_connections << connect(m_color, &QPushButton::clicked, this, &KTColorizeWidget::OnColor);
    m_connections << connect(m_amount, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &KTColorizeWidget::OnAmountChanged);
    SetValue(Params());
}

KTColorizeWidget::~KTColorizeWidget() = default;

KTColorizeWidget::Params KTColorizeWidget::GetValue() const
{
    return m_params;
}

void KTColorizeWidget::SetValue(const Params& params)
{
    // With the user-edit links cut, setting the spin box below can't reach OnAmountChanged, which
    // would announce a change the user didn't make.
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_params = params;
    SetColor(params.color);
    m_amount->setValue(std::clamp<qint32>(params.amount, 0, 100));
    m_connections << connect(m_color, &QPushButton::clicked, this, &KTColorizeWidget::OnColor);
    m_connections << connect(m_amount, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &KTColorizeWidget::OnAmountChanged);
}

void KTColorizeWidget::SetColor(const QColor& color)
{
    m_params.color = color;
    QPixmap swatch(m_color->iconSize());
    swatch.fill(color);
    m_color->setIcon(QIcon(swatch));
}

void KTColorizeWidget::Announce()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KTColorizeWidget::OnColor()
{
    VLColorDialog dialog(this);
    dialog.setWindowTitle(tr("Select a color"));
    dialog.SetColor(m_params.color);
    connect(&dialog, &VLColorDialog::ColorChanged, this, &KTColorizeWidget::OnCurrentColorChanged);
    // Colours tried in the open dialog are applied live through OnCurrentColorChanged, so the
    // starting colour is kept for the way back.
    const QColor before = m_params.color;
    m_dialog = &dialog;
    emit ColorDialogOpened(&dialog);
    const int result = dialog.Exec();
    // The dialog lives on the stack, so the pointer must be null again before this method returns.
    m_dialog = nullptr;
    if (result == 1) {
        // If the live updates already applied the accepted colour, it isn't announced a second
        // time.
        if (dialog.GetColor() == m_params.color)
            return;
        SetColor(dialog.GetColor());
        Announce();
        return;
    }
    // Any result other than 1 restores the starting colour, and announces it only if the live
    // updates had moved away from it.
    if (m_params.color == before)
        return;
    SetColor(before);
    Announce();
}

void KTColorizeWidget::OnCurrentColorChanged(QColor color)
{
    if (color == m_params.color)
        return;
    SetColor(color);
    Announce();
}

void KTColorizeWidget::OnAmountChanged(int value)
{
    m_params.amount = value;
    Announce();
}

void KTColorizeWidget::Reset()
{
    SetValue(Params());
    Announce();
}

KTPreviewEngine::Kernel KTColorizeWidget::MakeJob() const
{
    return MakeTransformationJob(TransformationOf(m_params));
}

void KTColorizeWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                    const QRect& rect)
{
    ApplyTransformation(TransformationOf(m_params), image, selection, offset, rect);
}
