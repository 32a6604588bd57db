/*
 * Checks the functions that turn a QPainterPath into a list of KTPathElement and back, find the
 * nearest point on such a list, and insert, move or transform its points. An element holds a
 * centre, an in point and an out point, in that constructor order, plus a type and an active flag.
 * The segment between two neighbours is a cubic that leaves by the earlier element's out point and
 * arrives by the later one's in point. Expected values come from small lists built by hand, with a
 * tolerance of 1e-6 where a position has to be searched for.
 */
#include "KTPathElement.h"

#include <gtest/gtest.h>

namespace {

using Type = KTPathElement::ElementType;

// Both control points of an element made this way lie on its centre, so a segment between two of
// them is straight.
KTPathElement Anchor(QPointF p, Type type) { return KTPathElement(p, type); }

} // namespace

TEST(KTPathGeometry, ConvertToTurnsACubicIntoTwoCurveAnchors)
{
    const QPointF a(1, 2), c1(5, 0), c2(9, 12), b(14, 6);
    QPainterPath painter;
    painter.moveTo(a);
    painter.cubicTo(c1, c2, b);

    const QList<KTPathElement> elements = ConvertTo(painter);
    ASSERT_EQ(elements.size(), 2);
    // The painter holds four elements (the move, c1, c2, b) but the list two: c1 becomes the first
    // anchor's out point and c2 the second's in point. The two handles no curve uses stay on their
    // own centres.
    EXPECT_TRUE(elements.at(0) == KTPathElement(a, a, c1, KTPathElement::CurveToElement, false));
    EXPECT_TRUE(elements.at(1) == KTPathElement(b, c2, b, KTPathElement::CurveToElement, false));

    const QPainterPath back = ConvertFrom(elements);
    ASSERT_EQ(back.elementCount(), 4);
    // The first element has nothing before it to draw from, so it opens the path with a move
    // although its type is CurveToElement.
    EXPECT_EQ(back.elementAt(0).type, QPainterPath::MoveToElement);
    EXPECT_EQ(QPointF(back.elementAt(1)), c1);
    EXPECT_EQ(QPointF(back.elementAt(2)), c2);
    EXPECT_EQ(QPointF(back.elementAt(3)), b);
}

TEST(KTPathGeometry, ConvertToMakesTheAnchorBeforeACurveACurveAnchor)
{
    QPainterPath painter;
    painter.moveTo(0, 0);
    painter.lineTo(10, 0);
    painter.moveTo(20, 0);
    painter.cubicTo(25, 5, 30, 5, 35, 0);
    const QList<KTPathElement> elements = ConvertTo(painter);
    ASSERT_EQ(elements.size(), 4);
    EXPECT_EQ(elements.at(2).GetType(), KTPathElement::CurveToElement);
    // So the drawn list joins (10, 0) to (20, 0) instead of leaving a gap.
    const QPainterPath back = ConvertFrom(elements);
    // Index 0 is the move and 1 the line, so the joining cubic takes 2 to 4, with its end point at
    // 4.
    EXPECT_EQ(back.elementAt(2).type, QPainterPath::CurveToElement);
    EXPECT_EQ(QPointF(back.elementAt(4)), QPointF(20, 0));
}

TEST(KTPathGeometry, ConvertFromDrawsByElementType)
{
    EXPECT_TRUE(ConvertFrom({}).isEmpty());
    QList<KTPathElement> list{Anchor({0, 0}, KTPathElement::MoveToElement), Anchor({10, 0}, KTPathElement::LineToElement),
                              KTPathElement({20, 0}, {15, 5}, {25, 5}, KTPathElement::CurveToElement, false),
                              Anchor({30, 0}, KTPathElement::LineToElement), Anchor({40, 0}, Type(9)),
                              Anchor({0, 10}, KTPathElement::CurveStartElement)};
    const QPainterPath p = ConvertFrom(list);
    // move, line, cubic (3), cubic from the out point for a line after a curve (3), nothing, move.
    ASSERT_EQ(p.elementCount(), 1 + 1 + 3 + 3 + 1);
    // Indexes 2 to 4 are the cubic to (20, 0), 5 to 7 the one to (30, 0) and 8 the last move. Each
    // cubic begins with its first control point, which the previous element supplies.
    EXPECT_EQ(QPointF(p.elementAt(2)), QPointF(10, 0));  // prev is a line: its centre
    EXPECT_EQ(QPointF(p.elementAt(3)), QPointF(15, 5));
    EXPECT_EQ(QPointF(p.elementAt(5)), QPointF(25, 5));  // prev is a curve: its out point
    EXPECT_EQ(p.elementAt(8).type, QPainterPath::MoveToElement);
}

TEST(KTPathGeometry, NearestPointOnLinesAndCurves)
{
    // Start values no result here can have, so the first check for -1 shows that the output is
    // written even for an empty list.
    int segment = 7;
    double t = 3;
    EXPECT_EQ(NearestPoint({5, 5}, {}, &segment, &t), QPointF(0, 0));
    EXPECT_EQ(segment, -1);
    EXPECT_EQ(NearestPoint({5, 5}, {Anchor({2, 3}, KTPathElement::MoveToElement)}, &segment, &t), QPointF(2, 3));
    EXPECT_EQ(segment, -1);

    const QList<KTPathElement> lines{Anchor({0, 0}, KTPathElement::MoveToElement),
                                     Anchor({100, 0}, KTPathElement::LineToElement),
                                     Anchor({100, 100}, KTPathElement::LineToElement)};
    QPointF q = NearestPoint({30, 10}, lines, &segment, &t);
    EXPECT_NEAR(q.x(), 30, 1e-6);
    EXPECT_NEAR(q.y(), 0, 1e-6);
    // A segment is numbered by the element it starts from.
    EXPECT_EQ(segment, 0);
    // A straight cubic with its controls on its ends: x = 100 (3t^2 - 2t^3).
    EXPECT_NEAR(100 * (3 * t * t - 2 * t * t * t), 30, 1e-6);
    q = NearestPoint({120, 60}, lines, &segment, &t);
    EXPECT_NEAR(q.x(), 100, 1e-6);
    EXPECT_NEAR(q.y(), 60, 1e-6);
    EXPECT_EQ(segment, 1);

    // A symmetric arch: the nearest point to a point above its middle is the top.
    const QList<KTPathElement> arch{KTPathElement({0, 0}, {0, 0}, {0, 100}, KTPathElement::CurveStartElement, false),
                                    KTPathElement({100, 0}, {100, 100}, {100, 0}, KTPathElement::CurveToElement, false)};
    q = NearestPoint({50, 200}, arch, &segment, &t);
    EXPECT_EQ(segment, 0);
    EXPECT_NEAR(t, 0.5, 1e-6);
    EXPECT_NEAR(q.x(), 50, 1e-6);
    // At t = 0.5 the two controls weigh 3/8 each and the ends lie at y = 0, so y = 100 * 6/8 = 75.
    EXPECT_NEAR(q.y(), 75, 1e-6);

    // Only contour starts: no segment.
    const QList<KTPathElement> starts{Anchor({0, 0}, KTPathElement::MoveToElement),
                                      Anchor({10, 0}, KTPathElement::MoveToElement)};
    NearestPoint({5, 0}, starts, &segment, &t);
    EXPECT_EQ(segment, -1);
}

TEST(KTPathGeometry, InsertPointSplitsTheNearestSegment)
{
    QList<KTPathElement> lines{Anchor({0, 0}, KTPathElement::MoveToElement),
                               Anchor({100, 0}, KTPathElement::LineToElement)};
    // The result is the index of the new element, which goes in before the end of the segment it
    // splits.
    EXPECT_EQ(InsertPoint({40, 8}, lines), 1);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(1).GetType(), KTPathElement::LineToElement);
    EXPECT_NEAR(lines.at(1).GetCenterPoint().x(), 40, 1e-6);

    QList<KTPathElement> curve{Anchor({0, 0}, KTPathElement::MoveToElement),
                               KTPathElement({100, 0}, {70, 40}, {100, 0}, KTPathElement::CurveToElement, false)};
    const int index = InsertPoint({50, 30}, curve);
    ASSERT_EQ(index, 1);
    EXPECT_EQ(curve.at(1).GetType(), KTPathElement::CurveToElement);
    // An inactive new point is left alone by operations that act on active points.
    EXPECT_FALSE(curve.at(1).IsActive());

    // On an anchor, on a single element, on contour starts only: nothing.
    QList<KTPathElement> unchanged = lines;
    // The nearest point to (-20, 0) is the end (0, 0), already an anchor, so there is nothing to
    // split.
    EXPECT_EQ(InsertPoint({-20, 0}, unchanged), -1);
    EXPECT_EQ(unchanged, lines);
    QList<KTPathElement> single{Anchor({1, 1}, KTPathElement::MoveToElement)};
    EXPECT_EQ(InsertPoint({5, 5}, single), -1);
    QList<KTPathElement> starts{Anchor({0, 0}, KTPathElement::MoveToElement),
                                Anchor({10, 0}, KTPathElement::CurveStartElement)};
    EXPECT_EQ(InsertPoint({5, 0}, starts), -1);
    EXPECT_EQ(starts.size(), 2);
}

TEST(KTPathGeometry, PointOperationsActOnActiveElementsOnly)
{
    QList<KTPathElement> list{KTPathElement({0, 0}, {-1, 0}, {1, 0}, KTPathElement::CurveToElement, false),
                              KTPathElement({10, 0}, {9, 0}, {11, 0}, KTPathElement::CurveToElement, false)};
    list[1].SetActive(true);

    QList<KTPathElement> moved = list;
    MovePoint(moved, 0, {5, 5});
    MovePoint(moved, 1, {20, 5});
    // Index 2 is one past the end and must be ignored, as must index 0, which is inactive.
    MovePoint(moved, 2, {0, 0});
    EXPECT_EQ(moved.at(0).GetCenterPoint(), QPointF(0, 0));
    // The handles travel with the centre: it moves by (10, 5), which takes the in point from (9,
    // 0) to (19, 5).
    EXPECT_EQ(moved.at(1).GetInPoint(), QPointF(19, 5));

    QList<KTPathElement> translated = list;
    TranslatePoints(translated, {0, 3});
    EXPECT_EQ(translated.at(0).GetOutPoint(), QPointF(1, 0));
    EXPECT_EQ(translated.at(1).GetOutPoint(), QPointF(11, 3));
    TranslatePath(translated, {1, 0});
    // The path-wide variants ignore the active flag, so the inactive element 0 moves too.
    EXPECT_EQ(translated.at(0).GetCenterPoint(), QPointF(1, 0));

    QList<KTPathElement> scaled = list;
    TransformPoints(scaled, QTransform::fromScale(2, 2));
    EXPECT_EQ(scaled.at(0).GetCenterPoint(), QPointF(0, 0));
    EXPECT_EQ(scaled.at(1).GetCenterPoint(), QPointF(20, 0));
    TransformPath(scaled, QTransform::fromTranslate(0, 1));
    EXPECT_EQ(scaled.at(0).GetInPoint(), QPointF(-1, 1));
}
