/*
 * Drives the button widgets through layout, state changes and simulated clicks, then reads the
 * outcome back from their labels, pixmaps, geometry and signals. Each test builds its own widgets
 * on the stack, so nothing carries over from one to the next. A QApplication must exist before
 * they run, because widgets and pixmaps need one. Positions are read only after the window is
 * shown and laid out.
 */
#include "VLCustomPushButton.h"
#include "VLCustomToolButton.h"
#include "VLElidedToolButton.h"
#include "VLRecentButton.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// One flat opaque or given colour throughout, so a single sampled pixel stands for the whole
// picture.
QPixmap Picture(const QColor& color, int size)
{
    QPixmap picture(size, size);
    picture.fill(color);
    return picture;
}

TEST(VLCustomToolButton, TheFaceHasTheNamedLabelsMarginsAndGaps)
{
    VLCustomToolButton button(nullptr, 6, 20, 6, 14);
    button.SetTitle(QStringLiteral("Photo 7:5"));
    button.SetSubtitle(QStringLiteral("2100x1500 px"));
    button.SetPicture(Picture(Qt::red, 32));
    button.SetSpacingAfterIcon(20);
    button.SetSpacingAfterTitle(2);
    button.setMinimumSize(168, 148);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));

    EXPECT_TRUE(button.isCheckable());
    EXPECT_EQ(button.layout()->contentsMargins(), QMargins(6, 20, 6, 14));
    QLabel* title = button.findChild<QLabel*>(QStringLiteral("TitleLabel"));
    QLabel* subtitle = button.findChild<QLabel*>(QStringLiteral("SubtitleLabel"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Photo 7:5"));
    EXPECT_EQ(subtitle->text(), QStringLiteral("2100x1500 px"));
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a picture ending on
    // row 51 and a title starting on row 72 leave 72 - 51 - 1 = 20 empty rows.
    EXPECT_EQ(title->geometry().top() - button.GetPictureLabel()->geometry().bottom() - 1, 20);
    EXPECT_EQ(subtitle->geometry().top() - title->geometry().bottom() - 1, 2);

    button.SetSubtitleVisible(false);
    // isHidden() reports the label's own hidden flag, whereas isVisible() would also depend on its
    // parents.
    EXPECT_TRUE(subtitle->isHidden());
    button.SetTitleObjectName(QStringLiteral("TitleLabelMainButton"));
    EXPECT_EQ(button.findChild<QLabel*>(QStringLiteral("TitleLabelMainButton")), title);

    // The labels let the clicks through to the button.
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, title->geometry().center());
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(button.isChecked());
}

TEST(VLCustomPushButton, ADisabledStatePictureIsShownInBothStatesWhenItIsTheOnlyOne)
{
    VLCustomPushButton run(nullptr, 5, 8, 5, 8);
    run.SetMargins(6, 20, 6, 20);
    EXPECT_EQ(run.layout()->contentsMargins(), QMargins(6, 20, 6, 20));
    const QPixmap only = Picture(Qt::blue, 64);
    run.SetDisabledPicture(only);
    run.setEnabled(false);
    // QPixmap has no equality operator, so the pixels are compared as images.
    EXPECT_EQ(run.GetPictureLabel()->pixmap(Qt::ReturnByValue).toImage(), only.toImage());
    run.setEnabled(true);
    EXPECT_EQ(run.GetPictureLabel()->pixmap(Qt::ReturnByValue).toImage(), only.toImage());

    VLCustomPushButton load;
    const QPixmap picture = Picture(Qt::green, 32);
    load.SetPicture(picture);
    load.setEnabled(false); // dimmed
    // With no disabled picture set, the normal one is shown at a third of its opacity: 255 / 3 is
    // 85 in whole numbers.
    EXPECT_EQ(qAlpha(load.GetPictureLabel()->pixmap(Qt::ReturnByValue).toImage().pixel(4, 4)), 255 / 3);
    load.setEnabled(true);
    // Dimming has to work on a copy, or the full picture could not come back pixel for pixel.
    EXPECT_EQ(load.GetPictureLabel()->pixmap(Qt::ReturnByValue).toImage(), picture.toImage());
}

TEST(VLRecentButton, CarriesItsIndexCaptionAndCheckedStateThroughItsToolButton)
{
    QStandardItemModel model(3, 1);
    VLRecentButton first(QImage(), QStringLiteral("Current Style"), QSize(114, 90), 12);
    VLRecentButton second(QImage(), QStringLiteral("A style with a rather long name for its caption"),
                          QSize(114, 90), 12);
    first.SetIndex(model.index(1, 0));
    second.SetIndex(model.index(2, 0));
    // The new row pushes row 1 down to row 2; a plain QModelIndex would still say row 1, so the
    // button has to hold a persistent one.
    model.insertRow(0); // the index follows its row
    EXPECT_EQ(first.GetIndex(), model.index(2, 0));

    QButtonGroup group;
    group.setExclusive(true);
    for (VLRecentButton* button : {&first, &second}) {
        button->setCheckable(true);
        // The group sees only the inner tool buttons, so the exclusive choice reaches the outer
        // buttons only if their checked state is the inner one's.
        group.addButton(button->GetToolButton());
    }
    QSignalSpy clicked(&second, &VLRecentButton::buttonClicked);
    QTest::mouseClick(second.GetToolButton(), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(second.isChecked());
    // Checking from code must reach the inner button too, since that is what makes the group
    // release the second.
    first.setChecked(true);
    EXPECT_FALSE(second.isChecked());

    EXPECT_EQ(second.GetCaptionLabel()->toolTip(), second.GetFileName());
    EXPECT_NE(second.GetCaptionLabel()->text(), second.GetFileName()); // elided to the picture's width
    second.SetFileName(QStringLiteral("Vivid"));
    EXPECT_EQ(second.GetCaptionLabel()->text(), QStringLiteral("Vivid"));
    EXPECT_EQ(second.GetToolButton()->iconSize(), QSize(114, 90));
}

} // namespace

// A long summary in a row of a narrow panel: the row keeps to the panel,
// the text is drawn whole while it fits and elided at its end once it does
// not, and the tool tip keeps it whole.
TEST(VLElidedToolButton, ALongTextIsElidedToTheRoomTheRowGivesAndKeptWholeInTheToolTip)
{
    QWidget panel;
    auto* row = new QHBoxLayout(&panel);
    row->setContentsMargins(0, 0, 0, 0);
    for (const char* name : {"JPG", "PNG", "TIFF"}) {
        auto* format = new QToolButton(&panel);
        format->setText(QLatin1String(name));
        row->addWidget(format);
    }
    auto* summary = new VLElidedToolButton(&panel);
    // Preferred lets the row squeeze the button below its size hint, which is what forces the long
    // text to be elided.
    summary->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(summary);

    const QString shortText = QStringLiteral("PNG");
    const QString longText =
        QStringLiteral("PNG, Compression 6, Not interlaced, RGB 8 bit, sRGB IEC61966-2.1 profile embedded, metadata kept");
    for (const QString& text : {shortText, longText}) {
        summary->SetFullText(text);
        panel.setFixedWidth(260);
        panel.show();
        // On the second pass the panel is already visible, so the layout request caused by the new
        // text waits in the event queue until this call.
        QCoreApplication::processEvents();
        SCOPED_TRACE(text.toStdString());
        // right() is the last column inside, so in a panel 260 wide it may be at most 259.
        EXPECT_LE(summary->geometry().right(), panel.width() - 1) << "the row keeps to its panel";
        EXPECT_EQ(summary->toolTip(), text);
        const QString shown = summary->ShownText();
        EXPECT_LE(summary->fontMetrics().horizontalAdvance(shown), summary->width());
        // The ellipsis counts as one character, so a shorter result means that at least two
        // characters were cut.
        if (text == shortText)
            EXPECT_EQ(shown, text);
        else
            EXPECT_TRUE(shown.endsWith(QChar(0x2026)) && shown.size() < text.size()) << shown.toStdString();
    }
}
