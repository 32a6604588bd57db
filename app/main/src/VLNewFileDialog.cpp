/*
 * Builds and runs the dialog that sets up a new document from templates or typed values. Templates
 * are read from two files into one list per tab, shown through a model and a table view. Choosing
 * a cell copies its template into the current settings and the fields; the field handlers then
 * edit that copy. Accepting puts the copy at the head of the recent list and writes the user's
 * lists. The lists own the items while the models hand out plain pointers to them, so a changed
 * list must be followed by a model refresh.
 */
#include "VLNewFileDialog.h"

#include "KTCommonComboBox.h"
#include "KTMessageBox.h"
#include "VLApplication.h"
#include "VLCMSManager.h"
#include "VLCMSProfile.h"
#include "VLColorDialog.h"
#include "VLDiagnostics.h"
#include "VLSettingsFileAccess.h"
#include "VLSpecialStyle.h"
#include "VLTemplateFile.h"
#include "VLTemplatesDelegate.h"
#include "VLTemplatesIconManager.h"
#include "VLTemplatesModel.h"
#include "VLTextFit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableView>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace TemplateEnums;

namespace {

// Must equal the context written in the QT_TRANSLATE_NOOP entries of kTabs, or the tab titles
// would find no translation.
const char kNewFileContext[] = "NewFileDialog";

QString Tr(const char* text)
{
    return QCoreApplication::translate(kNewFileContext, text);
}

struct TabEntry
{
    const char* page;
    const char* text;
    // Null for a tab without a quick launch preset; otherwise the untranslated name of the
    // template to select.
    const char* quickLaunch;
};
// The position is the template type: pages, lists, models and views are all looked up by the same
// number, so the rows must keep the order of the enum.
const TabEntry kTabs[kTemplateTypeCount] = {
    {"m_tabRecent", QT_TRANSLATE_NOOP("NewFileDialog", "Recent"), nullptr},
    {"m_tabCustom", QT_TRANSLATE_NOOP("NewFileDialog", "Custom"), nullptr},
    {"m_tabPhoto", QT_TRANSLATE_NOOP("NewFileDialog", "Photo"), "Landscape 7:5"},
    {"m_tabArt", QT_TRANSLATE_NOOP("NewFileDialog", "Art"), "Digital Painting 2K"},
    {"m_tabPrint", QT_TRANSLATE_NOOP("NewFileDialog", "Print"), "A4"},
    {"m_tabGraphics", QT_TRANSLATE_NOOP("NewFileDialog", "Graphics"), "Product Mockup"},
    {"m_tabInternet", QT_TRANSLATE_NOOP("NewFileDialog", "Web"), "Desktop 4K"},
    {"m_tabMobile", QT_TRANSLATE_NOOP("NewFileDialog", "Mobile"), nullptr},
    {"m_tabFilm", QT_TRANSLATE_NOOP("NewFileDialog", "Film"), "DCI 4K"},
};

// The default tabs' keys in the default templates file.
const char* const kDefaultTabKeys[] = {"Photo", "Art", "Print", "Graphics", "Web", "Mobile", "Film"};

// Names that have a translation. A quickLaunch name in kTabs is matched in translated form, so it
// should appear here as well.
const char* const kDefaultNames[] = {
    "Landscape 3:2", "Landscape 6:4", "Landscape 7:5", "Landscape 10:8", "Landscape 14:11", "Portrait 2:3",
    "Portrait 4:6", "Portrait 5:7", "Portrait 8:10", "Portrait 11:14", "Square 1:1", "Digital Painting 2K",
    "Digital Painting 4K", "Digital Painting 8K", "Character Design", "Turnaround", "Comic Book", "Comic Book EU",
    "Manga B5", "Manga B4", "Concept Art", "DL", "Business Card", "Letter", "Legal", "Poster", "Desktop UI",
    "Mobile UI", "Feed Post", "Story", "Channel Cover", "Video Thumbnail", "Pin", "Banner", "Product Mockup",
    "Print Mockup", "Header", "Logo Design", "Icon Set", "Laptop Small", "Laptop Common", "Desktop FullHD",
    "Desktop 2K", "Desktop 4K", "Cineon Half", "Cineon Full",
};

QString GeneralNumber(double value)
{
    // Six significant digits without trailing zeros: 1920 gives "1920", 29.7 gives "29.7" and
    // 11.69291 gives "11.6929".
    return QStringLiteral("%0").arg(value, 0, 'g', 6);
}

// While this is empty, the file in the resource folder is used. The constructor reads the
// templates, so a path set later affects only dialogs made afterwards.
QString g_defaultTemplatesPath;


// The orientation buttons' pictures: an outlined sheet, upright or lying.
QIcon SheetIcon(const QSize& sheet, const QColor& color)
{
    // One pixel of margin on each side: a sheet of 9 by 13 gives a picture of 11 by 15, the icon
    // size the constructor sets.
    QPixmap picture(sheet + QSize(2, 2));
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(color, 1));
    // A one-pixel outline covers one pixel more than the rectangle's size. For a sheet of 9 by 13
    // the rectangle is 8 by 12, and the drawn outline is 9 by 13 again.
    painter.drawRect(QRect(QPoint(1, 1), sheet - QSize(1, 1)));
    painter.end();
    return QIcon(picture);
}

QBrush CheckerBrush()
{
    // One tile of the pattern: two grey squares on the diagonal of a white 16 by 16 image, which
    // the brush repeats.
    QImage checker(16, 16, QImage::Format_ARGB32_Premultiplied);
    checker.fill(Qt::white);
    QPainter painter(&checker);
    painter.fillRect(0, 0, 8, 8, Qt::gray);
    painter.fillRect(8, 8, 8, 8, Qt::gray);
    painter.end();
    QBrush brush(checker);
    // The texture is what gets painted; the colour is what OnContentChanged and GetContentColor
    // read. Setting it fully transparent makes the checkered entry stand for a transparent
    // background.
    brush.setColor(QColor(0, 0, 0, 0));
    return brush;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

VLNewFileDialog::VLNewFileDialog(QWidget* parent) : KTDialog(parent)
{
    // The form comes first, since the steps below work on the widgets it makes.
    BuildForm();
    InitDefaultNames();
    m_pTitleLabel->setObjectName(QStringLiteral("PARAMETERSETTITLE"));
    m_tabWidget->setObjectName(QStringLiteral("TEMPLATESTABWIDGET"));

    auto* sizeValidator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^-?(30000|[1-9]\\d{0,4}|0)$")), this);
    m_pWidth->setValidator(sizeValidator);
    m_pHeight->setValidator(sizeValidator);
    m_pWidth->setText(QStringLiteral("1"));
    m_pHeight->setText(QStringLiteral("1"));
    // Accepts 1 to 999, exactly 1000, and an empty field. Input such as 0, 072 or 1001 is refused.
    m_pResolution->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[1-9][0-9]{0,2}$|^[1][0]{0,3}$|^$")), this));
    m_pResolution->setText(QStringLiteral("72"));

    auto* orientation = new QButtonGroup(this);
    // Exactly one of the two buttons is checked at a time, which is why OnOrientationChanged needs
    // to look at the portrait button only.
    orientation->setExclusive(true);
    orientation->addButton(m_pPortpaitOrientation, 0);
    orientation->addButton(m_pLandscapeOrientation, 1);
    m_pPortpaitOrientation->setChecked(true);
    const QColor sheet = palette().color(QPalette::WindowText);
    m_pPortpaitOrientation->setIcon(SheetIcon(QSize(9, 13), sheet));
    m_pPortpaitOrientation->setIconSize(QSize(11, 15));
    m_pLandscapeOrientation->setIcon(SheetIcon(QSize(13, 9), sheet));
    m_pLandscapeOrientation->setIconSize(QSize(15, 11));
    m_pColor->setAutoRaise(false);

    connect(VLTemplatesIconManager::GetInstance(), &VLTemplatesIconManager::IconReady, this,
            &VLNewFileDialog::OnTemplateIconReady);
    FillContentCombo();
    if (VLCMSManager* cms = VLCMSManager::GetInstance()) {
        // Added in the manager's order, so an index in the box is also the index of the profile.
        // Without a manager the box stays empty and GetColorProfileIndex returns -1.
        for (int i = 0; i < cms->GetRGBProfileCount(); ++i)
            m_pColorProfile->addItem(cms->GetRGBProfile(i).GetInfo());
        m_pColorProfile->setCurrentIndex(cms->GetWorkingRGBIndex());
    }
    // The order matters from here on: the lists are filled, then the models take them over, and
    // only then can the quick launch presets be found as cells of those models.
    LoadDefaultTemplates();
    LoadUserTemplates();
    CreateTemplateModels();
    FindQuickLaunchPresets();
    ConnectFields();
    ConnectButtons(true);
    if (m_views.contains(m_currentFolder) && m_models.contains(m_currentFolder)) {
        // Selecting the stored cell runs OnTemplateSelectionChanged, which fills the form from
        // that template. A stored cell that no longer exists selects nothing, and the form keeps
        // its starting values.
        ClearTemplateSelection();
        SelectCell(m_currentFolder, m_currentCell);
    }
    for (QWidget* watched : std::initializer_list<QWidget*>{m_pWidth, m_pHeight, m_pResolution, m_pSizeType,
                                                            m_pColorMode, m_pColorContent, m_pColor})
        watched->installEventFilter(this);
    m_pColor->setIconSize(m_pColor->size());
    setObjectName(QStringLiteral("NEWFILEDIALOGSTYLE"));
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("VLNewFileDialog"), QStringLiteral("NEWFILEDIALOGSTYLE"),
                                     VLApplication::GetTheme());
    if (QLayout* layout = Content()->layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
}

VLNewFileDialog::~VLNewFileDialog()
{
    // Saved before the items are deleted, because saving reads them. Templates saved or deleted in
    // the dialog therefore reach the file even when the dialog was not accepted.
    SaveUserTemplates();
    for (QList<VLTemplateItem*>& list : m_templates) {
        qDeleteAll(list);
        list.clear();
    }
}

void VLNewFileDialog::BuildForm()
{
    QWidget* content = Content();
    content->setObjectName(QStringLiteral("NewFileDialog"));
    setWindowTitle(Tr("New File"));
    auto* root = new QHBoxLayout(content);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_tabWidget = new QTabWidget(content);
    QFont tabFont(QStringLiteral("Segoe UI"), 11);
    m_tabWidget->setFont(tabFont);
    // Tabs are added in the order of kTabs, so a tab's index, its place in m_tabs and the template
    // type are the same number.
    for (const TabEntry& entry : kTabs) {
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(entry.page));
        page->setFixedSize(770, 418);
        m_tabWidget->addTab(page, Tr(entry.text));
        m_tabs.append(page);
    }
    // Index 3 is Art in kTabs. A stored selection in another tab switches to that tab later in the
    // constructor.
    m_tabWidget->setCurrentIndex(3);
    root->addWidget(m_tabWidget);

    auto* panel = new QWidget(content);
    panel->setObjectName(QStringLiteral("widget"));
    panel->setMinimumWidth(248);
    panel->setMaximumSize(999, 461);
    auto* column = new QVBoxLayout(panel);
    column->setSpacing(0);
    column->setContentsMargins(0, 5, 0, 0);
    root->addWidget(panel);

    // The small makers below give their widgets the panel as parent, which then deletes them, and
    // an object name.
    auto label = [panel](const QString& name, const QString& text) {
        auto* l = new QLabel(text, panel);
        l->setObjectName(name);
        return l;
    };
    auto combo = [panel](const QString& name, int width) {
        auto* c = new KTCommonComboBox(panel);
        c->setObjectName(name);
        c->setFixedHeight(22);
        c->setMinimumWidth(width);
        c->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return c;
    };
    auto edit = [panel](const QString& name, int width) {
        auto* e = new QLineEdit(panel);
        e->setObjectName(name);
        e->setFixedSize(width, 22);
        return e;
    };

    m_pTitleLabel = label(QStringLiteral("m_pTitleLabel"), Tr("SETTINGS"));
    QFont titleFont = m_pTitleLabel->font();
    titleFont.setPointSize(14);
    m_pTitleLabel->setFont(titleFont);
    m_pTitleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_pTitleLabel);

    m_pName = new QLineEdit(panel);
    m_pName->setObjectName(QStringLiteral("m_pName"));
    m_pName->setMinimumSize(240, 22);
    m_pName->setMaximumSize(300, 22);
    column->addWidget(m_pName);

    auto* sizes = new QHBoxLayout;
    m_pWidth = edit(QStringLiteral("m_pWidth"), 52);
    m_pHeight = edit(QStringLiteral("m_pHeight"), 52);
    m_pSizeType = combo(QStringLiteral("m_pSizeType"), 62);
    // A template's sizeType is used directly as the index here, so the entries must stay in the
    // order of the unit enum.
    m_pSizeType->addItems({QStringLiteral("px"), QStringLiteral("cm"), QStringLiteral("mm"), QStringLiteral("in")});
    // The unit combos and the number fields are as wide as their longest
    // text in the theme's font ("mm", "px/cm", "30000.00", "118.11").
    VLTextFit::KeepComboItemsWhole(m_pSizeType);
    VLTextFit::KeepTextWhole(m_pWidth, QStringLiteral("30000.00"));
    VLTextFit::KeepTextWhole(m_pHeight, QStringLiteral("30000.00"));
    const QList<QPair<QLabel*, QWidget*>> sizeColumns = {{label(QStringLiteral("label_2"), Tr("Width")), m_pWidth},
                                                         {label(QStringLiteral("label_3"), Tr("Height")), m_pHeight},
                                                         {label(QStringLiteral("label"), QString()), m_pSizeType}};
    for (const auto& pair : sizeColumns) {
        auto* cell = new QVBoxLayout;
        cell->addWidget(pair.first);
        cell->addWidget(pair.second);
        sizes->addLayout(cell);
    }
    column->addLayout(sizes);

    auto* resolutionRow = new QHBoxLayout;
    auto* resolutionCell = new QVBoxLayout;
    resolutionCell->addWidget(label(QStringLiteral("label_5"), Tr("Resolution")));
    auto* resolutionFields = new QHBoxLayout;
    m_pResolution = edit(QStringLiteral("m_pResolution"), 52);
    m_pResolutionType = combo(QStringLiteral("m_pResolutionType"), 62);
    // Indexed directly by a template's resolutionType, so the order of the two entries is fixed.
    m_pResolutionType->addItems({QStringLiteral("px/in"), QStringLiteral("px/cm")});
    VLTextFit::KeepComboItemsWhole(m_pResolutionType);
    VLTextFit::KeepTextWhole(m_pResolution, QStringLiteral("1000.00"));
    resolutionFields->addWidget(m_pResolution);
    resolutionFields->addWidget(m_pResolutionType);
    resolutionCell->addLayout(resolutionFields);
    resolutionRow->addLayout(resolutionCell);
    auto* orientationCell = new QVBoxLayout;
    QLabel* orientationLabel = label(QStringLiteral("label_4"), Tr("Orientation"));
    orientationLabel->setToolTip(Tr("Choose file orientation (landscape or portrait)"));
    orientationCell->addWidget(orientationLabel);
    auto* orientationButtons = new QHBoxLayout;
    m_pPortpaitOrientation = new QToolButton(panel);
    m_pPortpaitOrientation->setObjectName(QStringLiteral("m_pPortpaitOrientation"));
    m_pPortpaitOrientation->setCheckable(true);
    m_pPortpaitOrientation->setToolTip(Tr("Portrait "));
    m_pPortpaitOrientation->setMinimumSize(17, 22);
    m_pPortpaitOrientation->setMaximumSize(18, 21);
    m_pLandscapeOrientation = new QToolButton(panel);
    m_pLandscapeOrientation->setObjectName(QStringLiteral("m_pLandscapeOrientation"));
    m_pLandscapeOrientation->setCheckable(true);
    m_pLandscapeOrientation->setToolTip(Tr("Landscape"));
    m_pLandscapeOrientation->setMinimumSize(22, 17);
    m_pLandscapeOrientation->setMaximumHeight(18);
    orientationButtons->addWidget(m_pPortpaitOrientation);
    orientationButtons->addWidget(m_pLandscapeOrientation);
    orientationButtons->addStretch();
    orientationCell->addLayout(orientationButtons);
    resolutionRow->addLayout(orientationCell);
    column->addLayout(resolutionRow);

    column->addWidget(label(QStringLiteral("label_6"), Tr("Color Mode")));
    m_pColorMode = combo(QStringLiteral("m_pColorMode"), 153);
    m_pColorMode->addItem(Tr("RGB Color"));
    column->addWidget(m_pColorMode);

    auto* contentRow = new QHBoxLayout;
    auto* contentCell = new QVBoxLayout;
    contentCell->addWidget(label(QStringLiteral("label_7"), Tr("Background Content")));
    m_pColorContent = combo(QStringLiteral("m_pColorContent"), 153);
    contentCell->addWidget(m_pColorContent);
    contentRow->addLayout(contentCell);
    auto* colorCell = new QVBoxLayout;
    colorCell->addWidget(label(QStringLiteral("label_8"), Tr("Color")));
    m_pColor = new QToolButton(panel);
    m_pColor->setObjectName(QStringLiteral("m_pColor"));
    m_pColor->setCheckable(true);
    m_pColor->setMinimumSize(77, 22);
    m_pColor->setMaximumSize(200, 22);
    colorCell->addWidget(m_pColor);
    contentRow->addLayout(colorCell);
    column->addLayout(contentRow);

    column->addWidget(label(QStringLiteral("label_9"), Tr("Color Profile")));
    m_pColorProfile = combo(QStringLiteral("m_pColorProfile"), 153);
    column->addWidget(m_pColorProfile);
    column->addStretch();

    auto* buttons = new QHBoxLayout;
    m_pSaveTemplateBtn = new QPushButton(Tr("Save Template"), panel);
    m_pSaveTemplateBtn->setObjectName(QStringLiteral("m_pSaveTemplateBtn"));
    m_pCreateBtn = new QPushButton(Tr("Create"), panel);
    m_pCreateBtn->setObjectName(QStringLiteral("m_pCreateBtn"));
    m_pCreateBtn->setDefault(true);
    buttons->addWidget(m_pSaveTemplateBtn);
    buttons->addWidget(m_pCreateBtn);
    column->addLayout(buttons);
}

void VLNewFileDialog::InitDefaultNames()
{
    m_defaultNames.clear();
    // Maps each English name to its translation. This must be filled before any template file is
    // loaded, because FromJson is given the map for every item.
    for (const char* name : kDefaultNames)
        m_defaultNames.insert(QString::fromLatin1(name), QCoreApplication::translate(nullptr, name));
}

void VLNewFileDialog::FillContentCombo()
{
    m_pColorContent->clear();
    // The entries stand in the order of the colorContent values, which are used as indexes. The
    // brush stored with an entry is the source of both the swatch and the document's background
    // colour.
    m_pColorContent->addItem(Tr("Background"), QBrush(VLApplication::GetBackground()));
    m_pColorContent->addItem(Tr("Foreground"), QBrush(VLApplication::GetForeground()));
    m_pColorContent->addItem(Tr("White paper"), QBrush(Qt::white));
    m_pColorContent->addItem(Tr("Transparent"), CheckerBrush());
    // White is only a start value: ApplyTemplate and OnColorButtonClicked replace the brush of
    // this entry.
    m_pColorContent->addItem(Tr("Custom"), QBrush(Qt::white));
}

// ---------------------------------------------------------------------------
// Template files

QString VLNewFileDialog::UserTemplatesPath()
{
    return VLApplication::GetUserDataFolder() + QStringLiteral("/user_templates.dat");
}

QString VLNewFileDialog::DefaultTemplatesPath()
{
    // A path set through SetDefaultTemplatesPath wins over the resource folder.
    if (!g_defaultTemplatesPath.isEmpty())
        return g_defaultTemplatesPath;
    return VLApplication::GetResourcePath() + QStringLiteral("/settings/default_templates.dat");
}

// A damaged file leaves the lists it feeds empty.
bool VLNewFileDialog::ReadTemplateFile(const QString& path, QJsonObject* object, QString* why)
{
    QFile file;
    QString reason;
    // The reason can come back empty. LoadUserTemplates takes that as nothing to report and
    // nothing to hold.
    if (!VLSettingsFileAccess::OpenForReading(file, path, &reason)) {
        if (why)
            *why = reason;
        return false;
    }
    if (VLTemplateFile::Read(file, object))
        return true;
    // The reason is optional: a caller that does not need it passes no pointer, as
    // LoadDefaultTemplates does.
    if (why)
        *why = QStringLiteral("the file is damaged");
    return false;
}

void VLNewFileDialog::SetDefaultTemplatesPath(const QString& path)
{
    g_defaultTemplatesPath = path;
}

void VLNewFileDialog::FillTemplateList(const QJsonArray& array, QList<VLTemplateItem*>& list)
{
    // The list owns its items, so the old ones are deleted before the new ones are read. A model
    // that already shows this list would keep pointers to them until it is refreshed.
    qDeleteAll(list);
    list.clear();
    for (const QJsonValue& value : array) {
        auto* item = new VLTemplateItem;
        // A value that is not an object arrives as an empty object, so the list still gets one
        // item per array entry and keeps the array's order.
        item->FromJson(value.toObject(), m_defaultNames);
        list.append(item);
    }
}

void VLNewFileDialog::LoadDefaultTemplates()
{
    QJsonObject object;
    if (!ReadTemplateFile(DefaultTemplatesPath(), &object))
        return;
    const QJsonObject templates = object.value(QLatin1String("templates")).toObject();
    for (const char* key : kDefaultTabKeys) {
        // The key's text decides which list is filled; Custom is handed over as the value to fall
        // back on.
        const int type = TemplateTypeValue(QLatin1String(key), Custom);
        // A key missing from the file yields an empty array and so an empty tab, not an error.
        FillTemplateList(templates.value(QLatin1String(key)).toArray(), m_templates[type]);
    }
}

void VLNewFileDialog::LoadUserTemplates()
{
    if (VLApplication::GetUserDataFolder().isEmpty())
        return;
    QJsonObject object;
    QString why;
    if (!ReadTemplateFile(UserTemplatesPath(), &object, &why)) {
        // Only a failure with a reason puts the file on hold; otherwise the lists simply start
        // empty.
        if (!why.isEmpty())
            HoldDamagedUserFile(why);
        return;
    }
    const QJsonObject summary = object.value(QLatin1String("summary")).toObject();
    // A summary without an index selects the first cell.
    m_currentCell = summary.value(QLatin1String("currentIndex")).toInt(0);
    m_currentFolder = TemplateTypeValue(summary.value(QLatin1String("currentFolder")).toString(), Custom);
    const QJsonObject templates = object.value(QLatin1String("templates")).toObject();
    // These keys are the lower-case ones that SaveUserTemplates writes, unlike the capitalised
    // keys of the default templates.
    FillTemplateList(templates.value(QLatin1String("custom")).toArray(), m_templates[Custom]);
    FillTemplateList(templates.value(QLatin1String("recent")).toArray(), m_templates[Recent]);
}

// The user's templates are in that file and nowhere else: it is copied aside
// and left alone until the user changes the lists, and the user hears of it
// once.
void VLNewFileDialog::HoldDamagedUserFile(const QString& why)
{
    // Without this flag the save in the destructor would replace the unread file with two empty
    // lists.
    m_userFileHeld = true;
    const QString path = UserTemplatesPath();
    QString keptAs;
    const bool kept = VLSettingsFileAccess::KeepAside(path, QString(), &keptAs);
    VL_LOG(QStringLiteral("The user templates file \"%1\" was not read (%2)%3.")
               .arg(path, why, kept ? QStringLiteral("; kept as \"%1\"").arg(keptAs) : QString()));
    // Both wordings are needed because the copy itself can fail; then the message names the
    // original path instead of the copy.
    KTMessageBox::WarnOnce(path, Tr("New File"),
                           kept ? Tr("Your document templates could not be read. The file was kept as \"%1\".")
                                      .arg(keptAs)
                                : Tr("Your document templates could not be read from \"%1\".").arg(path));
}

void VLNewFileDialog::UserChangedLists()
{
    // Ends the hold, so the next save writes the lists in memory over the damaged file. It has to
    // be called before SaveUserTemplates, which returns early while the hold is on.
    m_userFileHeld = false;
}

// Written through a save file: a failed write leaves the old file whole.
void VLNewFileDialog::SaveUserTemplates()
{
    // Without the user's folder there is nowhere of theirs to write.
    if (VLApplication::GetUserDataFolder().isEmpty())
        return;
    if (m_userFileHeld)
        return;
    QJsonObject summary;
    // The folder is stored as its key and not as a number, and LoadUserTemplates turns it back
    // into a type.
    summary.insert(QLatin1String("currentFolder"), TemplateTypeKey(m_currentFolder));
    summary.insert(QLatin1String("currentIndex"), m_currentCell);
    summary.insert(QLatin1String("custom"), m_templates[Custom].size());
    summary.insert(QLatin1String("recent"), m_templates[Recent].size());
    QJsonObject templates;
    for (const auto& pair : {qMakePair(QStringLiteral("custom"), int(Custom)), qMakePair(QStringLiteral("recent"), int(Recent))}) {
        QJsonArray array;
        for (const VLTemplateItem* item : qAsConst(m_templates[pair.second])) {
            // The clipboard preset describes what the clipboard held during this run, so it is not
            // kept for the next one.
            if (item->clipboard)
                continue;
            QJsonObject entry;
            item->ToJson(entry);
            array.append(entry);
        }
        templates.insert(pair.first, array);
    }
    QJsonObject object;
    object.insert(QLatin1String("summary"), summary);
    object.insert(QLatin1String("templates"), templates);

    // A failure of the buffered write shows only in its flush, which the
    // save file's commit would not heed: it is asked for first.
    QSaveFile file(UserTemplatesPath());
    const QByteArray bytes = VLTemplateFile::Pack(object);
    // The checks run from left to right and stop at the first failure; a short write counts as a
    // failure too.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    if (!written)
        file.cancelWriting();
    // The commit, which puts the new file in place of the old one, is tried only after a complete
    // write and flush.
    if (!written || !file.commit())
        VL_LOG(QStringLiteral("The user templates could not be written to \"%1\": %2")
                   .arg(UserTemplatesPath(), file.errorString()));
}

// ---------------------------------------------------------------------------
// Template views

void VLNewFileDialog::CreateTemplateModels()
{
    // The type is the key that ties a list, its model, its view and its tab page together.
    for (int type = Recent; type < kTemplateTypeCount; ++type) {
        auto* model = new VLTemplatesModel(this);
        model->SetTemplates(m_templates[type]);
        m_models.insert(type, model);
        CreateTemplateView(model, type);
    }
}

void VLNewFileDialog::CreateTemplateView(VLTemplatesModel* model, int type)
{
    QWidget* page = m_tabs.at(type);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 28, 0, 0);
    layout->setSpacing(0);
    auto* view = new QTableView(page);
    view->setObjectName(QStringLiteral("TemplatesView%1").arg(type));
    // Every tab's cells in the tabs' font, held by the view itself: a font
    // given to the pages only reached the views of the tabs not shown at the
    // start, so Recent and Photo wrote their cells smaller than the others
    // (whose larger names were cut in their cells).
    view->setFont(m_tabWidget->font());
    // Must come before the selection model is fetched below, because setting a model gives the
    // view a new selection model.
    view->setModel(model);
    // The view does not take ownership of a delegate, so the dialog is its parent and deletes it.
    view->setItemDelegate(new VLTemplatesDelegate(this));
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setMouseTracking(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::StrongFocus);
    // Rows are held at 130 and columns at 150, so a cell's place does not depend on its text.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(130);
    view->horizontalHeader()->setDefaultSectionSize(150);
    for (int column = 0; column < VLTemplatesModel::kColumns; ++column)
        view->setColumnWidth(column, 150);
    layout->addWidget(view);
    m_views.insert(type, view);
    QItemSelectionModel* selection = view->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            [this, selection](const QItemSelection& selected, const QItemSelection&) {
                OnTemplateSelectionChanged(selected, selection);
            });
    // Connected for each tab's model, but OnDeleteCustomTemplate itself checks that the current
    // folder is Custom.
    connect(model, &VLTemplatesModel::closeItem, this, &VLNewFileDialog::OnDeleteCustomTemplate);
}

// The model shows the list anew (a reset also forgets the view's selection
// model's contents, so the current selection is left as the view has it).
void VLNewFileDialog::RefreshModel(int type)
{
    // Needed after items are added to or removed from a list: the model's indexes carry plain
    // pointers to the items, and a deleted one must not be shown.
    m_models.value(type)->SetTemplates(m_templates[type]);
    if (QTableView* view = m_views.value(type)) {
        // Set for each row again, as the rows after a reset are new to the view.
        for (int row = 0; row < m_models.value(type)->rowCount(); ++row)
            view->setRowHeight(row, 130);
    }
}

void VLNewFileDialog::ClearTemplateSelection()
{
    // Clears the current index as well as the highlight. The handler receives an empty selection
    // and returns early, so the form, m_currentFolder and m_currentCell keep their values.
    for (QTableView* view : qAsConst(m_views))
        view->selectionModel()->clear();
}

void VLNewFileDialog::SelectCell(int type, int cell)
{
    VLTemplatesModel* model = m_models.value(type);
    QTableView* view = m_views.value(type);
    if (!model || !view)
        return;
    // Cells are numbered row by row. With 5 columns, for instance, cell 12 lies in row 2 and
    // column 2, both counted from 0.
    const QModelIndex index = model->index(cell / VLTemplatesModel::kColumns, cell % VLTemplatesModel::kColumns);
    // The handler runs only when the selection really changes. Callers that want a cell applied
    // again therefore clear the selection first.
    if (index.isValid())
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void VLNewFileDialog::OnTemplateSelectionChanged(const QItemSelection& selection, QItemSelectionModel* selectionModel)
{
    // Clearing a selection also ends up here, with nothing selected; there is no template to apply
    // then.
    if (selection.isEmpty() || !selection.indexes().value(0).isValid())
        return;
    const QModelIndex index = selection.indexes().first();
    // Keeps one highlighted cell across all tabs. Clearing the other view calls this method again,
    // but with an empty selection, which returns at the top.
    if (m_currentSelection && m_currentSelection != selectionModel)
        m_currentSelection->clear();
    m_currentSelection = selectionModel;
    // The model's indexes carry the item itself, so no lookup in the lists is needed.
    auto* item = static_cast<VLTemplateItem*>(index.internalPointer());
    if (!item)
        return;
    // The reverse of the split in SelectCell: with 5 columns, row 2 and column 2 give 12 again.
    m_currentCell = index.row() * VLTemplatesModel::kColumns + index.column();
    m_currentFolder = item->folderType;
    // The range is checked before the item's folder is used as a tab index.
    if (m_tabWidget->currentIndex() != item->folderType && item->folderType >= 0 &&
        item->folderType < kTemplateTypeCount)
        m_tabWidget->setCurrentIndex(item->folderType);
    ApplyTemplate(*item);
}

void VLNewFileDialog::ApplyTemplate(const VLTemplateItem& item)
{
    // Setting the boxes would otherwise run the field handlers in the middle of the fill.
    // OnContentChanged, for one, would replace the template's colour with that of the box entry.
    DisconnectFields();
    VLTemplateItem& current = GetNewFileSettings();
    // A copy: later edits in the form change the current settings and leave the template in its
    // list as it was.
    current = item;
    m_templateName = item.name;
    m_pName->setText(item.name);
    m_pSizeType->setCurrentIndex(item.sizeType);
    // Read back from the box, so it holds the index really in effect.
    m_previousSizeType = m_pSizeType->currentIndex();
    m_pWidth->setText(GeneralNumber(item.width));
    m_pHeight->setText(GeneralNumber(item.height));
    SetSizeValidators(item.sizeType);
    // An exclusive group refuses to uncheck its checked button. The call that passes true does the
    // work and unchecks the other button.
    m_pPortpaitOrientation->setChecked(item.portrait);
    m_pLandscapeOrientation->setChecked(!item.portrait);
    m_pResolutionType->setCurrentIndex(item.resolutionType);
    ShowResolution();
    m_pColorMode->setCurrentIndex(item.colorModel);
    m_pColorContent->setCurrentIndex(item.colorContent);
    // The custom entry takes over the template's colour, because GetContentColor reads the box and
    // not the settings. For the other entries the swatch shows the entry's own brush, whatever
    // colour the template stores.
    if (item.colorContent == CustomColor) {
        m_pColorContent->setItemData(CustomColor, QBrush(item.color));
        PaintSwatch(QBrush(item.color));
    } else {
        PaintSwatch(m_pColorContent->currentData().value<QBrush>());
    }
    ConnectFields();
}

void VLNewFileDialog::PaintSwatch(const QBrush& brush)
{
    QPixmap swatch(m_pColor->size());
    // A new pixmap has undefined content, and a translucent brush would let it show through.
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.fillRect(swatch.rect(), brush);
    painter.end();
    m_pColor->setIcon(QIcon(swatch));
}

void VLNewFileDialog::FindQuickLaunchPresets()
{
    for (int type = Recent; type < kTemplateTypeCount; ++type) {
        if (!kTabs[type].quickLaunch)
            continue;
        // Translated without a context, just as InitDefaultNames does it, so that the name equals
        // that of a template named from that map.
        const QString name = QCoreApplication::translate(nullptr, kTabs[type].quickLaunch);
        const QList<VLTemplateItem*>& list = m_templates[type];
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i)->name == name) {
                // The first match counts, with its list position split into row and column as in
                // SelectCell. Without a match the entry is not set, and QuickLaunch checks it for
                // validity.
                m_quickLaunch[type] = m_models.value(type)->index(i / VLTemplatesModel::kColumns,
                                                                  i % VLTemplatesModel::kColumns);
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Connections

void VLNewFileDialog::ConnectFields()
{
    // A second round of connections would run each handler twice for one change.
    if (m_fieldsConnected)
        return;
    m_fieldsConnected = true;
    connect(m_pName, &QLineEdit::editingFinished, this, &VLNewFileDialog::OnNameEditFinished);
    connect(m_pWidth, &QLineEdit::editingFinished, this, &VLNewFileDialog::OnWidthEditFinished);
    connect(m_pHeight, &QLineEdit::editingFinished, this, &VLNewFileDialog::OnHeightEditFinished);
    connect(m_pResolution, &QLineEdit::editingFinished, this, &VLNewFileDialog::OnResolutionEditFinished);
    connect(m_pSizeType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VLNewFileDialog::OnSizeTypeChanged);
    connect(m_pResolutionType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VLNewFileDialog::OnResolutionTypeChanged);
    connect(m_pColorContent, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VLNewFileDialog::OnContentChanged);
    // The clicked signal is not emitted by setChecked, so checking a button in code swaps nothing;
    // QuickLaunch calls click() for that reason.
    connect(m_pPortpaitOrientation, &QToolButton::clicked, this, &VLNewFileDialog::OnOrientationChanged);
    connect(m_pLandscapeOrientation, &QToolButton::clicked, this, &VLNewFileDialog::OnOrientationChanged);
    connect(m_pColor, &QToolButton::clicked, this, &VLNewFileDialog::OnColorButtonClicked);
}

void VLNewFileDialog::DisconnectFields()
{
    if (!m_fieldsConnected)
        return;
    m_fieldsConnected = false;
    // Cuts all signal connections from these fields to the dialog, not just those made in
    // ConnectFields. A connection added elsewhere would not come back with the next ConnectFields.
    // Event filters are not affected.
    for (QObject* field : std::initializer_list<QObject*>{m_pName, m_pWidth, m_pHeight, m_pResolution, m_pSizeType,
                                                          m_pResolutionType, m_pColorContent, m_pPortpaitOrientation,
                                                          m_pLandscapeOrientation, m_pColor})
        field->disconnect(this);
}

void VLNewFileDialog::ConnectButtons(bool connectThem)
{
    // Asking for the state already in effect does nothing, so the buttons are never connected
    // twice.
    if (connectThem == m_buttonsConnected)
        return;
    m_buttonsConnected = connectThem;
    if (connectThem) {
        connect(m_pSaveTemplateBtn, &QPushButton::clicked, this, &VLNewFileDialog::OnSaveCustomTemplate);
        connect(m_pCreateBtn, &QPushButton::clicked, this, &KTDialog::Accept);
        // Storing the template hangs on the dialog's Accepted signal and not on the button, so
        // another way of accepting stores it as well.
        connect(this, &KTDialog::Accepted, this, &VLNewFileDialog::OnAccepted);
    } else {
        disconnect(m_pSaveTemplateBtn, &QPushButton::clicked, this, &VLNewFileDialog::OnSaveCustomTemplate);
        disconnect(m_pCreateBtn, &QPushButton::clicked, this, &KTDialog::Accept);
        disconnect(this, &KTDialog::Accepted, this, &VLNewFileDialog::OnAccepted);
    }
}

// ---------------------------------------------------------------------------
// Field handlers

void VLNewFileDialog::OnNameEditFinished()
{
    // The settings get the name when editing ends, while GetDocumentName reads the field itself.
    GetNewFileSettings().name = m_pName->text();
}

void VLNewFileDialog::OnOrientationChanged()
{
    VLTemplateItem& current = GetNewFileSettings();
    const bool portrait = m_pPortpaitOrientation->isChecked();
    // A click on the button that is checked already must not swap the sides again.
    if (portrait == current.portrait)
        return;
    current.portrait = portrait;
    // Both fields are filled from the old values before either value is overwritten. From 1920 by
    // 1080 the fields become 1080 and 1920, and these are then stored.
    m_pWidth->setText(GeneralNumber(current.height));
    m_pHeight->setText(GeneralNumber(current.width));
    // Read back from the text, so the stored numbers are the ones shown, rounded to six
    // significant digits.
    current.height = m_pHeight->text().toDouble();
    current.width = m_pWidth->text().toDouble();
}

void VLNewFileDialog::OnContentChanged(int index)
{
    VLTemplateItem& current = GetNewFileSettings();
    current.colorContent = index;
    const QBrush brush = m_pColorContent->itemData(index).value<QBrush>();
    // For the checkered entry this is the fully transparent colour set in CheckerBrush.
    current.color = brush.color();
    PaintSwatch(brush);
    m_pColor->setIconSize(m_pColor->size());
}

void VLNewFileDialog::OnColorButtonClicked()
{
    VLColorDialog dialog(this);
    dialog.setWindowTitle(Tr("Select a color"));
    VLTemplateItem& current = GetNewFileSettings();
    dialog.SetColor(current.color);
    // Nothing changes when the dialog was cancelled or gave back the same colour, so the content
    // type then stays as it was.
    if (dialog.Exec() == 1 && dialog.GetColor() != current.color) {
        const QColor color = dialog.GetColor();
        // Set directly because the box sends no signal when the custom entry is selected already.
        current.color = color;
        PaintSwatch(QBrush(color));
        // The entry must hold the new colour before it is selected: OnContentChanged runs on the
        // switch and reads the colour from the entry.
        m_pColorContent->setItemData(CustomColor, QBrush(color));
        m_pColorContent->setCurrentIndex(CustomColor);
    }
    // The button is checkable and the click has toggled it; it should not stay pressed after the
    // dialog closes.
    m_pColor->setChecked(false);
}

// ---------------------------------------------------------------------------
// Quick launch and the clipboard preset

void VLNewFileDialog::QuickLaunch(int type)
{
    // Tells the next CheckClipboard to leave the selection alone, or an image on the clipboard
    // would replace the preset chosen here. It is set even when no preset is found.
    m_quickLaunchFlag = true;
    QTableView* view = m_views.value(type);
    if (!view || !m_quickLaunch[type].isValid())
        return;
    // Makes the selection below count as a change even if the same cell was selected, so the
    // template is applied again.
    ClearTemplateSelection();
    view->selectionModel()->setCurrentIndex(m_quickLaunch[type], QItemSelectionModel::ClearAndSelect);
    if (type == Print)
        m_pLandscapeOrientation->click();
}

void VLNewFileDialog::OnPhoto() { QuickLaunch(Photo); }
void VLNewFileDialog::OnDigitalPainting() { QuickLaunch(Art); }
void VLNewFileDialog::OnLandscape() { QuickLaunch(Print); }
void VLNewFileDialog::OnProductDesign() { QuickLaunch(Graphics); }
void VLNewFileDialog::OnDesktop() { QuickLaunch(Web); }
void VLNewFileDialog::OnDCI() { QuickLaunch(Film); }

void VLNewFileDialog::CheckClipboard()
{
    const QClipboard* clipboard = QApplication::clipboard();
    const QImage image = clipboard ? clipboard->image() : QImage();
    if (!image.isNull()) {
        QList<VLTemplateItem*>& recent = m_templates[Recent];
        VLTemplateItem* preset = nullptr;
        // The clipboard preset sits at the head of the list while it exists. It is reused and
        // filled anew, so repeated checks do not pile up presets.
        if (!recent.isEmpty() && recent.first()->clipboard) {
            preset = recent.first();
        } else {
            preset = new VLTemplateItem;
            // Makes room first: a list of 20 drops to 19 and is back at 20 after the new preset is
            // added.
            if (recent.size() >= 20)
                delete recent.takeLast();
            recent.prepend(preset);
        }
        preset->templateType = Recent;
        preset->folderType = Recent;
        preset->name = Tr("Clipboard");
        preset->width = image.width();
        preset->height = image.height();
        // The image's size is in pixels, so the unit must be set along with it.
        preset->sizeType = px;
        preset->portrait = true;
        preset->resolution = 72;
        preset->resolutionType = p_in;
        preset->colorModel = RGBA32;
        preset->colorContent = WhitePaper;
        preset->color = Qt::white;
        preset->clipboard = true;
        preset->iconType = QStringLiteral("Clipboard");
        // Comes after the last field is set and before the cell is selected, since the model must
        // know the new item by then.
        RefreshModel(Recent);
        if (!m_quickLaunchFlag) {
            ClearTemplateSelection();
            SelectCell(Recent, 0);
        }
    }
    // Reset with or without an image, so a quick launch holds back one check only.
    m_quickLaunchFlag = false;
}

// ---------------------------------------------------------------------------
// Accepting, saving and deleting templates

void VLNewFileDialog::OnAccepted()
{
    QList<VLTemplateItem*>& recent = m_templates[Recent];
    VLTemplateItem& current = GetNewFileSettings();
    // The current settings are a copy, so they outlive the preset that is deleted here.
    if (!recent.isEmpty() && recent.first()->clipboard)
        delete recent.takeFirst();
    // Runs backwards because removing an entry shifts those behind it. Using B again from A, B, C
    // first leaves A, C and then gives B, A, C.
    for (int i = recent.size() - 1; i >= 0; --i) {
        if (recent.at(i)->IsEqual(current))
            delete recent.takeAt(i);
    }
    if (recent.size() >= 20)
        delete recent.takeLast();
    auto* used = new VLTemplateItem(current);
    used->folderType = Recent;
    used->clipboard = false;
    // An image from the clipboard becomes an ordinary recent template here, so it gives up the
    // clipboard icon.
    if (current.clipboard)
        used->iconType = QStringLiteral("Custom");
    recent.prepend(used);
    // Cleared only after the check above, which still needs the old value.
    current.clipboard = false;
    // The selection model would keep pointing at a cell of the old list.
    m_currentSelection = nullptr;
    // Done before the refresh: the handler returns on the empty selection without reading an item,
    // some of which may be deleted by now.
    ClearTemplateSelection();
    RefreshModel(Recent);
    // Applies the new first entry, so the form and the current folder now refer to the recent
    // list.
    SelectCell(Recent, 0);
    // Accepting counts as a change by the user, so the save below goes through even if the file
    // was on hold.
    UserChangedLists();
    SaveUserTemplates();
}

void VLNewFileDialog::OnSaveCustomTemplate()
{
    auto* saved = new VLTemplateItem(GetNewFileSettings());
    saved->folderType = Custom;
    saved->iconType = QStringLiteral("Custom");
    saved->clipboard = false;
    // New templates go to the front, which is why the current cell becomes 0 below.
    m_templates[Custom].prepend(saved);
    // Only lifts the hold; the file itself is written by the next accept or by the destructor.
    UserChangedLists();
    m_currentFolder = Custom;
    m_currentCell = 0;
    // Asked before the refresh, which resets what the view has selected.
    const bool customSelected = m_currentSelection && m_currentSelection == m_views.value(Custom)->selectionModel();
    RefreshModel(Custom);
    if (customSelected) {
        // The reset dropped the highlight: it stays on the template applied,
        // now first in the list.
        m_views.value(Custom)->selectionModel()->select(m_models.value(Custom)->index(0, 0),
                                                         QItemSelectionModel::ClearAndSelect);
    }
}

void VLNewFileDialog::OnDeleteCustomTemplate(QModelIndex index)
{
    auto* item = static_cast<VLTemplateItem*>(index.internalPointer());
    // Ignored while the current folder is another one, even if the index itself is valid.
    if (!index.isValid() || !item || m_currentFolder != Custom)
        return;
    QList<VLTemplateItem*>& custom = m_templates[Custom];
    UserChangedLists();
    QItemSelectionModel* selection = m_views.value(Custom)->selectionModel();
    // Happens, for example, when OnSaveCustomTemplate made Custom the current folder while the
    // selected cell lies in another tab. Only the list changes then, and the form and the
    // highlight stay.
    if (m_currentSelection != selection) {
        custom.removeOne(item);
        delete item;
        RefreshModel(Custom);
        return;
    }
    // Remembered as an item and not as a cell number, because removing an entry moves those behind
    // it.
    const QModelIndex currentIndex = selection->currentIndex();
    VLTemplateItem* currentItem = currentIndex.isValid() ? static_cast<VLTemplateItem*>(currentIndex.internalPointer())
                                                         : nullptr;
    // Cleared before the item is deleted, so no selection refers to it any more.
    selection->clear();
    custom.removeOne(item);
    delete item;
    RefreshModel(Custom);
    if (!custom.isEmpty()) {
        // Only the pointers are compared; the deleted item is not read.
        if (currentItem == item) {
            // Deleting the selected cell 3 of four leaves three items, so the selection steps back
            // to cell 2. Deleting cell 1 instead keeps the number, which now belongs to the next
            // item.
            if (m_currentCell >= custom.size())
                --m_currentCell;
        } else {
            // The selected item survives but may have moved: with C selected in A, B, C, deleting
            // A changes its cell from 2 to 1. If there was no current item, the search gives -1
            // and the first cell is taken.
            m_currentCell = qMax(0, custom.indexOf(currentItem));
        }
        SelectCell(Custom, m_currentCell);
    } else {
        ClearTemplateSelection();
        // With no custom template left, the first photo template is applied, which also switches
        // the tab.
        SelectCell(Photo, 0);
    }
}

// ---------------------------------------------------------------------------
// Accessors

QString VLNewFileDialog::GetDocumentName() const { return m_pName->text(); }
int VLNewFileDialog::GetResolution() const { return GetNewFileSettings().resolution; }
// Equals the RGB profile's index in the colour manager, or -1 while the box is empty.
int VLNewFileDialog::GetColorProfileIndex() const { return m_pColorProfile->currentIndex(); }
bool VLNewFileDialog::HasGuides() const { return GetNewFileSettings().hasGuides; }
double VLNewFileDialog::GetActionArea() const { return GetNewFileSettings().actionArea; }
double VLNewFileDialog::GetTitleArea() const { return GetNewFileSettings().titleArea; }

QColor VLNewFileDialog::GetContentColor() const
{
    const QVariant data = m_pColorContent->currentData();
    // The transparent entry gives a colour with zero alpha. An entry without a brush gives the
    // default brush's colour, which is black.
    return (data.canConvert<QBrush>() ? data.value<QBrush>() : QBrush()).color();
}

int VLNewFileDialog::GetWidth() const
{
    // Converts the text in the field and not the stored width, so a number still being edited
    // counts as well.
    return ConvertSizeText(m_pWidth->text(), GetNewFileSettings().resolution, m_pSizeType->currentIndex(), px).toInt();
}

int VLNewFileDialog::GetHeight() const
{
    return ConvertSizeText(m_pHeight->text(), GetNewFileSettings().resolution, m_pSizeType->currentIndex(), px).toInt();
}

// ---------------------------------------------------------------------------
// Icon repaints

QTableView* VLNewFileDialog::FindTemplateView(void* key) const
{
    for (int type = Recent; type < kTemplateTypeCount; ++type) {
        // The key is only compared with the items and never read through, so the key of a template
        // deleted in the meantime is simply not found.
        if (m_templates[type].contains(static_cast<VLTemplateItem*>(key)))
            return m_views.value(type);
    }
    return nullptr;
}

void VLNewFileDialog::OnTemplateIconReady(void* pKey)
{
    m_awaitingRepaint = FindTemplateView(pKey);
    // A running timer is not started again, so icons that become ready within its 100 ms share one
    // repaint.
    if (m_awaitingRepaint && m_repaintTimer == 0)
        m_repaintTimer = startTimer(100);
}
