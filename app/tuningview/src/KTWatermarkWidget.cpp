/*
 * Edits the settings of a text watermark: wording, font, colour, tiling, angle, margins and
 * blending. The record m_params is what counts: a handler copies its control's value into it and
 * announces the change, while SetValue spreads a whole record over the controls with the handlers
 * disconnected. Sliders are tied to spin boxes and only the boxes feed the record, so an edit by
 * either is reported once. Colour and font come from dialogs that live for the length of one
 * handler. The record also goes to and from a tagged stream, and the preview kernel leaves the
 * image alone.
 */
#include "KTWatermarkWidget.h"

#include "private/KTBlendingModes.h"
#include "private/KTTuningForms.h"
#include "private/KTTuningRecords.h"

#include <KTAngleSlider.h>
#include <KTCommonComboBox.h>
#include <KTFontDialog.h>
#include <VLColorDialog.h>
#include <VLDiagnostics.h>
#include <VLSlider.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>

namespace {

constexpr const char* kWatermarkTag = "VLWatermark 1.00000";
// Used for the labels, the group titles and the margin tips. The tr() calls and the default text
// go by the class name instead, so the panel's translations lie in two contexts.
constexpr const char* kWatermarkContext = "WatermarkWidget";

// The parent owns the box. Its range starts at 0, so a negative margin cannot be entered.
QSpinBox* WatermarkMarginBox(QWidget* parent, const char* name, const char* tip)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, 999);
    box->setFixedWidth(50);
    box->setToolTip(QCoreApplication::translate(kWatermarkContext, tip));
    return box;
}

} // namespace

// The text is translated when the record is made, so defaults created under two interface
// languages hold different texts and compare as unequal.
KTWatermarkWidget::Params::Params() : text(QCoreApplication::translate("KTWatermarkWidget", "Watermark")) {}

bool KTWatermarkWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kWatermarkTag))
        return false;
    // Read must take the fields in this same order. Qt types such as QColor are encoded according
    // to the stream's version setting, so writer and reader have to agree on that as well.
    stream << angle << margins << text << font << color << blendMode << opacity << horizontalCount << verticalCount;
    return stream.status() == QDataStream::Ok;
}

// Reads straight into this record: a refused tag leaves it untouched, but a stream that ends early
// leaves new and old values mixed. The stream operator deals with that by going back to the
// defaults.
bool KTWatermarkWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kWatermarkTag))
        return false;
    stream >> angle >> margins >> text >> font >> color >> blendMode >> opacity >> horizontalCount >> verticalCount;
    // A stored count drives the effect's loop over cells: kept to what the
    // panel offers.
    horizontalCount = KTTuningForms::Clamped<qint32>(horizontalCount, 0, 9);
    verticalCount = KTTuningForms::Clamped<qint32>(verticalCount, 0, 9);
    // Keeps the value within the percentages of the opacity box, so a stored 250 comes out as 100.
    opacity = KTTuningForms::Clamped<qint32>(opacity, 0, 100);
    // Looked at after the limits, so false can also come with fields that were already changed.
    return stream.status() == QDataStream::Ok;
}

bool KTWatermarkWidget::Params::operator==(const Params& other) const
{
    return angle == other.angle && font == other.font && text == other.text && margins == other.margins
           && color == other.color && blendMode == other.blendMode && opacity == other.opacity
           && horizontalCount == other.horizontalCount && verticalCount == other.verticalCount;
}

QDataStream& operator<<(QDataStream& stream, const KTWatermarkWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write watermark data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTWatermarkWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read watermark data error."));
        // Wipes whatever a broken read left in the record; the caller sees defaults and finds the
        // failure only in the log.
        params = KTWatermarkWidget::Params();
    }
    return stream;
}

// The record stores the mode while the combo box works with list positions. This and its
// counterpart have to undo each other, or SetValue would show a different mode from the one
// stored.
int KTWatermarkWidget::BlendingIndexToMode(int index)
{
    return KTBlendingModes::IndexToMode(index);
}

int KTWatermarkWidget::BlendingModeToIndex(int mode)
{
    return KTBlendingModes::ModeToIndex(mode);
}

KTWatermarkWidget::KTWatermarkWidget(QWidget* parent, Qt::WindowFlags flags) : KTAdjustmentWidget(false, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kWatermarkContext, 276, 371, "Watermark");
    auto* grid = new QGridLayout(content);
    grid->setVerticalSpacing(9);
    grid->setContentsMargins(9, 12, 9, 9);
    grid->addWidget(KTTuningForms::MakeLabel(content, "label", kWatermarkContext, "Text:"), 0, 0);
    m_text = new QLineEdit(content);
    m_text->setObjectName(QStringLiteral("m_pText"));
    grid->addWidget(m_text, 0, 1, 1, 3);
    m_color = new QPushButton(content);
    m_color->setObjectName(QStringLiteral("m_pColor"));
    m_color->setFixedSize(22, 22);
    grid->addWidget(m_color, 0, 4);
    m_selectFont = new QPushButton(content);
    m_selectFont->setObjectName(QStringLiteral("m_pSelectFont"));
    m_selectFont->setFixedSize(22, 22);
    m_selectFont->setIcon(QIcon(QStringLiteral("theme:text_settings.png")));
    grid->addWidget(m_selectFont, 0, 5);
    grid->addWidget(KTTuningForms::MakeLabel(content, "label_2", kWatermarkContext, "H. count:"), 1, 0);
    m_hrzTiles = new QSpinBox(content);
    m_hrzTiles->setObjectName(QStringLiteral("m_pHrzTiles"));
    m_hrzTiles->setRange(1, 9);
    m_hrzTiles->setFixedWidth(40);
    grid->addWidget(m_hrzTiles, 1, 1);
    grid->addWidget(KTTuningForms::MakeLabel(content, "label_3", kWatermarkContext, "V. count:"), 1, 2);
    m_vrtTiles = new QSpinBox(content);
    m_vrtTiles->setObjectName(QStringLiteral("m_pVrtTiles"));
    m_vrtTiles->setRange(1, 9);
    m_vrtTiles->setFixedWidth(40);
    grid->addWidget(m_vrtTiles, 1, 3);

    auto* alignmentBox = new QGroupBox(QCoreApplication::translate(kWatermarkContext, "Alignment"), content);
    auto* alignmentGrid = new QGridLayout(alignmentBox);
    alignmentGrid->setHorizontalSpacing(4);
    alignmentGrid->setContentsMargins(9, 12, 9, 9);
    alignmentGrid->addWidget(KTTuningForms::MakeLabel(alignmentBox, "label_4", kWatermarkContext, "Angle:"), 0, 0);
    m_angleSlider = new KTAngleSlider(alignmentBox);
    m_angleSlider->setObjectName(QStringLiteral("m_pAngleSldr"));
    m_angleSlider->setFixedSize(36, 36);
    alignmentGrid->addWidget(m_angleSlider, 0, 1);
    m_angle = new QSpinBox(alignmentBox);
    m_angle->setObjectName(QStringLiteral("m_pAngleSpn"));
    m_angle->setRange(-179, 180);
    m_angle->setSuffix(QStringLiteral("\u00B0"));
    m_angle->setToolTip(tr("Set Angle"));
    alignmentGrid->addWidget(m_angle, 0, 2);
    alignmentGrid->addWidget(KTTuningForms::MakeLabel(alignmentBox, "label_5", kWatermarkContext, "Margins:"), 2, 0);
    m_top = WatermarkMarginBox(alignmentBox, "m_pTopMargin", "Set Top Margin");
    m_left = WatermarkMarginBox(alignmentBox, "m_pLeftMargin", "Set Left Margin");
    m_right = WatermarkMarginBox(alignmentBox, "m_pRightMargin", "Set Right Margin");
    m_bottom = WatermarkMarginBox(alignmentBox, "m_pBottomMargin", "Set Bottom Margin");
    // The four boxes form a cross around the empty cell in row 2, column 2, each on the side whose
    // margin it sets.
    alignmentGrid->addWidget(m_top, 1, 2);
    alignmentGrid->addWidget(m_left, 2, 1);
    alignmentGrid->addWidget(m_right, 2, 3);
    alignmentGrid->addWidget(m_bottom, 3, 2);
    grid->addWidget(alignmentBox, 2, 0, 1, 6);

    auto* blendingBox = new QGroupBox(QCoreApplication::translate(kWatermarkContext, "Blending"), content);
    auto* blendingGrid = new QGridLayout(blendingBox);
    blendingGrid->setHorizontalSpacing(4);
    blendingGrid->setVerticalSpacing(9);
    blendingGrid->setContentsMargins(9, 12, 9, 9);
    blendingGrid->addWidget(KTTuningForms::MakeLabel(blendingBox, "label_6", kWatermarkContext, "Mode:"), 0, 0);
    m_blend = new KTCommonComboBox(blendingBox);
    m_blend->setObjectName(QStringLiteral("m_pBlendCombo"));
    // Has to run before SetValue, which selects an entry by index. No handler is connected yet, so
    // the index change caused by the first entry does not count as an edit.
    KTBlendingModes::Fill(m_blend, kWatermarkContext);
    blendingGrid->addWidget(m_blend, 0, 1, 1, 2);
    blendingGrid->addWidget(KTTuningForms::MakeLabel(blendingBox, "label_7", kWatermarkContext, "Opacity:"), 1, 0);
    m_opacitySlider = new VLSlider(Qt::Horizontal, blendingBox);
    m_opacitySlider->setObjectName(QStringLiteral("m_pOpacitySlider"));
    m_opacitySlider->setRange(0, 100);
    // Slider and box both get 100 before they are linked, so they start out in agreement.
    m_opacitySlider->setValue(100);
    blendingGrid->addWidget(m_opacitySlider, 1, 1);
    m_opacity = new QSpinBox(blendingBox);
    m_opacity->setObjectName(QStringLiteral("m_pOpacitySpn"));
    m_opacity->setRange(0, 100);
    m_opacity->setValue(100);
    m_opacity->setSuffix(QStringLiteral("%"));
    blendingGrid->addWidget(m_opacity, 1, 2);
    grid->addWidget(blendingBox, 3, 0, 1, 6);
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);

    m_angleSlider->setRange(-180, 180);
    // The two links of a pair do not run in circles, since setting an unchanged value emits
    // nothing. They are not kept in m_connections and so go on working while SetValue fills the
    // panel.
    connect(m_angleSlider, &QAbstractSlider::valueChanged, m_angle, &QSpinBox::setValue);
    connect(m_angle, QOverload<int>::of(&QSpinBox::valueChanged), m_angleSlider, &QAbstractSlider::setValue);
    connect(m_opacitySlider, &QSlider::valueChanged, m_opacity, &QSpinBox::setValue);
    connect(m_opacity, QOverload<int>::of(&QSpinBox::valueChanged), m_opacitySlider, &QSlider::setValue);
    QWidget* order[] = {m_text, m_color, m_selectFont, m_hrzTiles, m_vrtTiles, m_angle, m_top,
                        m_left, m_right, m_bottom, m_blend, m_opacitySlider, m_opacity};
    // Chains neighbours, so the 13 entries give 12 calls. A new control has to be put into the
    // array at its place to be reached in this order.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // Needs all the controls to exist; it also makes the first connections to the handlers.
    SetValue(Params());
}

// Nothing to free by hand: the controls were created with a parent, and Qt deletes children along
// with it.
KTWatermarkWidget::~KTWatermarkWidget() = default;

KTWatermarkWidget::Params KTWatermarkWidget::GetValue() const
{
    return m_params;
}

// Must not run twice without Disconnect in between, or an edit would be announced twice.
void KTWatermarkWidget::Connect()
{
    // In Qt 5 this signal also exists in a form that takes a string, so the int form is picked
    // once and used for all the spin boxes.
    const auto changed = QOverload<int>::of(&QSpinBox::valueChanged);
    m_connections << connect(m_selectFont, &QPushButton::clicked, this, &KTWatermarkWidget::OnSelectFont);
    m_connections << connect(m_angle, changed, this, &KTWatermarkWidget::OnAnglechanged);
    m_connections << connect(m_text, &QLineEdit::textChanged, this, &KTWatermarkWidget::OnTextChanged);
    m_connections << connect(m_left, changed, this, &KTWatermarkWidget::OnLeftMarginChanged);
    m_connections << connect(m_right, changed, this, &KTWatermarkWidget::OnRightMarginChanged);
    m_connections << connect(m_top, changed, this, &KTWatermarkWidget::OnTopMarginChanged);
    m_connections << connect(m_bottom, changed, this, &KTWatermarkWidget::OnBottomMarginChanged);
    m_connections << connect(m_opacity, changed, this, &KTWatermarkWidget::OnOpacityChanged);
    m_connections << connect(m_blend, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                             &KTWatermarkWidget::OnBlendingModeChanged);
    m_connections << connect(m_color, &QPushButton::clicked, this, &KTWatermarkWidget::OnSelectColor);
    m_connections << connect(m_vrtTiles, changed, this, &KTWatermarkWidget::OnVrtTilesChanged);
    m_connections << connect(m_hrzTiles, changed, this, &KTWatermarkWidget::OnHrzTilesChanged);
}

void KTWatermarkWidget::Disconnect()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    // The handles are dead after the loop; clearing the list keeps it from growing with each
    // SetValue.
    m_connections.clear();
}

// Tells no listener about the new record, so a caller has to announce it where that matters.
void KTWatermarkWidget::SetValue(const Params& params)
{
    Disconnect();
    // With the handlers cut, the record keeps the given numbers even where a box limits them to
    // its own range.
    m_params = params;
    m_hrzTiles->setValue(params.horizontalCount);
    m_vrtTiles->setValue(params.verticalCount);
    m_text->setText(params.text);
    m_angle->setValue(params.angle);
    m_left->setValue(params.margins.left());
    m_top->setValue(params.margins.top());
    m_right->setValue(params.margins.right());
    m_bottom->setValue(params.margins.bottom());
    m_opacity->setValue(params.opacity);
    m_blend->setCurrentIndex(BlendingModeToIndex(params.blendMode));
    // Also needed although the record already has the colour, as this repaints the button.
    SetColor(params.color);
    Connect();
}

// Keeps the record and the button's picture in step. It does not announce, so both SetValue and
// the colour dialog can use it.
void KTWatermarkWidget::SetColor(const QColor& color)
{
    m_params.color = color;
    QPixmap swatch(m_color->iconSize());
    // A new pixmap has undefined contents, so it has to be filled before it becomes an icon.
    swatch.fill(color);
    m_color->setIcon(QIcon(swatch));
}

// Handlers call this last, so that a listener asking for GetValue gets the changed record.
void KTWatermarkWidget::Announce()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

// Serves the angle slider too, which reaches it by setting the box.
void KTWatermarkWidget::OnAnglechanged(int value)
{
    m_params.angle = value;
    Announce();
}

// Runs at each change of the text, not at the end of typing, so a word of five typed letters is
// announced five times.
void KTWatermarkWidget::OnTextChanged(const QString& text)
{
    m_params.text = text;
    Announce();
}

// Replaces one side of the margins and leaves the other three; the next three handlers work alike.
void KTWatermarkWidget::OnLeftMarginChanged(int value)
{
    m_params.margins.setLeft(value);
    Announce();
}

void KTWatermarkWidget::OnRightMarginChanged(int value)
{
    m_params.margins.setRight(value);
    Announce();
}

void KTWatermarkWidget::OnTopMarginChanged(int value)
{
    m_params.margins.setTop(value);
    Announce();
}

void KTWatermarkWidget::OnBottomMarginChanged(int value)
{
    m_params.margins.setBottom(value);
    Announce();
}

void KTWatermarkWidget::OnOpacityChanged(int value)
{
    m_params.opacity = value;
    Announce();
}

// The position is turned into a mode before it is stored, so the record does not depend on the
// order of the list.
void KTWatermarkWidget::OnBlendingModeChanged(int index)
{
    m_params.blendMode = BlendingIndexToMode(index);
    Announce();
}

void KTWatermarkWidget::OnHrzTilesChanged(int value)
{
    m_params.horizontalCount = value;
    Announce();
}

void KTWatermarkWidget::OnVrtTilesChanged(int value)
{
    m_params.verticalCount = value;
    Announce();
}

void KTWatermarkWidget::OnSelectColor()
{
    VLColorDialog dialog(this, Qt::Tool);
    dialog.setWindowTitle(tr("Select text color"));
    dialog.SetColor(m_params.color);
    // Points at a dialog on this stack frame, so it is valid only while Exec runs and is cleared
    // right after. The signal goes out before Exec, while listeners can still reach the dialog
    // ahead of its run.
    m_colorDialog = &dialog;
    emit DialogOpened(&dialog);
    const int result = dialog.Exec();
    m_colorDialog = nullptr;
    // Any other result leaves the colour as it was and announces nothing.
    if (result != 1)
        return;
    SetColor(dialog.GetColor());
    Announce();
}

void KTWatermarkWidget::OnSelectFont()
{
    // Opens with the current font. The record is not touched until the dialog is confirmed, so
    // cancelling needs no undo.
    KTFontDialog dialog(m_params.font, this, Qt::Tool);
    dialog.setWindowTitle(tr("Font parameters"));
    m_fontDialog = &dialog;
    emit DialogOpened(&dialog);
    const int result = dialog.Exec(true);
    m_fontDialog = nullptr;
    if (result != 1)
        return;
    // The panel shows no sample of the font, so storing it is enough, unlike the colour with its
    // button.
    m_params.font = dialog.GetSelectedFont();
    Announce();
}

// Puts back the defaults, including the translated text, and announces the whole change once, as
// SetValue itself is silent.
void KTWatermarkWidget::Reset()
{
    SetValue(Params());
    Announce();
}

// The kernel captures nothing from the panel and ignores the cancel flag, so it stays valid
// whatever happens to the settings and reports success at once.
KTPreviewEngine::Kernel KTWatermarkWidget::MakeJob() const
{
    // The effect renders the text; the panel has no preview of its own.
    return [](VLImageRGBA32&, const QRect&, const std::atomic<int>*) { return true; };
}
