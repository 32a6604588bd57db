/*
 * Runs the text tool's options bar: font, size, style, color, warp, alignment and commit buttons,
 * plus a separate settings popup whose signals and values it passes through. Font, size, style and
 * anti-aliasing live in the widgets, where the getters read them, while color and deformation are
 * members. The bar and the popup each have an alignment group with ids 1 to 3, and reports are cut
 * at set moments to stop echoes. The color and warp dialogs preview live and put the starting
 * value back unless accepted. An event filter ties the popup's visibility to its button.
 */
#include "VLTextToolbar.h"

#include "VLFontFamilyList.h"
#include "VLOptionBarForm.h"
#include "VLTextSettingsMenuWidget.h"
#include "VLWarpTextDialog.h"

#include <KTCommonComboBox.h>
#include <KTMdiArea.h>
#include <KTResource.h>
#include <TextParagraphParams.h>
#include <VLColorDialog.h>
#include <VLIconHelper.h>

#include <QButtonGroup>
#include <QCursor>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QRegExpValidator>

namespace {

const char kTextBarContext[] = "TextToolbar";
// Whole numbers from 1 to 300 without leading zeros: the alternatives cover 300, 100 to 299, 10 to
// 99 and 1 to 9. The size field's validator and OnSizeTextChanged share it, so both accept the
// same sizes.
const char kTextSizeExpression[] = "([3][0]{2})|([1-2]\\d{2})|([1-9]\\d{1})|([1-9])";

QToolButton* TextStyleButton(QWidget* parent, const char* name, const char* text, const char* toolTip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setCheckable(true);
    button->setText(QLatin1String(text));
    button->setToolTip(QCoreApplication::translate(kTextBarContext, toolTip));
    return button;
}

QToolButton* TextAlignmentButton(QWidget* parent, const char* name, const char* picture)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setCheckable(true);
    button->setText(QStringLiteral("..."));
    button->setIcon(VLIconHelper::DisabledIcon(QPixmap(QLatin1String(picture))));
    return button;
}

QColor ThemeColor(KTResource::ConstRole role)
{
    const QVariant value = KTResource::GetData(role);
    if (value.canConvert<QColor>())
        return value.value<QColor>();
    return QColor();
}

} // namespace

void VLTextToolbar::BuildForm()
{
    using namespace VLOptionBarForm;
    QGridLayout* grid = BeginBar(this, "TextToolbar", kTextBarContext, "Text toolbar", QSize(855, 40));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumHeight(24);
    QHBoxLayout* row = InnerRow(grid);

    m_pPicture = Picture(this, QStringLiteral("theme:tool-bar-text.png"));
    fontCombo = new QComboBox(this);
    fontCombo->setObjectName(QStringLiteral("fontCombo"));
    fontCombo->setFocusPolicy(Qt::NoFocus);
    fontCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fontCombo->setMaxVisibleItems(25);
    fontCombo->setToolTip(QCoreApplication::translate(kTextBarContext, "Font family"));
    m_pBold = TextStyleButton(this, "m_pBold", "B", "Bold");
    // A copy of the button's font is changed and set back, so family and size stay. On Qt's scale,
    // weight 50 is normal and 75 is bold.
    QFont bold = m_pBold->font();
    bold.setWeight(75);
    m_pBold->setFont(bold);
    m_pItalic = TextStyleButton(this, "m_pItalic", "I", "Italic");
    QFont italic = m_pItalic->font();
    italic.setItalic(true);
    italic.setWeight(50);
    m_pItalic->setFont(italic);
    m_pUnderline = TextStyleButton(this, "m_pUnderline", "U", "Underline");
    QFont underline = m_pUnderline->font();
    underline.setWeight(75);
    underline.setUnderline(true);
    m_pUnderline->setFont(underline);
    m_pFontSize = new KTCommonComboBox(this);
    m_pFontSize->setObjectName(QStringLiteral("m_pFontSize"));
    m_pFontSize->setMinimumSize(70, 24);
    m_pFontSize->setMaximumHeight(24);
    m_pFontSize->setFocusPolicy(Qt::NoFocus);
    // Editable is required: the constructor works on the line edit, which exists only in this
    // mode.
    m_pFontSize->setEditable(true);
    m_pFontSize->setInsertPolicy(QComboBox::InsertAtBottom);
    // No inline completion: typing "3" must report 3, not the preset 30.
    m_pFontSize->setCompleter(nullptr);
    m_pFontSize->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_pFontSize->setToolTip(QCoreApplication::translate(kTextBarContext, "Font size"));
    m_pAliasing = new QCheckBox(QCoreApplication::translate(kTextBarContext, "Anti-aliasing"), this);
    m_pAliasing->setObjectName(QStringLiteral("m_pAliasing"));
    m_pAliasing->setFocusPolicy(Qt::NoFocus);
    m_pAliasing->setLayoutDirection(Qt::LeftToRight);
    m_pColor = new QToolButton(this);
    m_pColor->setObjectName(QStringLiteral("m_pColor"));
    m_pColor->setFixedSize(24, 24);
    m_pColor->setToolTip(QCoreApplication::translate(kTextBarContext, "Color"));
    m_pWarp = IconButton(this, "m_pWarp", "theme:text_warp.png", kTextBarContext, "Warp text");
    m_pToolButtonSettingsMenu = IconButton(this, "m_pToolButtonSettingsMenu", "theme:text_settings.png",
                                           kTextBarContext, nullptr);
    m_pToolButtonSettingsMenu->setCheckable(true);
    m_pLeftAlignedTextToolButton =
        TextAlignmentButton(this, "m_pLeftAlignedTextToolButton", "theme:text_align_left.png");
    m_pCenterAlignedTextToolButton =
        TextAlignmentButton(this, "m_pCenterAlignedTextToolButton", "theme:text_align_center.png");
    m_pRightAlignedTextToolButton =
        TextAlignmentButton(this, "m_pRightAlignedTextToolButton", "theme:text_align_right.png");
    m_pCommit = IconButton(this, "m_pCommit", "theme:commit_btn1.png", kTextBarContext, "Apply changes");
    m_pCancel = IconButton(this, "m_pCancel", "theme:cancel_btn1.png", kTextBarContext, "Cancel changes");

    row->addWidget(m_pPicture);
    // Every item from the first separator on is followed by a gap.
    for (QWidget* item : std::initializer_list<QWidget*>{
             Separator(this, "frame_4"), fontCombo, m_pBold, m_pItalic, m_pUnderline, m_pFontSize, m_pAliasing,
             Separator(this, "frame_5"), m_pColor, m_pWarp, m_pToolButtonSettingsMenu,
             Separator(this, "m_pEditSectionBegin"), m_pLeftAlignedTextToolButton, m_pCenterAlignedTextToolButton,
             m_pRightAlignedTextToolButton, Separator(this, "frame"), m_pCommit, m_pCancel}) {
        row->addWidget(item);
        row->addItem(Gap());
    }
    row->addItem(ExpandingGap());
}

VLTextToolbar::VLTextToolbar(QWidget* parent) : QWidget(parent)
{
    // Created without a parent, as a window of its own, so the destructor has to delete it.
    m_pSettingsMenu = new VLTextSettingsMenuWidget(nullptr);
    BuildForm();

    QLineEdit* sizeEdit = m_pFontSize->lineEdit();
    sizeEdit->setValidator(new QRegExpValidator(QRegExp(QLatin1String(kTextSizeExpression), Qt::CaseSensitive), this));
    sizeEdit->setFocusPolicy(Qt::ClickFocus);
    m_pFontSize->installEventFilter(this);
    // Filled before textChanged is connected, so the first preset, 10, becomes current without a
    // FontSizeChanged.
    LoadSizes();

    PaintSwatch(m_color);

    ConnectStyleButtons(true);
    connect(m_pColor, &QToolButton::clicked, this, &VLTextToolbar::OnColor);
    connect(m_pWarp, &QToolButton::clicked, this, &VLTextToolbar::OnWarp);
    connect(m_pCommit, &QToolButton::clicked, this, &VLTextToolbar::Commit);
    connect(m_pCancel, &QToolButton::clicked, this, &VLTextToolbar::Cancel);

    SetFontListSampleText(QStringLiteral("Lorem Ipsum"));
    SetFontListTypeIcons(QImage(QStringLiteral("theme:truetype_icon_16.png")),
                         QImage(QStringLiteral("theme:opentype_icon_16.png")));
    SetFontListColors(ThemeColor(KTResource::PopupItemAreaBackground), ThemeColor(KTResource::PopupItemAreaTopItemColor),
                      ThemeColor(KTResource::PopupItemAreaBackgroundHovered),
                      ThemeColor(KTResource::PopupItemAreaHoveredTopItemColor),
                      ThemeColor(KTResource::PopupItemAreaBorder));
    // Likewise filled before currentTextChanged is connected, and after the list's sample text,
    // icons and colors are set.
    FillFontFamilyCombo(fontCombo);
    fontCombo->setMaxVisibleItems(25);
    connect(fontCombo, &QComboBox::currentTextChanged, this, &VLTextToolbar::FontFamilyChanged);

    connect(m_pToolButtonSettingsMenu, &QToolButton::toggled, this, &VLTextToolbar::OnShowSettingsMenu);

    VLTextSettingsMenuWidget* menu = m_pSettingsMenu;
    connect(menu, &VLTextSettingsMenuWidget::LineSpacingChanged, this, &VLTextToolbar::LineSpacingChanged);
    connect(menu, &VLTextSettingsMenuWidget::LetterSpacingChanged, this, &VLTextToolbar::LetterSpacingChanged);
    connect(menu, &VLTextSettingsMenuWidget::HorizontalStretchChanged, this, &VLTextToolbar::HorizontalStretchChanged);
    connect(menu, &VLTextSettingsMenuWidget::VerticalStretchChanged, this, &VLTextToolbar::VerticalStretchChanged);
    connect(menu, &VLTextSettingsMenuWidget::LeftIndentChanged, this, &VLTextToolbar::LeftIndentChanged);
    connect(menu, &VLTextSettingsMenuWidget::RightIndentChanged, this, &VLTextToolbar::RightIndentChanged);
    connect(menu, &VLTextSettingsMenuWidget::FirstLineLeftIndentChanged, this,
            &VLTextToolbar::FirstLineLeftIndentChanged);
    connect(menu, &VLTextSettingsMenuWidget::SpaceBeforeParagraphChanged, this,
            &VLTextToolbar::SpaceBeforeParagraphChanged);
    connect(menu, &VLTextSettingsMenuWidget::SpaceAfterParagraphChanged, this,
            &VLTextToolbar::SpaceAfterParagraphChanged);
    // A choice in the popup only checks the bar's button; the bar's own group then reports it.
    // m_pAlignment is created further down, and the lambda reads it when the signal arrives.
    connect(menu, &VLTextSettingsMenuWidget::AlignmentModeChanged, this, [this](int id) {
        if (QAbstractButton* button = m_pAlignment->button(id))
            button->setChecked(true);
    });
    // Here the popup merely shows the alignment of the current paragraphs, so the bar's report is
    // cut while its button follows. An id without a button, such as -1 for mixed alignments,
    // leaves the bar's buttons as they are.
    connect(menu, &VLTextSettingsMenuWidget::AlignmentModeChangedForOnlyCheck, this, [this](int id) {
        ConnectAlignmentReport(false);
        if (QAbstractButton* button = m_pAlignment->button(id))
            button->setChecked(true);
        ConnectAlignmentReport(true);
    });

    connect(m_pFontSize, qOverload<int>(&QComboBox::activated), this, &VLTextToolbar::ReturnFocus);
    connect(sizeEdit, &QLineEdit::editingFinished, this, &VLTextToolbar::ReturnFocus);
    connect(sizeEdit, &QLineEdit::textChanged, this, &VLTextToolbar::OnSizeTextChanged);
    connect(sizeEdit, &QLineEdit::editingFinished, this, &VLTextToolbar::OnSizeEditFinished);

    m_pAlignment = new QButtonGroup(this);
    m_pAlignment->setExclusive(true);
    m_pAlignment->addButton(m_pLeftAlignedTextToolButton, 1);
    m_pAlignment->addButton(m_pCenterAlignedTextToolButton, 2);
    m_pAlignment->addButton(m_pRightAlignedTextToolButton, 3);
    ConnectAlignmentReport(true);
    // Unlike the report above, this link stays in place during silent updates, so the popup
    // follows the bar then too. Being tied to m_pSettingsMenu, it ends with the popup.
    connect(m_pAlignment, &QButtonGroup::idToggled, m_pSettingsMenu,
            [menu](int id, bool) { menu->OnAligmentToggled(id); });
}

VLTextToolbar::~VLTextToolbar()
{
    // The fields go after this body, in the widget base's teardown, and a
    // size field with focus still reports its edit then: none of their news
    // reaches a bar whose own part is gone.
    for (QObject* child : findChildren<QObject*>()) {
        disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
    // The popup is not a child of the bar, so the loop above did not reach its filter.
    m_pSettingsMenu->removeEventFilter(this);
    delete m_pSettingsMenu;
    m_pSettingsMenu = nullptr;
}

// Cuts and, on true, rebuilds the three style links, letting SetFontStyle change several buttons
// without a signal for each.
void VLTextToolbar::ConnectStyleButtons(bool connectThem)
{
    for (const QMetaObject::Connection& link : qAsConst(m_styleLinks))
        disconnect(link);
    m_styleLinks.clear();
    if (!connectThem)
        return;
    m_styleLinks << connect(m_pBold, &QToolButton::toggled, this, &VLTextToolbar::OnBold)
                 << connect(m_pItalic, &QToolButton::toggled, this, &VLTextToolbar::OnItalic)
                 << connect(m_pUnderline, &QToolButton::toggled, this, &VLTextToolbar::OnUnderline);
}

// The old link is dropped before a new one is made, so repeated calls with true still give one
// report per toggle. On the first call m_alignmentReport is empty and disconnect simply returns
// false.
void VLTextToolbar::ConnectAlignmentReport(bool connectThem)
{
    disconnect(m_alignmentReport);
    if (connectThem)
        m_alignmentReport = connect(m_pAlignment, &QButtonGroup::idToggled, this,
                                    [this](int id, bool) { OnAlignmentModeChanged(id); });
}

void VLTextToolbar::LoadSizes()
{
    m_pFontSize->clear();
    int position = 0;
    // Each size is also stored as item data, by which OnSizeEditFinished finds the last preset,
    // 300.
    for (int size : {10, 20, 30, 50, 100, 150, 200, 250, 300})
        m_pFontSize->insertItem(position++, QIcon(), QString::number(size), size);
}

void VLTextToolbar::PaintSwatch(const QColor& color)
{
    QPixmap swatch(m_pColor->iconSize());
    swatch.fill(color);
    m_pColor->setIcon(QIcon(swatch));
}

QString VLTextToolbar::GetFontFamily() const
{
    return fontCombo->currentText();
}

int VLTextToolbar::GetFontSize() const
{
    return m_pFontSize->currentText().toInt();
}

// Packs the buttons into bits, 1 for bold, 2 for italic and 4 for underline, so bold with
// underline is 5. SetFontStyle unpacks the same bits.
int VLTextToolbar::GetFontStyle() const
{
    return (m_pBold->isChecked() ? 1 : 0) | (m_pItalic->isChecked() ? 2 : 0) | (m_pUnderline->isChecked() ? 4 : 0);
}

QColor VLTextToolbar::GetColor() const
{
    return m_color;
}

bool VLTextToolbar::IsAntialiasing() const
{
    return m_pAliasing->isChecked();
}

VLTextDeformation VLTextToolbar::GetDeformation() const
{
    return m_deformation;
}

void VLTextToolbar::SetDeformation(const VLTextDeformation& deformation)
{
    // Setting an equal value sends nothing, which also stops a listener that sets the value back
    // from looping.
    if (deformation == m_deformation)
        return;
    m_deformation = deformation;
    emit DeformationChanged();
}

int VLTextToolbar::GetLineSpacing() const
{
    return m_pSettingsMenu->GetLineSpacing();
}

int VLTextToolbar::GetLetterSpacing() const
{
    return m_pSettingsMenu->GetLetterSpacing();
}

int VLTextToolbar::GetHorizontalStretch() const
{
    return m_pSettingsMenu->GetHorizontalStretch();
}

int VLTextToolbar::GetVerticalStretch() const
{
    return m_pSettingsMenu->GetVerticalStretch();
}

TextParagraphParams VLTextToolbar::GetParagraphParams() const
{
    return m_pSettingsMenu->GetParagraphParams();
}

// The popup reports every set call, changed or not, so this one and the next three lead to a
// signal from the bar each time.
void VLTextToolbar::SetLineSpacing(int value)
{
    m_pSettingsMenu->SetLineSpacing(value);
}

void VLTextToolbar::SetLetterSpacing(int value)
{
    m_pSettingsMenu->SetLetterSpacing(value);
}

void VLTextToolbar::SetHorizontalStretch(int value)
{
    m_pSettingsMenu->SetHorizontalStretch(value);
}

void VLTextToolbar::SetVerticalStretch(int value)
{
    m_pSettingsMenu->SetVerticalStretch(value);
}

void VLTextToolbar::SetParagraphParams(QList<int>& paragraphs, QList<TextParagraphParams>& params)
{
    m_pSettingsMenu->SetParagraphParams(paragraphs, params);
}

void VLTextToolbar::SetFontFamily(QString family)
{
    const int index = fontCombo->findText(family, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        fontCombo->setCurrentIndex(index);
}

void VLTextToolbar::SetFontSize(int size)
{
    const QString text = QString::number(size);
    const int index = m_pFontSize->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A preset such as 30 is selected in the list; 35 is written into the line edit instead.
    // Either way the text change reaches OnSizeTextChanged, so a size within 1 to 300 that differs
    // from the shown text is reported.
    if (index >= 0)
        m_pFontSize->setCurrentIndex(index);
    else
        m_pFontSize->lineEdit()->setText(text);
}

void VLTextToolbar::SetFontStyle(int style)
{
    if (style == GetFontStyle())
        return;
    // Cut so that listeners get one report with the final style. From 0 to 3 the buttons would
    // otherwise send 1 and then 3.
    ConnectStyleButtons(false);
    m_pBold->setChecked(style & 1);
    m_pItalic->setChecked(style & 2);
    m_pUnderline->setChecked(style & 4);
    ConnectStyleButtons(true);
    emit FontStyleChanged(style);
}

void VLTextToolbar::SetColor(QColor color)
{
    // Painted before the comparison, so the swatch matches color even when nothing is reported.
    PaintSwatch(color);
    if (color == m_color)
        return;
    m_color = color;
    emit ColorChanged(m_color);
}

void VLTextToolbar::SetAntialiasing(bool on)
{
    m_pAliasing->setChecked(on);
}

void VLTextToolbar::SetCommitVisible(bool visible)
{
    m_pCommit->setVisible(visible);
}

void VLTextToolbar::SetCancelVisible(bool visible)
{
    m_pCancel->setVisible(visible);
}

void VLTextToolbar::SetWarpEnabled(bool enabled)
{
    m_pWarp->setEnabled(enabled);
}

// The bar's alignment buttons edit the same paragraph settings as the popup, so they are enabled
// together with its button.
void VLTextToolbar::SetTextSettingsMenuEnabled(bool enabled)
{
    m_pToolButtonSettingsMenu->setEnabled(enabled);
    m_pLeftAlignedTextToolButton->setEnabled(enabled);
    m_pCenterAlignedTextToolButton->setEnabled(enabled);
    m_pRightAlignedTextToolButton->setEnabled(enabled);
}

void VLTextToolbar::OnAlignmentModeChanged(int id)
{
    emit AlignmentModeChanged(id);
}

// Trims the sizes typed by the user, which InsertAtBottom puts after the presets, down to the
// newest one. With 300 at index 8 and 35 and 45 added, count is 11 and the loop runs 11 - 8 - 2 =
// 1 time, removing 35. Without typed sizes the bound is -1 and nothing goes.
void VLTextToolbar::OnSizeEditFinished()
{
    const int p = m_pFontSize->findData(300, Qt::UserRole, Qt::MatchExactly);
    if (p < 0)
        return;
    const int n = m_pFontSize->count();
    for (int i = 0; i < n - p - 2; ++i)
        m_pFontSize->removeItem(p + 1);
}

void VLTextToolbar::OnSizeTextChanged(QString text)
{
    static const QRegExp expression(QLatin1String(kTextSizeExpression), Qt::CaseSensitive);
    // An empty field or a 0 is not reported, but each valid step is: typing 150 into an empty
    // field sends 1, 15 and 150 in turn.
    if (expression.exactMatch(text))
        emit FontSizeChanged(text.toInt());
}

// Previews colors while the dialog is open: each change goes through SetColor and is reported at
// once. A result of 1 keeps the last one; any other result restores the starting color.
void VLTextToolbar::OnColor()
{
    const QColor start = m_color;
    VLColorDialog dialog(KTMdiArea::MainWindow());
    dialog.setWindowTitle(QCoreApplication::translate("VLTextToolbar", "Selecte a text color"));
    dialog.SetColor(start);
    connect(&dialog, &VLColorDialog::ColorChanged, this, &VLTextToolbar::SetColor);
    if (dialog.Exec() == 1)
        return;
    PaintSwatch(start);
    // Reported only if a preview had changed the color, so listeners undo it too.
    if (m_color != start) {
        m_color = start;
        emit ColorChanged(m_color);
    }
}

// Previews run through OnDeformationChanged and go out as DeformationCorrected; only an accepted,
// different result goes out as DeformationChanged.
void VLTextToolbar::OnWarp()
{
    const VLTextDeformation start = m_deformation;
    VLWarpTextDialog dialog(KTMdiArea::MainWindow());
    dialog.SetDeformation(m_deformation);
    // Connected after the dialog has been loaded, so loading it is not taken for a preview.
    connect(&dialog, &VLWarpTextDialog::DeformationChanged, this, &VLTextToolbar::OnDeformationChanged);
    if (dialog.Exec(true) == 1) {
        const VLTextDeformation chosen = dialog.GetDeformation();
        if (chosen != start) {
            // Listeners are taken back to the starting value first, so that DeformationChanged
            // marks one step from start to chosen instead of from the last preview.
            m_deformation = start;
            emit DeformationCorrected();
            m_deformation = chosen;
            emit DeformationChanged();
        }
        return;
    }
    if (m_deformation != start) {
        m_deformation = start;
        emit DeformationCorrected();
    }
}

void VLTextToolbar::OnDeformationChanged()
{
    if (auto* dialog = qobject_cast<VLWarpTextDialog*>(sender()))
        m_deformation = dialog->GetDeformation();
    emit DeformationCorrected();
}

// Reports the whole style mask, not just the bold bit; OnItalic and OnUnderline do the same.
void VLTextToolbar::OnBold()
{
    emit FontStyleChanged(GetFontStyle());
}

void VLTextToolbar::OnItalic()
{
    emit FontStyleChanged(GetFontStyle());
}

void VLTextToolbar::OnUnderline()
{
    emit FontStyleChanged(GetFontStyle());
}

void VLTextToolbar::OnShowSettingsMenu(bool checked)
{
    if (!m_pSettingsMenu)
        return;
    if (checked) {
        // Screen coordinates are needed because the popup is a window of its own; it opens one
        // pixel below the button, at its left edge.
        m_pSettingsMenu->move(m_pToolButtonSettingsMenu->mapToGlobal(
            QPoint(0, m_pToolButtonSettingsMenu->height() + 1)));
        m_pSettingsMenu->show();
        m_pSettingsMenu->setFocus(Qt::OtherFocusReason);
        m_pSettingsMenu->installEventFilter(this);
    } else {
        // The filter goes first, so this hide does not come back through eventFilter.
        m_pSettingsMenu->removeEventFilter(this);
        m_pSettingsMenu->hide();
    }
}

// Handles Escape in the size field and keeps the popup and its button in step. A popup hidden from
// elsewhere unchecks the button, whose toggle runs OnShowSettingsMenu with false; one that loses
// activation is hidden.
bool VLTextToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (qobject_cast<KTCommonComboBox*>(watched) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        emit ReturnFocus();
        return true;
    }
    if (watched == m_pSettingsMenu) {
        if (event->type() == QEvent::Hide && m_pToolButtonSettingsMenu->isChecked()) {
            m_pToolButtonSettingsMenu->setChecked(false);
        } else if (event->type() == QEvent::WindowDeactivate) {
            const QPoint cursor = m_pToolButtonSettingsMenu->mapFromGlobal(QCursor::pos());
            // A click on the checked button closes the popup itself; hiding
            // it here would open it again with the same click.
            if (!(m_pToolButtonSettingsMenu->rect().contains(cursor) && m_pToolButtonSettingsMenu->isChecked()))
                m_pSettingsMenu->hide();
        }
        // Popup events are only observed; the popup still handles them itself.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}
