/*
 * Shows character and paragraph settings of a text in a two-tab popup window and reports edits as
 * signals. Character boxes are connected for good and can be made to report on demand, while the
 * paragraph controls hang on links that ConnectParagraphUI cuts and restores, so that code can
 * fill them without the fill passing for a user edit. One set of controls may stand for several
 * paragraphs: differing values leave a box blank or no alignment button checked, and
 * GetParagraphParams skips blank boxes. Alignment travels as the button ids 1, 2 and 3.
 */
#include "VLTextSettingsMenuWidget.h"

#include <CustomSpinBox.h>
#include <KTTitleBar.h>
#include <TextParagraphParams.h>
#include <VLIconHelper.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char kTextSettingsContext[] = "VLTextSettingsMenuWidget";

QString TextSettingsTr(const char* text)
{
    return QCoreApplication::translate(kTextSettingsContext, text);
}

QLabel* TextSettingsPicture(QWidget* parent, const char* name, const char* picture, const char* toolTip)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedSize(24, 24);
    label->setPixmap(QPixmap(QLatin1String(picture)));
    label->setToolTip(TextSettingsTr(toolTip));
    return label;
}

QSpinBox* CharacterBox(QWidget* parent, const char* name, int minimum, int value, const char* suffix)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The range has to come before the value: a new QSpinBox allows 0 to 99, so a start value of
    // 100 would be cut to 99 if it were set first.
    box->setRange(minimum, 1000);
    box->setValue(value);
    if (suffix)
        box->setSuffix(QLatin1String(suffix));
    return box;
}

// Uses CustomSpinBox because paragraph values can be blank, which ShowCommon and
// GetParagraphParams test with isEmpty. The range is symmetric, so negative indents and spaces can
// be entered.
CustomSpinBox* ParagraphBox(QWidget* parent, const char* name)
{
    auto* box = new CustomSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setRange(-1296, 1296);
    return box;
}

QToolButton* AlignmentButton(QWidget* parent, const char* name, const char* picture, const char* toolTip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setToolTip(TextSettingsTr(toolTip));
    button->setIcon(VLIconHelper::DisabledIcon(QPixmap(QLatin1String(picture))));
    return button;
}

QFrame* SunkenLine(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A value of several paragraphs: blank where they differ.
void ShowCommon(CustomSpinBox* box, int value)
{
    // A blank box stays blank for the rest of the run. For 10, 20, 10 the second value clears the
    // box and the third is skipped, so a later match cannot hide the earlier difference.
    if (!box->isEmpty() && box->value() != value)
        box->clear();
}

} // namespace

// Creates the controls inside content, while the button group belongs to the widget itself. The
// group is left empty here; the constructor adds the buttons with their ids.
void VLTextSettingsMenuWidget::BuildForm(QWidget* content)
{
    if (content->objectName().isEmpty())
        content->setObjectName(QLatin1String(kTextSettingsContext));
    setWindowTitle(TextSettingsTr("Form"));
    resize(194, 198);
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* tabs = new QTabWidget(content);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    grid->addWidget(tabs, 0, 0);

    // Both pages start without a parent; addTab hands them to the tab widget, which then owns them
    // and their children.
    auto* character = new QWidget;
    character->setObjectName(QStringLiteral("tab"));
    auto* characterColumn = new QVBoxLayout(character);
    characterColumn->setObjectName(QStringLiteral("verticalLayout"));
    characterColumn->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* characterGrid = new QGridLayout;
    characterGrid->setObjectName(QStringLiteral("gridLayout_3"));
    m_pLineSpacing = CharacterBox(character, "m_pLineSpacing", 0, 0, nullptr);
    m_pLetterSpacing = CharacterBox(character, "m_pLetterSpacing", 0, 0, nullptr);
    m_pHStretch = CharacterBox(character, "m_pHStretch", -1000, 100, " %");
    m_pVStretch = CharacterBox(character, "m_pVStretch", -1000, 100, " %");
    characterGrid->addWidget(TextSettingsPicture(character, "m_pLineLabel", "theme:text_leading.png", "Leading"), 0, 0);
    characterGrid->addWidget(m_pLineSpacing, 0, 1);
    characterGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2, 2, 1);
    characterGrid->addWidget(
        TextSettingsPicture(character, "m_pLetterLabel", "theme:text_tracking.png", "Tracking"), 0, 3);
    characterGrid->addWidget(m_pLetterSpacing, 0, 4);
    characterGrid->addWidget(TextSettingsPicture(character, "m_pHStretchLabel", "theme:text_horizontal_scale.png",
                                                 "Horizontal scale"),
                             1, 0);
    characterGrid->addWidget(m_pHStretch, 1, 1);
    characterGrid->addWidget(
        TextSettingsPicture(character, "m_pVStretchLabel", "theme:text_vertical_scale.png", "Vertical scale"), 1, 3);
    characterGrid->addWidget(m_pVStretch, 1, 4);
    characterColumn->addLayout(characterGrid);
    characterColumn->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    tabs->addTab(character, TextSettingsTr("Character"));

    auto* paragraph = new QWidget;
    paragraph->setObjectName(QStringLiteral("tab_2"));
    auto* paragraphOuter = new QVBoxLayout(paragraph);
    paragraphOuter->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* paragraphColumn = new QVBoxLayout;
    paragraphColumn->setObjectName(QStringLiteral("verticalLayout_3"));
    paragraphOuter->addLayout(paragraphColumn);

    auto* alignmentRow = new QHBoxLayout;
    alignmentRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_pLeftAlignedTextToolButton =
        AlignmentButton(paragraph, "m_pLeftAlignedTextToolButton", "theme:text_align_left.png", "Align Left");
    m_pCenterAlignedTextToolButton =
        AlignmentButton(paragraph, "m_pCenterAlignedTextToolButton", "theme:text_align_center.png", "Align Center");
    m_pRightAlignedTextToolButton =
        AlignmentButton(paragraph, "m_pRightAlignedTextToolButton", "theme:text_align_right.png", "Align Right");
    alignmentRow->addWidget(m_pLeftAlignedTextToolButton);
    alignmentRow->addWidget(m_pCenterAlignedTextToolButton);
    alignmentRow->addWidget(m_pRightAlignedTextToolButton);
    alignmentRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    paragraphColumn->addLayout(alignmentRow);
    m_pAlignmentTextButtonGroup = new QButtonGroup(this);
    m_pAlignmentTextButtonGroup->setObjectName(QStringLiteral("m_pAlignmentTextButtonGroup"));
    // Exclusive means that a checked button cannot simply be unchecked; SetParagraphParams has to
    // lift this for a moment to show no alignment.
    m_pAlignmentTextButtonGroup->setExclusive(true);
    paragraphColumn->addWidget(SunkenLine(paragraph, "frame_2"));

    m_pLeftIndentSpinBox = ParagraphBox(paragraph, "m_pLeftIndentSpinBox");
    m_pRightIndentSpinBox = ParagraphBox(paragraph, "m_pRightIndentSpinBox");
    m_pFirstLineLeftIndentSpinBox = ParagraphBox(paragraph, "m_pFirstLineLeftIndentSpinBox");
    m_pSpaceBeforeParagraphSpinBox = ParagraphBox(paragraph, "m_pSpaceBeforeParagraphSpinBox");
    m_pSpaceAfterParagraphSpinBox = ParagraphBox(paragraph, "m_pSpaceAfterParagraphSpinBox");
    auto* indents = new QGridLayout;
    indents->setObjectName(QStringLiteral("gridLayout_2"));
    indents->addWidget(
        TextSettingsPicture(paragraph, "m_pLeftIndentLabel", "theme:text_left_indent.png", "Left Indent"), 0, 0);
    indents->addWidget(m_pLeftIndentSpinBox, 0, 1);
    indents->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    indents->addWidget(
        TextSettingsPicture(paragraph, "m_pRightIndentLabel", "theme:text_right_indent.png", "Right Indent"), 0, 3);
    indents->addWidget(m_pRightIndentSpinBox, 0, 4);
    indents->addWidget(TextSettingsPicture(paragraph, "m_pFirstLineLeftIndentLabel", "theme:text_first_line.png",
                                           "First-line Left Indent"),
                       1, 0);
    indents->addWidget(m_pFirstLineLeftIndentSpinBox, 1, 1);
    paragraphColumn->addLayout(indents);
    paragraphColumn->addWidget(SunkenLine(paragraph, "frame"));
    auto* spaces = new QGridLayout;
    spaces->setObjectName(QStringLiteral("gridLayout_4"));
    spaces->addWidget(TextSettingsPicture(paragraph, "m_pSpaceBeforeParagraphLabel", "theme:text_space_before.png",
                                          "Space Before Paragraph"),
                      0, 0);
    spaces->addWidget(m_pSpaceBeforeParagraphSpinBox, 0, 1);
    spaces->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    spaces->addWidget(TextSettingsPicture(paragraph, "m_pSpaceAfterParagraphLabel", "theme:text_space_after.png",
                                          "Space After Paragraph"),
                      0, 3);
    spaces->addWidget(m_pSpaceAfterParagraphSpinBox, 0, 4);
    paragraphColumn->addLayout(spaces);
    tabs->addTab(paragraph, TextSettingsTr("Paragraph"));
    tabs->setCurrentIndex(0);
}

VLTextSettingsMenuWidget::VLTextSettingsMenuWidget(QWidget* parent) : KTWidget(parent, Qt::Window, true)
{
    BuildForm(Content());
    if (TitleBar())
        TitleBar()->hide();
    IgnoreResize(true);
    IgnoreTitleMove(true);
    // With SetFixedSize the window follows the layout's size hint and cannot be resized by hand.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Takes the signal as a member pointer so that one lambda serves four boxes. The value is read
    // from the box at emit time rather than taken from the argument, and ConnectParagraphUI does
    // not touch these links.
    auto report = [this](QSpinBox* box, void (VLTextSettingsMenuWidget::*signal)(int)) {
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, [this, box, signal] { emit(this->*signal)(box->value()); });
    };
    report(m_pLineSpacing, &VLTextSettingsMenuWidget::LineSpacingChanged);
    report(m_pLetterSpacing, &VLTextSettingsMenuWidget::LetterSpacingChanged);
    report(m_pHStretch, &VLTextSettingsMenuWidget::HorizontalStretchChanged);
    report(m_pVStretch, &VLTextSettingsMenuWidget::VerticalStretchChanged);

    // These ids are the alignment values themselves: they are sent by the signals, stored in
    // params.alignment and matched against the toolbar's group, which uses the same numbers.
    m_pAlignmentTextButtonGroup->addButton(m_pLeftAlignedTextToolButton, 1);
    m_pAlignmentTextButtonGroup->addButton(m_pCenterAlignedTextToolButton, 2);
    m_pAlignmentTextButtonGroup->addButton(m_pRightAlignedTextToolButton, 3);
    ConnectParagraphUI(true);
}

VLTextSettingsMenuWidget::~VLTextSettingsMenuWidget() = default;

// Switches reporting of the paragraph controls on or off. Existing links are cut first in either
// case, so calling it twice with true still leaves one link per control. Code that fills the
// controls wraps the work in a false and a true call.
void VLTextSettingsMenuWidget::ConnectParagraphUI(bool connectThem)
{
    for (const QMetaObject::Connection& link : qAsConst(m_paragraphLinks))
        disconnect(link);
    m_paragraphLinks.clear();
    if (!connectThem)
        return;
    // The group reports the button going off as well as the one coming on, and the flag is
    // dropped: moving from left to right gives 1 and then 3, so the last id is the checked one.
    m_paragraphLinks << connect(m_pAlignmentTextButtonGroup, &QButtonGroup::idToggled, this,
                                [this](int id, bool) { OnEmitAlignmentModeChanged(id); });
    const struct
    {
        CustomSpinBox* box;
        void (VLTextSettingsMenuWidget::*report)(int);
    } links[] = {
        {m_pLeftIndentSpinBox, &VLTextSettingsMenuWidget::OnEmitLeftIndentChanged},
        {m_pRightIndentSpinBox, &VLTextSettingsMenuWidget::OnEmitRightIndentChanged},
        {m_pFirstLineLeftIndentSpinBox, &VLTextSettingsMenuWidget::OnEmitFirstLineLeftIndentChanged},
        {m_pSpaceBeforeParagraphSpinBox, &VLTextSettingsMenuWidget::OnEmitSpaceBeforeParagraphChanged},
        {m_pSpaceAfterParagraphSpinBox, &VLTextSettingsMenuWidget::OnEmitSpaceAfterParagraphChanged},
    };
    for (const auto& link : links) {
        // Copied into the lambda by value, because the links table is gone once this function
        // returns.
        auto report = link.report;
        m_paragraphLinks << connect(link.box, qOverload<int>(&QSpinBox::valueChanged), this,
                                    [this, report](int value) { (this->*report)(value); });
    }
}

void VLTextSettingsMenuWidget::OnEmitAlignmentModeChanged(int id)
{
    emit AlignmentModeChanged(id);
}

void VLTextSettingsMenuWidget::OnEmitLeftIndentChanged(int value)
{
    emit LeftIndentChanged(value);
}

void VLTextSettingsMenuWidget::OnEmitRightIndentChanged(int value)
{
    emit RightIndentChanged(value);
}

void VLTextSettingsMenuWidget::OnEmitFirstLineLeftIndentChanged(int value)
{
    emit FirstLineLeftIndentChanged(value);
}

void VLTextSettingsMenuWidget::OnEmitSpaceBeforeParagraphChanged(int value)
{
    emit SpaceBeforeParagraphChanged(value);
}

void VLTextSettingsMenuWidget::OnEmitSpaceAfterParagraphChanged(int value)
{
    emit SpaceAfterParagraphChanged(value);
}

int VLTextSettingsMenuWidget::GetLineSpacing() const
{
    return m_pLineSpacing->value();
}

int VLTextSettingsMenuWidget::GetLetterSpacing() const
{
    return m_pLetterSpacing->value();
}

int VLTextSettingsMenuWidget::GetHorizontalStretch() const
{
    return m_pHStretch->value();
}

int VLTextSettingsMenuWidget::GetVerticalStretch() const
{
    return m_pVStretch->value();
}

// Listeners get the box's own number, not the argument: setValue clamps, so 1500 goes out as 1000.
// A change from 0 to 10 is heard twice, first from setValue and then from the explicit emit.
void VLTextSettingsMenuWidget::ForceReport(QSpinBox* box, int value)
{
    box->setValue(value);
    // Reported once more by hand, so an unchanged value is answered too.
    emit box->valueChanged(box->value());
}

void VLTextSettingsMenuWidget::SetLineSpacing(int value)
{
    ForceReport(m_pLineSpacing, value);
}

void VLTextSettingsMenuWidget::SetLetterSpacing(int value)
{
    ForceReport(m_pLetterSpacing, value);
}

void VLTextSettingsMenuWidget::SetHorizontalStretch(int value)
{
    ForceReport(m_pHStretch, value);
}

void VLTextSettingsMenuWidget::SetVerticalStretch(int value)
{
    ForceReport(m_pVStretch, value);
}

// A field whose box is blank keeps its default from TextParagraphParams, so a mixed value is not
// passed off as one common to the paragraphs.
TextParagraphParams VLTextSettingsMenuWidget::GetParagraphParams() const
{
    TextParagraphParams params;
    // checkedId is -1 when no button is checked, which is the state after mixed alignments.
    params.alignment = m_pAlignmentTextButtonGroup->checkedId();
    auto read = [](const CustomSpinBox* box, qint32& field) {
        if (!box->isEmpty())
            field = box->value();
    };
    read(m_pLeftIndentSpinBox, params.leftIndent);
    read(m_pRightIndentSpinBox, params.rightIndent);
    read(m_pFirstLineLeftIndentSpinBox, params.firstLineLeftIndent);
    read(m_pSpaceBeforeParagraphSpinBox, params.spaceBefore);
    read(m_pSpaceAfterParagraphSpinBox, params.spaceAfter);
    params.flag = true;
    return params;
}

// Shows the settings shared by the paragraphs whose indexes into params are listed. The first one
// fills the controls, the others can only blank them, and paragraph signals stay off meanwhile.
// Both lists are only read.
void VLTextSettingsMenuWidget::SetParagraphParams(QList<int>& paragraphs, QList<TextParagraphParams>& params)
{
    QList<int> shown;
    // Indexes outside params are dropped: with three entries, -1, 0 and 5 leave just 0.
    for (int index : qAsConst(paragraphs))
        if (index >= 0 && index < params.size())
            shown.append(index);
    if (shown.isEmpty())
        return;

    ConnectParagraphUI(false);
    const TextParagraphParams& first = params.at(shown.first());
    // The lookup gives null for an id other than 1 to 3; whichever button was checked is then
    // released, so no old alignment stays on show.
    if (QAbstractButton* button = m_pAlignmentTextButtonGroup->button(first.alignment)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = m_pAlignmentTextButtonGroup->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted
        // around the call. It has to return at once, or later clicks could leave two buttons
        // checked.
        m_pAlignmentTextButtonGroup->setExclusive(false);
        checked->setChecked(false);
        m_pAlignmentTextButtonGroup->setExclusive(true);
    }
    m_pLeftIndentSpinBox->setValue(first.leftIndent);
    m_pRightIndentSpinBox->setValue(first.rightIndent);
    m_pFirstLineLeftIndentSpinBox->setValue(first.firstLineLeftIndent);
    m_pSpaceBeforeParagraphSpinBox->setValue(first.spaceBefore);
    m_pSpaceAfterParagraphSpinBox->setValue(first.spaceAfter);

    for (int i = 1; i < shown.size(); ++i) {
        const TextParagraphParams& other = params.at(shown.at(i));
        QAbstractButton* checked = m_pAlignmentTextButtonGroup->checkedButton();
        // Once a difference has cleared the button, checked is null and later paragraphs cannot
        // bring it back: alignments 1, 2, 1 end with none checked.
        if (checked && m_pAlignmentTextButtonGroup->id(checked) != other.alignment) {
            m_pAlignmentTextButtonGroup->setExclusive(false);
            checked->setChecked(false);
            m_pAlignmentTextButtonGroup->setExclusive(true);
        }
        ShowCommon(m_pLeftIndentSpinBox, other.leftIndent);
        ShowCommon(m_pRightIndentSpinBox, other.rightIndent);
        ShowCommon(m_pFirstLineLeftIndentSpinBox, other.firstLineLeftIndent);
        ShowCommon(m_pSpaceBeforeParagraphSpinBox, other.spaceBefore);
        ShowCommon(m_pSpaceAfterParagraphSpinBox, other.spaceAfter);
    }
    ConnectParagraphUI(true);
    // Sent after the links are back, and as a signal of its own, so the toolbar can follow the
    // shown alignment without reporting a change. Mixed alignments send -1.
    emit AlignmentModeChangedForOnlyCheck(m_pAlignmentTextButtonGroup->checkedId());
}

// Follows a toggle of the toolbar's group, which calls it for the button going off and then for
// the one coming on. When the bar moves from 1 to 2, the call with 1 does nothing because the
// exclusive group keeps its checked button, and the call with 2 checks that one and releases 1.
void VLTextSettingsMenuWidget::OnAligmentToggled(int id)
{
    QAbstractButton* button = m_pAlignmentTextButtonGroup->button(id);
    if (!button || id < 1 || id > 3)
        return;
    // Cut so that the menu does not send the alignment back to the toolbar it came from.
    ConnectParagraphUI(false);
    button->toggle();
    ConnectParagraphUI(true);
}
