/*
 * Exercises the text settings popup, the text deformation value, the warp dialog and the font
 * family list. Widgets are driven through setters, clicks and typed keys, their children are found
 * by object name, and the signals they send are read back from spies. Most checks compare both the
 * values and the number of reports, so an extra or missing signal fails a test even when the final
 * state is right. The font list tests work on settings held outside any widget, which their
 * fixture resets before each test.
 */
#include "VLFontFamilyList.h"
#include "VLTextDeformation.h"
#include "VLTextSettingsMenuWidget.h"
#include "VLWarpTextDialog.h"

#include <CustomSpinBox.h>
#include <KTCommonComboBox.h>
#include <TextParagraphParams.h>
#include <VLDoubleSpinBox.h>
#include <VLSlider.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Looks a child up by object name and type. EXPECT is used since a fatal ASSERT cannot stand in a
// function that returns a value, so after a failed lookup the name is logged and the null pointer
// still goes back to the caller.
template <class T>
T* PopupChild(QWidget& widget, const char* name)
{
    T* child = widget.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(child) << name;
    return child;
}

// Takes the first argument of each recorded call in the order of emission, so one comparison
// covers values, order and count.
QList<int> Reported(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& call : spy)
        values << call.at(0).toInt();
    return values;
}

TEST(TextSettingsMenuTest, CharacterSettersAlwaysReport)
{
    // The popup is built before the spy is attached, so signals sent during construction are not
    // counted.
    VLTextSettingsMenuWidget popup;
    QSignalSpy leading(&popup, &VLTextSettingsMenuWidget::LineSpacingChanged);
    popup.SetLineSpacing(5);
    EXPECT_EQ(Reported(leading), (QList<int>{5, 5})) << "changed: twice";
    popup.SetLineSpacing(5);
    // The two reports from above are still in the spy, so a total of 3 means that the repeated
    // call added one.
    EXPECT_EQ(leading.count(), 3) << "unchanged: once";
    leading.clear();
    popup.SetLineSpacing(4);
    EXPECT_EQ(leading.count(), 2);
    leading.clear();
    // 2000 is over the limit. Both reports carry the clamped 1000, so listeners never see the
    // number that was asked for.
    popup.SetLineSpacing(2000);
    EXPECT_EQ(Reported(leading), (QList<int>{1000, 1000}));
    EXPECT_EQ(popup.GetLineSpacing(), 1000);

    QSignalSpy vertical(&popup, &VLTextSettingsMenuWidget::VerticalStretchChanged);
    // Going by the pattern above, a single report means the box already held 100.
    popup.SetVerticalStretch(100);
    EXPECT_EQ(Reported(vertical), QList<int>{100});
    EXPECT_EQ(PopupChild<QSpinBox>(popup, "m_pHStretch")->suffix(), " %");
}

TEST(TextSettingsMenuTest, SeveralParagraphsShowBlanksWhereTheyDiffer)
{
    VLTextSettingsMenuWidget popup;
    QSignalSpy onlyCheck(&popup, &VLTextSettingsMenuWidget::AlignmentModeChangedForOnlyCheck);
    QSignalSpy alignment(&popup, &VLTextSettingsMenuWidget::AlignmentModeChanged);
    QSignalSpy indent(&popup, &VLTextSettingsMenuWidget::LeftIndentChanged);

    // The alignment is left at its default here, which the checks further down show to be 1, the
    // left button.
    TextParagraphParams first;
    first.leftIndent = 10;
    first.spaceAfter = 6;
    TextParagraphParams second = first;
    second.leftIndent = 20;
    second.alignment = 3;
    TextParagraphParams third = first;
    third.alignment = 2;
    third.spaceBefore = 4;
    // The list order differs from the names: index 0 is third, 1 is first, 2 is second and 3 is
    // first again. The index lists below refer to these positions.
    QList<TextParagraphParams> params{third, first, second, first};

    // One paragraph: its values, its button, and only the check report.
    QList<int> one{0};
    popup.SetParagraphParams(one, params);
    EXPECT_TRUE(PopupChild<QToolButton>(popup, "m_pCenterAlignedTextToolButton")->isChecked());
    EXPECT_EQ(PopupChild<CustomSpinBox>(popup, "m_pSpaceBeforeParagraphSpinBox")->value(), 4);
    // Index 0 has alignment 2, and it arrives through the check-only signal. The ordinary signals
    // must stay silent, or merely showing a paragraph would look like an edit by the user.
    EXPECT_EQ(Reported(onlyCheck), QList<int>{2});
    EXPECT_TRUE(alignment.isEmpty() && indent.isEmpty());

    // Paragraphs 1 and 2 differ in left indent (10 and 20) and alignment (1 and 3) but share a
    // space after of 6, so only the first two are shown as undecided.
    QList<int> two{1, 2};
    popup.SetParagraphParams(two, params);
    EXPECT_TRUE(PopupChild<CustomSpinBox>(popup, "m_pLeftIndentSpinBox")->isEmpty());
    EXPECT_FALSE(PopupChild<CustomSpinBox>(popup, "m_pSpaceAfterParagraphSpinBox")->isEmpty());
    for (const char* name : {"m_pLeftAlignedTextToolButton", "m_pCenterAlignedTextToolButton",
                             "m_pRightAlignedTextToolButton"})
        EXPECT_FALSE(PopupChild<QToolButton>(popup, name)->isChecked()) << name;
    // -1 stands for no common alignment, matching the three unchecked buttons.
    EXPECT_EQ(onlyCheck.constLast().at(0).toInt(), -1);
    const TextParagraphParams shown = popup.GetParagraphParams();
    EXPECT_EQ(shown.alignment, -1);
    // A blank box reads back as 0, unlike the mixed alignment, which reads back as -1.
    EXPECT_EQ(shown.leftIndent, 0);
    EXPECT_EQ(shown.spaceAfter, 6);
    EXPECT_TRUE(shown.flag);
    EXPECT_TRUE(alignment.isEmpty() && indent.isEmpty());

    // Typing into a blank box reports it.
    auto* box = PopupChild<CustomSpinBox>(popup, "m_pLeftIndentSpinBox");
    box->setFocus();
    // Keys arrive one at a time, so a report for the partial number may come first. Only the last
    // report is compared.
    QTest::keyClicks(box, QStringLiteral("15"));
    EXPECT_EQ(indent.constLast().at(0).toInt(), 15);

    // Indexes past the list are skipped; with none left nothing changes.
    onlyCheck.clear();
    // The list has four entries, so 7 and 400 drop out and index 3 alone decides: alignment 1 and
    // indent 10, shown as for a single paragraph.
    QList<int> beyond{3, 7, 400};
    popup.SetParagraphParams(beyond, params);
    EXPECT_EQ(Reported(onlyCheck), QList<int>{1});
    EXPECT_EQ(PopupChild<CustomSpinBox>(popup, "m_pLeftIndentSpinBox")->value(), 10);
    onlyCheck.clear();
    // Both a too large and a negative index are skipped. The left button is still checked from the
    // previous call.
    QList<int> none{9, -1};
    popup.SetParagraphParams(none, params);
    EXPECT_TRUE(onlyCheck.isEmpty());
    EXPECT_TRUE(PopupChild<QToolButton>(popup, "m_pLeftAlignedTextToolButton")->isChecked());
}

TEST(TextSettingsMenuTest, SwitchingAlignmentReportsOldThenNew)
{
    VLTextSettingsMenuWidget popup;
    popup.show();
    QSignalSpy alignment(&popup, &VLTextSettingsMenuWidget::AlignmentModeChanged);
    // This click only sets a known starting button. Its reports are cleared so that the next click
    // is seen alone.
    PopupChild<QToolButton>(popup, "m_pLeftAlignedTextToolButton")->click();
    alignment.clear();
    PopupChild<QToolButton>(popup, "m_pRightAlignedTextToolButton")->click();
    // Both the button that loses its check and the one that gains it report, so a listener must
    // take the last id as the current one.
    EXPECT_EQ(Reported(alignment), (QList<int>{1, 3}));

    // Following the bar reports nothing back.
    alignment.clear();
    popup.OnAligmentToggled(2);
    EXPECT_TRUE(PopupChild<QToolButton>(popup, "m_pCenterAlignedTextToolButton")->isChecked());
    // Repeating the current id must not toggle the button off again.
    popup.OnAligmentToggled(2);
    EXPECT_TRUE(PopupChild<QToolButton>(popup, "m_pCenterAlignedTextToolButton")->isChecked());
    // No button has the id 8. The call must pass without sending a report.
    popup.OnAligmentToggled(8);
    EXPECT_TRUE(alignment.isEmpty());
}

TEST(TextDeformationTest, EqualityCoversEveryFieldMatrixIncluded)
{
    VLTextDeformation a;
    VLTextDeformation b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetStyle(), VLTextDeformation::None);
    EXPECT_EQ(a.GetOrientation(), VLTextDeformation::Horizontal);
    b.SetBend(0.5);
    EXPECT_NE(a, b);
    VLTextDeformation copy(b);
    EXPECT_EQ(copy, b);
    copy.SetBend(1);
    EXPECT_EQ(b.GetBend(), 0.5) << "a copy is independent";
    // Self-assignment must leave the value intact.
    copy = copy;
    EXPECT_EQ(copy.GetBend(), 1);

    VLTextDeformation turned;
    QMatrix4x4 matrix;
    matrix.translate(1, 0);
    turned.SetMatrix(matrix);
    EXPECT_NE(turned, a);
    // A default matrix is the identity, so setting one makes the value equal to an untouched
    // deformation again.
    turned.SetMatrix(QMatrix4x4());
    EXPECT_EQ(turned, a);
    turned.SetOrientation(VLTextDeformation::Vertical);
    EXPECT_NE(turned, a);
}

TEST(WarpTextDialogTest, SlidersAndNumbersMoveTogether)
{
    VLWarpTextDialog dialog;
    QSignalSpy changed(&dialog, &VLWarpTextDialog::DeformationChanged);
    auto* bendSlider = PopupChild<VLSlider>(dialog, "m_pBendSldr");
    // The slider counts in hundredths because it holds whole numbers: 2550 is 25.5 in the box. The
    // box following the slider must not cause a second report.
    bendSlider->setValue(2550);
    EXPECT_EQ(PopupChild<VLDoubleSpinBox>(dialog, "m_pBend")->value(), 25.5);
    EXPECT_EQ(changed.count(), 1);

    changed.clear();
    auto* distortion = PopupChild<VLDoubleSpinBox>(dialog, "m_pHDistortion");
    distortion->setFocus();
    // Selecting the old text makes the first key replace it instead of adding to it.
    distortion->selectAll();
    QTest::keyClicks(distortion, QStringLiteral("-12.34"));
    EXPECT_EQ(distortion->value(), -12.34);
    EXPECT_EQ(PopupChild<VLSlider>(dialog, "m_pHDistortionSldr")->value(), -1234);
    // Six keys give four reports, since the lone minus and the point after -12 do not change the
    // value.
    EXPECT_EQ(changed.count(), 4) << "-1, -12, -12.3, -12.34: one report each";

    changed.clear();
    PopupChild<KTCommonComboBox>(dialog, "m_pStyle")->setCurrentIndex(1);
    EXPECT_EQ(changed.count(), 1);
    PopupChild<QRadioButton>(dialog, "m_pVertical")->click();
    PopupChild<QRadioButton>(dialog, "m_pHorizontal")->click();
    // The count was not cleared after the style change, so it is 1 plus one for each click. Each
    // click flips two radio buttons but must report once.
    EXPECT_EQ(changed.count(), 3) << "one report per switch";
    VLTextDeformation shown = dialog.GetDeformation();
    EXPECT_EQ(shown.GetStyle(), VLTextDeformation::Flag);
    EXPECT_EQ(shown.GetBend(), 25.5);
    EXPECT_EQ(shown.GetHorizontalDistortion(), -12.34);

    VLTextDeformation given;
    given.SetOrientation(VLTextDeformation::Vertical);
    // 250 exceeds the range of the box. It is held at 100, and the slider at 100 times that,
    // 10000.
    given.SetVerticalDistortion(250);
    // The cast makes a style that has no entry in the combo box. It leaves nothing selected, which
    // reads back as -1.
    given.SetStyle(VLTextDeformation::Style(5));
    dialog.SetDeformation(given);
    shown = dialog.GetDeformation();
    EXPECT_EQ(shown.GetOrientation(), VLTextDeformation::Vertical);
    EXPECT_EQ(shown.GetVerticalDistortion(), 100) << "clamped by the box";
    EXPECT_EQ(PopupChild<VLSlider>(dialog, "m_pVDistortionSldr")->value(), 10000);
    EXPECT_EQ(shown.GetStyle(), -1) << "a style outside the list";
    EXPECT_EQ(dialog.windowTitle(), "Warp text");
}

// The list on the families fontconfig offers.
class FontFamilyListTest : public ::testing::Test
{
protected:
    // The font list settings outlive a single test, so they are reset first; otherwise icons set
    // by one test would change the row width in the next.
    void SetUp() override
    {
        ResetFontListSettingsForTesting();
        SetFontListSampleText(QStringLiteral("Lorem Ipsum"));
        // By the pixel checks below, the order is plain background, plain text, hovered
        // background, hovered text and separator line. Each colour is different so that one pixel
        // tells which was used.
        SetFontListColors(Qt::white, Qt::black, QColor(0, 0, 200), QColor(255, 255, 0), QColor(255, 0, 0));
    }
    // Computes the two column widths independently of the delegate: the widest family name in the
    // application font at 10 points, and the widest sample text with each family drawn in its own
    // font at 12 points.
    static void ExpectedWidths(int* names, int* samples)
    {
        QFont nameFont = QApplication::font();
        nameFont.setPointSize(10);
        *names = *samples = 0;
        // Private families are measured too, although the combo box does not list them.
        for (const QString& family : QFontDatabase().families()) {
            *names = qMax(*names, QFontMetrics(nameFont).horizontalAdvance(family));
            *samples = qMax(*samples, QFontMetrics(QFont(family, 12)).horizontalAdvance(QStringLiteral("Lorem Ipsum")));
        }
    }
};

TEST_F(FontFamilyListTest, EveryRowHasOneMeasuredSize)
{
    QComboBox box;
    FillFontFamilyCombo(&box);
    const QFontDatabase database;
    QStringList listed;
    for (const QString& family : database.families())
        if (!database.isPrivateFamily(family))
            listed << family;
    ASSERT_FALSE(listed.isEmpty()) << "the set-up installs fonts";
    ASSERT_EQ(box.count(), listed.size());
    EXPECT_EQ(box.itemText(0), listed.first());

    int names = 0, samples = 0;
    ExpectedWidths(&names, &samples);
    auto* delegate = qobject_cast<CustomFontDelegate*>(box.itemDelegate());
    ASSERT_TRUE(delegate);
    const QStyleOptionViewItem option;
    // The fixed part of the width is 35, of which 16 belongs to the icon. With names of 200 and
    // samples of 100, a row is 319 wide without icons and 335 with them.
    EXPECT_EQ(delegate->sizeHint(option, box.model()->index(0, 0)), QSize(names + samples + 35 - 16, 23))
        << "no icons set";
    EXPECT_EQ(box.view()->width(), names + samples + 35 - 16);
    // Null images still count as set icons, so the 16 pixels for the icon column come back.
    SetFontListTypeIcons(QImage(), QImage());
    // Icons set or not, the same size for the first and the last row.
    EXPECT_EQ(delegate->sizeHint(option, box.model()->index(0, 0)), QSize(names + samples + 35, 23));
    EXPECT_EQ(delegate->sizeHint(option, box.model()->index(box.count() - 1, 0)), QSize(names + samples + 35, 23));
    // The box is filled again before the width of its list view is compared with the new row
    // width.
    FillFontFamilyCombo(&box);
    EXPECT_EQ(box.view()->width(), names + samples + 35);
}

TEST_F(FontFamilyListTest, HoveredRowsArePaintedInTheHoveredColours)
{
    // Plain one-colour icons let a single pixel show which of the two was painted.
    QImage scalable(16, 16, QImage::Format_ARGB32);
    scalable.fill(QColor(0, 255, 0));
    QImage other(16, 16, QImage::Format_ARGB32);
    other.fill(QColor(255, 0, 255));
    SetFontListTypeIcons(scalable, other);

    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("DejaVu Sans")));
    CustomFontDelegate delegate;
    const QSize row = delegate.sizeHint(QStyleOptionViewItem(), model.index(0, 0));
    // Paints one row into an image of exactly the size the delegate asks for. The image starts
    // transparent, so a pixel the delegate leaves out cannot pass for a background colour.
    auto render = [&](QStyle::State state) {
        QImage image(row, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), row);
        option.state = state;
        delegate.paint(&painter, option, model.index(0, 0));
        return image;
    };
    const QImage hovered = render(QStyle::State_MouseOver | QStyle::State_Enabled);
    // Selected without the mouse over it: this row must look like an ordinary one.
    const QImage plain = render(QStyle::State_Selected | QStyle::State_Enabled);
    EXPECT_EQ(hovered.pixelColor(row.width() / 2, 0), QColor(255, 0, 0)) << "the separator line on top";
    // Two pixels in from the bottom right corner there is neither text, icon nor separator, only
    // background.
    EXPECT_EQ(hovered.pixelColor(row.width() - 2, row.height() - 2), QColor(0, 0, 200));
    EXPECT_EQ(plain.pixelColor(row.width() - 2, row.height() - 2), QColor(Qt::white)) << "selection changes nothing";
    EXPECT_EQ(plain.pixelColor(row.width() - 24, 12), QColor(0, 255, 0)) << "a scalable family's icon";

    // Searches for an exact colour match, which needs at least one glyph pixel that is fully
    // covered, as smoothed edges are blended with the background. The last 20 columns are left out
    // of the search.
    auto hasColour = [](const QImage& image, const QColor& colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() - 20; ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasColour(hovered, QColor(255, 255, 0))) << "the hovered text colour";
    EXPECT_FALSE(hasColour(plain, QColor(255, 255, 0)));
    EXPECT_TRUE(hasColour(plain, QColor(Qt::black)));
}

} // namespace
