// The multi-mode list view: item geometry and hit testing in the list and
// thumbnail modes, cursor moves at the ends, content size, and painting
// that stops below the viewport.

#include "KestListView.h"

#include <QPixmap>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The view's cursor moves, reached from outside.
class ProbeView : public KestListView
{
public:
    // moveCursor and its CursorAction enum are protected in Qt's item views, so the action passes
    // as an int and is cast back here. The call returns the target index and leaves the current
    // one alone.
    QModelIndex Move(int action) { return moveCursor(CursorAction(action), {}); }
    static constexpr int Down = MoveDown, Up = MoveUp, Home = MoveHome, Next = MoveNext;
};

class KestListViewTest : public ::testing::Test
{
protected:
    KestListViewTest()
    {
        for (int i = 0; i < 7; ++i) {
            QPixmap pixmap(24, 24);
            pixmap.fill(Qt::red);
            model.appendRow(new QStandardItem(QIcon(pixmap), QStringLiteral("Item %1").arg(i)));
        }
        view.setModel(&model);
    }

    // With no frame and no scroll bars the viewport is as large as the widget, which the exact
    // rectangles in the tests rely on. A failed ASSERT here leaves this helper, not the test that
    // called it.
    void Fit(int viewportWidth, int viewportHeight)
    {
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(viewportWidth, viewportHeight);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(view.viewport()->width(), viewportWidth);
    }

    // The model is declared before the view, so the view is destroyed first and does not outlive
    // the model it shows.
    QStandardItemModel model;
    ProbeView view;
};

TEST_F(KestListViewTest, SmallListRowsHaveTheirPictureAndText)
{
    Fit(200, 300);
    EXPECT_EQ(view.GetViewMode(), KestListView::SmallList);
    EXPECT_EQ(view.GetSpacing(), 3);
    // Rows are 30 pixels high and as wide as the viewport, so row 2 starts at 2 * 30 = 60.
    EXPECT_EQ(view.visualRect(model.index(2, 0)), QRect(0, 60, 200, 30));
    EXPECT_EQ(view.indexAt(QPoint(150, 65)).row(), 2);
    EXPECT_EQ(view.GetRealHeight(), 7 * 30 + 2);

    QImage shot = view.viewport()->grab().toImage();
    // The picture at (3, 3) of the item: red from 3 to 26.
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(26, 26), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(2, 2), QColor(Qt::red));
    // The text starts 29 pixels in: nothing drawn between 27 and 28.
    const QColor background = shot.pixelColor(27, 15);
    // The shapes of the letters depend on the font, so one pixel that differs from the background
    // is enough to prove text was drawn.
    bool inked = false;
    for (int x = 29; x < 80 && !inked; ++x)
        for (int y = 0; y < 30 && !inked; ++y)
            inked = shot.pixelColor(x, y) != background;
    EXPECT_TRUE(inked);
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ(shot.pixelColor(28, y), background) << y;

    view.SetSpacing(-1);
    view.SetSpacing(3);
    EXPECT_EQ(view.GetSpacing(), 3);
}

TEST_F(KestListViewTest, ThumbnailsFillColumnsAndOutsideClicksHitNothing)
{
    Fit(100, 300);
    view.SetViewMode(KestListView::SmallThumbnail);
    EXPECT_EQ(view.GetItemRect(), QRect(0, 0, 30, 30));
    EXPECT_EQ(view.visualRect(model.index(4, 0)), QRect(30, 30, 30, 30));
    EXPECT_FALSE(view.indexAt(QPoint(95, 10)).isValid()) << "column 3 of three";
    EXPECT_EQ(view.indexAt(QPoint(65, 40)).row(), 5);
    // Seven items in three columns need three lines, the last holding one item.
    EXPECT_EQ(view.GetRealHeight(), 3 * 30 + 2);
    EXPECT_EQ(view.GetRealWidth(), 3 * 30 + 2);

    view.SetViewMode(KestListView::LargeThumbnail);
    // No whole item fits in 20 pixels, so the column count would come out as zero; item 1 must
    // still land on the second line.
    view.resize(20, 300);
    EXPECT_EQ(view.visualRect(model.index(1, 0)).topLeft(), QPoint(0, 54)) << "one column at least";
}

TEST_F(KestListViewTest, MoveCursorStaysAtTheEnds)
{
    Fit(200, 300);
    view.setCurrentIndex(model.index(6, 0));
    EXPECT_EQ(view.Move(ProbeView::Down).row(), 6);
    // The move down did not change the current index, so this one also starts from row 6.
    EXPECT_EQ(view.Move(ProbeView::Up).row(), 5);
    view.setCurrentIndex(model.index(0, 0));
    EXPECT_EQ(view.Move(ProbeView::Up).row(), 0);
    EXPECT_EQ(view.Move(ProbeView::Home).row(), 0);
    EXPECT_EQ(view.Move(ProbeView::Next).row(), 1);
}

// A model that counts what painting asks of it.
class CountingModel : public QStandardItemModel
{
public:
    mutable QSet<int> asked;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Text is asked for when a row is drawn, so the rows noted here stand for the rows
        // painted.
        if (role == Qt::DisplayRole)
            asked.insert(index.row());
        return QStandardItemModel::data(index, role);
    }
};

TEST(KestListViewPaintTest, PaintingStopsBelowTheViewport)
{
    CountingModel model;
    for (int i = 0; i < 100; ++i)
        model.appendRow(new QStandardItem(QStringLiteral("Row %1").arg(i)));
    KestListView view;
    view.setModel(&model);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(200, 95);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Showing the window may have painted already; clearing leaves just what the grab below asks
    // for.
    model.asked.clear();
    view.viewport()->grab();
    EXPECT_FALSE(model.asked.isEmpty());
    // With 30-pixel rows a 95-pixel viewport ends inside row 3 (90 to 119), so the limit of 4
    // leaves one row to spare. The check for an empty set comes first because max_element would
    // otherwise give the end iterator.
    EXPECT_LE(*std::max_element(model.asked.begin(), model.asked.end()), 4);
}

} // namespace
