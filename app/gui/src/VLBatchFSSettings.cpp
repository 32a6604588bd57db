/*
 * Shows the output settings of a batch as links and toggle buttons and lets the user edit them. A
 * click opens a dialog, menu or folder picker, and an accepted result is written to the
 * KTBatchOutputSettings object in m_pSettings. Change signals of that object run SyncSettings,
 * which rewrites the texts; a handler that updates its own text cuts the matching signal during
 * its write and connects it again afterwards. The panel does not own the settings object and works
 * without one, with its controls disabled. m_customFormat and m_pCurrentFormatButton hold what the
 * panel itself must remember about formats between clicks.
 */
#include "VLBatchFSSettings.h"

#include "KTBatchAdvancedOutputDialog.h"
#include "KTBatchOutputCropDialog.h"
#include "KTFileNamingDialog.h"
#include "KTLinkLabel.h"
#include "KTOutputFormatEditDialog.h"
#include "KTOutputImageSizeDialog.h"
#include "KTOutputTransformationDialog.h"
#include "VLApplication.h"
#include "VLCMSProfile.h"
#include "VLElidedToolButton.h"
#include "VLFileDialog.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

const char kPanelContext[] = "BatchOutputSettings";
using S = KTBatchOutputSettings;

QString PanelTr(const char* text)
{
    return QCoreApplication::translate(kPanelContext, text);
}

QString PanelImageSizeText(S::Restriction restriction, double size, S::Unit unit, S::Side side)
{
    QString text = KTOutputImageSizeDialog::GetString(restriction);
    // The original size has no number, unit or side to show, so its text is the restriction name
    // alone. Otherwise the parts follow in the order restriction, size, unit, "on", side, and the
    // 'g' format writes 10.0 as 10.
    if (restriction != S::OriginalSize)
        text += QStringLiteral(" %1").arg(size, 0, 'g', -1) + KTOutputImageSizeDialog::GetString(unit)
            + QStringLiteral(" %1 ").arg(PanelTr("on")) + KTOutputImageSizeDialog::GetString(side);
    return text;
}

// Joins the names of the parts in use. With the words A, an empty one and B the result is %A%+%B%:
// the empty part is skipped together with its plus sign.
QString PanelNamingText(const S::NamingTemplate types[3])
{
    QString text;
    for (int part = 0; part < 3; ++part) {
        const QString word = KTFileNamingDialog::GetString(types[part]);
        if (word.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QLatin1Char('+');
        text += QStringLiteral("%%1%").arg(word);
    }
    return text;
}

QString PanelProfileText(const QByteArray& bytes)
{
    // Empty bytes mean that no profile is set and are not passed to the profile reader.
    return bytes.isEmpty() ? PanelTr("Not set") : VLCMSProfile::FromByteArray(bytes).GetInfo();
}

// The tool tip repeats the text, so a link too narrow for it can still be read in full.
void PanelShow(KTLinkLabel* link, const QString& text)
{
    link->SetText(text);
    link->setToolTip(text);
}

} // namespace

// Keeps pointers to the child widgets, which belong to the panel. Deleting this object does not
// delete them.
class VLBatchFSSettingsPrivate
{
public:
    KTLinkLabel* m_pImageSize = nullptr;
    QToolButton* m_pCrop16_9 = nullptr;
    QToolButton* m_pCrop5_7 = nullptr;
    QToolButton* m_pCrop4_3 = nullptr;
    QToolButton* m_pCrop1_1 = nullptr;
    QToolButton* m_pCropCustom = nullptr;
    KTLinkLabel* m_pTransformation = nullptr;
    QToolButton* m_pFormatJPG = nullptr;
    QToolButton* m_pFormatPNG = nullptr;
    QToolButton* m_pFormatTIFF = nullptr;
    VLElidedToolButton* m_pFormatCustom = nullptr;
    KTLinkLabel* m_pOutputFolder = nullptr;
    KTLinkLabel* m_pFolderStructure = nullptr;
    KTLinkLabel* m_pNaming = nullptr;
    KTLinkLabel* m_pAdvanced = nullptr;
    QButtonGroup* formatGroup = nullptr;

    QToolButton* RatioButton(S::CropType type) const
    {
        switch (type) {
        case S::Ratio16x9: return m_pCrop16_9;
        case S::Ratio5x7: return m_pCrop5_7;
        case S::Ratio4x3: return m_pCrop4_3;
        case S::Ratio1x1: return m_pCrop1_1;
        case S::CustomCrop: return m_pCropCustom;
        // A type without a button, such as NoCrop, gives nullptr, so a caller that passes a type
        // from the settings must check the result.
        default: return nullptr;
        }
    }
    QList<QToolButton*> CropButtons() const { return { m_pCrop16_9, m_pCrop5_7, m_pCrop4_3, m_pCrop1_1, m_pCropCustom }; }
    QList<QToolButton*> FormatButtons() const { return { m_pFormatJPG, m_pFormatPNG, m_pFormatTIFF, m_pFormatCustom }; }
};

namespace {

KTLinkLabel* PanelLink(const char* name, QWidget* parent)
{
    auto* link = new KTLinkLabel(parent);
    link->setObjectName(QLatin1String(name));
    link->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    link->setMaximumHeight(20);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    return link;
}

// button: one made by the caller (of a subclass), or nullptr for a plain one.
QToolButton* PanelToggle(const char* name, const QString& text, bool grows, QWidget* parent,
                         QToolButton* button = nullptr)
{
    if (!button)
        button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setCheckable(true);
    // Both kinds are 20 high. A button that does not grow is fixed at a width of 28, while a
    // growing one takes the space left in its row.
    if (grows) {
        button->setMinimumSize(0, 20);
        button->setMaximumSize(16777215, 20);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    } else {
        button->setMinimumSize(28, 20);
        button->setMaximumSize(28, 20);
    }
    return button;
}

QLabel* PanelRowLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // At least 95 wide, and never narrower than its text.
    label->setMinimumWidth(std::max(95, label->sizeHint().width()));
    label->setAlignment(Qt::Alignment(130));
    return label;
}

} // namespace

VLBatchFSSettings::VLBatchFSSettings(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new VLBatchFSSettingsPrivate)
{
    setObjectName(QLatin1String(kPanelContext));
    resize(300, 248);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setWindowTitle(PanelTr("Form"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);

    d->m_pImageSize = PanelLink("m_pImageSize", this);
    d->m_pCrop16_9 = PanelToggle("m_pCrop16_9", PanelTr("16:9"), false, this);
    d->m_pCrop5_7 = PanelToggle("m_pCrop5_7", PanelTr("5:7"), false, this);
    d->m_pCrop4_3 = PanelToggle("m_pCrop4_3", PanelTr("4:3"), false, this);
    d->m_pCrop1_1 = PanelToggle("m_pCrop1_1", PanelTr("1:1"), false, this);
    d->m_pCropCustom = PanelToggle("m_pCropCustom", PanelTr("Custom"), true, this);
    d->m_pTransformation = PanelLink("m_pTransformation", this);
    d->m_pFormatJPG = PanelToggle("m_pFormatJPG", PanelTr("JPG"), false, this);
    d->m_pFormatPNG = PanelToggle("m_pFormatPNG", PanelTr("PNG"), false, this);
    d->m_pFormatTIFF = PanelToggle("m_pFormatTIFF", PanelTr("TIFF"), false, this);
    // The other format's button shows a summary of its settings, which may
    // be longer than the row: it is elided, whole in its tool tip.
    d->m_pFormatCustom = new VLElidedToolButton(this);
    // The button exists already, so this call gives it the common toggle look and an empty text.
    // The visible text is set through SetFullText.
    PanelToggle("m_pFormatCustom", QString(), true, this, d->m_pFormatCustom);
    d->m_pFormatCustom->SetFullText(PanelTr("Other"));
    d->m_pOutputFolder = PanelLink("m_pOutputFolder", this);
    d->m_pFolderStructure = PanelLink("m_pFolderStructure", this);
    d->m_pNaming = PanelLink("m_pNaming", this);
    d->m_pAdvanced = PanelLink("m_pAdvanced", this);

    auto* crops = new QHBoxLayout;
    crops->setObjectName(QStringLiteral("horizontalLayout"));
    for (QToolButton* b : d->CropButtons())
        crops->addWidget(b);
    auto* formats = new QHBoxLayout;
    formats->setObjectName(QStringLiteral("horizontalLayout_2"));
    for (QToolButton* b : d->FormatButtons())
        formats->addWidget(b);
    grid->addWidget(PanelRowLabel("label", PanelTr("Image size:"), this), 0, 0);
    grid->addWidget(d->m_pImageSize, 0, 1);
    grid->addWidget(PanelRowLabel("m_pCropLbl", PanelTr("Image crop:"), this), 1, 0);
    grid->addLayout(crops, 1, 1);
    grid->addWidget(PanelRowLabel("m_pTransformationLbl", PanelTr("Transformation:"), this), 2, 0);
    grid->addWidget(d->m_pTransformation, 2, 1);
    grid->addWidget(PanelRowLabel("label_2", PanelTr("Image format:"), this), 3, 0);
    grid->addLayout(formats, 3, 1);
    grid->addWidget(PanelRowLabel("label_3", PanelTr("Output folder:"), this), 4, 0);
    grid->addWidget(d->m_pOutputFolder, 4, 1);
    grid->addWidget(PanelRowLabel("label_4", PanelTr("Folder structure:"), this), 5, 0);
    grid->addWidget(d->m_pFolderStructure, 5, 1);
    grid->addWidget(PanelRowLabel("label_5", PanelTr("Naming:"), this), 6, 0);
    grid->addWidget(d->m_pNaming, 6, 1);
    grid->addWidget(PanelRowLabel("label_6", PanelTr("Advanced:"), this), 7, 0);
    grid->addWidget(d->m_pAdvanced, 7, 1);
    // Must agree with m_pCurrentFormatButton below, which is the button that a cancelled format
    // dialog returns to.
    d->m_pFormatJPG->setChecked(true);

    m_customFormat = PanelTr("Other");
    m_customCropText = PanelTr("Custom");
    m_pCurrentFormatButton = d->m_pFormatJPG;
    // The style sheets give every toggle the same look by this one name.
    for (QToolButton* b : d->CropButtons())
        b->setObjectName(QStringLiteral("OutputSettingsButton"));
    for (QToolButton* b : d->FormatButtons())
        b->setObjectName(QStringLiteral("OutputSettingsButton"));

    d->formatGroup = new QButtonGroup(this);
    // Formats form an exclusive group because one of them is in use at any time. The crop buttons
    // get no group, since all of them may be off; OnCropPresetChanged and OnImageCrop keep at most
    // one checked by hand.
    d->formatGroup->setExclusive(true);
    for (QToolButton* b : d->FormatButtons())
        d->formatGroup->addButton(b);

    connect(d->m_pImageSize, &KTLinkLabel::clicked, this, &VLBatchFSSettings::OnImageSize);
    connect(d->m_pCropCustom, &QToolButton::clicked, this, &VLBatchFSSettings::OnImageCrop);
    const QPair<QToolButton*, S::CropType> ratios[] = { { d->m_pCrop16_9, S::Ratio16x9 },
                                                        { d->m_pCrop5_7, S::Ratio5x7 },
                                                        { d->m_pCrop4_3, S::Ratio4x3 },
                                                        { d->m_pCrop1_1, S::Ratio1x1 } };
    for (const auto& ratio : ratios) {
        QToolButton* button = ratio.first;
        const S::CropType type = ratio.second;
        // The lambda copies the button and type, because the loop variables are gone by the time
        // of a click.
        connect(button, &QToolButton::clicked, this, [this, button, type] { OnCropPresetChanged(button, type); });
    }
    connect(d->m_pTransformation, &KTLinkLabel::clicked, this, &VLBatchFSSettings::OnOutputTransformation);
    const QPair<QToolButton*, const char*> fixed[] = { { d->m_pFormatJPG, "JPG" },
                                                       { d->m_pFormatPNG, "PNG" },
                                                       { d->m_pFormatTIFF, "TIFF" } };
    for (const auto& format : fixed) {
        QToolButton* button = format.first;
        const QString text = PanelTr(format.second);
        connect(button, &QToolButton::clicked, this, [this, button, text] { OnImageFormatChanged(button, text); });
    }
    connect(d->m_pFormatCustom, &QToolButton::clicked, this, &VLBatchFSSettings::OnImageFormat);
    connect(d->m_pOutputFolder, &KTLinkLabel::clicked, this, &VLBatchFSSettings::OnOutputFolder);
    connect(d->m_pFolderStructure, &KTLinkLabel::clicked, this, &VLBatchFSSettings::OnFolderStructure);
    connect(d->m_pNaming, &KTLinkLabel::clicked, this, &VLBatchFSSettings::OnNaming);
    connect(d->m_pAdvanced, &KTLinkLabel::clicked, this, &VLBatchFSSettings::OnAdvanced);
    // Nothing can be edited until SetSettings supplies an object.
    SetControlsEnabled(false);
}

VLBatchFSSettings::~VLBatchFSSettings()
{
    if (m_pSettings) {
        // The links are cut before d is deleted, because SyncSettings uses the widgets behind d
        // and the settings object can outlive the panel.
        disconnect(m_pSettings, nullptr, this, nullptr);
        m_pSettings = nullptr;
    }
    delete d;
}

// Links or unlinks the whole list of change signals with SyncSettings. m_pSettings must not be
// null, and both directions use one list so that no link is left on an object that has been
// replaced.
void VLBatchFSSettings::ConnectSettings(bool on)
{
    using Signal = void (S::*)();
    const Signal signals_[] = { &S::FolderStructureChanged, &S::FormatChanged,         &S::NamingChanged,
                                &S::PathChanged,            &S::RestrictionChanged,    &S::PrefixSeparatorChanged,
                                &S::SuffixSeparatorChanged, &S::TransformationChanged, &S::CropChanged,
                                &S::AdvancedSettingsChanged };
    for (const Signal signal : signals_) {
        if (on)
            connect(m_pSettings, signal, this, &VLBatchFSSettings::SyncSettings);
        else
            disconnect(m_pSettings, signal, this, &VLBatchFSSettings::SyncSettings);
    }
}

// Passing the object already in use reloads its crop type and format into the toggle buttons.
// Passing another object, or null, moves the signal links over to it. Both ways end with the
// controls enabled or disabled to match and the texts rewritten.
void VLBatchFSSettings::SetSettings(KTBatchOutputSettings* settings)
{
    if (settings && settings == m_pSettings) {
        for (QToolButton* b : d->CropButtons())
            b->setChecked(false);
        // With NoCrop there is no button to check, and all crop buttons stay off.
        if (QToolButton* checked = d->RatioButton(S::CropType(m_pSettings->GetCropSettings().type)))
            checked->setChecked(true);
        m_pSettings->GetFormat(m_customFormat, m_customFormatSettings);
        m_pCurrentFormatButton->setChecked(false);
        m_pCurrentFormatButton = d->m_pFormatCustom;
        // Checking this button makes the exclusive group release the one that was checked before.
        d->m_pFormatCustom->setChecked(true);
        // The settings store the original format under one value, while the panel keeps its
        // display name in m_customFormat. OnImageFormat converts the name back before it writes.
        if (m_customFormat == S::GetOriginalFormat())
            m_customFormat = S::GetOriginalFormatName();
        d->m_pFormatCustom->SetFullText(KTOutputFormatEditDialog::GetCompressionDesc(m_customFormat, m_customFormatSettings));
    } else {
        if (m_pSettings) {
            // The old object has to be unlinked while m_pSettings still points to it, since
            // ConnectSettings works on that member.
            disconnect(m_pSettings, &QObject::destroyed, this, &VLBatchFSSettings::OnSettingsDestroyed);
            ConnectSettings(false);
        }
        m_pSettings = settings;
        if (m_pSettings) {
            QString format;
            QByteArray options;
            // The format is checked and replaced before the signals are connected, so this write
            // does not run SyncSettings. The single call at the end shows the result.
            m_pSettings->GetFormat(format, options);
            if (format == S::GetOriginalFormat()) {
                // A new batch starts with JPEG.
                const KTOutputFormatEditDialog dialog;
                m_pSettings->SetFormat(QStringLiteral("JPG"), dialog.GetCompressionSettings(QStringLiteral("JPG")));
            }
            // The panel must learn of the destruction of an object it does not own, or m_pSettings
            // would be left dangling.
            connect(m_pSettings, &QObject::destroyed, this, &VLBatchFSSettings::OnSettingsDestroyed);
            ConnectSettings(true);
        }
    }
    SetControlsEnabled(m_pSettings != nullptr);
    SyncSettings();
    emit TransformationSettingsChanged();
}

// Forbids or allows the original format as an output format. Allowing it sets the flag and changes
// no format; forbidding it also replaces the format where it is in use. The flag is kept even
// without settings, because OnImageFormat reads it later.
void VLBatchFSSettings::DisableOriginalFormat(bool disable)
{
    m_bOriginalFormatAllowed = !disable;
    if (!disable || !m_pSettings)
        return;
    // The remembered custom format is replaced first, because it is the value written to the
    // settings below if they still hold the original format.
    if (m_customFormat == S::GetOriginalFormatName()) {
        m_customFormat = PanelTr("JPG");
        const KTOutputFormatEditDialog dialog;
        m_customFormatSettings = dialog.GetCompressionSettings(QStringLiteral("JPG"));
        d->m_pFormatCustom->SetFullText(KTOutputFormatEditDialog::GetCompressionDesc(m_customFormat, m_customFormatSettings));
    }
    QString format;
    QByteArray options;
    m_pSettings->GetFormat(format, options);
    if (format == S::GetOriginalFormat())
        m_pSettings->SetFormat(m_customFormat, m_customFormatSettings);
}

S::Crop VLBatchFSSettings::GetCropSettings() const
{
    // While the crop dialog is open its unsaved values are returned. The dialog's DataChanged is
    // passed on as CropSettingsChanged, so a receiver that calls this method can follow the edit
    // before it is accepted.
    if (m_pCropDialog)
        return m_pCropDialog->GetCrop();
    return m_pSettings ? m_pSettings->GetCropSettings() : S::Crop();
}

S::ImageSize VLBatchFSSettings::GetImageSizeSettings() const
{
    return m_pSettings ? m_pSettings->GetImageSizeSettings() : S::ImageSize();
}

S::Transformation VLBatchFSSettings::GetTransformationSettings() const
{
    // Works as in GetCropSettings: the open dialog comes before the stored settings, and defaults
    // stand in when there are neither.
    if (m_pTransformationDialog)
        return m_pTransformationDialog->GetTransformation();
    return m_pSettings ? m_pSettings->GetTransformationSettings() : S::Transformation();
}

void VLBatchFSSettings::SetControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*> {
             d->m_pImageSize, d->m_pCrop16_9, d->m_pCrop5_7, d->m_pCrop4_3, d->m_pCrop1_1, d->m_pCropCustom,
             d->m_pFormatJPG, d->m_pFormatPNG, d->m_pFormatTIFF, d->m_pFormatCustom, d->m_pOutputFolder,
             d->m_pFolderStructure, d->m_pNaming, d->m_pTransformation, d->m_pAdvanced })
        w->setEnabled(enabled);
}

// Builds the label of the custom crop button from the stored crop. A size of 10 by 15 aligned
// right and top gives "10 x 15 RT"; an axis with neither edge flag is shown as C.
void VLBatchFSSettings::UpdateCustomCropText()
{
    const S::Crop crop = m_pSettings ? m_pSettings->GetCropSettings() : S::Crop();
    const QString horizontal = (crop.alignment & Qt::AlignLeft)    ? PanelTr("L")
                               : (crop.alignment & Qt::AlignRight) ? PanelTr("R")
                                                                   : PanelTr("C");
    const QString vertical = (crop.alignment & Qt::AlignTop)      ? PanelTr("T")
                             : (crop.alignment & Qt::AlignBottom) ? PanelTr("B")
                                                                  : PanelTr("C");
    m_customCropText = PanelTr("%3 x %4 %1%2")
                           .arg(horizontal, vertical, QString::number(crop.size.width()),
                                QString::number(crop.size.height()));
    d->m_pCropCustom->setText(m_customCropText);
}

void VLBatchFSSettings::SyncSettings()
{
    // Without settings the links become empty with the tool tip "Not set", and the remembered
    // custom format and crop text go back to their defaults, so nothing of the previous object
    // stays visible.
    if (!m_pSettings) {
        for (KTLinkLabel* link : { d->m_pImageSize, d->m_pOutputFolder, d->m_pFolderStructure, d->m_pNaming,
                                   d->m_pTransformation, d->m_pAdvanced }) {
            link->SetText(QString());
            link->setToolTip(PanelTr("Not set"));
        }
        m_customFormat = S::GetOriginalFormatName();
        m_customFormatSettings.clear();
        d->m_pFormatCustom->SetFullText(KTOutputFormatEditDialog::GetCompressionDesc(m_customFormat, m_customFormatSettings));
        m_customCropText = PanelTr("Custom");
        d->m_pCropCustom->setText(m_customCropText);
        return;
    }
    const S::ImageSize size = m_pSettings->GetImageSizeSettings();
    PanelShow(d->m_pImageSize, PanelImageSizeText(size.restriction, size.size, size.unit, size.side));
    // This button shows the custom format remembered by the panel, even while one of the fixed
    // formats is the one in use.
    d->m_pFormatCustom->SetFullText(KTOutputFormatEditDialog::GetCompressionDesc(m_customFormat, m_customFormatSettings));
    const QString path = m_pSettings->GetPath();
    PanelShow(d->m_pOutputFolder, path.isEmpty() ? PanelTr("No folder") : QDir::toNativeSeparators(path));
    const int structure = m_pSettings->GetFolderStructure();
    // A value other than these two leaves the link text unchanged.
    if (structure == S::UseFromInput)
        PanelShow(d->m_pFolderStructure, PanelTr("Use from input"));
    else if (structure == S::OneFolder)
        PanelShow(d->m_pFolderStructure, PanelTr("Put all files in one folder"));
    // The array must run from prefix to suffix, because PanelNamingText joins the parts in array
    // order.
    const S::NamingTemplate types[3] = { m_pSettings->GetNamingTemplate(S::Prefix),
                                         m_pSettings->GetNamingTemplate(S::Middle),
                                         m_pSettings->GetNamingTemplate(S::Suffix) };
    PanelShow(d->m_pNaming, PanelNamingText(types));
    const S::Transformation t = m_pSettings->GetTransformationSettings();
    // An angle of 90 with a shadow reads "Angle: 90º with shadow". When the state is off, the
    // angle and shadow are ignored.
    if (t.state) {
        QString text = PanelTr("Angle: %1%2").arg(t.angle).arg(QChar(0x00BA));
        if (t.shadowEnabled)
            text += PanelTr(" with shadow");
        PanelShow(d->m_pTransformation, text);
    } else {
        PanelShow(d->m_pTransformation, PanelTr("No transformation"));
    }
    d->m_pCropCustom->setText(m_customCropText);
    PanelShow(d->m_pAdvanced, PanelProfileText(m_pSettings->GetICCProfile()));
}

void VLBatchFSSettings::OnImageSize()
{
    if (!m_pSettings)
        return;
    KTOutputImageSizeDialog dialog(this);
    dialog.SetImageSize(m_pSettings->GetImageSizeSettings());
    // Exec returns 1 when the dialog is accepted. Any other result leaves the settings and the
    // text alone.
    if (dialog.Exec(true) != 1)
        return;
    // The link text is set directly below, so the full sync is held off for this write. The
    // connect that follows is essential, as later changes from elsewhere would otherwise not be
    // shown.
    disconnect(m_pSettings, &S::RestrictionChanged, this, &VLBatchFSSettings::SyncSettings);
    m_pSettings->SetImageSizeSettings(dialog.GetImageSize());
    PanelShow(d->m_pImageSize, PanelImageSizeText(dialog.GetRestriction(), dialog.GetSize(), dialog.GetUnit(), dialog.GetSide()));
    connect(m_pSettings, &S::RestrictionChanged, this, &VLBatchFSSettings::SyncSettings);
    emit ImageSizeSettingsChanged();
}

// The button has already flipped when clicked arrives, so isChecked() is the new state. Clicking
// 4:3 while 16:9 is on leaves just 4:3 checked and stores Ratio4x3; clicking 4:3 again stores
// NoCrop. Only the type is changed, so the size and alignment of a custom crop are kept.
void VLBatchFSSettings::OnCropPresetChanged(QToolButton* pBtn, KTBatchOutputSettings::CropType cropType)
{
    if (!m_pSettings)
        return;
    S::Crop crop = m_pSettings->GetCropSettings();
    if (pBtn->isChecked()) {
        for (QToolButton* b : d->CropButtons())
            b->setChecked(false);
        pBtn->setChecked(true);
        crop.type = cropType;
    } else {
        crop.type = S::NoCrop;
    }
    m_pSettings->SetCropSettings(crop);
    emit CropSettingsChanged();
}

void VLBatchFSSettings::OnImageCrop()
{
    if (!m_pSettings)
        return;
    // The click has just switched the custom crop off, so no dialog is needed.
    if (!d->m_pCropCustom->isChecked()) {
        S::Crop crop = m_pSettings->GetCropSettings();
        crop.type = S::NoCrop;
        m_pSettings->SetCropSettings(crop);
    } else {
        // Remembers the ratio that was in use, so that cancelling the dialog can bring it back.
        QToolButton* remembered = nullptr;
        S::CropType rememberedType = S::NoCrop;
        for (const S::CropType type : { S::Ratio16x9, S::Ratio5x7, S::Ratio4x3, S::Ratio1x1 }) {
            QToolButton* button = d->RatioButton(type);
            if (button->isChecked()) {
                remembered = button;
                rememberedType = type;
                button->setChecked(false);
            }
        }
        KTBatchOutputCropDialog dialog(this);
        // From here to the reset below, GetCropSettings answers from this dialog. The signal is
        // connected before SetCrop, so changes caused by loading the values can be passed on as
        // well.
        m_pCropDialog = &dialog;
        connect(&dialog, &KTBatchOutputCropDialog::DataChanged, this, &VLBatchFSSettings::CropSettingsChanged);
        dialog.SetCrop(m_pSettings->GetCropSettings());
        const bool accepted = dialog.Exec(true) == 1;
        // The dialog is a local object, so the pointer must be cleared before it goes out of
        // scope. Clearing it here also makes the signals sent below refer to the stored settings.
        m_pCropDialog = nullptr;
        if (accepted) {
            m_pSettings->SetCropSettings(dialog.GetCrop());
            UpdateCustomCropText();
        } else {
            d->m_pCropCustom->setChecked(false);
            if (remembered) {
                // The button must be checked before the call, because OnCropPresetChanged takes an
                // unchecked button as a request for no crop. That call emits CropSettingsChanged
                // too, so receivers get the signal twice on this path.
                remembered->setChecked(true);
                OnCropPresetChanged(remembered, rememberedType);
            } else {
                S::Crop crop = m_pSettings->GetCropSettings();
                crop.type = S::NoCrop;
                m_pSettings->SetCropSettings(crop);
            }
        }
    }
    emit CropSettingsChanged();
}

void VLBatchFSSettings::OnOutputTransformation()
{
    if (!m_pSettings)
        return;
    KTOutputTransformationDialog dialog(this);
    m_pTransformationDialog = &dialog;
    // Passes changes on while the dialog is open; receivers get the unsaved values through
    // GetTransformationSettings.
    connect(&dialog, &KTOutputTransformationDialog::DataChanged, this,
            &VLBatchFSSettings::TransformationSettingsChanged);
    dialog.SetTransformation(m_pSettings->GetTransformationSettings());
    const bool accepted = dialog.Exec(true) == 1;
    m_pTransformationDialog = nullptr;
    // The settings object can be destroyed while the dialog runs its event loop.
    // OnSettingsDestroyed then clears m_pSettings, which is why it is tested again.
    if (accepted && m_pSettings)
        m_pSettings->SetTransformationSettings(dialog.GetTransformation());
    // Sent after a cancel too, so that receivers which followed the unsaved values return to the
    // stored ones.
    emit TransformationSettingsChanged();
}

void VLBatchFSSettings::OnImageFormatChanged(QToolButton* pBtn, QString format)
{
    if (!m_pSettings)
        return;
    KTOutputFormatEditDialog dialog(this);
    // The dialog starts with the compression settings it supplies for this format, not with those
    // stored in the settings object.
    dialog.SetFormat(format, dialog.GetCompressionSettings(format));
    dialog.SetFormatsVisibility(false);
    if (dialog.Exec(true) == 1) {
        disconnect(m_pSettings, &S::FormatChanged, this, &VLBatchFSSettings::SyncSettings);
        m_pSettings->SetFormat(dialog.GetFormat(), dialog.GetCompressionSettings());
        connect(m_pSettings, &S::FormatChanged, this, &VLBatchFSSettings::SyncSettings);
        // The button is remembered after acceptance, so that m_pCurrentFormatButton stays the one
        // to return to until then.
        m_pCurrentFormatButton = pBtn;
    } else {
        // The click has already moved the check mark to the new button. Checking the former one
        // makes the exclusive group move it back.
        m_pCurrentFormatButton->setChecked(true);
    }
}

void VLBatchFSSettings::OnImageFormat()
{
    if (!m_pSettings)
        return;
    KTOutputFormatEditDialog dialog(this);
    QString start = m_customFormat;
    // "Other" is a label shown before a custom format has been chosen, not a format the dialog
    // could start with. It is replaced by the original format if that is allowed, and by BMP if
    // not.
    const bool placeholder = start == PanelTr("Other");
    if (m_bOriginalFormatAllowed) {
        if (placeholder)
            start = S::GetOriginalFormatName();
    } else {
        dialog.RemoveOriginalFormat();
        if (placeholder)
            start = QStringLiteral("BMP");
    }
    dialog.SetFormat(start, dialog.GetCompressionSettings(start));
    if (dialog.Exec(true) == 1) {
        m_customFormat = dialog.GetFormat();
        m_customFormatSettings = dialog.GetCompressionSettings();
        disconnect(m_pSettings, &S::FormatChanged, this, &VLBatchFSSettings::SyncSettings);
        // Turns the display name of the original format back into the value that the settings
        // store.
        m_pSettings->SetFormat(m_customFormat == S::GetOriginalFormatName() ? S::GetOriginalFormat() : m_customFormat,
                               m_customFormatSettings);
        connect(m_pSettings, &S::FormatChanged, this, &VLBatchFSSettings::SyncSettings);
        d->m_pFormatCustom->SetFullText(KTOutputFormatEditDialog::GetCompressionDesc(m_customFormat, m_customFormatSettings));
        m_pCurrentFormatButton = d->m_pFormatCustom;
    } else if (m_pCurrentFormatButton != d->m_pFormatCustom) {
        m_pCurrentFormatButton->setChecked(true);
    }
}

void VLBatchFSSettings::OnOutputFolder()
{
    if (!m_pSettings)
        return;
    const QString path = m_pSettings->GetPath();
    // Starts in the folder that contains the current output folder: for /photos/out the picker
    // opens in /photos. With no path set, the location remembered by the application is used.
    const QString start = path.isEmpty() ? VLApplication::GetBatchPathOutput() : QFileInfo(path).absolutePath();
    const QString folder = VLFileDialog::GetExistingDirectory(PanelTr("Select output folder"), start);
    // An empty result means that the picker was cancelled.
    if (folder.isEmpty())
        return;
    // Remembers the parent of the chosen folder as the starting point for the next choice.
    VLApplication::SetBatchPathOutput(QFileInfo(folder).absolutePath());
    disconnect(m_pSettings, &S::PathChanged, this, &VLBatchFSSettings::SyncSettings);
    m_pSettings->SetPath(folder);
    PanelShow(d->m_pOutputFolder, QDir::toNativeSeparators(folder));
    connect(m_pSettings, &S::PathChanged, this, &VLBatchFSSettings::SyncSettings);
}

void VLBatchFSSettings::OnFolderStructure()
{
    if (!m_pSettings)
        return;
    QMenu menu(d->m_pFolderStructure);
    QAction* fromInput = menu.addAction(PanelTr("Use from input"));
    QAction* oneFolder = menu.addAction(PanelTr("Put all files in one folder"));
    QAction* chosen = menu.exec(d->m_pFolderStructure->mapToGlobal(QPoint(0, 0)));
    // Closing the menu without a choice gives a null action. The settings are tested again because
    // they can be destroyed while the menu is open.
    if (chosen && m_pSettings) {
        disconnect(m_pSettings, &S::FolderStructureChanged, this, &VLBatchFSSettings::SyncSettings);
        m_pSettings->SetFolderStructure(chosen == fromInput ? S::UseFromInput : S::OneFolder);
        connect(m_pSettings, &S::FolderStructureChanged, this, &VLBatchFSSettings::SyncSettings);
        d->m_pFolderStructure->SetText(chosen == oneFolder ? oneFolder->text() : fromInput->text());
    }
    d->m_pFolderStructure->setToolTip(d->m_pFolderStructure->GetText());
}

void VLBatchFSSettings::OnNaming()
{
    if (!m_pSettings)
        return;
    KTFileNamingDialog dialog(this);
    QString format;
    QByteArray options;
    m_pSettings->GetFormat(format, options);
    dialog.SetFormat(format);
    // Loads the stored values of all three parts, including those their current template does not
    // use, so they are at hand if the user switches the template in the dialog.
    for (const S::NamingPart part : { S::Prefix, S::Middle, S::Suffix }) {
        dialog.SetType(part, m_pSettings->GetNamingTemplate(part));
        dialog.SetCustomString(part, m_pSettings->GetCustomTemplate(part));
        dialog.SetStartNumber(part, m_pSettings->GetStartNumber(part));
        dialog.SetDigitsCount(part, m_pSettings->GetDigitsCount(part));
    }
    dialog.SetPrefixSeparator(m_pSettings->GetPrefixSeparator());
    dialog.SetSuffixSeparator(m_pSettings->GetSuffixSeparator());
    if (dialog.Exec(true) != 1 || !m_pSettings)
        return;
    disconnect(m_pSettings, &S::NamingChanged, this, &VLBatchFSSettings::SyncSettings);
    S::NamingTemplate types[3];
    for (const S::NamingPart part : { S::Prefix, S::Middle, S::Suffix }) {
        // The part serves as the array index, so Prefix, Middle and Suffix have to keep the values
        // 0 to 2 in the order in which they are shown.
        types[part] = dialog.GetType(part);
        m_pSettings->SetNamingTemplate(part, types[part]);
        // Writes just the values that the chosen template uses. A part changed from a number to
        // another template keeps its old start number and digit count in the settings.
        if (types[part] == S::Number) {
            m_pSettings->SetStartNumber(part, dialog.GetStartNumber(part));
            m_pSettings->SetDigitsCount(part, dialog.GetDigitsCount(part));
        } else if (types[part] == S::Custom) {
            m_pSettings->SetCustomTemplate(part, dialog.GetCustomString(part));
        }
    }
    PanelShow(d->m_pNaming, PanelNamingText(types));
    connect(m_pSettings, &S::NamingChanged, this, &VLBatchFSSettings::SyncSettings);
    // The separators have change signals of their own, which were not cut, so these writes can run
    // a full sync. It finds the new templates already stored.
    m_pSettings->SetPrefixSeparator(dialog.GetPrefixSeparator());
    m_pSettings->SetSuffixSeparator(dialog.GetSuffixSeparator());
}

void VLBatchFSSettings::OnAdvanced()
{
    if (!m_pSettings)
        return;
    QByteArray profile = m_pSettings->GetICCProfile();
    // With no profile stored, the dialog starts from the working profile. That profile reaches the
    // settings only if the dialog is accepted.
    if (profile.isEmpty())
        profile = KTBatchAdvancedOutputDialog::GetWorkingICCProfile();
    KTBatchAdvancedOutputDialog dialog(profile, this);
    if (dialog.Exec(true) != 1 || !m_pSettings)
        return;
    const QByteArray chosen = dialog.GetICCProfile();
    disconnect(m_pSettings, &S::AdvancedSettingsChanged, this, &VLBatchFSSettings::SyncSettings);
    m_pSettings->SetICCProfile(chosen);
    connect(m_pSettings, &S::AdvancedSettingsChanged, this, &VLBatchFSSettings::SyncSettings);
    PanelShow(d->m_pAdvanced, PanelProfileText(chosen));
}

// Runs while the settings object is being destroyed, so it must not call that object. Clearing the
// pointer first makes SyncSettings take its branch for missing settings, and Qt drops the signal
// links itself.
void VLBatchFSSettings::OnSettingsDestroyed()
{
    m_pSettings = nullptr;
    SetControlsEnabled(false);
    SyncSettings();
}
