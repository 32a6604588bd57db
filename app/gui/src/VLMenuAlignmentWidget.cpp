/*
 * Builds the panel of align, distribute and spacing buttons with its "Align To" list, and turns
 * clicks into the panel's own signals. One table, kAlignmentButtons, gives name, icon, tooltip and
 * signal for a button, and the index into it is what the form, the signal wiring and the enable
 * logic share. The constructor lets the form create the widgets first and connects them
 * afterwards. From then on, SetStates switches groups of buttons on or off to suit the selection.
 */
#include "VLMenuAlignmentWidget.h"

#include "VLAlignmentButtons.h"

#include "KTCommonComboBox.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

// The order is a contract: 0 to 5 align, 6 to 11 distribute, 12 and 13 set spacing. ButtonRow,
// Build, SetStates and the tables in VLMoveToolbar.cpp address entries by these numbers, so moving
// an entry means changing them too. The tooltips are only marked for translation here and are
// looked up when a button is made.
const VLAlignmentButton kAlignmentButtons[14] = {
    {"m_pLeftEdges", "align_left_edges", QT_TRANSLATE_NOOP("MenuAlignmentWidget", "Align Left"),
     &VLMenuAlignmentWidget::LeftAlignmentClicked},
    {"m_pVerticalCenters", "align_vertical_centers", QT_TRANSLATE_NOOP("MenuAlignmentWidget", "Align Vertical Centers"),
     &VLMenuAlignmentWidget::VerticalAlignmentClicked},
    {"m_pRightEdges", "align_right_edges", QT_TRANSLATE_NOOP("MenuAlignmentWidget", "Align Right"),
     &VLMenuAlignmentWidget::RightAlignmentClicked},
    {"m_pTopEdges", "align_top_edges", QT_TRANSLATE_NOOP("MenuAlignmentWidget", "Align Top"),
     &VLMenuAlignmentWidget::TopAlignmentClicked},
    {"m_pHorizontalCenters", "align_horizontal_centers",
     QT_TRANSLATE_NOOP("MenuAlignmentWidget", "Align Horizontal Centers"),
     &VLMenuAlignmentWidget::HorizontalAlignmentClicked},
    {"m_pBottomEdges", "align_bottom_edges", QT_TRANSLATE_NOOP("MenuAlignmentWidget", "Align Bottom"),
     &VLMenuAlignmentWidget::BottomAlignmentClicked},
    {"m_pTopEdgesD", "distribute_top_edges", QT_TRANSLATE_NOOP("MenuAlignmentWidget", "Distribute Top"),
     &VLMenuAlignmentWidget::TopDistributeClicked},
    {"m_pVerticalCentersD", "distribute_vertical_centers",
     QT_TRANSLATE_NOOP("MenuAlignmentWidget", "Distribute Vertical Centers"),
     &VLMenuAlignmentWidget::VerticalDistributeClicked},
    {"m_pBottomEdgesD", "distribute_bottom_edges", QT_TRANSLATE_NOOP("MenuAlignmentWidget", "Distribute Bottom"),
     &VLMenuAlignmentWidget::BottomDistributeClicked},
    {"m_pLeftEdgesD", "distribute_left_edges", QT_TRANSLATE_NOOP("MenuAlignmentWidget", "Distribute Left"),
     &VLMenuAlignmentWidget::LeftDistributeClicked},
    {"m_pHorizontalCentersD", "distribute_horizontal_centers",
     QT_TRANSLATE_NOOP("MenuAlignmentWidget", "Distribute Horizontal Centers"),
     &VLMenuAlignmentWidget::HorizontalDistributeClicked},
    {"m_pRightEdgesD", "distribute_right_edges", QT_TRANSLATE_NOOP("MenuAlignmentWidget", "Distribute Right"),
     &VLMenuAlignmentWidget::RightDistributeClicked},
    {"m_pVerticalDistributeSpacing", "distribute_vertically",
     QT_TRANSLATE_NOOP("MenuAlignmentWidget", "Vertical Distribute Spacing"),
     &VLMenuAlignmentWidget::VerticalDistributeSpacingClicked},
    {"m_pHorizontalDistributeSpacing", "distribute_horizontally",
     QT_TRANSLATE_NOOP("MenuAlignmentWidget", "Horizontal Distribute Spacing"),
     &VLMenuAlignmentWidget::HorizontalDistributeSpacingClicked},
};

// Gives a button separate pictures for its normal and disabled states: "align_left_edges" loads
// theme:align_left_edges.png and theme:align_left_edges_disabled.png. It stays outside the unnamed
// namespace because the move toolbar calls it too.
QIcon AlignmentIcon(const char* icon)
{
    QIcon result;
    result.addFile(QStringLiteral("theme:%1.png").arg(QLatin1String(icon)), QSize(), QIcon::Normal, QIcon::Off);
    result.addFile(QStringLiteral("theme:%1_disabled.png").arg(QLatin1String(icon)), QSize(), QIcon::Disabled,
                   QIcon::Off);
    return result;
}

namespace {

// Must equal the context in the QT_TRANSLATE_NOOP entries above, or the lookup finds no
// translation and returns the source text.
const char kAlignmentContext[] = "MenuAlignmentWidget";

QString TrAlignment(const char* text)
{
    return QCoreApplication::translate(kAlignmentContext, text);
}

// Fixed in width, so spare room in a row does not widen the gap. The layout that receives the item
// owns it.
QSpacerItem* Gap(int width)
{
    return new QSpacerItem(width, 24, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

QFrame* Line(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFixedHeight(1);
    line->setFrameShape(QFrame::StyledPanel);
    line->setFrameShadow(QFrame::Raised);
    return line;
}

} // namespace

// Holds plain pointers to the widgets that are needed after construction. The widgets are children
// of the menu, which destroys them; deleting the form frees none of them.
class VLMenuAlignmentWidgetForm
{
public:
    void Build(VLMenuAlignmentWidget* menu);
    QToolButton* Button(int index) const { return buttons[index]; }

    QGridLayout* gridLayout = nullptr;
    // Uses the same index as kAlignmentButtons. A slot is null until MakeButton fills it, and
    // Build fills all 14.
    QToolButton* buttons[14] = {};
    KTCommonComboBox* m_pAlignToComboBox = nullptr;

private:
    QToolButton* MakeButton(QWidget* parent, int index);
    // Six buttons with a wider gap after the third.
    QHBoxLayout* ButtonRow(QWidget* parent, int first);
};

QToolButton* VLMenuAlignmentWidgetForm::MakeButton(QWidget* parent, int index)
{
    const VLAlignmentButton& spec = kAlignmentButtons[index];
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(spec.objectName));
    button->setFixedSize(24, 24);
    button->setIcon(AlignmentIcon(spec.icon));
    button->setToolTip(TrAlignment(spec.toolTip));
    buttons[index] = button;
    return button;
}

// Lays out six consecutive table entries, so first may be at most 8; Build passes 0 and 6. The row
// needs 6 * 24 for the buttons and 4 * 6 + 24 for the gaps, 192 pixels in all.
QHBoxLayout* VLMenuAlignmentWidgetForm::ButtonRow(QWidget* parent, int first)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    for (int i = first; i < first + 6; ++i) {
        row->addWidget(MakeButton(parent, i));
        // No gap follows the last button. For first = 6 the wide gap comes after entry 8,
        // splitting the row into two groups of three.
        if (i < first + 5)
            row->addItem(Gap(i == first + 2 ? 24 : 6));
    }
    row->addStretch(1);
    return row;
}

void VLMenuAlignmentWidgetForm::Build(VLMenuAlignmentWidget* menu)
{
    if (menu->objectName().isEmpty())
        menu->setObjectName(QStringLiteral("MenuAlignmentWidget"));
    // With margins of 6 on both sides, 222 pixels remain for a row, enough for the 192 of
    // ButtonRow. The move toolbar also uses this width to centre the menu under its button.
    menu->setFixedSize(234, 268);
    gridLayout = new QGridLayout(menu);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(0);
    gridLayout->setVerticalSpacing(6);
    gridLayout->setContentsMargins(6, 6, 6, 6);

    auto* align = new QVBoxLayout;
    auto* alignLabel = new QLabel(TrAlignment("Align:"), menu);
    alignLabel->setFixedHeight(24);
    align->addWidget(alignLabel);
    align->addLayout(ButtonRow(menu, 0));
    gridLayout->addLayout(align, 0, 0);
    gridLayout->addWidget(Line(menu, "frame_2"), 1, 0);

    auto* distribute = new QVBoxLayout;
    auto* distributeLabel = new QLabel(TrAlignment("Distribute:"), menu);
    distributeLabel->setFixedHeight(24);
    distribute->addWidget(distributeLabel);
    distribute->addLayout(ButtonRow(menu, 6));
    gridLayout->addLayout(distribute, 2, 0);
    gridLayout->addWidget(Line(menu, "frame"), 3, 0);

    // Two rows of their own: the labels above, the buttons and the list
    // below, each row with its own gap.
    auto* last = new QVBoxLayout;
    auto* labels = new QHBoxLayout;
    labels->setSpacing(0);
    auto* spacingLabel = new QLabel(TrAlignment("Distribute Spacing"), menu);
    spacingLabel->setMinimumWidth(98);
    spacingLabel->setMaximumWidth(9999);
    spacingLabel->setFixedHeight(24);
    auto* toLabel = new QLabel(TrAlignment("Align To:"), menu);
    toLabel->setMinimumWidth(84);
    toLabel->setMaximumWidth(999);
    toLabel->setFixedHeight(24);
    // The longer text takes whatever room the row has left.
    toLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    labels->addWidget(spacingLabel);
    labels->addItem(Gap(24));
    labels->addWidget(toLabel);
    last->addLayout(labels);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(0);
    controls->addWidget(MakeButton(menu, 12));
    controls->addItem(Gap(6));
    controls->addWidget(MakeButton(menu, 13));
    controls->addItem(Gap(68));
    m_pAlignToComboBox = new KTCommonComboBox(menu);
    m_pAlignToComboBox->setObjectName(QStringLiteral("m_pAlignToComboBox"));
    m_pAlignToComboBox->setMinimumWidth(84);
    m_pAlignToComboBox->setMaximumWidth(999);
    m_pAlignToComboBox->setFixedHeight(24);
    // The position in the list is the alignment type that GetAlignmentType returns, so these two
    // items must keep the order of the type values.
    m_pAlignToComboBox->addItem(TrAlignment("Canvas"));
    m_pAlignToComboBox->addItem(TrAlignment("Selection"));
    controls->addWidget(m_pAlignToComboBox);
    last->addLayout(controls);
    gridLayout->addLayout(last, 4, 0);
}

VLMenuAlignmentWidget::VLMenuAlignmentWidget(QWidget* parent)
    : QWidget(parent)
    , m_pForm(new VLMenuAlignmentWidgetForm())
{
    // Has to precede the connects, since it creates the senders. It also fills the list: the first
    // item moves the current index from -1 to 0, and this is not reported as AlignmentTypeChanged
    // because nothing is connected yet.
    m_pForm->Build(this);
    for (int i = 0; i < 14; ++i)
        connect(m_pForm->Button(i), &QToolButton::clicked, this, kAlignmentButtons[i].signal);
    connect(m_pForm->m_pAlignToComboBox, QOverload<int>::of(&KTCommonComboBox::currentIndexChanged), this,
            &VLMenuAlignmentWidget::AlignmentTypeChanged);
}

VLMenuAlignmentWidget::~VLMenuAlignmentWidget()
{
    delete m_pForm;
}

int VLMenuAlignmentWidget::GetAlignmentType() const
{
    return m_pForm->m_pAlignToComboBox->currentIndex();
}

// Compares with the object names from the table, such as "m_pTopEdgesD", case included. Returns
// null when none of the 14 buttons matches.
QToolButton* VLMenuAlignmentWidget::GetButton(const QString& objectName) const
{
    for (QToolButton* button : m_pForm->buttons) {
        if (button->objectName() == objectName)
            return button;
    }
    return nullptr;
}

// Sets all 14 buttons on each call, so nothing remains from the previous selection. The edges flag
// covers top, bottom, left and right distribution; centres covers the two centre ones.
void VLMenuAlignmentWidget::SetStates(bool align, bool edges, bool centres, bool spacing)
{
    // Indexes into kAlignmentButtons.
    static const int edgeDistribute[] = {6, 8, 9, 11};
    static const int centreDistribute[] = {7, 10};
    for (int i = 0; i < 6; ++i)
        m_pForm->Button(i)->setEnabled(align);
    for (int i : edgeDistribute)
        m_pForm->Button(i)->setEnabled(edges);
    for (int i : centreDistribute)
        m_pForm->Button(i)->setEnabled(centres);
    m_pForm->Button(12)->setEnabled(spacing);
    m_pForm->Button(13)->setEnabled(spacing);
}

void VLMenuAlignmentWidget::DisableAllAlignment()
{
    SetStates(false, false, false, false);
}

void VLMenuAlignmentWidget::SetOneRowAlignment(bool alignEnabled)
{
    SetStates(alignEnabled, false, false, false);
}

void VLMenuAlignmentWidget::SetTwoRowsAlignment()
{
    SetStates(true, false, false, false);
}

// Differs from SetTwoRowsAlignment only in turning on edge distribution, entries 6, 8, 9 and 11;
// centres and spacing stay off.
void VLMenuAlignmentWidget::SetMultiPointsAlignment()
{
    SetStates(true, true, false, false);
}

void VLMenuAlignmentWidget::SetMultiRowsAlignment()
{
    SetStates(true, true, true, true);
}
