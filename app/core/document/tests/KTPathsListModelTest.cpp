/*
 * Exercises a list model whose rows are paths, a path being a list of sub-paths that each pair
 * their elements with the operation joining them to the shape built so far. Edits name a row and
 * then a sub-path, and announce themselves by signals carrying those two indexes. The last
 * argument of AddSubPath and SetSubPath decides whether the change is also committed, and a commit
 * redraws the row's thumbnail. Most cases use two overlapping squares, so that a few probe points
 * tell the operations apart.
 */
#include "KTPathsListModel.h"

#include "VLLogCapture.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QList<KTPathElement> Square(double x, double y, double side)
{
    // Five elements: the last returns to the first corner, so the outline is closed by a drawn
    // line.
    return {KTPathElement({x, y}, KTPathElement::MoveToElement),
            KTPathElement({x + side, y}, KTPathElement::LineToElement),
            KTPathElement({x + side, y + side}, KTPathElement::LineToElement),
            KTPathElement({x, y + side}, KTPathElement::LineToElement),
            KTPathElement({x, y}, KTPathElement::LineToElement)};
}

// The squares span 0 to 10 and 5 to 15 on both axes. So (2, 2) lies in the first only, (13, 13) in
// the second only and (7, 7) in both.
KTPath TwoSquares(int secondOp)
{
    return {KTSubPath(Square(0, 0, 10), KTPathsListModel::Subtract), KTSubPath(Square(5, 5, 10), secondOp)};
}

} // namespace

TEST(KTPathsListModel, CalcShapeCombinesLaterSubPathsOnly)
{
    KTPathsListModel model;
    // Sub-path 0's own operation is ignored; Unite joins the second square.
    const QPainterPath united = model.CalcShape(TwoSquares(KTPathsListModel::Unite));
    EXPECT_TRUE(united.contains(QPointF(2, 2)));
    EXPECT_TRUE(united.contains(QPointF(13, 13)));

    const QPainterPath excluded = model.CalcShape(TwoSquares(KTPathsListModel::Exclude));
    EXPECT_FALSE(excluded.contains(QPointF(7, 7)));  // the overlap
    EXPECT_TRUE(excluded.contains(QPointF(2, 2)));
    EXPECT_TRUE(excluded.contains(QPointF(13, 13)));

    const QPainterPath intersected = model.CalcShape(TwoSquares(KTPathsListModel::Intersect));
    EXPECT_TRUE(intersected.contains(QPointF(7, 7)));
    EXPECT_FALSE(intersected.contains(QPointF(2, 2)));

    const QPainterPath subtracted = model.CalcShape(TwoSquares(KTPathsListModel::Subtract));
    EXPECT_FALSE(subtracted.contains(QPointF(7, 7)));
    EXPECT_TRUE(subtracted.contains(QPointF(2, 2)));

    // Replace drops what was built before it and keeps the second square alone.
    const QPainterPath replaced = model.CalcShape(TwoSquares(KTPathsListModel::Replace));
    EXPECT_FALSE(replaced.contains(QPointF(2, 2)));
    EXPECT_TRUE(replaced.contains(QPointF(13, 13)));

    // An operation value with no meaning must not lose the shape built so far.
    EXPECT_TRUE(model.CalcShape(TwoSquares(42)).contains(QPointF(2, 2)));
    EXPECT_TRUE(model.CalcShape({}).isEmpty());
}

TEST(KTPathsListModel, RowsAndPathDataStayParallel)
{
    KTPathsListModel model;
    for (int i = 0; i < 5; ++i)
        model.PushBackPath(TwoSquares(i % 5), QString("Path %1").arg(i));
    model.InsertPath(1, {KTSubPath(Square(1, 1, 1), 0)}, "Inserted");
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.GetPathName(1), "Inserted");
    EXPECT_EQ(model.item(1)->toolTip(), "Inserted");
    // The other rows have two sub-paths, so a size of 1 shows that the path data, and not just the
    // name, went in at row 1.
    EXPECT_EQ(model.GetPath(1).size(), 1);
    EXPECT_EQ(model.GetPathsNames(),
              QStringList({"Path 0", "Inserted", "Path 1", "Path 2", "Path 3", "Path 4"}));

    model.RemovePath(0);
    EXPECT_EQ(model.GetPathName(0), "Inserted");
    EXPECT_EQ(model.GetPaths().size(), 5);
    EXPECT_TRUE(model.SetPathName(0, "Renamed"));
    // Five rows are left, 0 to 4, so 5 is the first index out of range.
    EXPECT_FALSE(model.SetPathName(5, "Nothing"));
    EXPECT_EQ(model.GetPathName(0), "Renamed");

    // Bad indexes are logged, so an empty log shows that clearing the model never asks for a row
    // already gone.
    VLTest::LogCapture log;
    model.RemoveAll();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.GetPaths().isEmpty());
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST(KTPathsListModel, BadIndexesAnswerEmptyAndLog)
{
    KTPathsListModel model;
    for (int i = 0; i < 3; ++i)
        model.PushBackPath(TwoSquares(1), "P");
    VLTest::LogCapture log;
    EXPECT_TRUE(model.GetPath(7).isEmpty());
    EXPECT_TRUE(log.Has("Wrong input index = 7"));
    EXPECT_TRUE(model.GetPathName(-1).isEmpty());
    EXPECT_TRUE(log.Has("Wrong input index = -1"));
    // The answer is -1 and not 0, which keeps a bad index apart from a path without sub-paths.
    EXPECT_EQ(model.GetSubPathsCount(-1), -1);
    EXPECT_EQ(model.GetSubPathsCount(2), 2);
    QList<KTPathElement> elements;
    // Set to a value the sub-path does not have, so the later check for Unite shows that the
    // successful call filled it in.
    KTPathsListModel::LogicalOp op = KTPathsListModel::Replace;
    EXPECT_FALSE(model.GetSubPath(0, 2, elements, op));
    EXPECT_TRUE(model.GetSubPath(0, 1, elements, op));
    EXPECT_EQ(op, KTPathsListModel::Unite);
    EXPECT_FALSE(model.RemoveSubPath(3, 0));
    EXPECT_FALSE(model.SetSubPath(0, 5, KTPathsListModel::Unite, true));
    EXPECT_FALSE(model.AddSubPath(9, {}, KTPathsListModel::Unite, true));
    EXPECT_FALSE(model.CommitSubpathChanges(0, -1));
    // Row and sub-path exist here; only the point index is beyond the square's five elements.
    EXPECT_FALSE(model.SetOneActivePoint(0, 0, 99, true));
}

TEST(KTPathsListModel, SubPathChangesEmitInOrder)
{
    KTPathsListModel model;
    // Without a space size the row's image stays null, and the comparison with the image before
    // the commit would have nothing to compare.
    model.SetSpaceSize(QSize(100, 100));
    model.PushBackPath({}, "P");
    QSignalSpy inserted(&model, &KTPathsListModel::SubpathInserted);
    QSignalSpy changed(&model, &KTPathsListModel::SubpathChanged);
    QSignalSpy committed(&model, &KTPathsListModel::ChangesCommitted);
    QSignalSpy removed(&model, &KTPathsListModel::SubpathRemoved);

    EXPECT_TRUE(model.AddSubPath(0, Square(0, 0, 10), KTPathsListModel::Replace, false));
    EXPECT_EQ(inserted.count(), 1);
    // The insertion is announced at once, but with false as the last argument no commit follows.
    EXPECT_EQ(committed.count(), 0);
    const QImage before = model.item(0)->data(Qt::DecorationRole).value<QImage>();

    EXPECT_TRUE(model.AddSubPath(0, Square(50, 50, 40), KTPathsListModel::Unite, true));
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(1), QVariantList({0, 1}));
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.at(0), QVariantList({0, 1}));
    EXPECT_NE(model.item(0)->data(Qt::DecorationRole).value<QImage>(), before);  // the commit redrew it

    // Out-of-range places insert at the front or the end and announce where.
    EXPECT_TRUE(model.InsertSubPath(0, -3, Square(1, 1, 1), KTPathsListModel::Intersect));
    EXPECT_EQ(model.GetPath(0).first().second, int(KTPathsListModel::Intersect));
    EXPECT_EQ(inserted.last(), QVariantList({0, 0}));
    EXPECT_TRUE(model.InsertSubPath(0, 99, Square(1, 1, 1), KTPathsListModel::Exclude));
    EXPECT_EQ(model.GetPath(0).last().second, int(KTPathsListModel::Exclude));
    // Three sub-paths are present by now, so 99 becomes 3, the place after the last one, and the
    // signal carries that index rather than the one asked for.
    EXPECT_EQ(inserted.last(), QVariantList({0, 3}));

    EXPECT_TRUE(model.SetSubPath(0, 1, KTPathsListModel::Subtract, false));
    EXPECT_EQ(changed.count(), 1);
    // Still the single commit of the second AddSubPath: neither InsertSubPath nor SetSubPath with
    // false adds one.
    EXPECT_EQ(committed.count(), 1);
    EXPECT_TRUE(model.RemoveSubPath(0, 3));
    EXPECT_EQ(removed.count(), 1);

    changed.clear();
    committed.clear();
    const KTPath replacement = TwoSquares(1) + TwoSquares(2);
    // The path holds three sub-paths at this point and the replacement four. SetPath reports a
    // change and a commit for each of the new ones, in index order.
    EXPECT_TRUE(model.SetPath(0, replacement));
    ASSERT_EQ(changed.count(), 4);
    ASSERT_EQ(committed.count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(changed.at(i), QVariantList({0, i}));
        EXPECT_EQ(committed.at(i), QVariantList({0, i}));
    }
    EXPECT_EQ(model.GetPath(0), replacement);
}

TEST(KTPathsListModel, SpaceSizeSetsTheThumbnailScale)
{
    KTPathsListModel model;
    model.PushBackPath(TwoSquares(1), "P");
    EXPECT_TRUE(model.item(0)->data(Qt::DecorationRole).value<QImage>().isNull());

    VLTest::LogCapture log;
    // A size with a zero side is refused and logged, and the scale keeps its value of 1.
    model.SetSpaceSize(QSize(0, 10));
    EXPECT_TRUE(log.Has("Incorrect input size."));
    EXPECT_DOUBLE_EQ(model.GetDecorationScale(), 1.0);

    model.SetSpaceSize(QSize(1000, 500));
    // The longer side is brought to 48: 48 / 1000 = 0.048, which makes the height 500 * 0.048 =
    // 24. The row was added before the size was set and still gets its thumbnail.
    EXPECT_DOUBLE_EQ(model.GetDecorationScale(), 0.048);
    const QImage thumbnail = model.item(0)->data(Qt::DecorationRole).value<QImage>();
    const int ratio = qApp->devicePixelRatio() >= 2.0 ? 2 : 1;
    EXPECT_EQ(thumbnail.size(), QSize(48, 24) * ratio);
    // Grey background, black frame.
    EXPECT_EQ(thumbnail.pixel(thumbnail.width() / 2 + 5, thumbnail.height() - 5), 0xff808080u);
    EXPECT_EQ(thumbnail.pixel(0, 0), 0xff000000u);
}

TEST(KTPathsListModel, ActivePointFlags)
{
    KTPathsListModel model;
    model.PushBackPath(TwoSquares(1), "P");
    EXPECT_TRUE(model.SetActivePoints(0, 1, true));
    // Clears one point after the whole sub-path was switched on: its neighbours must stay active,
    // and sub-path 0 must not be touched by either call.
    EXPECT_TRUE(model.SetOneActivePoint(0, 1, 2, false));
    const KTPath path = model.GetPath(0);
    EXPECT_TRUE(path.at(1).first.at(0).IsActive());
    EXPECT_FALSE(path.at(1).first.at(2).IsActive());
    EXPECT_FALSE(path.at(0).first.at(0).IsActive());
}
