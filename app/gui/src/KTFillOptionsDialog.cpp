#include "KTFillOptionsDialog.h"

#include "PatternSelectWidget.h"
#include "VLApplication.h"
#include "VLColorDialog.h"

#include <KTCommonComboBox.h>
#include <VLIconHelper.h>
#include <VLSlider.h>
#include <VLSpecialStyle.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString FillTr(const char* text)
{
    return QCoreApplication::translate("FillOptions", text);
}

const char kTypeKey[] = "FillOptionsDialog/content/type";
const char kColorKey[] = "FillOptionsDialog/content/color";
const char kPatternKey[] = "FillOptionsDialog/content/pattern";
const char kModeKey[] = "FillOptionsDialog/blending/mode";
const char kOpacityKey[] = "FillOptionsDialog/blending/opacity";

// The mode entries in their order with the composition each one gives.
const struct
{
    const char* name;
    VLCompositionMode mode;
} kFillModes[] = {
    {QT_TRANSLATE_NOOP("FillOptions", "Normal"), VLCompositionMode_SourceOver},
    {QT_TRANSLATE_NOOP("FillOptions", "Multiply"), VLCompositionMode_Multiply},
    {QT_TRANSLATE_NOOP("FillOptions", "Screen"), VLCompositionMode_Screen},
    {QT_TRANSLATE_NOOP("FillOptions", "Overlay"), VLCompositionMode_Overlay},
    {QT_TRANSLATE_NOOP("FillOptions", "Difference"), VLCompositionMode_Difference},
    {QT_TRANSLATE_NOOP("FillOptions", "Exclusion"), VLCompositionMode_Exclusion},
    {QT_TRANSLATE_NOOP("FillOptions", "Lighten colors"), VLCompositionMode_Lighten},
    {QT_TRANSLATE_NOOP("FillOptions", "Darken colors"), VLCompositionMode_Darken},
    {QT_TRANSLATE_NOOP("FillOptions", "Soft light"), VLCompositionMode_SoftLight},
    {QT_TRANSLATE_NOOP("FillOptions", "Hard light"), VLCompositionMode_HardLight},
    {QT_TRANSLATE_NOOP("FillOptions", "Color dodge"), VLCompositionMode_ColorDodge},
    {QT_TRANSLATE_NOOP("FillOptions", "Color burn"), VLCompositionMode_ColorBurn},
    {QT_TRANSLATE_NOOP("FillOptions", "Addition"), VLCompositionMode_Plus},
};
constexpr int kFillModeCount = int(sizeof(kFillModes) / sizeof(kFillModes[0]));

QToolButton* SwatchButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setIconSize(QSize(16, 16));
    button->setEnabled(false);
    return button;
}

// The stored colour: a colour value as it is, any other value converted,
// an invalid colour when it does not convert.
QColor StoredColor(QVariant value)
{
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    if (!value.convert(QMetaType::QColor))
        return QColor();
    return value.value<QColor>();
}

} // namespace

KTFillOptionsDialog::KTFillOptionsDialog(QWidget* parent, Qt::WindowFlags flags) : KTDialog(parent, flags)
{
    setObjectName(QStringLiteral("KTFillOptionsDialog"));
    BuildForm();

    m_picker = new PatternSelectWidget(this);
    m_picker->setObjectName(QStringLiteral("FillPatternPicker"));
    m_picker->setWindowFlags(m_picker->windowFlags() | Qt::Window);
    m_picker->resize(m_picker->sizeHint());
    m_picker->hide();
    OfferTextureFolder(m_picker, QDir::toNativeSeparators(VLApplication::GetResourcePath() + QStringLiteral("/textures")));

    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    connect(m_picker, &PatternSelectWidget::ItemSelected, this, &KTFillOptionsDialog::OnPatternChanged);
    connect(m_picker, &PatternSelectWidget::ItemDoubleClicked, this, &KTFillOptionsDialog::OnPatternDoubleClicked);
    if (VLApplication* app = VLApplication::GetInstance())
        connect(app, &VLApplication::TexturePatternChanged, this, &KTFillOptionsDialog::OnGlobalPatternIndexChanged);
    connect(m_pColorLbl, &QToolButton::clicked, this, &KTFillOptionsDialog::OnColorLabel);
    connect(m_pPatternSelectBtn, &QToolButton::toggled, this, &KTFillOptionsDialog::OnShowPatternSelectMenu);

    m_picker->SelectItem(VLApplication::GetTexturePatternIndex());
    m_picker->installEventFilter(this);

    if (QLayout* own = layout())
        own->setSizeConstraint(QLayout::SetFixedSize);
    RestoreState();
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("KTFillOptionsDialog"), QStringLiteral("FILLOPTIONSDIALOGSTYLE"),
                                     VLApplication::GetTheme());
}

KTFillOptionsDialog::~KTFillOptionsDialog()
{
    if (Result() == 1)
        SaveState();
    if (m_picker)
        m_picker->removeEventFilter(this);
    delete m_picker;
}

void KTFillOptionsDialog::BuildForm()
{
    QWidget* form = Content();
    form->setObjectName(QStringLiteral("FillOptions"));
    form->setWindowTitle(FillTr("Fill options"));
    setWindowTitle(form->windowTitle());
    form->resize(334, 388);

    auto* outer = new QHBoxLayout(form);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    auto* groups = new QVBoxLayout;
    groups->setObjectName(QStringLiteral("verticalLayout"));

    auto* contents = new QGroupBox(FillTr("Contents"), form);
    contents->setObjectName(QStringLiteral("m_pContentsGroup"));
    auto* contentsGrid = new QGridLayout(contents);
    auto radio = [contents](const char* name, const char* text) {
        auto* button = new QRadioButton(FillTr(text), contents);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    m_pForeground = radio("m_pForeground", QT_TRANSLATE_NOOP("FillOptions", "Foreground color"));
    m_pBackground = radio("m_pBackground", QT_TRANSLATE_NOOP("FillOptions", "Background color"));
    m_pCustom = radio("m_pCustom", QT_TRANSLATE_NOOP("FillOptions", "Custom color"));
    m_pPattern = radio("m_pPattern", QT_TRANSLATE_NOOP("FillOptions", "Pattern"));
    m_pForeground->setChecked(true);
    m_pColorLbl = SwatchButton(contents, "m_pColorLbl");
    m_pPatternSelectBtn = SwatchButton(contents, "m_pPatternSelectBtn");
    m_pPatternSelectBtn->setCheckable(true);
    contentsGrid->addWidget(m_pForeground, 0, 0, 1, 2);
    contentsGrid->addWidget(m_pBackground, 1, 0, 1, 2);
    contentsGrid->addWidget(m_pCustom, 2, 0);
    contentsGrid->addWidget(m_pColorLbl, 2, 1);
    contentsGrid->addWidget(m_pPattern, 3, 0);
    contentsGrid->addWidget(m_pPatternSelectBtn, 3, 1);
    // The radio buttons of one group box are exclusive among themselves.
    connect(m_pCustom, &QRadioButton::toggled, m_pColorLbl, &QToolButton::setEnabled);
    connect(m_pPattern, &QRadioButton::toggled, m_pPatternSelectBtn, &QToolButton::setEnabled);
    connect(m_pPattern, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            m_pPatternSelectBtn->setChecked(false);
    });
    groups->addWidget(contents);

    auto* blending = new QGroupBox(FillTr("Blending"), form);
    blending->setObjectName(QStringLiteral("m_pBlendingGroup"));
    auto* blendingGrid = new QGridLayout(blending);
    auto* modeLabel = new QLabel(FillTr("Mode:"), blending);
    modeLabel->setObjectName(QStringLiteral("m_pModeLbl"));
    m_pBlendCombo = new KTCommonComboBox(blending);
    m_pBlendCombo->setObjectName(QStringLiteral("m_pBlendCombo"));
    m_pBlendCombo->setMaxVisibleItems(30);
    for (const auto& entry : kFillModes)
        m_pBlendCombo->addItem(FillTr(entry.name), int(entry.mode));
    auto* opacityLabel = new QLabel(FillTr("Opacity:"), blending);
    opacityLabel->setObjectName(QStringLiteral("m_pOpacityLbl"));
    m_pOpacitySlider = new VLSlider(Qt::Horizontal, blending);
    m_pOpacitySlider->setObjectName(QStringLiteral("m_pOpacitySlider"));
    m_pOpacitySlider->setRange(0, 100);
    m_pOpacitySlider->setValue(100);
    m_pOpacitySlider->setMinimumWidth(100);
    m_pOpacitySpn = new QSpinBox(blending);
    m_pOpacitySpn->setObjectName(QStringLiteral("m_pOpacitySpn"));
    m_pOpacitySpn->setRange(0, 100);
    m_pOpacitySpn->setValue(100);
    m_pOpacitySpn->setSuffix(QStringLiteral("%"));
    connect(m_pOpacitySlider, &QSlider::valueChanged, m_pOpacitySpn, &QSpinBox::setValue);
    connect(m_pOpacitySpn, qOverload<int>(&QSpinBox::valueChanged), m_pOpacitySlider, &QSlider::setValue);
    blendingGrid->addWidget(modeLabel, 0, 0);
    blendingGrid->addWidget(m_pBlendCombo, 0, 1, 1, 2);
    blendingGrid->addWidget(opacityLabel, 1, 0);
    blendingGrid->addWidget(m_pOpacitySlider, 1, 1);
    blendingGrid->addWidget(m_pOpacitySpn, 1, 2);
    groups->addWidget(blending);

    m_pRenderingGroup = new QGroupBox(FillTr("Rendering"), form);
    m_pRenderingGroup->setObjectName(QStringLiteral("m_pRenderingGroup"));
    auto* renderingGrid = new QGridLayout(m_pRenderingGroup);
    auto* featherLabel = new QLabel(FillTr("Feather radius:"), m_pRenderingGroup);
    featherLabel->setObjectName(QStringLiteral("m_pFeatherLbl"));
    m_pFeatherSpn = new QSpinBox(m_pRenderingGroup);
    m_pFeatherSpn->setObjectName(QStringLiteral("m_pFeatherSpn"));
    m_pFeatherSpn->setRange(0, 255);
    m_pFeatherSpn->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto* pixelsLabel = new QLabel(FillTr("pixels"), m_pRenderingGroup);
    pixelsLabel->setObjectName(QStringLiteral("m_pPixelsLbl"));
    for (QWidget* part : std::initializer_list<QWidget*>{featherLabel, m_pFeatherSpn, pixelsLabel})
        part->setEnabled(false);
    m_pAntialiasedChb = new QCheckBox(FillTr("Anti-aliased"), m_pRenderingGroup);
    m_pAntialiasedChb->setObjectName(QStringLiteral("m_pAntialiasedChb"));
    renderingGrid->addWidget(featherLabel, 0, 0);
    renderingGrid->addWidget(m_pFeatherSpn, 0, 1);
    renderingGrid->addWidget(pixelsLabel, 0, 2);
    renderingGrid->addWidget(m_pAntialiasedChb, 1, 0, 1, 3);
    groups->addWidget(m_pRenderingGroup);
    groups->addStretch(1);

    outer->addLayout(groups);
    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, form);
    m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    outer->addWidget(m_pButtonBox, 0, Qt::AlignTop);
}

void KTFillOptionsDialog::OfferTextureFolder(PatternSelectWidget* picker, const QString& folder)
{
    if (!picker)
        return;
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString path = QDir::toNativeSeparators(file.absoluteFilePath());
        const int slash = path.lastIndexOf(QDir::separator());
        picker->AddItem(path, slash < 0 ? path : path.mid(slash + 1));
    }
}

void KTFillOptionsDialog::RestoreState()
{
    const int type = qBound(0, VLApplication::GetUserValue(QLatin1String(kTypeKey), 0).toInt(), 3);
    const QList<QRadioButton*> buttons{m_pForeground, m_pBackground, m_pCustom, m_pPattern};
    buttons.at(type)->setChecked(true);

    m_customColor = StoredColor(VLApplication::GetUserValue(QLatin1String(kColorKey), QColor(Qt::black)));
    ShowCustomColor();

    const int count = int(m_picker->ItemsCount());
    if (count > 0) {
        const int pattern = qBound(0, VLApplication::GetUserValue(QLatin1String(kPatternKey), 0).toInt(), count - 1);
        m_picker->SelectItem(pattern);
        ShowPatternIcon(m_picker->CurrentIndex());
    }

    m_pBlendCombo->setCurrentIndex(
        qBound(0, VLApplication::GetUserValue(QLatin1String(kModeKey), 0).toInt(), m_pBlendCombo->count() - 1));
    m_pOpacitySpn->setValue(qBound(0, VLApplication::GetUserValue(QLatin1String(kOpacityKey), 100).toInt(), 100));
}

void KTFillOptionsDialog::SaveState()
{
    VLApplication::SetUserValue(QLatin1String(kTypeKey), int(GetContentType()));
    VLApplication::SetUserValue(QLatin1String(kColorKey), m_customColor);
    VLApplication::SetUserValue(QLatin1String(kPatternKey), m_picker ? m_picker->CurrentIndex() : 0);
    VLApplication::SetUserValue(QLatin1String(kModeKey), m_pBlendCombo->currentIndex());
    VLApplication::SetUserValue(QLatin1String(kOpacityKey), m_pOpacitySpn->value());
}

KTFillOptionsDialog::ContentType KTFillOptionsDialog::GetContentType() const
{
    if (m_pBackground->isChecked())
        return Background;
    if (m_pCustom->isChecked())
        return CustomColor;
    if (m_pPattern->isChecked())
        return Pattern;
    return Foreground;
}

void KTFillOptionsDialog::ShowCustomColor()
{
    QPixmap swatch(m_pColorLbl->iconSize());
    swatch.fill(m_customColor.isValid() ? m_customColor : QColor(Qt::transparent));
    m_pColorLbl->setIcon(QIcon(swatch));
}

void KTFillOptionsDialog::ShowPatternIcon(int index)
{
    QImage image;
    if (m_picker && m_picker->GetItemImage(index, image))
        m_pPatternSelectBtn->setIcon(VLIconHelper::DisabledIcon(QPixmap::fromImage(image)));
}

QBrush KTFillOptionsDialog::ContentsBrush(const QColor& foreground, const QColor& background) const
{
    if (m_pForeground->isChecked())
        return QBrush(foreground);
    if (m_pBackground->isChecked())
        return QBrush(background);
    if (m_pCustom->isChecked())
        return QBrush(m_customColor);
    if (m_pPattern->isChecked() && m_picker) {
        const QImage pattern = m_picker->GetPattern();
        if (!pattern.isNull())
            return QBrush(pattern);
    }
    return QBrush();
}

QBrush KTFillOptionsDialog::GetContentsBrush() const
{
    return ContentsBrush(VLApplication::GetForeground(), VLApplication::GetBackground());
}

QBrush KTFillOptionsDialog::GetContentsMaskBrush() const
{
    return ContentsBrush(VLApplication::GetMaskForeground(), VLApplication::GetMaskBackground());
}

VLCompositionMode KTFillOptionsDialog::GetCompositionMode() const
{
    const int index = m_pBlendCombo->currentIndex();
    return index >= 0 && index < kFillModeCount ? kFillModes[index].mode : VLCompositionMode_SourceOver;
}

int KTFillOptionsDialog::GetOpacity() const
{
    return m_pOpacitySpn->value();
}

int KTFillOptionsDialog::GetFeather() const
{
    return m_pFeatherSpn->value();
}

bool KTFillOptionsDialog::IsAntialiased() const
{
    return m_pAntialiasedChb->isChecked();
}

void KTFillOptionsDialog::SetRenderOptionsVisible(bool visible)
{
    m_pRenderingGroup->setVisible(visible);
}

void KTFillOptionsDialog::OnPatternChanged(int index)
{
    VLApplication::SetTexturePatternIndex(index);
    ShowPatternIcon(index);
}

void KTFillOptionsDialog::OnGlobalPatternIndexChanged(int index)
{
    if (m_picker)
        m_picker->SelectItem(index);
}

void KTFillOptionsDialog::OnPatternDoubleClicked(int)
{
    m_pPatternSelectBtn->setChecked(false);
}

void KTFillOptionsDialog::OnShowPatternSelectMenu(bool shown)
{
    if (!m_picker)
        return;
    if (!shown) {
        m_picker->hide();
        return;
    }
    const QPoint corner = m_pPatternSelectBtn->mapToGlobal(QPoint(0, 0));
    m_picker->move(corner.x(), corner.y() + m_pPatternSelectBtn->height() + 1);
    m_picker->show();
    m_picker->activateWindow();
    m_picker->setFocus();
}

void KTFillOptionsDialog::OnColorLabel()
{
    VLColorDialog dialog(this);
    dialog.setWindowTitle(FillTr("Select a color"));
    dialog.SetColor(m_customColor);
    if (dialog.Exec() != 1)
        return;
    m_customColor = dialog.GetColor();
    ShowCustomColor();
}

bool KTFillOptionsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_picker && watched == m_picker) {
        if (event->type() == QEvent::Hide) {
            if (m_pPatternSelectBtn->isChecked())
                m_pPatternSelectBtn->setChecked(false);
        } else if (event->type() == QEvent::WindowDeactivate) {
            const bool onButton = m_pPatternSelectBtn->isChecked()
                                  && m_pPatternSelectBtn->rect().contains(m_pPatternSelectBtn->mapFromGlobal(QCursor::pos()));
            if (!onButton)
                m_picker->hide();
        }
    }
    return KTDialog::eventFilter(watched, event);
}
