/*
 * Implements the crop option bar and its menu of size presets. The constructor builds the form,
 * fills the menu, selects "W x H" and then links the widgets to the bar's signals. Presets live in
 * two parallel lists, m_resolutions and m_resolutionActions, where the built-in entries come first
 * and m_currentResolution indexes both, so an entry must be added to or removed from both
 * together. Choosing a preset runs through ChooseResolution and OnResolutionChanged; adding or
 * deleting one also rewrites the user's preset file.
 */
#include "VLCropToolbarMain.h"

#include "VLCropPresetDialogs.h"
#include "VLMaskedJsonFile.h"
#include "VLOptionBarForm.h"
#include "VLSettingsFileAccess.h"

#include <KTCommonComboBox.h>
#include <KTMdiArea.h>
#include <KTMessageBox.h>
#include <TransformationCenterPointControl.h>
#include <VLApplication.h>
#include <VLColorDialog.h>
#include <VLCommonInfo.h>
#include <VLDiagnostics.h>
#include <VLSpinBoxWithSlider.h>

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QRadioButton>
#include <QRegExpValidator>

namespace {

const char kCropMainContext[] = "CropToolBarMain";

QString CropMainTr(const char* text)
{
    return QCoreApplication::translate(kCropMainContext, text);
}

// A second translation context, apart from the one for the form. The names in the built-in table
// are marked for this context, so they must be looked up here.
QString CropBarTr(const char* text)
{
    return QCoreApplication::translate("VLCropToolbarMain", text);
}

// The name is the untranslated text. Type 1 is a size in pixels and type 0 a ratio.
struct BuiltInResolution
{
    const char* name;
    qint32 type;
    qint32 w;
    qint32 h;
};

// The position in this table becomes the record's id, and the code relies on it: entry 1 is the
// default and ends the first menu group, and entries 0 and 1 leave the size fields alone, so their
// -1 is not written there.
const BuiltInResolution kBuiltInResolutions[] = {
    {QT_TRANSLATE_NOOP("VLCropToolbarMain", "Ratio"), 0, -1, -1},
    {QT_TRANSLATE_NOOP("VLCropToolbarMain", "W x H"), 1, -1, -1},
    {QT_TRANSLATE_NOOP("VLCropToolbarMain", "1 : 1"), 0, 1, 1},
    {QT_TRANSLATE_NOOP("VLCropToolbarMain", "4 : 5"), 0, 4, 5},
    {QT_TRANSLATE_NOOP("VLCropToolbarMain", "5 : 7"), 0, 5, 7},
    {QT_TRANSLATE_NOOP("VLCropToolbarMain", "2 : 3"), 0, 2, 3},
    {QT_TRANSLATE_NOOP("VLCropToolbarMain", "16 : 9"), 0, 16, 9},
};

QLabel* CropMainCaption(QWidget* parent, const char* name, const char* text, const char* toolTip = nullptr)
{
    QLabel* label = VLOptionBarForm::Caption(parent, name, kCropMainContext, text);
    label->setFixedHeight(24);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (toolTip)
        label->setToolTip(CropMainTr(toolTip));
    return label;
}

QLineEdit* CropSizeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedSize(50, 24);
    return edit;
}

// An empty or unreadable text gives 0. Up to five typed digits, at most 99999, fit an int.
int DecimalOrZero(const QLineEdit* edit)
{
    return edit->text().toInt();
}

} // namespace

// Creates and places the widgets but connects none of them to the bar, so the start values set
// here raise none of its signals.
void VLCropToolbarMain::BuildForm()
{
    using namespace VLOptionBarForm;
    QGridLayout* grid = BeginBar(this, "CropToolBarMain", kCropMainContext, "Crop", QSize(1257, 42));
    grid->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(2);
    grid->addLayout(row, 0, 0);

    m_pPicture = Picture(this, QStringLiteral("theme:crop_tool.png"));
    m_pAnchorManager = new TransformationCenterPointControl(this);
    m_pAnchorManager->setObjectName(QStringLiteral("m_pAnchorManager"));
    m_pAnchorManager->setFixedSize(40, 40);
    m_pAnchorManager->setToolTip(CropMainTr("Set reference point location"));
    m_pResolution = new QToolButton(this);
    m_pResolution->setObjectName(QStringLiteral("m_pResolution"));
    m_pResolution->setCheckable(true);
    m_pResolution->setMinimumSize(120, 24);
    m_pResolution->setMaximumHeight(24);
    m_pWidth = CropSizeEdit(this, "m_pWidth");
    m_pSwap = IconButton(this, "m_pSwap", "theme:switch_arrows.png", kCropMainContext, nullptr);
    m_pSwap->setIcon(QIcon(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:switch_arrows.png"))));
    m_pHeight = CropSizeEdit(this, "m_pHeight");
    m_pAngle = new QDoubleSpinBox(this);
    m_pAngle->setObjectName(QStringLiteral("m_pAngle"));
    m_pAngle->setRange(-180, 180);
    m_pAngle->setDecimals(2);
    m_pAngle->setSingleStep(1);
    m_pAngle->setValue(0);
    m_pAngle->setSuffix(QString(QChar(0x00BA)));
    m_pShield = new QCheckBox(CropMainTr("Shield"), this);
    m_pShield->setObjectName(QStringLiteral("m_pShield"));
    m_pShield->setFixedHeight(24);
    m_pShield->setToolTip(CropMainTr("Shade the cropped area"));
    m_pShield->setChecked(true);
    m_pShieldColor = new QToolButton(this);
    m_pShieldColor->setObjectName(QStringLiteral("m_pShieldColor"));
    m_pShieldColor->setFixedSize(24, 24);
    m_pOpacity = new VLSpinBoxWithSlider(this);
    m_pOpacity->setObjectName(QStringLiteral("m_pOpacity"));
    m_pOpacity->setRange(0, 100);
    m_pOpacity->setValue(50);
    m_pOpacity->setSuffix(QStringLiteral("%"));
    m_pDeleteArea = new QRadioButton(CropMainTr("Delete"), this);
    m_pDeleteArea->setObjectName(QStringLiteral("m_pDeleteArea"));
    m_pDeleteArea->setFixedHeight(24);
    m_pDeleteArea->setChecked(true);
    m_pHideArea = new QRadioButton(CropMainTr("Hide"), this);
    m_pHideArea->setObjectName(QStringLiteral("m_pHideArea"));
    m_pHideArea->setFixedHeight(24);
    m_pGuideOverlay = new KTCommonComboBox(this);
    m_pGuideOverlay->setObjectName(QStringLiteral("m_pGuideOverlay"));
    m_pGuideOverlay->setMinimumSize(120, 24);
    m_pGuideOverlay->setMaximumHeight(24);
    for (const char* overlay : {"None", "Rule of Thirds", "Grid"})
        m_pGuideOverlay->addItem(CropMainTr(overlay));
    m_pGuideOverlay->setCurrentIndex(0);
    // Measured after the items are in, so that the longest translated entry fits; never below 120.
    m_pGuideOverlay->setMinimumWidth(qMax(120, m_pGuideOverlay->sizeHint().width()));
    m_pCommit = IconButton(this, "m_pCommit", "theme:commit_btn1.png", kCropMainContext, "Apply the crop");
    m_pCancel = IconButton(this, "m_pCancel", "theme:cancel_btn1.png", kCropMainContext, "Cancel the crop");
    m_pToNewDocument =
        IconButton(this, "m_pToNewDocument", "theme:top-menu-file.png", kCropMainContext, "Crop to a new document");

    QLabel* overlayCaption = CropMainCaption(this, "label_2", "Group Guide Overlay:", "Sets the type of crop overlay");
    // At least 110 wide, and never narrower than its text.
    overlayCaption->setMinimumWidth(qMax(110, overlayCaption->sizeHint().width()));

    row->addWidget(m_pPicture);
    row->addWidget(Separator(this, "frame_4"));
    row->addWidget(m_pAnchorManager);
    row->addItem(Gap());
    row->addWidget(m_pResolution);
    row->addItem(Gap());
    row->addWidget(m_pWidth);
    row->addWidget(m_pSwap);
    row->addWidget(m_pHeight);
    row->addItem(Gap());
    row->addWidget(CropMainCaption(this, "label_3", "Angle:"));
    row->addWidget(m_pAngle);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame"));
    row->addItem(Gap());
    row->addWidget(m_pShield);
    row->addItem(Gap());
    row->addWidget(CropMainCaption(this, "label_5", "Color:", "Set the color of cropped area shade"));
    row->addWidget(m_pShieldColor);
    row->addItem(Gap());
    row->addWidget(CropMainCaption(this, "label_4", "Opacity:", "Set opacity of cropped area color shade"));
    row->addWidget(m_pOpacity);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_2"));
    row->addItem(Gap());
    row->addWidget(CropMainCaption(this, "label", "Area:"));
    row->addItem(Gap());
    row->addWidget(m_pDeleteArea);
    row->addItem(Gap());
    row->addWidget(m_pHideArea);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_3"));
    row->addItem(Gap());
    row->addWidget(overlayCaption);
    row->addWidget(m_pGuideOverlay);
    row->addItem(Gap());
    row->addItem(new QSpacerItem(0, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    row->addWidget(Separator(this, "frame_5"));
    row->addItem(Gap());
    row->addWidget(m_pCommit);
    row->addItem(Gap());
    row->addWidget(m_pCancel);
    row->addItem(Gap());
    row->addWidget(m_pToNewDocument);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_6"));
    row->addItem(ExpandingGap());
}

// The preset menu needs the button and fields from BuildForm, and the default preset is applied
// before the owner can have connected to the bar's signals.
VLCropToolbarMain::VLCropToolbarMain(QWidget* parent) : QWidget(parent)
{
    BuildForm();

    InsertResolutionActions();
    if (m_resolutionActions.size() >= 2) {
        // Checked first, because OnResolutionChanged takes an unchecked entry for a second click
        // on the chosen one and returns early.
        m_resolutionActions.at(1)->setChecked(true);
        m_currentResolution = 1;
        OnResolutionChanged();
    }

    // Only an empty text or up to five digits while typing.
    m_pSizeValidator = new QRegExpValidator(QRegExp(QStringLiteral("^[0-9]{0,5}$"), Qt::CaseSensitive), this);
    m_pWidth->setValidator(m_pSizeValidator);
    m_pHeight->setValidator(m_pSizeValidator);

    connect(m_pResolution, &QToolButton::toggled, this, &VLCropToolbarMain::OnShowResolutionMenu);
    connect(m_pSwap, &QToolButton::clicked, this, &VLCropToolbarMain::OnSwap);
    connect(m_pAngle, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &VLCropToolbarMain::AngleChanged);
    // OnResolutionChanged has linked the fields already; ConnectFields drops old links first, so
    // each signal still arrives once.
    ConnectFields(true);
    connect(m_pShield, &QCheckBox::toggled, this, &VLCropToolbarMain::ShieldEnabled);
    // The colour and opacity of the shade can be edited only while the shield is on. Both start
    // enabled, matching the checked box.
    connect(m_pShield, &QCheckBox::toggled, m_pShieldColor, &QWidget::setEnabled);
    connect(m_pShield, &QCheckBox::toggled, m_pOpacity, &QWidget::setEnabled);
    connect(m_pOpacity, qOverload<int>(&QSpinBox::valueChanged), this, &VLCropToolbarMain::ShieldOpacityChanged);
    // Watching one radio button is enough: the two exclude each other as children of the same
    // widget, so choosing Hide turns Delete off and sends false.
    connect(m_pDeleteArea, &QRadioButton::toggled, this, &VLCropToolbarMain::DeleteAreaChanged);
    connect(m_pGuideOverlay, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VLCropToolbarMain::GuideOverlayChanged);
    connect(m_pCommit, &QToolButton::clicked, this, &VLCropToolbarMain::Commit);
    connect(m_pCancel, &QToolButton::clicked, this, &VLCropToolbarMain::Cancel);
    connect(m_pToNewDocument, &QToolButton::clicked, this, &VLCropToolbarMain::NewDocument);
    connect(m_pShieldColor, &QToolButton::clicked, this, &VLCropToolbarMain::OnShieldColor);
    connect(m_pAnchorManager, qOverload<int>(&TransformationCenterPointControl::StateChanged), this,
            &VLCropToolbarMain::AnchorChanged);

    // Set directly rather than through SetShieldColor, so no ShieldColorChanged is sent for the
    // start colour.
    m_shieldColor = Qt::black;
    UpdateShieldSwatch();
}

VLCropToolbarMain::~VLCropToolbarMain()
{
    // The menu is created without a parent, so nothing else deletes it; its actions go with it.
    delete m_pResolutionMenu;
}

// Turns the reports of size edits on or off. Code that fills both fields unlinks them first, so
// that listeners do not see a half-changed pair. Dropping the old links each time makes repeated
// calls harmless.
void VLCropToolbarMain::ConnectFields(bool connectThem)
{
    disconnect(m_widthLink);
    disconnect(m_heightLink);
    if (connectThem) {
        m_widthLink = connect(m_pWidth, &QLineEdit::textChanged, this, &VLCropToolbarMain::WidthChanged);
        m_heightLink = connect(m_pHeight, &QLineEdit::textChanged, this, &VLCropToolbarMain::HeightChanged);
    }
}

void VLCropToolbarMain::UpdateShieldSwatch()
{
    QPixmap swatch(m_pShieldColor->iconSize());
    swatch.fill(m_shieldColor);
    m_pShieldColor->setIcon(QIcon(swatch));
}

int VLCropToolbarMain::GetWidth() const
{
    return DecimalOrZero(m_pWidth);
}

int VLCropToolbarMain::GetHight() const
{
    return DecimalOrZero(m_pHeight);
}

double VLCropToolbarMain::GetAngle() const
{
    return m_pAngle->value();
}

int VLCropToolbarMain::GetAnchor() const
{
    return m_pAnchorManager->GetState();
}

int VLCropToolbarMain::GetGuideOverlayType() const
{
    return m_pGuideOverlay->currentIndex();
}

bool VLCropToolbarMain::IsDeleteArea() const
{
    return m_pDeleteArea->isChecked();
}

bool VLCropToolbarMain::IsShieldEnabled() const
{
    return m_pShield->isChecked();
}

int VLCropToolbarMain::GetShieldOpacity() const
{
    return m_pOpacity->value();
}

QColor VLCropToolbarMain::GetShieldColor() const
{
    return m_shieldColor;
}

// An index outside the list gives a default-constructed record instead of failing.
CropResolutionData VLCropToolbarMain::GetResolution() const
{
    return m_resolutions.value(m_currentResolution);
}

void VLCropToolbarMain::SetAngle(double angle)
{
    m_pAngle->setValue(angle);
}

// The field stays linked here, so a changed text is reported through WidthChanged, unlike the
// changes made by a preset or a swap. SetHeight does the same with HeightChanged.
void VLCropToolbarMain::SetWidth(int width)
{
    m_pWidth->setText(QString::number(width));
}

void VLCropToolbarMain::SetHeight(int height)
{
    m_pHeight->setText(QString::number(height));
}

void VLCropToolbarMain::SetShieldEnabled(bool enabled)
{
    m_pShield->setChecked(enabled);
}

// The early return stops repeated signals for the same colour. The swatch is updated before the
// signal, so listeners find the bar already consistent.
void VLCropToolbarMain::SetShieldColor(const QColor& color)
{
    if (color == m_shieldColor)
        return;
    m_shieldColor = color;
    UpdateShieldSwatch();
    emit ShieldColorChanged(m_shieldColor);
}

void VLCropToolbarMain::SetShieldOpacity(int opacity)
{
    m_pOpacity->setValue(opacity);
}

// Checks the wanted button instead of unchecking the other, since a button in an exclusive pair
// cannot be switched off by itself.
void VLCropToolbarMain::SetDeleteArea(bool deleteArea)
{
    (deleteArea ? m_pDeleteArea : m_pHideArea)->setChecked(true);
}

void VLCropToolbarMain::SetGuideOverlayType(int type)
{
    m_pGuideOverlay->setCurrentIndex(type);
}

// A value outside the control's range is ignored; the check makes the cast to the enum valid.
void VLCropToolbarMain::SetAnchor(int anchor)
{
    if (anchor >= TransformationCenterPointControl::CP_NONE && anchor <= TransformationCenterPointControl::CP_RIGHT_BOTTOM)
        m_pAnchorManager->SetState(TransformationCenterPointControl::ControlState(anchor));
}

// Colours tried in the dialog are applied at once through SetShieldColor, so listeners can follow
// along. The colour from before is kept for a cancel.
void VLCropToolbarMain::OnShieldColor()
{
    const QColor before = m_shieldColor;
    VLColorDialog dialog(KTMdiArea::MainWindow());
    dialog.SetColor(before);
    dialog.setWindowTitle(CropBarTr("Select a color"));
    connect(&dialog, &VLColorDialog::ColorChanged, this, &VLCropToolbarMain::SetShieldColor);
    const QColor final = dialog.Exec() == 1 ? dialog.GetColor() : before;
    // Emitted even when equal to the last tried colour only if it differs
    // from what the bar holds now: a cancel announces the old colour again.
    SetShieldColor(final);
}

// The button stays checked while the menu is open. When the menu hides, it unchecks the button,
// which calls this again with false and ends at the first test.
void VLCropToolbarMain::OnShowResolutionMenu(bool checked)
{
    if (!checked || !m_pResolutionMenu)
        return;
    // Opens one pixel below the button: with a height of 24 the menu starts at y = 25.
    m_pResolutionMenu->popup(m_pResolution->mapToGlobal(QPoint(0, m_pResolution->height() + 1)));
}

// Exchanges the texts with the fields unlinked, so listeners get a single Swap and no WidthChanged
// or HeightChanged. They are linked again before the signal, so a listener that sets a size is
// heard.
void VLCropToolbarMain::OnSwap()
{
    ConnectFields(false);
    const QString width = m_pWidth->text();
    m_pWidth->setText(m_pHeight->text());
    m_pHeight->setText(width);
    ConnectFields(true);
    emit Swap();
}

// ---- Presets -----------------------------------------------------------

QString VLCropToolbarMain::UserResolutionsPath()
{
    // No user data folder (no application object): no file, rather than one
    // at the root of the file system.
    const QString folder = VLApplication::GetUserDataFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/user_crop_resolutions.dat");
}

// The menu is the parent of the action, so the entry is deleted along with its menu. The handler
// finds the preset by the action, not by a fixed index, because indexes shift when a preset is
// deleted.
QAction* VLCropToolbarMain::NewResolutionAction(const QString& name)
{
    auto* action = new QAction(name, m_pResolutionMenu);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, action] { ChooseResolution(action); });
    return action;
}

// The current index changes before OnResolutionChanged, which works on whatever
// m_currentResolution points to.
void VLCropToolbarMain::ChooseResolution(QAction* action)
{
    const int index = m_resolutionActions.indexOf(action);
    if (index < 0)
        return;
    m_currentResolution = index;
    OnResolutionChanged();
}

// Builds a new menu and refills both lists, built-in presets first and then those from the file.
// It does not check an entry or touch m_currentResolution; the caller has to select a preset
// afterwards.
void VLCropToolbarMain::InsertResolutionActions()
{
    // The old menu may be the one whose entry runs this ("All Crop
    // Presets"): it goes once that entry's handling is over.
    if (m_pResolutionMenu)
        m_pResolutionMenu->deleteLater();
    m_pResolutionMenu = new QMenu;
    m_pResolutionMenu->setObjectName(VLCommonInfo::getMenuAlignmentObjectName());
    // These pointers belong to the old menu, which is about to be deleted.
    m_resolutionActions.clear();
    m_resolutions.clear();

    quint32 id = 0;
    for (const BuiltInResolution& builtIn : kBuiltInResolutions) {
        CropResolutionData record;
        record.id = id++;
        record.type = builtIn.type;
        record.name = CropBarTr(builtIn.name);
        record.w = builtIn.w;
        record.h = builtIn.h;
        QAction* action = NewResolutionAction(record.name);
        m_pResolutionMenu->addAction(action);
        m_resolutionActions.append(action);
        m_resolutions.append(record);
        // Sets the two free entries, "Ratio" and "W x H", apart from the fixed ratios.
        if (record.id == 1)
            m_pResolutionMenu->addSeparator();
    }
    // Taken before the file is read, so it counts the built-in records alone: 7 with the present
    // table. They fill 8 menu places because of the separator.
    m_builtInCount = m_resolutions.size();

    LoadUserResolutions();
    const bool anyUser = m_resolutions.size() > m_builtInCount;
    // The separator and the entries of the user group exist only if there are user presets.
    // OnNewCropPreset and OnDeleteCropPreset keep to the same layout.
    if (anyUser) {
        m_pResolutionMenu->addSeparator();
        for (int i = m_builtInCount; i < m_resolutions.size(); ++i) {
            if (m_resolutions.at(i).id != kUserPresetId)
                continue;
            QAction* action = NewResolutionAction(m_resolutions.at(i).name);
            m_pResolutionMenu->addAction(action);
            m_resolutionActions.append(action);
        }
    }

    // The menu must end with this separator, New and Delete, in this order: OnNewCropPreset finds
    // the separator as the third entry from the end, and Delete is reached as the last one.
    m_pResolutionMenu->addSeparator();
    m_pResolutionMenu->addAction(CropBarTr("New Crop Preset..."), this, &VLCropToolbarMain::OnNewCropPreset);
    QAction* remove =
        m_pResolutionMenu->addAction(CropBarTr("Delete Crop Preset..."), this, &VLCropToolbarMain::OnDeleteCropPreset);
    // Disabled while there is no user preset to delete.
    remove->setEnabled(anyUser);
    connect(m_pResolutionMenu, &QMenu::aboutToHide, m_pResolution, [this] { m_pResolution->setChecked(false); });
}

// Applies the preset at m_currentResolution: checks its entry alone, shows its name, fills the
// size fields if it has a size, and sends ResolutionChanged. The entry must already be checked, as
// a click on a checkable action does before its handler runs.
void VLCropToolbarMain::OnResolutionChanged()
{
    QAction* chosen = m_resolutionActions.value(m_currentResolution);
    if (!chosen)
        return;
    // Clicking the entry that was already checked has just unchecked it. It is checked again, and
    // no signal is sent because nothing has changed.
    if (!chosen->isChecked()) {
        // The chosen entry clicked again: it stays chosen.
        chosen->setChecked(true);
        return;
    }
    // The actions are in no exclusive group, so the others are unchecked by hand. This does not
    // trigger them.
    for (QAction* action : qAsConst(m_resolutionActions))
        if (action != chosen)
            action->setChecked(false);
    const CropResolutionData& record = m_resolutions.at(m_currentResolution);
    // Filling the fields must not look like typing by the user; listeners get ResolutionChanged at
    // the end instead.
    ConnectFields(false);
    m_pResolution->setText(record.name);
    // "Ratio" and "W x H" have ids 0 and 1 and no size of their own, so the numbers in the fields
    // stay.
    if (record.id > 1) {
        m_pWidth->setText(QString::number(record.w));
        m_pHeight->setText(QString::number(record.h));
    }
    ConnectFields(true);
    emit ResolutionChanged(m_currentResolution);
}

// Selects "W x H" the way a click does, so ResolutionChanged is sent, unless the entry was found
// unchecked.
void VLCropToolbarMain::SetupDefaultResolution()
{
    if (m_resolutionActions.size() < 2)
        return;
    m_resolutionActions.at(1)->setChecked(true);
    m_currentResolution = 1;
    OnResolutionChanged();
}

// Also goes back to "W x H", but without OnResolutionChanged: the size fields are left alone and
// EmitSetupDefaultResolution is sent instead of ResolutionChanged.
void VLCropToolbarMain::RestoreDefaultResolution()
{
    if (m_resolutionActions.size() < 2)
        return;
    m_currentResolution = 1;
    for (int i = 0; i < m_resolutionActions.size(); ++i)
        m_resolutionActions.at(i)->setChecked(i == 1);
    m_pResolution->setText(m_resolutionActions.at(1)->text());
    emit EmitSetupDefaultResolution();
}

// Stores the sizes now in the fields under a name chosen by the user. The type is inherited from
// the current preset, so a preset made from "4 : 5" is a ratio again and one made from "W x H" a
// size in pixels.
void VLCropToolbarMain::OnNewCropPreset()
{
    const CropResolutionData chosen = m_resolutions.value(m_currentResolution);
    VLNewCropPreset dialog;
    dialog.SetDefaultName(chosen.type, GetWidth(), GetHight());
    if (dialog.Exec() != 1)
        return;

    CropResolutionData record;
    record.id = kUserPresetId;
    record.type = chosen.type;
    record.name = dialog.GetName();
    record.w = GetWidth();
    record.h = GetHight();
    // Appended to the record list here and to the action list below; both ends must match for the
    // index to stay valid.
    m_resolutions.append(record);
    SaveUserResolutions();

    const QList<QAction*> entries = m_pResolutionMenu->actions();
    // The separator in front of "New Crop Preset...".
    QAction* before = entries.at(entries.size() - 3);
    // With 7 built-in presets the menu has 8 entries for them plus separator, New and Delete: 11,
    // which is 7 + 4. That size means there is no user group yet, so the separator that opens it
    // is added first.
    if (entries.size() == m_builtInCount + 4)
        m_pResolutionMenu->insertSeparator(before);
    QAction* action = NewResolutionAction(record.name);
    m_pResolutionMenu->insertAction(before, action);
    m_resolutionActions.append(action);
    // There is now a preset to delete, so the last entry, Delete, is switched on.
    m_pResolutionMenu->actions().constLast()->setEnabled(true);

    m_currentResolution = m_resolutions.size() - 1;
    // Has to be checked before the call below, which would otherwise return early and leave the
    // old preset's name on the button.
    action->setChecked(true);
    OnResolutionChanged();
}

// Deletes one user preset or all of them, depending on the index from the dialog, and keeps file,
// menu and both lists in step.
void VLCropToolbarMain::OnDeleteCropPreset()
{
    VLDeleteCropPreset dialog;
    dialog.SetPresets(m_resolutions);
    if (dialog.Exec() != 1)
        return;
    const int k = dialog.GetPresetIndex();
    // -1 stands for "All Crop Presets". The file is removed before the menu is rebuilt, because
    // InsertResolutionActions reads it again and would bring the presets back.
    if (k == -1) {
        RemoveUserResolutionsFile();
        m_resolutions.clear();
        m_resolutionActions.clear();
        m_pResolutionMenu->clear();
        InsertResolutionActions();
        RestoreDefaultResolution();
        return;
    }
    // Keeps the built-in presets from being deleted and the index inside both lists.
    if (k < m_builtInCount || k >= m_resolutions.size() || k >= m_resolutionActions.size())
        return;

    m_resolutions.removeAt(k);
    QAction* entry = m_resolutionActions.takeAt(k);
    SaveUserResolutions();
    // Removing an action from a menu does not delete it, so that follows separately.
    m_pResolutionMenu->removeAction(entry);
    delete entry;
    // After the last user preset has gone, the menu holds 8 built-in places, the separator of the
    // empty group, and the closing separator, New and Delete: 12, which is 7 + 5. The leftover
    // separator is at index 8, right behind the built-in places, and goes too; Delete is disabled
    // again.
    if (m_pResolutionMenu->actions().size() == m_builtInCount + 5) {
        QAction* separator = m_pResolutionMenu->actions().at(m_builtInCount + 1);
        m_pResolutionMenu->removeAction(separator);
        delete separator;
        m_pResolutionMenu->actions().constLast()->setEnabled(false);
    }
    // A deleted current preset falls back to the default. If an earlier one was deleted, the later
    // ones moved up: with 9 chosen and 7 deleted, the same preset is now at 8. Deleting a later
    // one changes nothing.
    if (k == m_currentResolution)
        RestoreDefaultResolution();
    else if (k < m_currentResolution)
        --m_currentResolution;
}

// Appends the presets from the file to m_resolutions; the menu entries are made by the caller. A
// failure leaves just the built-in presets and does not stop the bar from opening.
void VLCropToolbarMain::LoadUserResolutions()
{
    QJsonDocument document;
    QString why;
    const QString path = UserResolutionsPath();
    if (VLMaskedJsonFile::Read(path, &document, &why)) {
        m_resolutions += VLCropPresetRecords::FromJson(document);
        return;
    }
    // A missing file is the normal state before the first preset is saved, so it passes silently.
    // Something else in its place is logged but not moved.
    if (!VLSettingsFileAccess::IsRegularFile(path)) {
        // exists() follows a link and is false if its target is missing, so the link itself is
        // tested as well.
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            VL_LOG(QStringLiteral("The crop presets were not read from %1: %2").arg(path, why));
        return;
    }
    // The next New or Delete Crop Preset writes the file: what it held is
    // kept aside first, and the user hears of it once.
    QString kept;
    const bool keptAside = VLSettingsFileAccess::KeepAside(path, QString(), &kept);
    // One arg() call fills all the markers together, so a "%2" inside a path is not mistaken for a
    // marker.
    VL_LOG(QStringLiteral("The crop presets were not read from %1: %2%3")
               .arg(path, why, keptAside ? QStringLiteral(" Kept as %1.").arg(kept) : QString()));
    KTMessageBox::WarnOnce(path, CropBarTr("Crop Presets"),
                           keptAside ? CropBarTr("Your crop presets could not be read. The file was kept as \"%1\".").arg(kept)
                                     : CropBarTr("Your crop presets could not be read from \"%1\".").arg(path));
}

// Writes the complete set of user presets each time; ToJson leaves the built-in ones out, so the
// full list can be passed.
void VLCropToolbarMain::SaveUserResolutions()
{
    VLMaskedJsonFile::Write(UserResolutionsPath(), VLCropPresetRecords::ToJson(m_resolutions));
}

// Without a user data folder the path is empty and there is nothing to remove.
void VLCropToolbarMain::RemoveUserResolutionsFile()
{
    const QString path = UserResolutionsPath();
    if (!path.isEmpty())
        QFile::remove(path);
}
