/*
 * Checks how a guide is streamed, compared, copied and removed from a scene. The streaming tests
 * write a guide through one helper and read the bytes back into another guide, which shows both
 * what survives the trip and what a failed read leaves behind.
 */
#include "GuideItem.h"

#include <QBuffer>
#include <QGraphicsLineItem>
#include <QGraphicsScene>

#include <gtest/gtest.h>

namespace {

QByteArray Write(const GuideItem& guide)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << guide;
    return bytes;
}

} // namespace

TEST(GuideItem, StreamRoundTripKeepsLinesColourAndOrientation)
{
    // Red, dashed and five wide, so it differs clearly from the guide pen expected after reading.
    const QPen wide(QBrush(Qt::red), 5, Qt::DashLine);
    const GuideItem guide(wide, QColor(10, 20, 30), QLineF(0, 12.5, 800, 12.5), Qt::Horizontal);
    GuideItem moved(guide);
    moved.SetLine(QLineF(0, 40.25, 800, 40.25));  // dragged, not yet committed

    // The cast gives both pointers the same const type, which the braced list needs to deduce its
    // element type. The second guide has different start and current lines (y 12.5 and 40.25), so
    // a stream that mixed them up would fail.
    for (const GuideItem* original : {&guide, static_cast<const GuideItem*>(&moved)}) {
        const QByteArray bytes = Write(*original);
        // Two lines of four doubles, three colour ints and the orientation.
        EXPECT_EQ(bytes.size(), 2 * 32 + 3 * 4 + 4);
        GuideItem read;
        QDataStream in(bytes);
        in >> read;
        ASSERT_EQ(in.status(), QDataStream::Ok);
        EXPECT_TRUE(read == *original);
        EXPECT_EQ(read.GetStartLine(), original->GetStartLine());
        EXPECT_EQ(read.GetLine(), original->GetLine());
        EXPECT_EQ(read.GetOrientation(), Qt::Horizontal);
        // Whatever pen was written, the guide reads back with the cosmetic guide pen.
        EXPECT_EQ(read.GetPen(), GuideItem::MakeGuidePen(QColor(10, 20, 30)));
        EXPECT_TRUE(read.GetPen().isCosmetic());
        EXPECT_EQ(read.GetPen().capStyle(), Qt::SquareCap);
        EXPECT_EQ(read.GetPen().joinStyle(), Qt::BevelJoin);
        // Writing what was read gives the same bytes.
        EXPECT_EQ(Write(read), bytes);
    }
}

TEST(GuideItem, TranslucentColourReadsBackOpaque)
{
    // The stream carries three colour ints and no alpha, so the 40 is lost and the colour reads
    // back with 255.
    const GuideItem guide(QPen(), QColor(100, 150, 200, 40), QLineF(7, 0, 7, 300), Qt::Vertical);
    GuideItem read;
    QDataStream in(Write(guide));
    in >> read;
    EXPECT_EQ(read.GetColor(), QColor(100, 150, 200, 255));
    EXPECT_EQ(read.GetOrientation(), Qt::Vertical);
}

TEST(GuideItem, EqualityIgnoresPenAndCopiesAreIndependentItems)
{
    const GuideItem a(QPen(Qt::red), QColor(1, 2, 3), QLineF(0, 1, 2, 1), Qt::Horizontal);
    GuideItem b(QPen(Qt::blue, 4), QColor(1, 2, 3), QLineF(0, 1, 2, 1), Qt::Horizontal);
    EXPECT_TRUE(a == b);
    // Equality also covers the start line: changing it alone makes the two guides differ.
    b.SetStartLine(QLineF(0, 3, 2, 3));
    EXPECT_FALSE(a == b);

    GuideItem c(a);
    EXPECT_NE(c.GetLineItem(), a.GetLineItem());
    EXPECT_EQ(c.GetPen(), a.GetPen());
    c.SetLine(QLineF(0, 9, 2, 9));
    EXPECT_EQ(a.GetLine(), QLineF(0, 1, 2, 1));

    GuideItem d;
    QGraphicsLineItem* item = d.GetLineItem();
    d = b;
    EXPECT_EQ(d.GetLineItem(), item);  // assignment keeps the scene item
    EXPECT_TRUE(d == b);
    EXPECT_EQ(d.GetPen(), b.GetPen());
}

TEST(GuideItem, DefaultGuideHasNullLines)
{
    const GuideItem guide;
    EXPECT_TRUE(guide.GetLine().isNull());
    EXPECT_EQ(guide.GetStartLine(), QLineF(0, 0, 0, 0));
    EXPECT_FALSE(guide.GetColor().isValid());
}

TEST(GuideItem, TruncatedOrCorruptStreamLeavesTheGuide)
{
    const GuideItem original(QPen(), QColor(9, 8, 7), QLineF(1, 2, 3, 2), Qt::Horizontal);
    const QByteArray bytes = Write(GuideItem(QPen(), QColor(50, 60, 70), QLineF(5, 6, 7, 6), Qt::Horizontal));

    GuideItem truncated(original);
    // Leaves 77 of the 80 bytes, so both lines and the colour are complete and just the
    // orientation is cut short. The guide must still keep all its old values, which means nothing
    // may be applied before the whole read succeeds.
    QDataStream in(bytes.left(bytes.size() - 3));
    in >> truncated;
    EXPECT_NE(in.status(), QDataStream::Ok);
    EXPECT_TRUE(truncated == original);

    QByteArray badOrientation = bytes;
    // QDataStream writes big-endian by default, so the last byte is the lowest of the orientation
    // int. It becomes 7, neither Qt::Horizontal (1) nor Qt::Vertical (2).
    badOrientation[badOrientation.size() - 1] = char(7);
    GuideItem corrupt(original);
    QDataStream in2(badOrientation);
    in2 >> corrupt;
    EXPECT_EQ(in2.status(), QDataStream::ReadCorruptData);
    EXPECT_TRUE(corrupt == original);
}

TEST(GuideItem, DeletingAGuideTakesItsItemOutOfTheScene)
{
    QGraphicsScene scene;
    auto* guide = new GuideItem(QPen(), QColor(1, 2, 3), QLineF(0, 5, 100, 5), Qt::Horizontal);
    scene.addItem(guide->GetLineItem());
    ASSERT_EQ(scene.items().size(), 1);
    // The scene is still alive here, so the item has to leave it through the guide's destructor
    // and not through the scene's own cleanup.
    delete guide;
    EXPECT_TRUE(scene.items().isEmpty());
}
