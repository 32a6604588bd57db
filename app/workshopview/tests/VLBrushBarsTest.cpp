// The brush tools' option bars on the real brush settings panel and dock,
// driven by a stand-in for the owning tool: keys, links, the panel's pages,
// the popup and the dock button, the stored values and the brush panel.

#include "VLBrushBarsTestSupport.h"
#include "VLTestSupport.h"

#include "VLBlurToolbar.h"
#include "VLBrushPanel.h"
#include "VLBrushToolbar.h"
#include "VLDodgeToolbar.h"
#include "VLEraserToolbar.h"
#include "VLHealingBrushToolbar.h"
#include "VLLiquifyToolbar.h"
#include "VLQuickSelectionToolBar.h"
#include "VLSpotHealingToolbar.h"
#include "VLStampToolbar.h"

#include <BrushPreview.h>
#include <KTShortcut.h>
#include <KestAppKeyHook.h>
#include <VLBrushPainter.h>
#include <VLBrushTipShape.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace VLBrushBarsTest;

namespace {

enum class BrushBarKind { Brush, Eraser, Dodge, Stamp, Healing, SpotHealing, Blur, Liquify, QuickSelection };

// What the key test expects of one bar: the object name of the field the digit keys act on, and
// whether there is a list for the blend keys.
struct BrushBarCase
{
    BrushBarKind kind;
    const char* name;
    const char* opacityField; // null: the bar has none
    bool hasBlendModes;
};

// The names must match the bars' object names exactly. Blur calls its field m_pOpacitySpin where
// the others have m_pOpacitySpn; a wrong name finds nothing and fails the first check of the key
// test.
const BrushBarCase kBrushBarCases[] = {
    {BrushBarKind::Brush, "brush", "m_pOpacitySpn", true},
    {BrushBarKind::Eraser, "eraser", "m_pOpacitySpn", false},
    {BrushBarKind::Dodge, "dodge", nullptr, false},
    {BrushBarKind::Stamp, "stamp", "m_pOpacitySpn", true},
    {BrushBarKind::Healing, "healing brush", "m_pOpacitySpn", true},
    {BrushBarKind::SpotHealing, "spot healing", nullptr, false},
    {BrushBarKind::Blur, "blur", "m_pOpacitySpin", true},
    {BrushBarKind::Liquify, "liquify", nullptr, false},
    {BrushBarKind::QuickSelection, "quick selection", nullptr, false},
};

// Makes a bar without passing a parent, so the caller's unique_ptr is what destroys it. The switch
// has no default, which lets the compiler warn when a new kind gets no case.
std::unique_ptr<VLBrushToolbarWidget> MakeBrushBar(BrushBarKind kind)
{
    switch (kind) {
    case BrushBarKind::Brush:
        return std::make_unique<VLBrushToolbar>();
    case BrushBarKind::Eraser:
        return std::make_unique<VLEraserToolbar>();
    case BrushBarKind::Dodge:
        return std::make_unique<VLDodgeToolbar>();
    case BrushBarKind::Stamp:
        return std::make_unique<VLStampToolbar>();
    case BrushBarKind::Healing:
        return std::make_unique<VLHealingBrushToolbar>();
    case BrushBarKind::SpotHealing:
        return std::make_unique<VLSpotHealingToolbar>();
    case BrushBarKind::Blur:
        return std::make_unique<VLBlurToolbar>();
    case BrushBarKind::Liquify:
        return std::make_unique<VLLiquifyToolbar>();
    case BrushBarKind::QuickSelection:
        return std::make_unique<VLQuickSelectionToolBar>();
    }
    return nullptr;
}

// The opacity and blend-mode lists a bar shows (null where it has none).
QSpinBox* BrushBarOpacity(QWidget* bar, const char* name = "m_pOpacitySpn")
{
    // A null name must not reach findChild, which takes it as "any name" and would return the
    // first spin box of the bar, such as its size field.
    return name ? bar->findChild<QSpinBox*>(QLatin1String(name)) : nullptr;
}

QComboBox* BrushBarBlendList(QWidget* bar)
{
    return bar->findChild<QComboBox*>(QStringLiteral("m_pBlendCombo"));
}

// Every value a bar shows in its fields and lists.
QList<int> BrushBarValues(QWidget* bar)
{
    // Spin boxes come first, then lists, both in the order findChildren gives. As long as the
    // bar's children stay the same, two results can be compared to see whether anything changed.
    QList<int> values;
    for (QSpinBox* field : bar->findChildren<QSpinBox*>())
        values << field->value();
    for (QComboBox* list : bar->findChildren<QComboBox*>())
        values << list->currentIndex();
    return values;
}

class BrushBarsKeysTest : public BrushBarsTest
{
protected:
    // The key hook is one object for the whole process. gtest makes a new fixture for each test,
    // so the registered shortcuts are enabled again before each one, whatever an earlier test left
    // behind.
    BrushBarsKeysTest() { KestAppKeyHook::instance()->EnableAllRegisteredShortcuts(); }

    static void Show(QWidget* bar)
    {
        // Being visible is not enough for the key tests: Qt matches a window's shortcuts while
        // that window is active, so the helper waits for activation before any key is sent.
        bar->resize(1000, 42);
        bar->show();
        bar->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(bar));
    }
    // A key stroke through the shortcut map and the key hook.
    static void Press(QWidget* bar, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(bar, key, modifiers);
    }
    // The blend keys are Shift+Alt with a letter. D, for example, picks "Color dodge" and B the
    // mode at index 11.
    static void PressBlend(QWidget* bar, Qt::Key letter)
    {
        Press(bar, letter, Qt::ShiftModifier | Qt::AltModifier);
    }
};

// Digits and blend keys over the bars, each active on its own.
TEST_F(BrushBarsKeysTest, KeysActOnWhatEachBarHas)
{
    for (const BrushBarCase& c : kBrushBarCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<VLBrushToolbarWidget> bar = MakeBrushBar(c.kind);
        ToolStandIn tool(bar.get(), Presets(2));
        Show(bar.get());
        tool.Activate();
        Panel()->SetOpacity(55);
        QSpinBox* opacity = BrushBarOpacity(bar.get(), c.opacityField);
        ASSERT_EQ(opacity != nullptr, c.opacityField != nullptr);
        // 55 is a value no digit key gives, so the first press is sure to change the field. The
        // later presses differ from one another as well, which is why exactly one signal can be
        // expected for each.
        if (opacity)
            opacity->setValue(55);
        const int panelBefore = Panel()->GetCurrentBrush()->GetOpacity();
        // Taken after the field was set to 55, so that what differs later can come from the keys
        // alone.
        const QList<int> shownBefore = BrushBarValues(bar.get());
        QSignalSpy announced(bar.get(), &VLBrushToolbarWidget::OpacityChanged);
        for (int digit = 0; digit <= 9; ++digit) {
            announced.clear();
            Press(bar.get(), static_cast<Qt::Key>(Qt::Key_0 + digit));
            // Digit 3 gives 30 and digit 9 gives 90; 0 stands for 100, so no digit sets the
            // opacity to 0.
            const int expected = digit == 0 ? 100 : 10 * digit;
            if (opacity) {
                EXPECT_EQ(opacity->value(), expected) << digit;
                ASSERT_EQ(announced.count(), 1) << digit;
                EXPECT_EQ(announced.at(0).at(0).toInt(), expected) << digit;
                EXPECT_EQ(Panel()->GetCurrentBrush()->GetOpacity(), expected) << "the panel follows, " << digit;
            } else {
                // Without an opacity field the digit must not reach the panel's brush behind the
                // bar's back: no signal goes out and the brush keeps its opacity.
                EXPECT_TRUE(announced.isEmpty()) << digit;
                EXPECT_EQ(Panel()->GetCurrentBrush()->GetOpacity(), panelBefore) << digit;
            }
        }

        QComboBox* modes = BrushBarBlendList(bar.get());
        ASSERT_EQ(modes != nullptr, c.hasBlendModes);
        if (!modes) {
            // The keys exist but act on nothing the bar lacks.
            PressBlend(bar.get(), Qt::Key_B);
            Press(bar.get(), Qt::Key_Plus, Qt::ShiftModifier);
            Press(bar.get(), Qt::Key_Minus, Qt::ShiftModifier);
            // The shortcuts do not depend on what the bar shows: a bar without the list, and even
            // one without the opacity field, still has all 24.
            EXPECT_EQ(bar->findChildren<KTShortcut*>().size(), 24);
            // The eraser has no list but does have an opacity field, which the digits have moved
            // from 55 to 90. Its values are therefore not compared.
            if (!opacity) {
                EXPECT_EQ(BrushBarValues(bar.get()), shownBefore) << "no key changed the bar";
            }
            tool.Leave();
            continue;
        }
        PressBlend(bar.get(), Qt::Key_D);
        EXPECT_EQ(modes->currentText(), QStringLiteral("Color dodge"));
        PressBlend(bar.get(), Qt::Key_B);
        EXPECT_EQ(modes->currentIndex(), 11);
        // The list holds 13 modes, 0 to 12, and stepping goes round: plus from 12 gives 0, and
        // minus from 0 gives 12.
        modes->setCurrentIndex(12);
        Press(bar.get(), Qt::Key_Plus, Qt::ShiftModifier);
        EXPECT_EQ(modes->currentIndex(), 0);
        Press(bar.get(), Qt::Key_Minus, Qt::ShiftModifier);
        EXPECT_EQ(modes->currentIndex(), 12);
        modes->setCurrentIndex(0);
        // The list was put back to 0 and plus and minus are not pressed here, so index 12 could
        // come from a letter alone. Addition stays reachable through the list and by stepping.
        for (int letter = Qt::Key_A; letter <= Qt::Key_Z; ++letter) {
            PressBlend(bar.get(), static_cast<Qt::Key>(letter));
            EXPECT_NE(modes->currentIndex(), 12) << "no key picks Addition: " << char(letter);
        }
        tool.Leave();
    }
}

TEST_F(BrushBarsKeysTest, ReleasedKeysAreGoneAndOnlyTheActiveBarHasAny)
{
    VLBrushToolbar brush;
    VLEraserToolbar eraser;
    ToolStandIn brushTool(&brush, Presets(2));
    ToolStandIn eraserTool(&eraser, Presets(2));
    // The brush bar is shown last and is the active window from here on. All keys in this test are
    // sent to it, even while the eraser is the active tool.
    Show(&eraser);
    Show(&brush);

    brushTool.Activate();
    BrushBarOpacity(&brush)->setValue(55);
    brushTool.Leave();
    brush.ReleaseShortcuts();
    EXPECT_FALSE(brush.HasShortcuts());
    // findChildren would still see a shortcut that waits for deleteLater, so an empty result means
    // ReleaseShortcuts takes them away at once.
    EXPECT_TRUE(brush.findChildren<KTShortcut*>().isEmpty());
    // With keys still in place these presses would give opacity 30 and another blend mode. The bar
    // has to stay at 55 and mode 0.
    Press(&brush, Qt::Key_3);
    PressBlend(&brush, Qt::Key_M);
    Press(&brush, Qt::Key_Plus, Qt::ShiftModifier);
    EXPECT_EQ(brush.GetOpacity(), 55);
    EXPECT_EQ(brush.GetBlendMode(), 0);

    eraserTool.Activate();
    BrushBarOpacity(&eraser)->setValue(55);
    // Pressed over the brush bar's window, yet it sets the eraser to 30: the keys belong to the
    // bar whose tool is active, not to the window that receives the stroke.
    Press(&brush, Qt::Key_3);
    EXPECT_EQ(eraser.GetOpacity(), 30);
    EXPECT_EQ(brush.GetOpacity(), 55) << "the left bar holds no key";
    EXPECT_TRUE(brush.findChildren<KTShortcut*>().isEmpty());
    eraserTool.Leave();

    // Released shortcuts are made anew on the next activation, so 7 gives 70 here. The eraser has
    // lost its own without a call to ReleaseShortcuts by the test.
    brushTool.Activate();
    EXPECT_TRUE(eraser.findChildren<KTShortcut*>().isEmpty());
    Press(&brush, Qt::Key_7);
    EXPECT_EQ(brush.GetOpacity(), 70);
    EXPECT_EQ(eraser.GetOpacity(), 30);
    brushTool.Leave();
}

class BrushBarsLinksTest : public BrushBarsTest
{
};

// Activating, leaving and activating again leaves every link once.
TEST_F(BrushBarsLinksTest, ValuesTravelOnceBetweenBarPopupAndPanel)
{
    CountingBrush* counted = MakeCountingBrush();
    counted->SetSize(20);
    VLBrushToolbar bar;
    ToolStandIn tool(&bar, {counted, MakeBrush()});
    // The second round is the point of the test. A link that Leave did not cut, or that Activate
    // made twice, would show below as two size writes for one change.
    tool.Activate();
    tool.Leave();
    tool.Activate();
    ASSERT_EQ(Panel()->GetCurrentBrush(), counted);
    QSpinBox* popupSize = Find<QSpinBox>(bar.GetSmallBrushSettings(), "m_pSizeSpn");
    EXPECT_EQ(popupSize->value(), 20) << "the activation filled the popup";

    // Zeroed after the activation, so that writes made while linking the brush do not count.
    counted->sizeWrites = 0;
    // A change in the bar reaches the brush and the popup. Between linked fields the value may
    // come back to its sender, but QSpinBox does not signal an equal value, so the circle ends
    // there.
    Find<QSpinBox>(&bar, "m_pSizeSpn")->setValue(40);
    EXPECT_EQ(counted->sizeWrites, 1);
    EXPECT_EQ(static_cast<IBrush*>(counted)->GetSize(), 40);
    EXPECT_EQ(popupSize->value(), 40);

    counted->sizeWrites = 0;
    // Now the other way round: the popup is the source, and the panel's tip page and the bar have
    // to follow, again with a single write to the brush.
    popupSize->setValue(64);
    EXPECT_EQ(counted->sizeWrites, 1);
    EXPECT_EQ(Panel()->GetBrushTipShape()->findChild<QSpinBox*>(QStringLiteral("m_pSizeSpn"))->value(), 64);
    EXPECT_EQ(bar.GetSize(), 64);

    QSpinBox* hardness = Find<QSpinBox>(&bar, "m_pHardnessSpn");
    // The fields hold whole numbers and the brush a double, so 37 must arrive as 37.0 and come
    // back unchanged in all three places.
    hardness->setValue(37);
    EXPECT_EQ(Panel()->GetBrushTipShape()->findChild<QSpinBox*>(QStringLiteral("m_pHardnessSpn"))->value(), 37);
    EXPECT_DOUBLE_EQ(static_cast<IBrush*>(counted)->GetHardness(), 37.0);
    EXPECT_EQ(hardness->value(), 37);
    EXPECT_EQ(Find<QSpinBox>(bar.GetSmallBrushSettings(), "m_pHardnessSpn")->value(), 37);

    tool.Leave();
    counted->sizeWrites = 0;
    // Both ends are tried, since the bar and the popup have links of their own to lose.
    Find<QSpinBox>(&bar, "m_pSizeSpn")->setValue(80);
    popupSize->setValue(90);
    EXPECT_EQ(counted->sizeWrites, 0) << "a left bar is linked to nothing";
}

// A bar activated after another whose brush had the same size shows that
// size too, though the panel's size field did not change.
TEST_F(BrushBarsLinksTest, SizeFieldShowsTheBrushAfterABrushOfTheSameSize)
{
    // Sets the panel's size field to 9 once. The panel is shared by the bars that follow, so
    // another brush of size 9 does not make that field signal a change.
    IBrush* first = MakeBrush();
    first->SetSize(9);
    VLBrushToolbar brushBar;
    ToolStandIn brushTool(&brushBar, {first});
    brushTool.Activate();
    brushTool.Leave();
    for (const BrushBarCase& c : kBrushBarCases) {
        // The brush bar is left out because it is the one that prepared the panel.
        if (c.kind == BrushBarKind::Brush)
            continue;
        SCOPED_TRACE(c.name);
        IBrush* preset = MakeBrush();
        preset->SetSize(9);
        std::unique_ptr<VLBrushToolbarWidget> bar = MakeBrushBar(c.kind);
        ToolStandIn tool(bar.get(), {preset});
        tool.Activate();
        QSpinBox* size = bar->findChild<QSpinBox*>(QStringLiteral("m_pSizeSpn"));
        // The size field has one of two object names, depending on the bar.
        if (!size)
            size = bar->findChild<QSpinBox*>(QStringLiteral("m_pSizeSpin"));
        ASSERT_NE(size, nullptr);
        // The bar has to read the size from the brush when it is activated. One that waited for
        // the panel's change signal would keep its starting value.
        EXPECT_EQ(size->value(), 9);
        tool.Leave();
    }
}

TEST_F(BrushBarsLinksTest, PopupTakesTheBrushTruncated)
{
    IBrush* brush = MakeBrush();
    // The odd values tell truncation from rounding: 37.9 must show as 37, not 38, and -12.5 as
    // -12, toward zero, not -13. The two whole values have to pass unchanged.
    brush->SetHardness(37.9);
    brush->SetSpacing(25.0);
    brush->SetRoundness(100.0);
    brush->SetAngle(-12.5);
    VLEraserToolbar bar;
    ToolStandIn tool(&bar, {brush});
    tool.Activate();
    VLSmallBrushSettings* popup = bar.GetSmallBrushSettings();
    EXPECT_EQ(Find<QSpinBox>(popup, "m_pHardnessSpn")->value(), 37);
    EXPECT_EQ(Find<QSpinBox>(popup, "m_pSpacingSpn")->value(), 25);
    EXPECT_EQ(Find<QSpinBox>(popup, "m_pRoundnessSpn")->value(), 100);
    EXPECT_EQ(Find<QSpinBox>(popup, "m_pAngleSpn")->value(), -12);
    // Filling the popup sets its fields. If those changes ran back to the brush, its 37.9 would
    // become 37.0 just by activating the tool.
    EXPECT_DOUBLE_EQ(brush->GetHardness(), 37.9) << "reading the brush wrote nothing back";
    tool.Leave();
}

// What each bar's activation does to the panel's pages and controls.
TEST_F(BrushBarsLinksTest, ActivationSetsThePanelUpForTheBar)
{
    // The controls of the panel a bar hides while active.
    enum Hides { None = 0, Flow = 1, Opacity = 2, Hardness = 4, Spacing = 8 };
    // One activation and what it must leave on the panel. A page from 1 to 7 that is missing in
    // "on" has to be off. The two hidden values are sums of Hides bits, for example Opacity |
    // Hardness = 2 + 4 = 6.
    struct BrushBarPageCase
    {
        BrushBarKind kind;
        const char* name;
        std::vector<int> on;
        VLBrushSettings::PageType selected;  // before activation
        VLBrushSettings::PageType expected;  // after
        int hidden;                          // Hides while active
        // Equal to hidden in all cases but quick selection: what a bar hides stays hidden when it
        // is left. Quick selection alone shows its controls again.
        int hiddenAfterLeaving;
        const char* label;                   // null: as the previous bar left it
    };
    using P = VLBrushSettings;
    // The brush, the stamp and the second blur case keep the page that was selected; the others
    // fall back to BrushTipShape. Blur is listed twice to cover both outcomes, from Transfer and
    // from Scattering.
    const BrushBarPageCase cases[] = {
        {BrushBarKind::Brush, "brush", {1, 2, 3, 4, 5, 6, 7}, P::Texture, P::Texture, None, None, "Opacity:"},
        {BrushBarKind::Eraser, "eraser", {1, 2, 6, 7}, P::Texture, P::BrushTipShape, Flow, Flow, "Opacity:"},
        {BrushBarKind::Stamp, "stamp", {1, 2, 6, 7}, P::Scattering, P::Scattering, Flow, Flow, "Opacity:"},
        {BrushBarKind::Dodge, "dodge", {1, 2, 7}, P::Airbrush, P::BrushTipShape, Opacity, Opacity, nullptr},
        {BrushBarKind::Healing, "healing brush", {}, P::Texture, P::BrushTipShape, None, None, "Opacity:"},
        {BrushBarKind::SpotHealing, "spot healing", {}, P::Scattering, P::BrushTipShape, Opacity | Hardness,
         Opacity | Hardness, nullptr},
        {BrushBarKind::Blur, "blur", {1, 2}, P::Transfer, P::BrushTipShape, None, None, "Strength:"},
        {BrushBarKind::Blur, "blur, scattering kept", {1, 2}, P::Scattering, P::Scattering, None, None, "Strength:"},
        {BrushBarKind::Liquify, "liquify", {}, P::Airbrush, P::BrushTipShape, Opacity | Hardness, Opacity | Hardness,
         nullptr},
        {BrushBarKind::QuickSelection, "quick selection", {}, P::Texture, P::BrushTipShape,
         Opacity | Hardness | Spacing, None, nullptr},
    };
    QLabel* opacityLabel = Panel()->findChild<QLabel*>(QStringLiteral("m_pOpacityLbl"));
    for (const BrushBarPageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The brush bar comes first and leaves everything on. Both tools
        // share the preset, so the current brush (whose reading shows the
        // tip page) stays.
        const QList<IBrush*> presets = Presets(1);
        // A new brush bar runs before each case, so that controls hidden and pages switched off by
        // the case before do not carry over.
        VLBrushToolbar previous;
        ToolStandIn previousTool(&previous, presets);
        previousTool.Activate();
        Panel()->SetCurrentRow(c.selected);
        previousTool.Leave();
        // A marker text no bar sets. If it is still there after the activation, the bar left the
        // label alone, which is what a null label in the table expects.
        Panel()->SetOpacityLabelText(QStringLiteral("Left as it was:"));

        std::unique_ptr<VLBrushToolbarWidget> bar = MakeBrushBar(c.kind);
        ToolStandIn tool(bar.get(), presets);
        tool.Activate();
        for (int page = 1; page <= 7; ++page) {
            const bool on = std::find(c.on.begin(), c.on.end(), page) != c.on.end();
            EXPECT_EQ(Panel()->IsDynamicPropertyEnabled(static_cast<VLBrushSettings::PageType>(page)), on) << page;
        }
        EXPECT_EQ(Panel()->GetCurrentRow(), c.expected);
        const QWidget* tip = Panel()->GetBrushTipShape();
        const QWidget* controls[] = {Panel()->findChild<QWidget*>(QStringLiteral("m_pFlowJitterSpn")),
                                     tip->findChild<QWidget*>(QStringLiteral("m_pOpacitySpn")),
                                     tip->findChild<QWidget*>(QStringLiteral("m_pHardnessSpn")),
                                     tip->findChild<QWidget*>(QStringLiteral("m_pSpacingSpn"))};
        // The order here and in controls[] has to match the Hides bits, because the loops test bit
        // 1 << i for entry i: i = 2 is bit 4, Hardness.
        const char* const controlNames[] = {"flow", "opacity", "hardness", "spacing"};
        ASSERT_TRUE(controls[0] && controls[1] && controls[2] && controls[3] && opacityLabel);
        // Uses isHidden, which tells whether the control itself was hidden. isVisible would also
        // be false for a control on a page or panel that is not being shown.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(controls[i]->isHidden(), (c.hidden & (1 << i)) != 0) << controlNames[i];
        EXPECT_EQ(opacityLabel->text(), QLatin1String(c.label ? c.label : "Left as it was:"));
        tool.Leave();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(controls[i]->isHidden(), (c.hiddenAfterLeaving & (1 << i)) != 0) << "left, " << controlNames[i];
    }
}

class BrushBarsPopupTest : public BrushBarsTest
{
protected:
    // Delivers the event straight to the window and returns when it has been handled, so the
    // checks can follow at once and do not depend on the window system. sendEvent does not take
    // ownership, which allows the event to live on the stack.
    static void Send(QWidget* window, QEvent::Type type)
    {
        QEvent event(type);
        QCoreApplication::sendEvent(window, &event);
    }
};

TEST_F(BrushBarsPopupTest, PopupOpensUnderItsButtonAndClosesOnDeactivation)
{
    VLStampToolbar bar;
    ToolStandIn tool(&bar, Presets(1));
    bar.resize(1000, 42);
    bar.move(100, 100);
    bar.show();
    // The popup is placed by the button's global position, so the bar has to be on the screen
    // before that position is compared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    tool.Activate();
    // The popup button and the dock button share this object name. The tests tell them apart by
    // their text: "..." for the popup, none for the dock.
    EXPECT_EQ(bar.findChildren<QToolButton*>(QStringLiteral("BRUSHSETTINGS")).size(), 2);
    VLSmallBrushSettings* popup = bar.GetSmallBrushSettings();
    // The popup is a window of its own, so a widget search in the bar does not lead to it;
    // GetSmallBrushSettings does.
    EXPECT_EQ(popup->parentWidget(), nullptr);

    QToolButton* popupButton = nullptr;
    for (QToolButton* candidate : bar.findChildren<QToolButton*>())
        if (candidate->text() == QStringLiteral("..."))
            popupButton = candidate;
    ASSERT_NE(popupButton, nullptr);
    EXPECT_EQ(popupButton->objectName(), QStringLiteral("BRUSHSETTINGS"));

    popupButton->setChecked(true);
    ASSERT_TRUE(popup->isVisible());
    const QPoint corner = popupButton->mapToGlobal(QPoint(0, 0));
    // Left edges line up and one pixel stays free below the button: with the button's top at y 110
    // and a height of 24 the popup starts at y 135.
    EXPECT_EQ(popup->pos(), QPoint(corner.x(), corner.y() + popupButton->height() + 1));

    // A press on the checked button closes the popup through the button.
    QCursor::setPos(popupButton->mapToGlobal(QPoint(5, 5)));
    // With the pointer over the button the deactivation is ignored, since the click that follows
    // unchecks the button and so closes the popup. If it closed here already, that click would
    // find the button unchecked and open it again.
    Send(popup, QEvent::WindowDeactivate);
    EXPECT_TRUE(popup->isVisible());

    // The pointer goes well away from the button, so from here on its position no longer keeps the
    // popup open.
    QCursor::setPos(popupButton->mapToGlobal(QPoint(400, 300)));
    // Blocked has to come before the deactivation, as when a modal dialog opens over the popup.
    // The same deactivation closes it once the block is lifted.
    Send(popup, QEvent::WindowBlocked);
    Send(popup, QEvent::WindowDeactivate);
    EXPECT_TRUE(popup->isVisible()) << "a modal window over the popup keeps it";
    Send(popup, QEvent::WindowUnblocked);
    Send(popup, QEvent::WindowDeactivate);
    EXPECT_FALSE(popup->isVisible());
    // The button is unchecked along with the popup, or the next press would uncheck it instead of
    // opening the popup.
    EXPECT_FALSE(popupButton->isChecked());
    tool.Leave();
}

TEST_F(BrushBarsPopupTest, DockButtonFollowsTheDock)
{
    VLEraserToolbar bar;
    ToolStandIn tool(&bar, Presets(1));
    QToolButton* dockButton = nullptr;
    // Searched before the activation, so the shared object name is in place as soon as the bar is
    // constructed.
    for (QToolButton* candidate : bar.findChildren<QToolButton*>(QStringLiteral("BRUSHSETTINGS")))
        if (candidate->text().isEmpty())
            dockButton = candidate;
    ASSERT_NE(dockButton, nullptr);
    // Shown before the activation, when the bar is not yet following the dock. The button can be
    // checked afterwards just because activating reads the dock's present state.
    Dock()->show();
    tool.Activate();
    EXPECT_TRUE(dockButton->isChecked()) << "activating with the dock shown";
    // First the dock leads and the button follows, then the button leads. Both directions have to
    // work without one undoing the other.
    Dock()->hide();
    EXPECT_FALSE(dockButton->isChecked());
    dockButton->setChecked(true);
    EXPECT_TRUE(Dock()->isVisible()) << "the button shows the dock";
    dockButton->setChecked(false);
    EXPECT_FALSE(Dock()->isVisible());
    tool.Leave();
}

class BrushToolbarTest : public BrushBarsKeysTest
{
protected:
    static QCheckBox* Smoothing(QWidget* bar) { return Find<QCheckBox>(bar, "m_pSmoothingCheckBox"); }
    static QSpinBox* Amount(QWidget* bar) { return Find<QSpinBox>(bar, "m_pSmoothingSpn"); }
    static QListWidgetItem* DualBrushEntry()
    {
        // The page type serves as the row number in the panel's list, so the list has to keep the
        // order of the enum.
        return Panel()->findChild<QListWidget*>(QStringLiteral("m_pListWidget"))->item(VLBrushSettings::DualBrush);
    }
    // Opens the bars' ini file anew on each call. QSettings objects on one file share their data
    // within a process, so a value is seen here even before it has reached the disk.
    static QVariant Stored(const char* key) { return QSettings(UserIni(), QSettings::IniFormat).value(key); }
};

TEST_F(BrushToolbarTest, FirstStartShowsTheDefaults)
{
    VLBrushToolbar bar;
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Brush toolbar"));
    EXPECT_FALSE(Smoothing(&bar)->isChecked());
    // The amount keeps its 15 while smoothing is off; the unchecked box disables the field but
    // does not clear it.
    EXPECT_EQ(Amount(&bar)->value(), 15);
    EXPECT_FALSE(Amount(&bar)->isEnabled());
    EXPECT_FALSE(bar.IsSmoothingEnabled());
    EXPECT_EQ(bar.GetFlow(), 100);
    EXPECT_EQ(bar.GetOpacity(), 100);
    EXPECT_EQ(bar.GetHardness(), 100);
    EXPECT_EQ(bar.GetBlendMode(), 0);
    EXPECT_EQ(bar.GetCurrentBrushIndex(), 0);
    EXPECT_FALSE(bar.IsDualBrushEnabled());
    EXPECT_EQ(BrushBarBlendList(&bar)->count(), 13);
    EXPECT_EQ(BrushBarBlendList(&bar)->itemText(12), QStringLiteral("Addition"));
    EXPECT_EQ(BrushBarBlendList(&bar)->toolTip(), QStringLiteral("Set Painting Mode"));
}

TEST_F(BrushToolbarTest, DualBrushHoldsSmoothingOffAndTheChoiceSurvives)
{
    {
        VLBrushToolbar bar;
        ToolStandIn tool(&bar, Presets(2));
        tool.Activate();
        // A real click, since it is the user's choice that is to be stored, as opposed to the
        // state the dual brush forces on the box later.
        QTest::mouseClick(Smoothing(&bar), Qt::LeftButton);
        ASSERT_TRUE(Smoothing(&bar)->isChecked());
        EXPECT_TRUE(Amount(&bar)->isEnabled());
        // The dual brush unchecks the box and disables it together with the amount, so smoothing
        // counts as off while it is on.
        DualBrushEntry()->setCheckState(Qt::Checked);
        EXPECT_FALSE(Smoothing(&bar)->isChecked());
        EXPECT_FALSE(Smoothing(&bar)->isEnabled());
        EXPECT_FALSE(Amount(&bar)->isEnabled());
        EXPECT_FALSE(bar.IsSmoothingEnabled());
        tool.Leave();
    }
    // Read when the bar has been left and destroyed. The box was unchecked at that time, yet true
    // is stored: the choice is kept apart from what the box shows, and saving the box's state
    // would lose it.
    EXPECT_TRUE(Stored("SmoothingEnabled").toBool());
    EXPECT_TRUE(Stored("DualBrush/Enable").toBool());

    {
        VLBrushToolbar bar;
        // The bar is not activated yet, so the hold by the stored dual brush already applies from
        // construction.
        EXPECT_FALSE(Smoothing(&bar)->isChecked());
        EXPECT_FALSE(Smoothing(&bar)->isEnabled());
        ToolStandIn tool(&bar, Presets(2));
        tool.Activate();
        EXPECT_EQ(DualBrushEntry()->checkState(), Qt::Checked) << "the panel takes the stored dual brush";
        DualBrushEntry()->setCheckState(Qt::Unchecked);
        // Nobody clicked the box in this second session. Its check mark comes from the stored
        // choice and returns as soon as the dual brush lets go.
        EXPECT_TRUE(Smoothing(&bar)->isChecked());
        EXPECT_TRUE(Smoothing(&bar)->isEnabled());
        EXPECT_TRUE(Amount(&bar)->isEnabled());
        EXPECT_TRUE(bar.IsSmoothingEnabled());

        // With the dual brush off, a click is the user's choice again, and this time false is
        // stored.
        QTest::mouseClick(Smoothing(&bar), Qt::LeftButton);
        EXPECT_FALSE(Amount(&bar)->isEnabled());
        tool.Leave();
    }
    EXPECT_FALSE(Stored("SmoothingEnabled").toBool());
    EXPECT_FALSE(Stored("DualBrush/Enable").toBool());
}

TEST_F(BrushToolbarTest, ValuesComeBackAfterARestart)
{
    {
        VLBrushToolbar bar;
        ToolStandIn tool(&bar, Presets(3));
        tool.Activate();
        // The last of the three presets, so it differs from the default 0.
        bar.SetCurrentBrushIndex(2);
        Find<QSpinBox>(&bar, "m_pFlowSpn")->setValue(60);
        Amount(&bar)->setValue(30);
        // Stands in for picking a pattern: the signal is emitted directly on the panel, and the
        // active bar has to take over the 4.
        emit Panel()->DualBrushPatternChanged(4);
        tool.Leave();
    }
    VLBrushToolbar bar;
    // A second bar stands in for the restart. It is never activated, so all four values must have
    // been loaded without help from the panel.
    EXPECT_EQ(bar.GetCurrentBrushIndex(), 2);
    EXPECT_EQ(bar.GetFlow(), 60);
    EXPECT_EQ(bar.GetSmoothingValue(), 30);
    EXPECT_EQ(bar.GetDualBrushIndex(), 4);
}

TEST_F(BrushToolbarTest, AntialiasingIsShownWithoutWritingIt)
{
    CountingBrush* smooth = MakeCountingBrush();
    smooth->SetAntialiasing(false);
    IBrush* sampled = MakeSampledBrush(3);
    VLBrushToolbar bar;
    ToolStandIn tool(&bar, {smooth, sampled});
    tool.Activate();
    auto* box = Find<QCheckBox>(&bar, "m_pAntialiasing");
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());

    Panel()->SetCurrentBrush(sampled);
    // A sampled brush has no antialiasing to choose, so the box is disabled. The bar's index
    // follows the brush's place in the preset list, here 1.
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(bar.GetCurrentBrushIndex(), 1);

    smooth->SetAntialiasing(true);
    // The line above was itself a write to the brush, so the counter is cleared before the panel
    // switches back.
    smooth->antialiasingWrites = 0;
    Panel()->SetCurrentBrush(smooth);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(box->isChecked());
    // The box went to checked without a click. That change must not be taken for the user's and
    // written to the brush.
    EXPECT_EQ(smooth->antialiasingWrites, 0) << "showing the state wrote nothing";
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(static_cast<IBrush*>(smooth)->GetAntialiasing()) << "the user's click reaches the brush";
    EXPECT_EQ(smooth->antialiasingWrites, 1);
    tool.Leave();
}

TEST_F(BrushToolbarTest, ModesStepRoundAndADigitReachesThePanel)
{
    VLBrushToolbar bar;
    ToolStandIn tool(&bar, Presets(1));
    Show(&bar);
    tool.Activate();
    bar.SetBlendMode(12);
    bar.NextBlendMode();
    EXPECT_EQ(bar.GetBlendMode(), 0);
    bar.PreviousBlendMode();
    EXPECT_EQ(bar.GetBlendMode(), 12);
    // The mode is 12 at this point, so a 0 afterwards shows that 20 was turned into Normal and not
    // simply ignored.
    bar.SetBlendMode(20);
    EXPECT_EQ(BrushBarBlendList(&bar)->currentIndex(), 0) << "a mode outside the list gives Normal";
    Press(&bar, Qt::Key_4);
    EXPECT_EQ(bar.GetOpacity(), 40);
    EXPECT_EQ(Panel()->GetCurrentBrush()->GetOpacity(), 40);
    tool.Leave();
}

TEST_F(BrushToolbarTest, BadStoredValuesLoadClampedOrAsDefault)
{
    {
        // The inner scope destroys this object before the bar is made, which writes the values to
        // the file.
        QSettings ini(UserIni(), QSettings::IniFormat);
        ini.setValue("FlowValue", 400);
        ini.setValue("SmoothingValue", "x");
        ini.setValue("CurrentBrush/BrushToolbar", 7);
        ini.setValue("DualBrush/Index", -3);
        ini.setValue("CurrentBrush/EraserToolbar", "many");
    }
    VLBrushToolbar bar;
    // 400 is cut to the field's maximum of 100. The text "x" gives the default 15 and not the 0 a
    // plain toInt would return, and the index -3 becomes 0.
    EXPECT_EQ(bar.GetFlow(), 100);
    EXPECT_EQ(bar.GetSmoothingValue(), 15);
    EXPECT_EQ(bar.GetDualBrushIndex(), 0);
    // 7 is taken as it is: the bar is constructed without knowing how many presets its tool will
    // have.
    EXPECT_EQ(bar.GetCurrentBrushIndex(), 7);
    VLEraserToolbar eraser;
    EXPECT_EQ(eraser.GetCurrentBrushIndex(), 0);

    // An index past the preset list: the tool asks for none.
    ToolStandIn tool(&bar, Presets(3));
    tool.Activate();
    // Three presets have the indexes 0 to 2, so 7 matches none and the panel ends up without a
    // current brush. Code that uses the current brush has to expect null.
    EXPECT_EQ(Panel()->GetCurrentBrush(), nullptr);
    tool.Leave();
}

class DodgeAndStampTest : public BrushBarsTest
{
};

TEST_F(DodgeAndStampTest, DodgeBarDefaultsRangeAndIcon)
{
    VLDodgeToolbar bar;
    EXPECT_EQ(bar.GetRange(), 2);
    EXPECT_EQ(bar.GetExposure(), 50);
    EXPECT_EQ(bar.GetHardness(), 100);
    EXPECT_EQ(bar.GetSize(), 1);
    EXPECT_EQ(bar.GetSpacing(), 10);
    bar.SetRange(5);
    // The list has no entry 5, and a range outside it leaves nothing selected, reported as -1.
    // Callers must not use GetRange as an index unchecked.
    EXPECT_EQ(bar.GetRange(), -1);
    bar.SetRange(0);
    // Neither 0 nor 70 is the default (2 and 50), so a SetIcon that reset the options would be
    // noticed below.
    bar.SetExposure(70);
    QTemporaryDir folder;
    QImage burn(40, 40, QImage::Format_ARGB32);
    burn.fill(Qt::red);
    const QString file = folder.filePath(QStringLiteral("burn.png"));
    ASSERT_TRUE(burn.save(file));
    auto* picture = Find<QLabel>(&bar, "m_pPictureLabelMain");
    bar.SetIcon(file);
    // The image is red all over and as large as the 40 x 40 label; its middle pixel is enough to
    // show that the file was loaded.
    EXPECT_EQ(picture->pixmap(Qt::ReturnByValue).toImage().pixel(20, 20), QColor(Qt::red).rgb());
    EXPECT_EQ(bar.GetRange(), 0);
    EXPECT_EQ(bar.GetExposure(), 70);
}

// Dodge and burn keep their own current presets.
TEST_F(DodgeAndStampTest, DodgeAndBurnKeepTheirOwnPreset)
{
    {
        VLDodgeToolbar dodge;
        VLDodgeToolbar burn;
        // Two bars of one class need different names to store their preset apart. The name is set
        // before the index, so that 5 is stored for the burn bar and the dodge bar's 3 stays
        // untouched.
        burn.SetSettingsName(QStringLiteral("BurnToolbar"));
        dodge.SetCurrentBrushIndex(3);
        burn.SetCurrentBrushIndex(5);
    }
    VLDodgeToolbar dodge;
    VLDodgeToolbar burn;
    // The constructor could not know this name yet, so the burn bar's own index has to be loaded
    // after it.
    burn.SetSettingsName(QStringLiteral("BurnToolbar"));
    EXPECT_EQ(dodge.GetCurrentBrushIndex(), 3);
    EXPECT_EQ(burn.GetCurrentBrushIndex(), 5);
}

TEST_F(DodgeAndStampTest, StampBarOptionsAndSpacing)
{
    VLStampToolbar bar;
    EXPECT_EQ(bar.GetBlendMode(), 0);
    EXPECT_EQ(bar.GetOpacity(), 100);
    EXPECT_EQ(bar.GetHardness(), 100);
    EXPECT_EQ(bar.GetSpacing(), 10);
    EXPECT_TRUE(bar.IsAllLayers());
    EXPECT_TRUE(bar.IsAligned());
    EXPECT_EQ(Find<QCheckBox>(&bar, "m_pCloneAllLayers")->text(), QStringLiteral(" Clone all layers"));

    QSignalSpy spacing(&bar, &VLBrushToolbarWidget::SpacingChanged);
    // 10 is the spacing the bar already has, so nothing is announced. Setting 25 twice gives one
    // signal, for the change alone.
    bar.SetSpacing(10);
    EXPECT_TRUE(spacing.isEmpty());
    bar.SetSpacing(25);
    bar.SetSpacing(25);
    ASSERT_EQ(spacing.count(), 1);
    EXPECT_EQ(spacing.at(0).at(0).toInt(), 25);
    EXPECT_EQ(bar.GetSpacing(), 25);

    QSignalSpy aligned(&bar, &VLStampToolbar::Aligned);
    QSignalSpy allLayers(&bar, &VLStampToolbar::AllLayers);
    // Both options start checked, so the first call is a change and the repeat is not; a tool
    // listening to them is not called twice.
    bar.SetAligned(false);
    bar.SetAligned(false);
    bar.SetAllLayers(false);
    bar.SetAllLayers(false);
    ASSERT_EQ(aligned.count(), 1);
    EXPECT_FALSE(aligned.at(0).at(0).toBool());
    EXPECT_EQ(allLayers.count(), 1);

    bar.SetBlendMode(12);
    bar.NextBlendMode();
    EXPECT_EQ(bar.GetBlendMode(), 0);
    bar.PreviousBlendMode();
    EXPECT_EQ(bar.GetBlendMode(), 12);
}

TEST_F(DodgeAndStampTest, HardnessFieldFollowsTheBrush)
{
    IBrush* sampled = MakeSampledBrush(1);
    VLStampToolbar bar;
    IBrush* round = MakeBrush();
    ToolStandIn tool(&bar, {sampled, round});
    tool.Activate();
    // The sampled brush is first in the list and current after the activation. Its hardness cannot
    // be set, so the field is disabled until the round brush takes over.
    EXPECT_FALSE(Find<QSpinBox>(&bar, "m_pHardnessSpn")->isEnabled());
    Panel()->SetCurrentBrush(round);
    EXPECT_TRUE(Find<QSpinBox>(&bar, "m_pHardnessSpn")->isEnabled());
    EXPECT_EQ(bar.GetCurrentBrushIndex(), 1);
    tool.Leave();
    Panel()->SetCurrentBrush(nullptr);
}

// The tool links the panel's brush signals to the brush panel by the slot's
// signature; a changed parameter repaints the preview once.
TEST_F(DodgeAndStampTest, BrushPanelFollowsTheParameters)
{
    VLBrushPanel brushPanel;
    EXPECT_EQ(brushPanel.windowTitle(), QStringLiteral("Brush tool"));
    EXPECT_EQ(brushPanel.GetPreview()->minimumHeight(), 90);
    // indexOfSlot gives -1 for an unknown signature, so this proves that the slot exists under
    // exactly this text, and also that it is the last method of the class. Declaring another slot
    // or signal after it breaks the check.
    EXPECT_EQ(brushPanel.metaObject()->indexOfSlot("SetBrush(IBrush*)"), brushPanel.metaObject()->methodCount() - 1);
    brushPanel.resize(266, 114);
    brushPanel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&brushPanel));

    // String-based connections are matched when they are made, not by the compiler. A renamed
    // signal or a changed parameter type would just give a false result, hence the assertion.
    ASSERT_TRUE(QObject::connect(Panel(), SIGNAL(CurrentBrushChanged(IBrush*)), &brushPanel, SLOT(SetBrush(IBrush*))));
    ASSERT_TRUE(QObject::connect(Panel(), SIGNAL(BrushParameterChanged(IBrush*)), &brushPanel, SLOT(SetBrush(IBrush*))));
    VLBrushToolbar bar;
    ToolStandIn tool(&bar, {MakeBrush()});
    tool.Activate();
    BrushPreview* preview = brushPanel.GetPreview();
    ASSERT_NE(preview->Painter(), nullptr) << "the activation's brush reached the panel";
    QSignalSpy first(preview->Painter(), &VLBrushPainter::PaintFinished);
    // Waits out the painting started by the activation. Otherwise its PaintFinished could be
    // counted as the repaint checked below. A time-out makes wait return false and ends the test.
    while (preview->IsPainting())
        ASSERT_TRUE(first.wait(VLTest::Scaled(20000)));

    // A fresh spy starts at zero, after the first painting is done.
    QSignalSpy strokes(preview->Painter(), &VLBrushPainter::PaintFinished);
    QSpinBox* tipSize = Panel()->GetBrushTipShape()->findChild<QSpinBox*>(QStringLiteral("m_pSizeSpn"));
    // Any other size would do; it has to differ from the present one, or the field would not
    // signal and nothing would be repainted.
    tipSize->setValue(tipSize->value() + 7);
    ASSERT_TRUE(VLBrushPanelTest::WaitForStrokes(strokes, 1));
    // Lets events that are already queued run, so that a second repaint for the same change has a
    // chance to show up in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(strokes.count(), 1);
    EXPECT_FALSE(preview->IsPainting());
    tool.Leave();
}

} // namespace
