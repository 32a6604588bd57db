// The texture and dual brush pages with real brushes: the pattern indexes a
// page hands the brush, the pattern pop-up, the second tip restored and
// removed.

#include "BrushPanelTestSupport.h"

#include "BrushGraphicsItem.h"
#include "BrushView.h"
#include "IBrushDualBrush.h"
#include "IBrushTexture.h"
#include "PatternSelectWidget.h"
#include "VLDualBrush.h"
#include "VLTexture.h"

#include <VLSlider.h>

#include <QKeyEvent>
#include <QToolButton>

using namespace VLBrushPanelTest;

namespace {

// Runs the texture and dual brush pages against brushes from the shared fixture, and checks both
// what a page writes into a brush and what its controls show of it. The tests cast each IBrush to
// its texture or dual brush interface to set values up and read them back. The texture page checks
// the stored pattern indexes against its picker when it is given a brush. The dual brush page has
// to be filled through AddBrush and given a current brush before LoadDualBrushSettings can choose
// the tip by its index.
class TexturePageTest : public BrushPagesTest
{
protected:
    TexturePageTest() { Patterns(); }
};

TEST_F(TexturePageTest, InvalidPatternIndexesTakeThePickersAndTheBrushGetsTheImages)
{
    VLTexture page;
    PatternSelectWidget* picker = page.GetPatternPicker();
    // The picker's selection is what replaces an invalid index, so it is put on a known pattern
    // before any brush is handed over.
    picker->SelectItem(PatternIndex(2));
    // The item count is the first index past the end, -4 lies below the range and 100000 far above
    // it.
    for (int stored : {static_cast<int>(picker->ItemsCount()), -4, 100000}) {
        IBrush* brush = MakeBrush();
        auto* texture = dynamic_cast<IBrushTexture*>(brush);
        texture->SetPatternIndex(stored);
        texture->SetDefaultPatternIndex(stored);
        QSignalSpy changed(&page, &VLBrushPage::BrushParameterChanged);
        page.SetCurrentBrush(brush);
        EXPECT_EQ(changed.count(), 0) << "reading writes nothing back through the controls";
        EXPECT_EQ(texture->GetPatternIndex(), PatternIndex(2)) << stored;
        EXPECT_EQ(texture->GetDefaultPatternIndex(), PatternIndex(2)) << stored;
        // The image is recognised by its size, which is compared with the size noted for the third
        // pattern.
        EXPECT_EQ(texture->GetPatternImage().size(), PatternSizes().at(2));
        EXPECT_EQ(texture->GetDefaultPatternImage().size(), PatternSizes().at(2));
    }

    // A valid index is selected in the picker.
    IBrush* brush = MakeBrush();
    dynamic_cast<IBrushTexture*>(brush)->SetPatternIndex(PatternIndex(1));
    page.SetCurrentBrush(brush);
    // Here the direction is reversed: the brush's index is valid, so the picker moves from pattern
    // 2 to pattern 1 and the brush keeps its own.
    EXPECT_EQ(picker->CurrentIndex(), PatternIndex(1));
    EXPECT_EQ(dynamic_cast<IBrushTexture*>(brush)->GetPatternImage().size(), PatternSizes().at(1));

    // Handed no brush, the page forgets the one it had.
    page.SetCurrentBrush(nullptr);
    EXPECT_EQ(page.GetCurrentBrush(), nullptr);
}

TEST_F(TexturePageTest, WithoutPatternsBothIndexesBecomeMinusOne)
{
    VLTexture page;
    PatternSelectWidget* picker = page.GetPatternPicker();
    // Removing the first item until none is left avoids counting through a list that shrinks.
    while (picker->ItemsCount() > 0)
        picker->RemoveItem(0);
    IBrush* brush = MakeBrush();
    auto* texture = dynamic_cast<IBrushTexture*>(brush);
    // Small indexes that could have named patterns before the picker was emptied, so the -1
    // expected below comes from the empty picker.
    texture->SetPatternIndex(2);
    texture->SetDefaultPatternIndex(1);
    page.SetCurrentBrush(brush);
    EXPECT_EQ(texture->GetPatternIndex(), -1);
    EXPECT_EQ(texture->GetDefaultPatternIndex(), -1);
    EXPECT_TRUE(texture->GetDefaultPatternImage().isNull());
}

TEST_F(TexturePageTest, EscapeHidesThePickerAndUnchecksItsButton)
{
    // The host is on the stack and deletes the page as its child.
    QWidget host;
    auto* page = new VLTexture(&host);
    host.show();
    auto* button = page->findChild<QToolButton*>(QStringLiteral("m_pSelectPatternBtn"));
    ASSERT_NE(button, nullptr);
    PatternSelectWidget* picker = page->GetPatternPicker();
    button->setChecked(true);
    EXPECT_TRUE(picker->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(picker, &escape);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(button->isChecked());
    // setChecked signals only a real change, so this opens the picker again only because Escape
    // has left the button unchecked.
    button->setChecked(true);
    EXPECT_TRUE(picker->isVisible()) << "the next click opens it again";
    // A double click on a pattern closes it through the button.
    emit picker->ItemDoubleClicked(0);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(button->isChecked());
}

class DualBrushPageTest : public BrushPagesTest
{
protected:
    DualBrushPageTest()
    {
        // Every brush gets its own values, so a test can tell which one a page has loaded. Brush 3
        // has size 40, spacing 23, scatter 15 and X flipped, and its place in m_brushes is also
        // its index on the page.
        for (int i = 0; i < 5; ++i) {
            IBrush* brush = MakeBrush();
            auto* dual = dynamic_cast<IBrushDualBrush*>(brush);
            dual->SetSize(10 + 10 * i);
            dual->SetSpacing(20 + i);
            dual->SetScatter(5 * i);
            dual->SetFlipX(i % 2 == 1);
            m_brushes.append(brush);
            m_page.AddBrush(brush);
        }
        m_current = MakeBrush();
        m_page.SetCurrentBrush(m_current);
    }

    IBrushDualBrush* CurrentDual() const { return dynamic_cast<IBrushDualBrush*>(m_current); }

    VLDualBrush m_page;
    QList<IBrush*> m_brushes;
    // Painted with, but not added to the page's list, so it cannot be chosen as its own tip.
    IBrush* m_current = nullptr;
};

TEST_F(DualBrushPageTest, LoadingTheStoredStateGivesTheCurrentBrushItsTip)
{
    QSignalSpy changed(&m_page, &VLDualBrush::BrushParameterChanged);
    QSignalSpy enable(&m_page, &VLDualBrush::DualBrushEnableChanged);
    QSignalSpy pattern(&m_page, &VLDualBrush::DualBrushPatternChanged);
    m_page.LoadDualBrushSettings(true, 3);
    EXPECT_EQ(m_page.GetDualBrush(), m_brushes.at(3));
    EXPECT_EQ(m_page.GetBrushView()->GetItem(m_brushes.at(3))->isSelected(), true);
    EXPECT_EQ(Child(&m_page, "m_pSizeSpn")->value(), 40);
    EXPECT_EQ(Child(&m_page, "m_pSpacingSpn")->value(), 23);
    EXPECT_EQ(Child(&m_page, "m_pScatterSpn")->value(), 15);
    EXPECT_TRUE(Child<QCheckBox>(&m_page, "m_pFlipXChb")->isChecked());
    EXPECT_TRUE(CurrentDual()->IsEnabled());
    EXPECT_EQ(CurrentDual()->GetTipSize(), 40);
    // Loading a stored state counts as one parameter change, while the enable and pattern signals
    // stay silent.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(enable.count(), 0);
    EXPECT_EQ(pattern.count(), 0);

    // An index that names no brush: no tip, the flag still given.
    m_page.LoadDualBrushSettings(true, 9);
    EXPECT_EQ(m_page.GetDualBrush(), nullptr);
    EXPECT_TRUE(CurrentDual()->IsEnabled());
}

TEST_F(DualBrushPageTest, RemovingTheTipMovesItToTheBrushBefore)
{
    struct Case
    {
        int tip;
        int removals; // brushes removed first, from the end
        // Index the pattern signal must carry, with -1 when no brush is left.
        int expected;
    };
    // Removing brush 2 moves the tip to brush 1. Removing brush 0 has nothing before it, so the
    // next brush slides into index 0. In the last case brushes 4, 3, 2 and 1 go first, and
    // removing brush 0 empties the list.
    for (const Case& c : {Case{2, 0, 1}, Case{0, 0, 0}, Case{0, 4, -1}}) {
        // A new page for each case, since the removals would otherwise carry over into the next
        // one.
        VLDualBrush page;
        for (IBrush* brush : m_brushes)
            page.AddBrush(brush);
        page.SetCurrentBrush(m_current);
        for (int i = 0; i < c.removals; ++i)
            page.RemoveBrush(m_brushes.at(4 - i));
        page.LoadDualBrushSettings(true, c.tip);
        IBrush* removed = m_brushes.at(c.tip);
        // Looked up in the untouched m_brushes, where the survivor at page index 0 is still brush
        // 1.
        IBrush* following = c.expected < 0 ? nullptr : m_brushes.at(c.tip == 0 ? 1 : c.tip - 1);
        // Created after the loading, so the emission counted belongs to the removal.
        QSignalSpy pattern(&page, &VLDualBrush::DualBrushPatternChanged);
        page.RemoveBrush(removed);
        ASSERT_EQ(pattern.count(), 1) << c.tip;
        EXPECT_EQ(pattern.at(0).at(0).toInt(), c.expected) << c.tip;
        EXPECT_EQ(page.GetDualBrush(), following) << c.tip;
        EXPECT_FALSE(CurrentDual()->IsEnabled()) << "the brush keeps its dual brush off until given it again";
        EXPECT_EQ(page.GetBrushView()->GetIndexOfBrush(removed), -1);
    }
}

TEST_F(DualBrushPageTest, SizeEditsReachTheTipOnceAndNoBrushShowsDefaults)
{
    m_page.LoadDualBrushSettings(true, 0);
    auto* tip = dynamic_cast<IBrushDualBrush*>(m_brushes.at(0));
    QSignalSpy changed(&m_page, &VLDualBrush::BrushParameterChanged);
    Child(&m_page, "m_pSizeSpn")->setValue(50);
    // The slider has a scale of its own: a size of 50 in the spin box stands at 17 on the slider.
    EXPECT_EQ(Child<VLSlider>(&m_page, "m_pSizeSldr")->value(), 17);
    EXPECT_EQ(tip->GetSize(), 50);
    // The spin box and the slider follow each other, yet one edit must be reported once and not
    // once for each control.
    EXPECT_EQ(changed.count(), 1);

    m_page.SetCurrentBrush(nullptr);
    // The size box falls back to 16 and is disabled, while the scatter box stays usable. The
    // fallback itself must not be written to the former tip, which keeps its 50.
    EXPECT_EQ(Child(&m_page, "m_pSizeSpn")->value(), 16);
    EXPECT_FALSE(Child(&m_page, "m_pSizeSpn")->isEnabled());
    EXPECT_EQ(Child(&m_page, "m_pSpacingSpn")->value(), 10);
    EXPECT_TRUE(Child(&m_page, "m_pScatterSpn")->isEnabled());
    EXPECT_EQ(tip->GetSize(), 50) << "with no brush, edits reach nothing";
}

} // namespace
