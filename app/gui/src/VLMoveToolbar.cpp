/*
 * Runs the options bar of the move tool: a picture, a check box, eight align and spacing buttons,
 * and a toggle that opens a floating menu with the full set. Clicks on the bar and clicks in the
 * menu end in the same signals of the bar, so a listener needs to connect only to the bar. The
 * toggle's checked state drives the menu, and the menu losing activation can uncheck the toggle in
 * turn. The alignment setters update bar and menu together, which keeps the two in step.
 */
#include "VLMoveToolbar.h"

#include "VLAlignmentButtons.h"
#include "VLMenuAlignmentWidget.h"
#include "VLStringHelper.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QToolButton>

namespace {

const char kMoveContext[] = "MoveToolBar";

// Where the bar's buttons stand: index into kAlignmentButtons, grid column,
// and the bar's signal of the same name.
struct BarButton
{
    int button;
    int column;
    void (VLMoveToolbar::*signal)();
};
// The six align buttons, then the two spacing buttons.
const BarButton kBarAlign[6] = {{0, 7, &VLMoveToolbar::LeftAlignmentClicked},
                                {1, 9, &VLMoveToolbar::VerticalAlignmentClicked},
                                {2, 11, &VLMoveToolbar::RightAlignmentClicked},
                                {3, 17, &VLMoveToolbar::TopAlignmentClicked},
                                {4, 19, &VLMoveToolbar::HorizontalAlignmentClicked},
                                {5, 21, &VLMoveToolbar::BottomAlignmentClicked}};
// Columns 13 and 23 put each spacing button behind three align buttons: vertical spacing after
// columns 7, 9 and 11, horizontal spacing after 17, 19 and 21.
const BarButton kBarSpacing[2] = {{12, 13, &VLMoveToolbar::VerticalDistributeSpacingClicked},
                                  {13, 23, &VLMoveToolbar::HorizontalDistributeSpacingClicked}};

QSpacerItem* Gap()
{
    return new QSpacerItem(6, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

QFrame* Separator(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFixedWidth(1);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

QToolButton* BarToolButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    return button;
}

// Takes name and icon from the table shared with the menu, so a button here has the same object
// name as its twin there. The tooltip is looked up in the bar's own translation context and needs
// an entry there to appear translated.
QToolButton* AlignButton(QWidget* parent, int index)
{
    const VLAlignmentButton& spec = kAlignmentButtons[index];
    QToolButton* button = BarToolButton(parent, spec.objectName);
    button->setIcon(AlignmentIcon(spec.icon));
    button->setToolTip(QCoreApplication::translate(kMoveContext, spec.toolTip));
    return button;
}

} // namespace

// Fills a one-row grid by explicit column numbers, so a new item needs a free column. It creates
// the widgets that the rest of the constructor configures and connects, and therefore has to run
// first.
void VLMoveToolbar::BuildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MoveToolBar"));
    setWindowTitle(QCoreApplication::translate(kMoveContext, "Move tool"));
    resize(614, 40);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    m_pPicture = new QLabel(this);
    m_pPicture->setObjectName(QStringLiteral("m_pPicture"));
    m_pPicture->setFixedSize(40, 40);
    m_pPicture->setAlignment(Qt::AlignCenter);
    m_pPicture->setPixmap(QPixmap(QStringLiteral("theme:move_tool.png")));
    grid->addWidget(m_pPicture, 0, 0);
    grid->addWidget(Separator(this, "frame_4"), 0, 1);
    m_pGapBeforeShowFrame = Gap();
    grid->addItem(m_pGapBeforeShowFrame, 0, 2);
    m_pShowFrame = new QCheckBox(QCoreApplication::translate(kMoveContext, "Show Transformation Controls"), this);
    m_pShowFrame->setObjectName(QStringLiteral("m_pShowFrame"));
    m_pShowFrame->setEnabled(false);
    m_pShowFrame->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_pShowFrame, 0, 3);
    m_pGapAfterShowFrame = Gap();
    grid->addItem(m_pGapAfterShowFrame, 0, 4);
    m_pShowFrameSeparator = Separator(this, "frame");
    grid->addWidget(m_pShowFrameSeparator, 0, 5);

    for (int i = 0; i < 6; ++i) {
        m_pAlignButtons[i] = AlignButton(this, kBarAlign[i].button);
        grid->addWidget(m_pAlignButtons[i], 0, kBarAlign[i].column);
    }
    for (int i = 0; i < 2; ++i) {
        m_pSpacingButtons[i] = AlignButton(this, kBarSpacing[i].button);
        grid->addWidget(m_pSpacingButtons[i], 0, kBarSpacing[i].column);
    }
    // Separators and buttons hold the odd columns from 5 to 27; these even ones hold the gaps
    // between them.
    for (int column : {6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26})
        grid->addItem(Gap(), 0, column);
    grid->addWidget(Separator(this, "frame_2"), 0, 15);
    grid->addWidget(Separator(this, "frame_3"), 0, 25);
    m_pToolButtonAlignment = BarToolButton(this, "m_pToolButtonAlignment");
    m_pToolButtonAlignment->setCheckable(true);
    grid->addWidget(m_pToolButtonAlignment, 0, 27);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 28);
}

VLMoveToolbar::VLMoveToolbar(QWidget* parent) : QWidget(parent)
{
    BuildForm();
    SetToolbarPicture(QStringLiteral("theme:move_tool.png"));
    // The enclosing window becomes the parent, while the flags make the menu a frameless window of
    // its own that can extend beyond the bar.
    m_pMenu = new VLMenuAlignmentWidget(window());
    m_pMenu->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_pMenu->hide();
    m_pToolButtonAlignment->setIcon(QIcon(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:show_more_24.png"))));
    m_pToolButtonAlignment->setFocusPolicy(Qt::NoFocus);

    connect(m_pShowFrame, &QCheckBox::toggled, this, &VLMoveToolbar::ShowFrameChanged);
    connect(m_pToolButtonAlignment, &QToolButton::toggled, this, &VLMoveToolbar::ShowMenuAlignment);
    for (int i = 0; i < 6; ++i)
        connect(m_pAlignButtons[i], &QToolButton::clicked, this, kBarAlign[i].signal);
    for (int i = 0; i < 2; ++i)
        connect(m_pSpacingButtons[i], &QToolButton::clicked, this, kBarSpacing[i].signal);
    // From here on, each menu signal is passed on as the bar's signal of the same name. The six
    // edge and centre distribute signals come only from the menu, as the bar has no buttons for
    // them.
    connect(m_pMenu, &VLMenuAlignmentWidget::RightAlignmentClicked, this, &VLMoveToolbar::RightAlignmentClicked);
    connect(m_pMenu, &VLMenuAlignmentWidget::LeftAlignmentClicked, this, &VLMoveToolbar::LeftAlignmentClicked);
    connect(m_pMenu, &VLMenuAlignmentWidget::TopAlignmentClicked, this, &VLMoveToolbar::TopAlignmentClicked);
    connect(m_pMenu, &VLMenuAlignmentWidget::BottomAlignmentClicked, this, &VLMoveToolbar::BottomAlignmentClicked);
    connect(m_pMenu, &VLMenuAlignmentWidget::HorizontalAlignmentClicked, this,
            &VLMoveToolbar::HorizontalAlignmentClicked);
    connect(m_pMenu, &VLMenuAlignmentWidget::VerticalAlignmentClicked, this, &VLMoveToolbar::VerticalAlignmentClicked);
    connect(m_pMenu, &VLMenuAlignmentWidget::RightDistributeClicked, this, &VLMoveToolbar::RightDistributeClicked);
    connect(m_pMenu, &VLMenuAlignmentWidget::LeftDistributeClicked, this, &VLMoveToolbar::LeftDistributeClicked);
    connect(m_pMenu, &VLMenuAlignmentWidget::TopDistributeClicked, this, &VLMoveToolbar::TopDistributeClicked);
    connect(m_pMenu, &VLMenuAlignmentWidget::BottomDistributeClicked, this, &VLMoveToolbar::BottomDistributeClicked);
    connect(m_pMenu, &VLMenuAlignmentWidget::HorizontalDistributeClicked, this,
            &VLMoveToolbar::HorizontalDistributeClicked);
    connect(m_pMenu, &VLMenuAlignmentWidget::VerticalDistributeClicked, this,
            &VLMoveToolbar::VerticalDistributeClicked);
    connect(m_pMenu, &VLMenuAlignmentWidget::HorizontalDistributeSpacingClicked, this,
            &VLMoveToolbar::HorizontalDistributeSpacingClicked);
    connect(m_pMenu, &VLMenuAlignmentWidget::VerticalDistributeSpacingClicked, this,
            &VLMoveToolbar::VerticalDistributeSpacingClicked);
    connect(m_pMenu, &VLMenuAlignmentWidget::AlignmentTypeChanged, this, &VLMoveToolbar::AlignmentTypeChanged);
}

VLMoveToolbar::~VLMoveToolbar()
{
    // Hiding an active menu can deliver WindowDeactivate, so the filter goes first to keep that
    // event out of a bar that is being destroyed. The delete is explicit because the menu was
    // given the window as parent, not the bar.
    m_pMenu->removeEventFilter(this);
    m_pMenu->hide();
    delete m_pMenu;
}

bool VLMoveToolbar::IsShowFrame() const
{
    return m_pShowFrame->isChecked();
}

bool VLMoveToolbar::IsShowFrameEnabled() const
{
    return m_pShowFrame->isEnabled();
}

int VLMoveToolbar::GetAlignmentType() const
{
    return m_pMenu->GetAlignmentType();
}

// A different state emits toggled and with it ShowFrameChanged, just as a click does. Setting the
// state it already has emits nothing.
void VLMoveToolbar::ShowFrame(bool checked)
{
    m_pShowFrame->setChecked(checked);
}

void VLMoveToolbar::EnableShowFrame(bool enabled)
{
    m_pShowFrame->setEnabled(enabled);
}

void VLMoveToolbar::ShowMenuAlignment(bool show)
{
    if (show) {
        // geometry() is relative to the bar, so the bar does the mapping. Going back 12 pixels,
        // half the button, and then half the menu's width centres the menu: a corner at (1000,
        // 500) and a width of 234 give 1000 - 117 - 12 = 871 and 502.
        const QPoint corner = mapToGlobal(m_pToolButtonAlignment->geometry().bottomRight());
        m_pMenu->move(corner.x() - m_pMenu->width() / 2 - 12, corner.y() + 2);
        m_pMenu->installEventFilter(this);
        m_pMenu->setVisible(true);
    } else {
        // Once the filter is gone, a deactivation caused by hide() does not come back through
        // eventFilter.
        m_pMenu->removeEventFilter(this);
        m_pMenu->hide();
    }
}

bool VLMoveToolbar::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_pMenu && event->type() == QEvent::WindowDeactivate) {
        const QPoint cursor = m_pToolButtonAlignment->mapFromGlobal(QCursor::pos());
        // Unchecking the toggle runs ShowMenuAlignment(false). With the cursor over the toggle it
        // stays checked, because the click being made there will uncheck it; unchecking it here
        // would make that click open the menu again.
        if (!m_pToolButtonAlignment->rect().contains(cursor) && m_pToolButtonAlignment->isChecked())
            m_pToolButtonAlignment->setChecked(false);
        m_pMenu->hide();
    }
    return QWidget::eventFilter(object, event);
}

// Touches only the bar. Here distribute means the two spacing buttons, since edge and centre
// distribution exist only in the menu.
void VLMoveToolbar::SetAlignmentAndDistributeFlags(bool align, bool distribute)
{
    for (QToolButton* button : m_pAlignButtons)
        button->setEnabled(align);
    for (QToolButton* button : m_pSpacingButtons)
        button->setEnabled(distribute);
}

void VLMoveToolbar::DisableAllAlignment()
{
    SetAlignmentAndDistributeFlags(false, false);
    m_pMenu->DisableAllAlignment();
}

// A single row can be aligned to the canvas but not to itself, so the list decides. It is read at
// the time of the call; a later change of the list is only announced through AlignmentTypeChanged,
// and this must be called again to apply it.
void VLMoveToolbar::SetOneRowAlignment()
{
    const bool canvas = GetAlignmentType() == VLMenuAlignmentWidget::AT_CANVAS;
    SetAlignmentAndDistributeFlags(canvas, false);
    m_pMenu->SetOneRowAlignment(canvas);
}

void VLMoveToolbar::SetTwoRowsAlignment()
{
    SetAlignmentAndDistributeFlags(true, false);
    m_pMenu->SetTwoRowsAlignment();
}

// The bar looks the same as for two rows; the added edge distribution shows only in the menu.
void VLMoveToolbar::SetMultiPointsAlignment()
{
    SetAlignmentAndDistributeFlags(true, false);
    m_pMenu->SetMultiPointsAlignment();
}

void VLMoveToolbar::SetMultiRowsAlignment()
{
    SetAlignmentAndDistributeFlags(true, true);
    m_pMenu->SetMultiRowsAlignment();
}

void VLMoveToolbar::SetShowFrameVisibility(bool visible)
{
    m_pShowFrame->setVisible(visible);
    m_pShowFrameSeparator->setVisible(visible);
    m_pGapBeforeShowFrame->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_pGapAfterShowFrame->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    // A spacer resized after it was added to a layout takes effect only once that layout is
    // invalidated.
    if (layout())
        layout()->invalidate();
}

void VLMoveToolbar::SetToolbarPicture(const QString& imageName)
{
    m_pPicture->setPixmap(QPixmap(VLStringHelper::DPIAdjustImageName(imageName)));
}

VLMenuAlignmentWidget* VLMoveToolbar::GetMenu() const
{
    return m_pMenu;
}

QToolButton* VLMoveToolbar::GetMenuButton() const
{
    return m_pToolButtonAlignment;
}

// Searches the eight align and spacing buttons and returns null for other names. The toggle is
// reached through GetMenuButton, and the menu's buttons, which share these names, through GetMenu.
QToolButton* VLMoveToolbar::GetButton(const QString& objectName) const
{
    for (QToolButton* button : m_pAlignButtons) {
        if (button->objectName() == objectName)
            return button;
    }
    for (QToolButton* button : m_pSpacingButtons) {
        if (button->objectName() == objectName)
            return button;
    }
    return nullptr;
}
