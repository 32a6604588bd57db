/*
 * Builds the tint panel, which replaces the black and white tones with chosen colors, by an amount
 * and a calculation type. m_params holds the state; slots write to it and call Announce, and
 * SetValue fills the controls with the slots disconnected. The colors take a longer path: while
 * the color dialog is open, each color tried goes into m_params and is announced, and closing the
 * dialog either keeps the last one or restores the first. MakeJob and ConvertImage choose the
 * transformation through KTVisitTint.
 */
#include "KTTintWidget.h"

#include "private/KTTuningForms.h"
#include "private/KTTuningRecords.h"

#include <KTCommonComboBox.h>
#include <KTTintTransformation.h>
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

constexpr const char* kTintTag = "VLTint 1.00000";
constexpr const char* kTintContext = "TintWidget";

} // namespace

bool KTTintWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kTintTag))
        return false;
    stream << blackTone << whiteTone << amount << type;
    return stream.status() == QDataStream::Ok;
}

bool KTTintWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kTintTag))
        return false;
    // Only a fully read record replaces this one. The amount is clamped, so 130 becomes 100, while
    // the type is kept as stored.
    Params read;
    stream >> read.blackTone >> read.whiteTone >> read.amount >> read.type;
    if (stream.status() != QDataStream::Ok)
        return false;
    read.amount = std::clamp<qint32>(read.amount, 0, 100);
    *this = read;
    return true;
}

QDataStream& operator<<(QDataStream& stream, const KTTintWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write tint data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTTintWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read tint data error."));
        params = KTTintWidget::Params();
    }
    return stream;
}

KTTintWidget::KTTintWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kTintContext, 276, 228, "Tint");
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    // Makes both tone buttons alike; they carry no text, as SetTone gives them a color swatch for
    // an icon.
    const auto toneButton = [&](const char* name, const char* tip) {
        auto* button = new QPushButton(content);
        button->setObjectName(QLatin1String(name));
        button->setMinimumSize(50, 24);
        // 16777215 is Qt's QWIDGETSIZE_MAX, so the width has no upper limit while the height is
        // fixed at 24.
        button->setMaximumSize(16777215, 24);
        button->setToolTip(QCoreApplication::translate(kTintContext, tip));
        return button;
    };
    grid->addWidget(KTTuningForms::MakeLabel(content, "label_2", kTintContext, "Black tone:"), 0, 0);
    m_black = toneButton("m_pBlackTone", "Set the color you want to replace the black tone with");
    grid->addWidget(m_black, 0, 1);
    grid->addItem(new QSpacerItem(24, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    grid->addWidget(KTTuningForms::MakeLabel(content, "label_3", kTintContext, "White tone:"), 0, 3);
    m_white = toneButton("m_pWhiteTone", "Set the color you want to replace the white tone with");
    grid->addWidget(m_white, 0, 4);
    grid->addWidget(KTTuningForms::MakeLabel(content, "label", kTintContext, "Amount:"), 1, 0);
    m_slider = new VLSlider(Qt::Horizontal, content);
    m_slider->setObjectName(QStringLiteral("horizontalSlider"));
    m_slider->setRange(0, 100);
    m_slider->setValue(50);
    grid->addWidget(m_slider, 1, 1, 1, 3);
    m_amount = new VLSpinBox(content);
    m_amount->setObjectName(QStringLiteral("m_pAmount"));
    m_amount->setMinimumWidth(50);
    m_amount->setRange(0, 100);
    m_amount->setValue(100);
    m_amount->setSuffix(QStringLiteral("%"));
    grid->addWidget(m_amount, 1, 4);
    grid->addItem(new QSpacerItem(0, 6, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 0, 1, 5);
    grid->addWidget(KTTuningForms::MakeLabel(content, "label_4", kTintContext, "Type:"), 3, 0);
    m_type = new KTCommonComboBox(content);
    m_type->setObjectName(QStringLiteral("m_pType"));
    m_type->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(m_type, 3, 1, 1, 4);
    grid->addItem(new QSpacerItem(0, 37, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0, 1, 5);
    connect(m_slider, &QSlider::valueChanged, m_amount, &QSpinBox::setValue);
    connect(m_amount, QOverload<int>::of(&QSpinBox::valueChanged), m_slider, &QSlider::setValue);
    // The list is filled before the slots are connected, because adding the first item to an empty
    // combo box selects it and emits currentIndexChanged. SetValue then disconnects and connects
    // again, so each slot is still connected once.
    FillTintTypes();
    Connect();
    SetValue(Params());
}

KTTintWidget::~KTTintWidget() = default;

void KTTintWidget::FillTintTypes()
{
    m_type->clear();
    // The position in this array is the type number: type 2 is "LUMA". A new name goes at the end,
    // and the count of 4 must be raised both here and in SetValue.
    const char* types[] = {"Average", "NTSC", "LUMA", "RGB"};
    for (int i = 0; i < 4; ++i)
        m_type->addItem(tr(types[i]), i);
}

void KTTintWidget::Connect()
{
    m_connections << connect(m_black, &QPushButton::clicked, this, &KTTintWidget::OnBlackTone);
    m_connections << connect(m_white, &QPushButton::clicked, this, &KTTintWidget::OnWhiteTone);
    m_connections << connect(m_amount, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &KTTintWidget::OnAmountChanged);
    m_connections << connect(m_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                             &KTTintWidget::OnTypeChanged);
}

void KTTintWidget::Disconnect()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

KTTintWidget::Params KTTintWidget::GetValue() const
{
    return m_params;
}

void KTTintWidget::SetValue(const Params& params)
{
    // The slots come off first because an unlisted type sets the box to -1, and OnTypeChanged
    // would then overwrite the type that the record is meant to keep.
    Disconnect();
    m_params = params;
    m_params.amount = std::clamp<qint32>(params.amount, 0, 100);
    SetTone(false, m_params.blackTone);
    SetTone(true, m_params.whiteTone);
    // A type outside the list selects nothing and stays in the record.
    m_type->setCurrentIndex(m_params.type >= 0 && m_params.type < 4 ? m_params.type : -1);
    m_amount->setValue(m_params.amount);
    Connect();
}

// Keeps the record and the button in step, and emits nothing. SetValue passes in the very field
// that is assigned here, which is just a self-assignment.
void KTTintWidget::SetTone(bool white, const QColor& color)
{
    (white ? m_params.whiteTone : m_params.blackTone) = color;
    QPushButton* button = white ? m_white : m_black;
    QPixmap swatch(button->iconSize());
    swatch.fill(color);
    button->setIcon(QIcon(swatch));
}

void KTTintWidget::Announce()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

// The dialog changes m_params while it is open, so the starting color is copied first as the way
// back.
void KTTintWidget::ChooseTone(bool white)
{
    VLColorDialog dialog(this);
    dialog.setWindowTitle(white ? tr("Select a white tone") : tr("Select a black tone"));
    const QColor before = white ? m_params.whiteTone : m_params.blackTone;
    dialog.SetColor(before);
    // Connected after SetColor, so showing the starting color does not count as a color tried.
    connect(&dialog, &VLColorDialog::ColorChanged, this,
            white ? &KTTintWidget::OnCurrentWhiteToneChanged : &KTTintWidget::OnCurrentBlackToneChanged);
    // The dialog lives on this function's stack, so a listener may use the pointer only until the
    // dialog closes.
    emit ColorDialogOpened(&dialog);
    const int result = dialog.Exec();
    const QColor current = white ? m_params.whiteTone : m_params.blackTone;
    // Example: black is the start and red is tried. If the dialog returns 1 with red, red is
    // already current and nothing more is sent. With any other result black is wanted, so it is
    // set again and announced.
    const QColor wanted = result == 1 ? dialog.GetColor() : before;
    if (wanted == current)
        return;
    SetTone(white, wanted);
    Announce();
}

void KTTintWidget::OnBlackTone()
{
    ChooseTone(false);
}

void KTTintWidget::OnWhiteTone()
{
    ChooseTone(true);
}

// A repeated color stops here, so listeners are not made to work for an unchanged picture.
void KTTintWidget::ToneTried(bool white, const QColor& color)
{
    if (color == (white ? m_params.whiteTone : m_params.blackTone))
        return;
    SetTone(white, color);
    Announce();
}

void KTTintWidget::OnCurrentBlackToneChanged(const QColor& color)
{
    ToneTried(false, color);
}

void KTTintWidget::OnCurrentWhiteToneChanged(const QColor& color)
{
    ToneTried(true, color);
}

void KTTintWidget::OnAmountChanged(int value)
{
    m_params.amount = value;
    Announce();
}

void KTTintWidget::OnTypeChanged(int index)
{
    m_params.type = TypeByIndex(index);
    Announce();
}

// SetValue sends no signals, so listeners hear of the reset once, after all the fields are set.
void KTTintWidget::Reset()
{
    SetValue(Params());
    Announce();
}

KTPreviewEngine::Kernel KTTintWidget::MakeJob() const
{
    KTPreviewEngine::Kernel kernel;
    // The transformation's class depends on the type, so KTVisitTint passes it to a generic
    // lambda. The lambda fills the local kernel by reference, which works because it runs before
    // KTVisitTint returns.
    const bool known = KTVisitTint(m_params.blackTone.rgba(), m_params.whiteTone.rgba(), m_params.amount,
                                   m_params.type, [&](const auto& t) { kernel = MakeTransformationJob(t); });
    // For a type that KTVisitTint does not know, kernel would stay empty. This one leaves the
    // image alone and returns true unless the cancel flag is set.
    if (!known)
        kernel = [](VLImageRGBA32&, const QRect&, const std::atomic<int>* cancel) { return cancel->load() == 0; };
    return kernel;
}

void KTTintWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                const QRect& rect)
{
    // Takes the same four values as MakeJob, in the same order, so the final image follows the
    // preview. The result is not needed, as there is no kernel to supply.
    KTVisitTint(m_params.blackTone.rgba(), m_params.whiteTone.rgba(), m_params.amount, m_params.type,
                [&](const auto& t) { ApplyTransformation(t, image, selection, offset, rect); });
}
