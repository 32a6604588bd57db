/*
 * Exercises the text toolbar together with the settings popup and the modal dialogs it opens. A
 * dialog's answer is registered before the click that opens it, and the handler then acts inside
 * the open dialog and returns its result. Spies on the bar separate live previews from final
 * changes and show when a setter stays silent. The fixture shows and activates a fresh bar for
 * each test, since the focus, key and popup checks need a real active window.
 */
#include "VLTextSettingsMenuWidget.h"
#include "VLTextToolbar.h"
#include "VLWarpTextDialog.h"

#include <KTCommonComboBox.h>
#include <KTKernelTesting.h>
#include <TextParagraphParams.h>
#include <VLColorDialog.h>
#include <VLDoubleSpinBox.h>
#include <VLSlider.h>

#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Holds a fresh bar for each test and switches the kernel's testing mode on around it, so that
// dialogs can be answered from code.
class TextToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTKernelTesting::SetEnabled(true);
        // Clears whatever an earlier test may have registered, so that a leftover answer cannot
        // reach this test's dialogs.
        KTKernelTesting::Reset();
        bar.resize(900, 40);
        bar.show();
        bar.activateWindow();
        // Key events and focus changes depend on the window being active, so the test stops here
        // if activation fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    }
    void TearDown() override
    {
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
    }
    // A failed lookup is logged with the name, but the null pointer is still returned.
    template <class T>
    T* Child(const char* name)
    {
        T* child = bar.findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(child) << name;
        return child;
    }
    KTCommonComboBox* Sizes() { return Child<KTCommonComboBox>("m_pFontSize"); }
    QLineEdit* SizeEdit() { return Sizes()->lineEdit(); }
    // Reads the whole list in order, so a typed size added after the presets shows up at the end.
    QStringList SizeTexts()
    {
        QStringList texts;
        for (int i = 0; i < Sizes()->count(); ++i)
            texts << Sizes()->itemText(i);
        return texts;
    }

    VLTextToolbar bar;
};

// The order matters: 50 must stay at index 3, which the size test checks.
const QStringList kPresetSizes = {"10", "20", "30", "50", "100", "150", "200", "250", "300"};

TEST_F(TextToolbarTest, SizesReportOnlyValidTextsAndKeepOneTypedSize)
{
    EXPECT_EQ(SizeTexts(), kPresetSizes);
    EXPECT_EQ(bar.GetFontSize(), 10);
    QSignalSpy sizes(&bar, &VLTextToolbar::FontSizeChanged);
    // One text for each way to be invalid: below the range, above it, with leading zeros and not a
    // number. Setting the text from code bypasses the validator of the edit field, so the bar
    // itself has to hold back the report.
    for (const char* text : {"0", "301", "007", "abc"})
        SizeEdit()->setText(QLatin1String(text));
    EXPECT_TRUE(sizes.isEmpty());
    EXPECT_EQ(bar.GetFontSize(), 0) << "the last text is not a number";

    // An out-of-range size is displayed as given but not reported.
    bar.SetFontSize(400);
    EXPECT_EQ(SizeEdit()->text(), "400");
    EXPECT_TRUE(sizes.isEmpty());
    // 50 is a preset, so it is selected in the list, and the change is reported once. Setting it
    // again is silent.
    bar.SetFontSize(50);
    ASSERT_EQ(sizes.count(), 1);
    EXPECT_EQ(sizes.at(0).at(0).toInt(), 50);
    EXPECT_EQ(Sizes()->currentIndex(), 3);
    bar.SetFontSize(50);
    EXPECT_EQ(sizes.count(), 1);

    // Keystrokes: every valid prefix reports; a keystroke that cannot lead
    // to a valid size is refused.
    QSignalSpy focus(&bar, &VLTextToolbar::ReturnFocus);
    sizes.clear();
    SizeEdit()->setFocus();
    SizeEdit()->clear();
    // 3 and 30 are accepted and reported. The 1 would make 301 and the 7 would make 307, both over
    // 300, so the field keeps 30.
    QTest::keyClicks(SizeEdit(), QStringLiteral("3017"));
    EXPECT_EQ(SizeEdit()->text(), "30");
    SizeEdit()->clear();
    QTest::keyClicks(SizeEdit(), QStringLiteral("37"));
    QTest::keyClick(SizeEdit(), Qt::Key_Return);
    EXPECT_GE(focus.count(), 1) << "the end of editing gives the focus back";
    // 45 is typed over 37. Only 45 remains behind the presets afterwards, so a new typed size
    // replaces the last one instead of piling up.
    SizeEdit()->selectAll();
    QTest::keyClicks(SizeEdit(), QStringLiteral("45"));
    QTest::keyClick(SizeEdit(), Qt::Key_Return);
    EXPECT_EQ(SizeTexts(), kPresetSizes + QStringList{"45"});
    EXPECT_EQ(bar.GetFontSize(), 45);
    QList<int> reported;
    for (const QList<QVariant>& call : sizes)
        reported << call.at(0).toInt();
    // The pairs come from typing 3017, 37 and 45. Clearing the field and pressing Return add no
    // reports of their own.
    EXPECT_EQ(reported, (QList<int>{3, 30, 3, 37, 4, 45}));
}

TEST_F(TextToolbarTest, EscapeInTheSizeBoxReturnsTheFocusAndStopsThere)
{
    QSignalSpy focus(&bar, &VLTextToolbar::ReturnFocus);
    // A filter of the box's own, behind the bar's: it would see the key if
    // the bar let it through.
    struct Seen : QObject
    {
        // Counts key presses only, and returns false so that the box still handles them.
        int keys = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            keys += event->type() == QEvent::KeyPress;
            return false;
        }
    } seen;
    KTCommonComboBox* box = Sizes();
    // Qt calls the filter installed last first. Taking the bar's filter off and adding it after
    // the counter makes the bar see each key before the counter does.
    box->removeEventFilter(&bar);
    box->installEventFilter(&seen);
    box->installEventFilter(&bar);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(focus.count(), 1);
    EXPECT_EQ(seen.keys, 0);
    QTest::keyClick(box, Qt::Key_Left);
    EXPECT_EQ(seen.keys, 1) << "other keys pass";
    EXPECT_EQ(focus.count(), 1);
}

TEST_F(TextToolbarTest, StyleMaskSetsTheButtonsAndReportsOnce)
{
    QSignalSpy style(&bar, &VLTextToolbar::FontStyleChanged);
    // 0 is already the current mask, so nothing is reported.
    bar.SetFontStyle(0);
    EXPECT_TRUE(style.isEmpty());
    // The mask is a sum of bits: 1 is bold, 2 italic and 4 underline. 5 switches two buttons at
    // once but must give one report, not one per button.
    bar.SetFontStyle(5);
    EXPECT_TRUE(Child<QToolButton>("m_pBold")->isChecked());
    EXPECT_FALSE(Child<QToolButton>("m_pItalic")->isChecked());
    EXPECT_TRUE(Child<QToolButton>("m_pUnderline")->isChecked());
    ASSERT_EQ(style.count(), 1);
    EXPECT_EQ(style.at(0).at(0).toInt(), 5);
    QTest::mouseClick(Child<QToolButton>("m_pItalic"), Qt::LeftButton);
    ASSERT_EQ(style.count(), 2);
    // Clicking italic adds its 2 to the 5, and the report carries the whole mask, not just the
    // clicked button.
    EXPECT_EQ(style.at(1).at(0).toInt(), 7);
    EXPECT_EQ(bar.GetFontStyle(), 7);
}

TEST_F(TextToolbarTest, ColourDialogPreviewsLiveAndRestoresOnCancel)
{
    QSignalSpy colours(&bar, &VLTextToolbar::ColorChanged);
    bar.SetColor(Qt::black);
    EXPECT_TRUE(colours.isEmpty());
    QString title;
    // The handler runs while the click below is still waiting on the dialog, so it must be
    // registered first. Returning 0 cancels the dialog.
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        title = dialog->windowTitle();
        auto* picker = qobject_cast<VLColorDialog*>(dialog);
        // Sending the picker's signal directly stands for a user trying three colours.
        for (const QColor& tried : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
            emit picker->ColorChanged(tried);
        return 0;
    });
    QTest::mouseClick(Child<QToolButton>("m_pColor"), Qt::LeftButton);
    EXPECT_EQ(title, "Selecte a text color");
    // Three previews and then the restored colour. The black at the end comes through the same
    // signal, so listeners undo the preview without special handling.
    ASSERT_EQ(colours.count(), 4);
    EXPECT_EQ(colours.at(3).at(0).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(bar.GetColor(), QColor(Qt::black));

    colours.clear();
    KTKernelTesting::AnswerDialog(0);
    QTest::mouseClick(Child<QToolButton>("m_pColor"), Qt::LeftButton);
    EXPECT_TRUE(colours.isEmpty()) << "cancelling without trying emits nothing";
}

TEST_F(TextToolbarTest, WarpDialogPreviewsAndRevertsOrKeeps)
{
    QSignalSpy corrected(&bar, &VLTextToolbar::DeformationCorrected);
    QSignalSpy changed(&bar, &VLTextToolbar::DeformationChanged);
    // Kept to check that cancelling restores the complete value, not just the fields touched in
    // the dialog.
    const VLTextDeformation start = bar.GetDeformation();
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        // 2550 on the slider is a bend of 25.5. The check in the handler shows that the bar
        // already holds it while the dialog is still open.
        dialog->findChild<VLSlider*>(QStringLiteral("m_pBendSldr"))->setValue(2550);
        dialog->findChild<VLDoubleSpinBox*>(QStringLiteral("m_pVDistortion"))->setValue(-40);
        EXPECT_EQ(bar.GetDeformation().GetBend(), 25.5) << "previewed at once";
        return 0;
    });
    QTest::mouseClick(Child<QToolButton>("m_pWarp"), Qt::LeftButton);
    EXPECT_EQ(corrected.count(), 3) << "two live changes, then the revert";
    // Previews and the revert go out as corrections. The final signal is kept for an accepted
    // change.
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(bar.GetDeformation(), start);

    corrected.clear();
    KTKernelTesting::AnswerDialog(1);
    QTest::mouseClick(Child<QToolButton>("m_pWarp"), Qt::LeftButton);
    EXPECT_TRUE(corrected.isEmpty() && changed.isEmpty()) << "accepted unchanged";

    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        dialog->findChild<QComboBox*>(QStringLiteral("m_pStyle"))->setCurrentIndex(1);
        return 1;
    });
    QTest::mouseClick(Child<QToolButton>("m_pWarp"), Qt::LeftButton);
    // The bar first corrects back to the start and then sends the one final change, so a listener
    // can record a single step from the old value to the new one.
    EXPECT_EQ(corrected.count(), 2) << "the live change, then the correction back to the start";
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(bar.GetDeformation().GetStyle(), VLTextDeformation::Flag);

    // A stored value with another matrix never equals the dialog's result.
    VLTextDeformation turned = bar.GetDeformation();
    QMatrix4x4 matrix;
    matrix.rotate(30, 0, 0, 1);
    turned.SetMatrix(matrix);
    changed.clear();
    bar.SetDeformation(turned);
    // The second call sets an equal value, so the count stays at 1.
    bar.SetDeformation(turned);
    EXPECT_EQ(changed.count(), 1);
    KTKernelTesting::AnswerDialog(1);
    QTest::mouseClick(Child<QToolButton>("m_pWarp"), Qt::LeftButton);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(bar.GetDeformation().GetMatrix(), QMatrix4x4());
}

TEST_F(TextToolbarTest, SettingsPopupOpensUnderItsButtonAndClosesOnce)
{
    auto* button = Child<QToolButton>("m_pToolButtonSettingsMenu");
    VLTextSettingsMenuWidget* popup = bar.GetSettingsMenu();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(popup->isVisible());
    // The popup's top left corner sits one pixel below the button's lower edge, in screen
    // coordinates.
    EXPECT_EQ(popup->pos(), button->mapToGlobal(QPoint(0, button->height() + 1)));

    // The press on the button deactivates the popup first: with the pointer
    // on the checked button it stays, and the click closes it.
    int shows = 0;
    // Counts show events, because a popup that closed and opened again would look the same as one
    // that stayed open if only visibility were checked.
    struct ShowCounter : QObject
    {
        int* shows;
        bool eventFilter(QObject*, QEvent* event) override
        {
            *shows += event->type() == QEvent::Show;
            return false;
        }
    } counter;
    counter.shows = &shows;
    popup->installEventFilter(&counter);
    // What a deactivation does depends on where the pointer is, so the cursor is placed before
    // each event is sent.
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    QEvent deactivate(QEvent::WindowDeactivate);
    // The event is sent by hand, so the result does not depend on the window system.
    QCoreApplication::sendEvent(popup, &deactivate);
    EXPECT_TRUE(popup->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(shows, 0) << "never reopened";

    // Elsewhere, a deactivation hides the popup and unchecks the button.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(popup->isVisible());
    // Five pixels from the right end of the bar, away from the settings button.
    QCursor::setPos(bar.mapToGlobal(QPoint(bar.width() - 5, 5)));
    QCoreApplication::sendEvent(popup, &deactivate);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(button->isChecked());
    popup->removeEventFilter(&counter);
}

TEST_F(TextToolbarTest, AlignmentButtonsMirrorThePopup)
{
    QSignalSpy alignment(&bar, &VLTextToolbar::AlignmentModeChanged);
    VLTextSettingsMenuWidget* popup = bar.GetSettingsMenu();
    // The popup's buttons have the same object names as the bar's, so they are searched under the
    // popup.
    auto* popupCentre = popup->findChild<QToolButton*>(QStringLiteral("m_pCenterAlignedTextToolButton"));
    auto* popupRight = popup->findChild<QToolButton*>(QStringLiteral("m_pRightAlignedTextToolButton"));

    QTest::mouseClick(Child<QToolButton>("m_pLeftAlignedTextToolButton"), Qt::LeftButton);
    QTest::mouseClick(Child<QToolButton>("m_pRightAlignedTextToolButton"), Qt::LeftButton);
    QList<int> ids;
    for (const QList<QVariant>& call : alignment)
        ids << call.at(0).toInt();
    // The first click reports 1. The second reports 1 again for the button that is released, then
    // 3.
    EXPECT_EQ(ids, (QList<int>{1, 1, 3})) << "the old id, then the new";
    EXPECT_TRUE(popupRight->isChecked());

    // A click in the popup reaches the bar's buttons and the tool.
    alignment.clear();
    popupCentre->click();
    EXPECT_TRUE(Child<QToolButton>("m_pCenterAlignedTextToolButton")->isChecked());
    EXPECT_TRUE(popupCentre->isChecked());
    ASSERT_FALSE(alignment.isEmpty());
    // An old id may come before the new one, so only the last report counts.
    EXPECT_EQ(alignment.constLast().at(0).toInt(), 2);

    // Paragraphs shown: the bar checks silently.
    alignment.clear();
    // Default parameters mean alignment 1, so the left button is expected.
    TextParagraphParams left;
    QList<TextParagraphParams> params{left};
    QList<int> paragraphs{0};
    bar.SetParagraphParams(paragraphs, params);
    EXPECT_TRUE(Child<QToolButton>("m_pLeftAlignedTextToolButton")->isChecked());
    EXPECT_TRUE(alignment.isEmpty());

    // Switching the settings menu off also disables the alignment buttons, not only the button
    // that opens the popup.
    bar.SetTextSettingsMenuEnabled(false);
    EXPECT_FALSE(Child<QToolButton>("m_pToolButtonSettingsMenu")->isEnabled());
    EXPECT_FALSE(Child<QToolButton>("m_pRightAlignedTextToolButton")->isEnabled());
}

} // namespace
