// The move tool bar and its alignment menu: the button states, the menu's
// place and closing, and the forwarded signals.

#include "KTCommonComboBox.h"
#include "VLGuiTestHelpers.h"
#include "VLMenuAlignmentWidget.h"
#include "VLMoveToolbar.h"

#include <QCheckBox>
#include <QCursor>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

using namespace VLGuiTest;

namespace {

// Drives a shown tool bar and the menu obtained from it through their buttons, and compares
// enabled states, geometry and signal counts. Each test starts from a fresh, active bar made by
// SetUp and reaches its buttons by object name. The name tables group buttons that are expected to
// switch together, so that State can reduce a group to one number and the table test can compare
// combinations of setter and reference row by row. The later tests open and close the menu, then
// count the signals that clicks in either place raise on the bar.
const char* const kAlign[] = {"m_pLeftEdges", "m_pVerticalCenters", "m_pRightEdges",
                              "m_pTopEdges",  "m_pHorizontalCenters", "m_pBottomEdges"};
// These names and the centre names are looked up on the menu only; the alignment and spacing names
// are looked up on both the bar and the menu.
const char* const kEdges[] = {"m_pTopEdgesD", "m_pBottomEdgesD", "m_pLeftEdgesD", "m_pRightEdgesD"};
const char* const kCentres[] = {"m_pVerticalCentersD", "m_pHorizontalCentersD"};
const char* const kSpacing[] = {"m_pVerticalDistributeSpacing", "m_pHorizontalDistributeSpacing"};

class MoveToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bar = std::make_unique<VLMoveToolbar>();
        bar->resize(700, 40);
        bar->move(100, 100);
        // A fatal failure here leaves SetUp, and gtest then skips the test body, so no test runs
        // with menu still null.
        ASSERT_TRUE(ShowActive(bar.get()));
        menu = bar->GetMenu();
    }

    // A group's buttons all enabled (1), all disabled (0), or mixed (-1).
    template <size_t N>
    int State(const char* const (&names)[N], bool onMenu)
    {
        int on = 0;
        for (const char* name : names) {
            QToolButton* button = onMenu ? menu->GetButton(QLatin1String(name)) : bar->GetButton(QLatin1String(name));
            on += button->isEnabled() ? 1 : 0;
        }
        // With the six alignment names, a count of 6 gives 1, a count of 0 gives 0, and 1 to 5
        // give -1. An expected 0 or 1 therefore also fails when only part of a group has switched.
        return on == int(N) ? 1 : (on == 0 ? 0 : -1);
    }

    std::unique_ptr<VLMoveToolbar> bar;
    // Borrowed from bar in SetUp; the fixture does not delete it.
    VLMenuAlignmentWidget* menu = nullptr;
};

TEST_F(MoveToolbarTest, NewBarHasEverythingEnabledButTheFrameBox)
{
    EXPECT_EQ(bar->objectName(), QStringLiteral("MoveToolBar"));
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Move tool"));
    EXPECT_FALSE(bar->IsShowFrame());
    EXPECT_FALSE(bar->IsShowFrameEnabled());
    EXPECT_EQ(State(kAlign, false), 1);
    EXPECT_EQ(State(kSpacing, false), 1);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(bar->GetAlignmentType(), VLMenuAlignmentWidget::AT_CANVAS);
    EXPECT_EQ(menu->size(), QSize(234, 268));
    EXPECT_EQ(int(menu->windowFlags()), 2049);
    EXPECT_EQ(bar->GetButton(QStringLiteral("m_pLeftEdges"))->toolTip(), QStringLiteral("Align Left"));

    // The spy is in place before both calls, so the single emission expected covers enabling the
    // box and checking it together.
    QSignalSpy shown(bar.get(), &VLMoveToolbar::ShowFrameChanged);
    bar->EnableShowFrame(true);
    bar->ShowFrame(true);
    EXPECT_TRUE(bar->IsShowFrame());
    EXPECT_EQ(shown.count(), 1);
    bar->SetShowFrameVisibility(false);
    // isVisible is also false for a child of a hidden window, so this check tells something only
    // because SetUp has shown the bar.
    EXPECT_FALSE(bar->findChild<QCheckBox*>(QStringLiteral("m_pShowFrame"))->isVisible());
    EXPECT_FALSE(bar->findChild<QFrame*>(QStringLiteral("frame"))->isVisible());
}

TEST_F(MoveToolbarTest, ButtonStatesFollowTheSelectionAndTheReference)
{
    struct Row
    {
        void (VLMoveToolbar::*set)();
        // Index put into the reference combo box; index 1 is the selection, as the signal test at
        // the end shows.
        int alignTo;
        int barAlign, barSpacing, menuAlign, menuEdges, menuCentres, menuSpacing;
    };
    // One bar serves all rows, so each setter must also undo what the row before left. The second
    // and third rows differ only in the reference: a single row can be aligned with index 0 but
    // not with index 1. The last row repeats the first from the fully enabled state.
    const Row rows[] = {
        {&VLMoveToolbar::DisableAllAlignment, 0, 0, 0, 0, 0, 0, 0},
        {&VLMoveToolbar::SetOneRowAlignment, 0, 1, 0, 1, 0, 0, 0},
        {&VLMoveToolbar::SetOneRowAlignment, 1, 0, 0, 0, 0, 0, 0},
        {&VLMoveToolbar::SetTwoRowsAlignment, 1, 1, 0, 1, 0, 0, 0},
        {&VLMoveToolbar::SetMultiPointsAlignment, 0, 1, 0, 1, 1, 0, 0},
        {&VLMoveToolbar::SetMultiRowsAlignment, 1, 1, 1, 1, 1, 1, 1},
        {&VLMoveToolbar::DisableAllAlignment, 1, 0, 0, 0, 0, 0, 0},
    };
    auto* alignTo = menu->findChild<KTCommonComboBox*>(QStringLiteral("m_pAlignToComboBox"));
    for (const Row& row : rows) {
        // The reference goes in before the setter runs, so the setter works out the states for
        // this row's reference and not the previous one's.
        alignTo->setCurrentIndex(row.alignTo);
        (bar.get()->*row.set)();
        // Row number for the failure message. It depends on row being a reference into rows; a
        // copy would make the subtraction meaningless.
        const int line = int(&row - rows);
        EXPECT_EQ(State(kAlign, false), row.barAlign) << line;
        EXPECT_EQ(State(kSpacing, false), row.barSpacing) << line;
        EXPECT_EQ(State(kAlign, true), row.menuAlign) << line;
        EXPECT_EQ(State(kEdges, true), row.menuEdges) << line;
        EXPECT_EQ(State(kCentres, true), row.menuCentres) << line;
        EXPECT_EQ(State(kSpacing, true), row.menuSpacing) << line;
        EXPECT_TRUE(alignTo->isEnabled());
    }
}

TEST_F(MoveToolbarTest, MenuOpensBelowTheToggleAndClosesWhenLeft)
{
    QToolButton* toggle = bar->GetMenuButton();
    toggle->click();
    ASSERT_TRUE(menu->isVisible());
    // bottomRight is the last pixel inside the button. With that corner at (500, 140) on the
    // screen, the menu is expected at (371, 142).
    const QPoint p = bar->mapToGlobal(toggle->geometry().bottomRight());
    EXPECT_EQ(menu->pos(), QPoint(p.x() - 129, p.y() + 2));

    // The toggle closes it.
    toggle->click();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(toggle->isChecked());

    // Losing activation with the pointer elsewhere closes it and unchecks the
    // toggle; over the toggle the toggle stays for its own click.
    toggle->click();
    QCursor::setPos(bar->mapToGlobal(QPoint(5, 5)));
    QEvent away(QEvent::WindowDeactivate);
    // Sent straight to the menu, so the result does not wait for the window system to move the
    // activation. sendEvent does not take the event over, which lets the same object serve again
    // below.
    QApplication::sendEvent(menu, &away);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(toggle->isChecked());

    toggle->click();
    QCursor::setPos(toggle->mapToGlobal(toggle->rect().center()));
    QApplication::sendEvent(menu, &away);
    EXPECT_FALSE(menu->isVisible());
    // The click that took the activation away is still to come and will uncheck the toggle. Had
    // the closing unchecked it already, that click would check it and open the menu again.
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(MoveToolbarTest, BarAndMenuButtonsEmitTheBarsSignals)
{
    QSignalSpy left(bar.get(), &VLMoveToolbar::LeftAlignmentClicked);
    QSignalSpy spacing(bar.get(), &VLMoveToolbar::HorizontalDistributeSpacingClicked);
    QSignalSpy centres(bar.get(), &VLMoveToolbar::VerticalDistributeClicked);
    QSignalSpy reference(bar.get(), &VLMoveToolbar::AlignmentTypeChanged);
    // click() does nothing on a disabled button, so this test relies on a new bar having its
    // buttons enabled. The menu's buttons are clicked while the menu is closed.
    bar->GetButton(QStringLiteral("m_pLeftEdges"))->click();
    EXPECT_EQ(left.count(), 1);
    menu->GetButton(QStringLiteral("m_pLeftEdges"))->click();
    EXPECT_EQ(left.count(), 2);
    bar->GetButton(QStringLiteral("m_pHorizontalDistributeSpacing"))->click();
    menu->GetButton(QStringLiteral("m_pHorizontalDistributeSpacing"))->click();
    EXPECT_EQ(spacing.count(), 2);
    menu->GetButton(QStringLiteral("m_pVerticalCentersD"))->click();
    EXPECT_EQ(centres.count(), 1);
    // A combo box reports a new index only when it differs from the current one, so the single
    // emission also shows that the bar did not start at index 1.
    menu->findChild<KTCommonComboBox*>(QStringLiteral("m_pAlignToComboBox"))->setCurrentIndex(1);
    EXPECT_EQ(reference.count(), 1);
    EXPECT_EQ(bar->GetAlignmentType(), VLMenuAlignmentWidget::AT_SELECTION);
}

} // namespace
