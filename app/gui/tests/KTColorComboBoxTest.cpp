/*
 * Exercises a colour combo box through its public calls and through grabbed pixels. One test edits
 * the rows and reads them back from the row data, so that the rows, the colour search and the
 * current colour are checked against one another. The other grabs the closed box and samples one
 * pixel of it. Within a test each step builds on the rows and the current index left by the steps
 * before it, so their order matters.
 */
#include "KTColorComboBox.h"

#include <QAbstractItemView>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QList<QColor> ComboColors(const KTColorComboBox& box)
{
    QList<QColor> colors;
    for (int row = 0; row < box.count(); ++row)
        colors << box.itemData(row, KTColorComboBox::kColorRole).value<QColor>();
    return colors;
}

// Rows and the colour list move together; the current colour follows the
// current row, also when rows are inserted before it.
TEST(ColorComboBoxTest, RowsAndColoursMoveTogether)
{
    const QColor red(Qt::red), green(Qt::green), blue(Qt::blue), grey(128, 128, 128);
    KTColorComboBox box;
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_FALSE(box.GetCurrentColor().isValid());
    EXPECT_EQ(box.FindColor(red), -1);

    box.AddItems({});
    EXPECT_EQ(box.count(), 0);
    box.InsertItems(0, {});
    EXPECT_EQ(box.count(), 0);

    box.AddItem(red);
    box.AddItems({green, red});
    EXPECT_EQ(ComboColors(box), QList<QColor>({red, green, red}));
    EXPECT_EQ(box.FindColor(red), 0) << "the first of a colour held twice";
    EXPECT_EQ(box.FindColor(green), 1);

    // Green is current at row 1 before the inserts: blue at 0 moves it to row 2, the two greys at
    // 1 move it to row 4.
    box.setCurrentIndex(1);
    EXPECT_EQ(box.GetCurrentColor(), green);
    box.InsertItem(0, blue);
    EXPECT_EQ(ComboColors(box), QList<QColor>({blue, red, green, red}));
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(box.GetCurrentColor(), green);
    box.InsertItems(1, {grey, grey});
    EXPECT_EQ(ComboColors(box), QList<QColor>({blue, grey, grey, red, green, red}));
    EXPECT_EQ(box.GetCurrentColor(), green);
    EXPECT_EQ(box.FindColor(grey), 1);
    box.setCurrentIndex(0);
    EXPECT_EQ(box.GetCurrentColor(), blue);
}

// The closed box shows its colour; disabled, the same swatch at a third of
// its opacity.
TEST(ColorComboBoxTest, TheSwatchFadesWhenDisabled)
{
    KTColorComboBox box;
    box.resize(120, 28);
    box.AddItem(QColor(0, 0, 255));
    box.setCurrentIndex(0);
    // The point is a fraction of the picture's own size, so it stays at the same place when the
    // grab has more pixels than 120 by 28.
    const auto centre = [&box] {
        const QImage picture = box.grab().toImage();
        return picture.pixelColor(picture.width() / 3, picture.height() / 2);
    };
    const QColor enabled = centre();
    EXPECT_EQ(enabled, QColor(0, 0, 255));
    box.setEnabled(false);
    const QColor disabled = centre();
    // The faded colour mixes with what lies behind the swatch, so no exact value is expected: less
    // blue than the full 255, but still more blue than red.
    EXPECT_NE(disabled, enabled);
    EXPECT_LT(disabled.blue(), 255);
    EXPECT_GT(disabled.blue(), disabled.red());

    KTColorComboBox empty;
    empty.resize(120, 28);
    const QImage plain = empty.grab().toImage();
    EXPECT_NE(plain.pixelColor(plain.width() / 3, plain.height() / 2), QColor(0, 0, 255));
}

} // namespace
