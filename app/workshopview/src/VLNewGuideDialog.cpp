/*
 * Asks for one new guide: an orientation, a position in whole pixels and a colour, kept in m_data,
 * which GetData hands out. m_data, m_index and m_customColor are static, so orientation and colour
 * carry over to the next dialog, while SetupData puts the position back to 0. The handlers write
 * to m_data while the user edits, not when the dialog is accepted. Colour changes go through
 * SetNewColor or SetCustomColor, which keep the swatch and m_data.color alike. The constructor
 * fills the widgets before connecting them, so the initial values reach no handler.
 */
#include "VLNewGuideDialog.h"

#include <KTCommonComboBox.h>
#include <KTMessageBox.h>
#include <VLApplication.h>
#include <VLColorDialog.h>
#include <VLSpecialStyle.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {

// Looks texts up in the context "NewGuideDialog", not under the class name as tr() would, so
// translations have to be filed there.
QString GuideTr(const char* text)
{
    return QCoreApplication::translate("NewGuideDialog", text);
}

constexpr int kGuideCustom = 0;
// Both bounds are themselves allowed. The validator lets larger numbers be typed, and
// CheckPositionValue then pulls them in.
constexpr int kGuideMinPosition = -5000;
constexpr int kGuideMaxPosition = 5000;

struct GuidePreset
{
    const char* name;
    const char* color; // null: the custom colour
};

// The index in this table is also the combo box index and the value of m_index, so the custom
// entry has to stay first, at kGuideCustom.
const GuidePreset kGuidePresets[] = {
    {QT_TR_NOOP("Custom..."), nullptr}, {QT_TR_NOOP("Red"), "#ff5555"},    {QT_TR_NOOP("Orange"), "#ffa955"},
    {QT_TR_NOOP("Yellow"), "#ffe555"},  {QT_TR_NOOP("Green"), "#69ff55"},  {QT_TR_NOOP("Cyan"), "#55ddff"},
    {QT_TR_NOOP("Blue"), "#557dff"},    {QT_TR_NOOP("Magenta"), "#e555ff"}, {QT_TR_NOOP("Gray"), "#eaeaea"},
    {QT_TR_NOOP("Black"), "#000000"},
};
constexpr int kGuidePresetCount = int(sizeof(kGuidePresets) / sizeof(kGuidePresets[0]));

} // namespace

// The colour is that of preset 7, the start value of m_index below; if one changes, the other has
// to follow.
VLNewGuideDialog::GuideData VLNewGuideDialog::m_data{1, 0, QColor(QStringLiteral("#e555ff"))};
int VLNewGuideDialog::m_index = 7;
// Transparent stands for "no custom colour chosen yet"; EffectiveColor tests for it.
QColor VLNewGuideDialog::m_customColor = QColor(Qt::transparent);

VLNewGuideDialog::VLNewGuideDialog(QWidget* parent) : KTDialog(parent)
{
    setObjectName(QStringLiteral("VLNewGuideDialog"));
    QWidget* form = Content();
    form->setObjectName(QStringLiteral("NewGuideDialog"));
    form->resize(258, 217);
    auto* layout = new QHBoxLayout(form);
    auto* left = new QVBoxLayout;

    auto* orientation = new QGroupBox(GuideTr("Orientation"), form);
    orientation->setObjectName(QStringLiteral("groupBox"));
    auto* orientationLayout = new QVBoxLayout(orientation);
    m_horizontal = new QRadioButton(GuideTr("Horizontal"), orientation);
    m_horizontal->setObjectName(QStringLiteral("m_horizontal"));
    m_vertical = new QRadioButton(GuideTr("Vertical"), orientation);
    m_vertical->setObjectName(QStringLiteral("m_vertical"));
    orientationLayout->addWidget(m_horizontal);
    orientationLayout->addWidget(m_vertical);
    auto* positionRow = new QHBoxLayout;
    auto* positionLabel = new QLabel(GuideTr("Position:"), orientation);
    positionLabel->setObjectName(QStringLiteral("label"));
    positionLabel->setMinimumHeight(22);
    m_position = new QLineEdit(orientation);
    m_position->setObjectName(QStringLiteral("m_position"));
    m_position->setMinimumHeight(20);
    auto* unit = new QLabel(GuideTr("px"), orientation);
    unit->setObjectName(QStringLiteral("label_2"));
    positionRow->addWidget(positionLabel);
    positionRow->addWidget(m_position);
    positionRow->addWidget(unit);
    orientationLayout->addLayout(positionRow);
    left->addWidget(orientation);

    auto* colour = new QGroupBox(GuideTr("Color"), form);
    colour->setObjectName(QStringLiteral("groupBox_2"));
    auto* colourRow = new QHBoxLayout(colour);
    m_colorComboBox = new KTCommonComboBox(colour);
    m_colorComboBox->setObjectName(QStringLiteral("m_colorComboBox"));
    m_colorComboBox->setMinimumWidth(150);
    m_colorLabel = new QLabel(colour);
    m_colorLabel->setObjectName(QStringLiteral("m_colorLabel"));
    m_colorLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The size has to be fixed before SetupData runs, because FillSwatch makes its pixmap as large
    // as the label.
    m_colorLabel->setFixedSize(22, 22);
    m_colorLabel->setAlignment(Qt::AlignCenter);
    colourRow->addWidget(m_colorComboBox);
    colourRow->addWidget(m_colorLabel);
    left->addWidget(colour);
    layout->addLayout(left);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, form);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    layout->addWidget(m_buttonBox, 0, Qt::AlignTop);
    form->setWindowTitle(GuideTr("New Guide"));
    setWindowTitle(form->windowTitle());

    SetupData();
    m_dataSet = true;

    // Whole pixels up to 20000 either way, no leading zeros; the range check
    // below narrows that to the canvas band.
    m_position->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("^-?(20000|1\\d{4}|[1-9]\\d{0,3}|0)$"), Qt::CaseSensitive), m_position));
    connect(m_position, &QLineEdit::textChanged, this, &VLNewGuideDialog::OnPositionChanged);
    connect(m_colorComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VLNewGuideDialog::OnCurrentIndexChanged);
    connect(m_horizontal, &QRadioButton::clicked, this, &VLNewGuideDialog::OnHorizontalClicked);
    connect(m_vertical, &QRadioButton::clicked, this, &VLNewGuideDialog::OnVerticalClicked);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    m_colorLabel->installEventFilter(this);
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("VLNewGuideDialog"), QStringLiteral("NEWGUIDESTYLE"),
                                     VLApplication::GetTheme());
}

const VLNewGuideDialog::GuideData& VLNewGuideDialog::GetData()
{
    return m_data;
}

const QColor& VLNewGuideDialog::GetCustomColor()
{
    return m_customColor;
}

void VLNewGuideDialog::SetCustomColor(const QColor& color)
{
    m_customColor = color;
    // Set before the combo box moves: the nested OnCurrentIndexChanged then finds index equal to
    // m_index and returns, instead of opening the colour dialog again.
    m_index = kGuideCustom;
    m_colorComboBox->setCurrentIndex(kGuideCustom);
    FillSwatch(color);
    m_data.color = color;
}

QColor VLNewGuideDialog::EffectiveColor(int index) const
{
    // An index outside the table falls back to the entry in use, so the lookups below stay within
    // the array.
    const int held = index >= 0 && index < kGuidePresetCount ? index : m_index;
    const QColor preset = kGuidePresets[held].color ? QColor(QLatin1String(kGuidePresets[held].color)) : m_customColor;
    // The comparison includes alpha, so the opaque preset Black does not pass for an unset colour.
    // With m_index 7 and no custom colour yet, index 0 gets past this test and yields "#e555ff".
    if (preset != QColor(Qt::transparent))
        return preset;
    // The custom entry before any custom colour was chosen shows the preset
    // chosen last.
    return kGuidePresets[m_index].color ? QColor(QLatin1String(kGuidePresets[m_index].color)) : m_customColor;
}

void VLNewGuideDialog::FillSwatch(const QColor& color)
{
    QPixmap swatch(m_colorLabel->size());
    swatch.fill(color);
    m_colorLabel->setPixmap(swatch);
}

void VLNewGuideDialog::SetupData()
{
    const QSize iconSize = m_colorComboBox->iconSize();
    for (int i = 0; i < kGuidePresetCount; ++i) {
        QIcon icon;
        // The custom entry has a null colour string and so gets no icon.
        if (i != kGuideCustom) {
            QPixmap pixmap(iconSize);
            pixmap.fill(QColor(QLatin1String(kGuidePresets[i].color)));
            icon = QIcon(pixmap);
        }
        m_colorComboBox->addItem(icon, QObject::tr(kGuidePresets[i].name), i);
    }
    m_colorComboBox->setCurrentIndex(m_index);
    FillSwatch(EffectiveColor(m_index));
    m_horizontal->setChecked(m_data.orientation == 1);
    m_vertical->setChecked(m_data.orientation == 2);
    m_data.position = 0;
    m_position->setText(QStringLiteral("0"));
}

void VLNewGuideDialog::OnHorizontalClicked(bool)
{
    m_data.orientation = 1;
    // Checked here too, because OnPositionChanged skips the range check while neither button is
    // checked.
    CheckPositionValue(kGuideMinPosition, kGuideMaxPosition);
}

void VLNewGuideDialog::OnVerticalClicked(bool)
{
    m_data.orientation = 2;
    CheckPositionValue(kGuideMinPosition, kGuideMaxPosition);
}

void VLNewGuideDialog::OnPositionChanged(const QString&)
{
    if (m_horizontal->isChecked() || m_vertical->isChecked())
        CheckPositionValue(kGuideMinPosition, kGuideMaxPosition);
    // Read from the field again, since the check may have replaced the text. Typing 7000 shows the
    // message and sets 5000; that runs this handler once more, and both runs store 5000.
    m_data.position = m_position->text().toInt();
}

void VLNewGuideDialog::CheckPositionValue(const int& min, const int& max)
{
    // An empty field or a lone minus sign converts to 0, which is in range, so starting to type a
    // number brings up no message.
    const int value = m_position->text().toInt();
    if (value >= min && value <= max)
        return;
    KTMessageBox::Information(nullptr, GuideTr("New Guide"),
                              GuideTr("A value between %1px and %2px is required. Closet value inserted.")
                                  .arg(min)
                                  .arg(max),
                              KTMessageBox::Close, KTMessageBox::Close);
    m_position->setText(QString::number(value < min ? min : max));
}

void VLNewGuideDialog::SetNewColor(const int& index)
{
    const QColor colour = EffectiveColor(index);
    FillSwatch(colour);
    m_data.color = colour;
}

void VLNewGuideDialog::OnCurrentIndexChanged(int index)
{
    if (index == m_index || index < 0)
        return;
    // m_index moves only for a real preset here; for the custom entry it keeps the last choice
    // until SetCustomColor confirms the new one.
    if (index != kGuideCustom) {
        m_index = index;
        SetNewColor(m_index);
        return;
    }
    SetNewColor(kGuideCustom);
    if (!CallColorSelectionDialog(kGuideCustom)) {
        // After a cancel m_index still holds the old entry, so this nested change signal returns
        // at once, and the next line restores the swatch and m_data.color.
        m_colorComboBox->setCurrentIndex(m_index);
        SetNewColor(m_index);
    }
}

bool VLNewGuideDialog::CallColorSelectionDialog(const int& index)
{
    VLColorDialog dialog(this);
    dialog.setWindowTitle(GuideTr("Select a color"));
    dialog.SetColor(EffectiveColor(index));
    // Any result other than 1 leaves m_index and the custom colour as they were.
    if (dialog.Exec() != 1)
        return false;
    SetCustomColor(dialog.GetColor());
    return true;
}

bool VLNewGuideDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the swatch starts from the colour in use; accepting the dialog turns the choice
    // into the custom entry. The event is still passed on to the base class.
    if (m_dataSet && watched == m_colorLabel && event->type() == QEvent::MouseButtonPress)
        CallColorSelectionDialog(m_index);
    return KTDialog::eventFilter(watched, event);
}
