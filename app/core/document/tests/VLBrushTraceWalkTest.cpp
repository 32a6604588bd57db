// Where the three walks put their dabs: spacing and carry, pen samples,
// size dynamics, smoothing, scatter, the dual brush, the previews' walks,
// and bad paths.

#include "VLBrushStrokeTestSupport.h"

#include <QLineF>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace VLStrokeTest;

namespace {

// The square of the given side centred on the point, with its top-left corner rounded to whole
// pixels: side 30 at x 22.5 gives a left edge of 7.5, so 8, and covers 8 to 37. The dual brush
// test rebuilds dab areas with it, so the rounding decides which overlaps count as equal.
QRect WalkTestSquare(const QPointF& point, int size)
{
    return QRect(qRound(point.x() - size / 2.0), qRound(point.y() - size / 2.0), size, size);
}

QList<double> Xs(const QList<QPointF>& points)
{
    QList<double> xs;
    for (const QPointF& point : points)
        xs.append(point.x());
    return xs;
}

// The ASSERT on the sizes guards the indexing below, but it leaves only this helper: the calling
// test goes on after a failure here.
void ExpectNear(const QList<double>& actual, const QList<double>& expected, double tolerance = 1e-4)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

} // namespace

TEST(VLBrushTraceWalk, DabsFollowAtTheStepAcrossElementsAndPasses)
{
    RecordingBrush brush(30, 25.0);
    PainterRig<PaintingTracer> rig(&brush);
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(0, 0), Pen());
    rig.painter.LineTo(QPointF(20, 0), Pen());
    // Waits for the dabs at 0, 7.5 and 15 before the next element is queued. Without the wait both
    // lines could be walked in one pass, and the carry between passes would go untested.
    rig.tracer->invalidated.acquire(3);  // the 25-px element comes in a later pass
    rig.painter.LineTo(QPointF(25, 0), Pen());
    ASSERT_TRUE(rig.Finish());
    const QList<DabCall> dabs = rig.tracer->Dabs();
    ExpectNear(Xs(rig.tracer->DabPoints()), {0.0, 7.5, 15.0, 22.5});
    for (int i = 0; i < dabs.size(); ++i) {
        EXPECT_EQ(dabs[i].index, i);
        EXPECT_DOUBLE_EQ(dabs[i].point.y(), 0.0);
    }
    // The last dab is at 22.5 and the line ends at 25, so 2.5 px are left over towards the next
    // step of 7.5.
    EXPECT_DOUBLE_EQ(rig.tracer->TraceState().carry, 2.5);
    EXPECT_EQ(rig.tracer->TraceState().dabCount, 4);
}

TEST(VLBrushTraceWalk, StepRules)
{
    struct Case
    {
        int size;
        double spacing, roundness;
        double end;
        QList<double> xs;
    };
    // The step is size times spacing times roundness, but at least 1 px. Third row: 40 * 0.5 * 0.5
    // = 10. Last row: 10 * 10 = 100, and the next dab at 300 would lie past the end at 250.
    const Case cases[] = {
        {30, 25.0, 0.0, 3.0, {0, 1, 2, 3}},           // roundness 0: one pixel
        {2, 10.0, 100.0, 2.0, {0, 1, 2}},              // below a pixel: one pixel
        {40, 50.0, 50.0, 25.0, {0, 10, 20}},           // the roundness shortens the step
        {10, 1000.0, 100.0, 250.0, {0, 100, 200}},     // spacing above 100 %
    };
    for (const Case& c : cases) {
        RecordingBrush brush(c.size, c.spacing);
        brush.roundness = c.roundness;
        PainterRig<PaintingTracer> rig(&brush);
        rig.painter.Begin();
        rig.painter.MoveTo(QPointF(0, 0), Pen());
        rig.painter.LineTo(QPointF(c.end, 0), Pen());
        ASSERT_TRUE(rig.Finish());
        // The helper's messages name only the list index; the size, different in each row, tells
        // which case failed.
        SCOPED_TRACE(c.size);
        ExpectNear(Xs(rig.tracer->DabPoints()), c.xs);
    }
}

TEST(VLBrushTraceWalk, PenSamplesAreInterpolatedPerDab)
{
    RecordingBrush brush(40, 25.0);  // 10-px steps
    brush.usesTablet = true;
    PainterRig<PaintingTracer> rig(&brush);
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(0, 0), Pen(0.2, 10, -10));
    rig.painter.LineTo(QPointF(20, 0), Pen(0.6, 30, 10));
    ASSERT_TRUE(rig.Finish());
    QMutexLocker guard(&brush.lock);
    // The dabs fall at 0, 10 and 20 on a 20-px line, so the middle one takes the pressure halfway
    // between 0.2 and 0.6.
    ExpectNear(brush.pressures, {0.2, 0.4, 0.6}, 1e-9);
}

TEST(VLBrushTraceWalk, SamplesAreClampedWhenElementsCameWithoutThem)
{
    RecordingBrush brush(30, 25.0);
    brush.usesTablet = true;
    PainterRig<PaintingTracer> rig(&brush);
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(0, 0), Pen(0.2));
    rig.painter.MoveTo(QPointF(0, 0), Pen(0.3));  // merges into the move before
    rig.painter.LineTo(QPointF(5, 0), Pen(0.4));
    QPainterPath path;
    path.moveTo(10, 0);
    path.lineTo(20, 0);
    rig.painter.Path(path);  // two elements, no samples
    rig.painter.LineTo(QPointF(30, 0), Pen(0.8));
    ASSERT_TRUE(rig.Finish());
    // One merged move, the line to 5, the path's two elements and the line to 30 make five
    // elements, while the two pen moves share a sample and the path brings none, which leaves
    // three. An element's index can therefore lie past the end of the samples.
    EXPECT_EQ(rig.tracer->StrokePath().elementCount(), 5);
    EXPECT_EQ(rig.tracer->Samples().size(), 3);
    // The path's move to 10 does not lift the pen: the gap from 5 to 10 is walked like a line,
    // which is why the spacing stays at 7.5 throughout.
    ExpectNear(Xs(rig.tracer->DabPoints()), {0.0, 7.5, 15.0, 22.5, 30.0});
    QMutexLocker guard(&brush.lock);
    ASSERT_EQ(brush.pressures.size(), 5);
    // Only the range is checked, since the samples no longer pair up with the elements; a read
    // past the list or an extrapolated value would fall outside 0.2 to 0.8.
    for (double pressure : brush.pressures) {
        EXPECT_GE(pressure, 0.2);
        EXPECT_LE(pressure, 0.8);
    }
}

TEST(VLBrushTraceWalk, SizeDynamicsRecomputeTheStepPerDab)
{
    RecordingBrush brush(30, 25.0);
    brush.sizes = {30, 40, 20, 20};
    PainterRig<PaintingTracer> rig(&brush);
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(0, 0), Pen());
    rig.painter.LineTo(QPointF(30, 0), Pen());
    ASSERT_TRUE(rig.Finish());
    // 30 -> 7.5 px to the next dab, 40 -> 10, then 20 -> 5 apiece.
    ExpectNear(Xs(rig.tracer->DabPoints()), {0.0, 7.5, 17.5, 22.5, 27.5});
    // The last size of 20 still holds at the end; the next dab would be at 32.5, beyond the line's
    // end at 30.
    EXPECT_DOUBLE_EQ(rig.tracer->TraceState().step, 5.0);
}

TEST(VLBrushTraceWalk, SmoothingRoundsACornerWithDabsOneStepApart)
{
    RecordingBrush brush(40, 25.0);  // 10-px steps
    PainterRig<PaintingTracer> rig(&brush, true, 50);
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(0, 0), Pen());
    rig.painter.LineTo(QPointF(200, 0), Pen());
    rig.painter.LineTo(QPointF(200, 200), Pen());
    ASSERT_TRUE(rig.Finish());
    const QList<QPointF> points = rig.tracer->DabPoints();
    ASSERT_GT(points.size(), 10);
    bool cutCorner = false;
    for (int i = 1; i < points.size(); ++i) {
        // This is the straight distance between neighbouring dabs, also across the bend, not the
        // length along the curve.
        EXPECT_NEAR(QLineF(points[i - 1], points[i]).length(), 10.0, 1e-3) << i;
        // Without smoothing the stroke has x = 200 wherever y is above 0, so a dab left of 199 and
        // below 1 can only come from a rounded corner. The spacing alone would not show it: both
        // 200-px legs are whole multiples of 10, so a sharp corner passes that check too.
        if (points[i].x() < 199.0 && points[i].y() > 1.0)
            cutCorner = true;
    }
    EXPECT_TRUE(cutCorner);
}

TEST(VLBrushTraceWalk, ScatterRule)
{
    // The fixed seed makes the draws repeatable. The generator is shared by all the cases, so
    // adding or reordering a row changes the numbers the later rows get.
    QRandomGenerator random(11);
    struct Case
    {
        int size, scatter;
        int low, high;  // offsets allowed
    };
    // Scatter is a percentage of the size: 99 at 1 % is 0.99 px, less than a pixel, and moves
    // nothing, while 40 at 10 % is 4 px and gives the four offsets -2 to 1. The range leans to the
    // negative side.
    const Case cases[] = {{0, 50, 0, 0}, {50, 0, 0, 0}, {99, 1, 0, 0}, {200, 1, -2, 0}, {40, 10, -2, 1}, {100, 100, -50, 49}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) {
            const QPointF moved = VLBrushTraceProcessor::UpdateBrushPos(QPointF(5, 5), c.size, c.scatter, &random);
            for (double offset : {moved.x() - 5, moved.y() - 5}) {
                EXPECT_EQ(offset, std::trunc(offset));
                seen.insert(int(offset));
            }
        }
        // The set is sorted, so its ends are the smallest and largest offsets drawn. Both limits
        // must actually be reached, not just respected; 400 rounds on two axes give 800 draws to
        // reach them.
        EXPECT_EQ(*seen.begin(), c.low) << c.size << " " << c.scatter;
        EXPECT_EQ(*seen.rbegin(), c.high) << c.size << " " << c.scatter;
    }
}

TEST(VLBrushTraceWalk, TheFirstDabIsNeverScatteredAndSmallScatterNeverMoves)
{
    for (int amount : {1, 100}) {
        RecordingBrush brush(60, 25.0);
        // The qualified name picks the scatter part's switch; the dual and shape parts have a
        // SetEnabled of their own.
        brush.VLBrushScatterPart::SetEnabled(true);
        brush.scatter = amount;
        // Declared before the rig, so it is destroyed after the tracer that was given its address.
        QRandomGenerator random(5);
        PainterRig<PaintingTracer> rig(&brush);
        rig.tracer->SetRandomGenerator(&random);
        rig.painter.Begin();
        rig.painter.MoveTo(QPointF(0, 0), Pen());
        rig.painter.LineTo(QPointF(150, 0), Pen());
        ASSERT_TRUE(rig.Finish());
        const QList<QPointF> points = rig.tracer->DabPoints();
        // 150 px at steps of 15 make ten dabs after the first. The count is the same for both
        // amounts because scatter shifts the dab, not the place the walk measures the next step
        // from.
        ASSERT_EQ(points.size(), 11);
        EXPECT_EQ(points.first(), QPointF(0, 0));
        int moved = 0;
        for (int i = 1; i < points.size(); ++i)
            moved += points[i] != QPointF(15.0 * i, 0);
        // 1 % of 60 is 0.6 px, under one pixel, so nothing moves. At 100 % a dab can still draw a
        // zero offset, hence a lower limit rather than all ten.
        if (amount == 1)
            EXPECT_EQ(moved, 0);
        else
            EXPECT_GT(moved, 5);
    }
}

TEST(VLBrushTraceWalk, APathOfSeparatePolygonsIsOnePolyline)
{
    RecordingBrush brush(40, 25.0);  // 10-px steps
    PainterRig<PaintingTracer> rig(&brush);
    QPainterPath path;
    path.addPolygon(QPolygonF(QVector<QPointF>{QPointF(0, 0), QPointF(25, 0)}));
    path.addPolygon(QPolygonF(QVector<QPointF>{QPointF(25, 30), QPointF(50, 30)}));
    rig.painter.Begin();
    rig.painter.Path(path);
    ASSERT_TRUE(rig.Finish());
    // The jump from (25, 0) to (25, 30) is walked as a side. The 5 px left after x = 20 carry into
    // it, giving y = 5, and another 5 px carry out of it, giving x = 30. A stroke opened by a path
    // has no dab on its start point here, unlike one opened by a move.
    const QList<QPointF> expected = {QPointF(10, 0), QPointF(20, 0), QPointF(25, 5), QPointF(25, 15),
                                     QPointF(25, 25), QPointF(30, 30), QPointF(40, 30), QPointF(50, 30)};
    const QList<QPointF> points = rig.tracer->DabPoints();
    ASSERT_EQ(points.size(), expected.size());
    for (int i = 0; i < points.size(); ++i)
        EXPECT_NEAR(QLineF(points[i], expected[i]).length(), 0.0, 1e-4) << i;
}

TEST(VLBrushTraceWalk, TheDualBrushPaintsEachOverlapOnce)
{
    RecordingBrush brush(30, 25.0);  // main dabs 7.5 px apart
    brush.VLBrushDualPart::SetEnabled(true);
    brush.tipSize = 10;
    brush.tipSpacing = 100;  // dual dabs 10 px apart
    PainterRig<PaintingTracer> rig(&brush);
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(0, 0), Pen());
    for (int x = 20; x <= 100; x += 20)
        rig.painter.LineTo(QPointF(x, 0), Pen());
    ASSERT_TRUE(rig.Finish());

    const QList<QPointF> points = rig.tracer->DabPoints();
    QList<QPointF> duals;
    QList<int> sizes;
    {
        // Copied under the brush's lock, so the checks below can run without holding it.
        QMutexLocker guard(&brush.lock);
        duals = brush.dualPositions;
        sizes = brush.setSizes;
    }
    // The first point's dab, then one dab per overlap of a main dab with a
    // dual dab, each at a main dab's place along the line.
    ASSERT_GT(points.size(), 2);
    // Entry i of the dual positions belongs to dab i, while the sizes have no entry for the first
    // dab, so they are read at i - 1. Both lengths must hold before the loop indexes them.
    ASSERT_EQ(duals.size(), points.size());
    ASSERT_EQ(sizes.size(), points.size() - 1);
    std::set<std::tuple<int, int, int, int>> overlaps;
    const QRect first = WalkTestSquare(QPointF(0, 0), 30) & WalkTestSquare(QPointF(0, 0), 10);
    overlaps.insert({first.x(), first.y(), first.width(), first.height()});
    for (int i = 1; i < points.size(); ++i) {
        const double steps = points[i].x() / 7.5;
        EXPECT_NEAR(steps, std::round(steps), 1e-4) << i;
        EXPECT_EQ(sizes[i - 1], 30);
        const QRect overlap = WalkTestSquare(points[i], 30) & WalkTestSquare(duals[i], 10);
        ASSERT_FALSE(overlap.isEmpty()) << i;
        // Neighbouring main dabs can contain the same dual dab whole: those at 15 and 22.5 cover 0
        // to 29 and 8 to 37, and a dual dab at 20 covers 15 to 24 in both. The second would give
        // the same rectangle, and the set refuses it.
        EXPECT_TRUE(overlaps.insert({overlap.x(), overlap.y(), overlap.width(), overlap.height()}).second) << i;
    }
    // Overlaps along the whole stroke were painted, not just at its start.
    EXPECT_GT(points.last().x(), 80.0);
}

TEST(VLBrushTraceWalk, SmoothingWithTheDualBrushStillPaintsTheStroke)
{
    RecordingBrush brush(30, 25.0);
    brush.VLBrushDualPart::SetEnabled(true);
    brush.tipSize = 10;
    brush.tipSpacing = 100;
    PainterRig<PaintingTracer> rig(&brush, true, 20);
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(0, 0), Pen());
    rig.painter.LineTo(QPointF(100, 0), Pen());
    ASSERT_TRUE(rig.Finish());
    EXPECT_GT(rig.tracer->Dabs().size(), 3);
    EXPECT_GT(rig.tracer->DabPoints().last().x(), 50.0);
}

TEST(VLBrushTraceWalk, ThePreviewWalksByFractionWithoutInvalidate)
{
    RecordingBrush brush(30, 25.0);
    brush.SetReferenceSize(40);
    brush.VLBrushDualPart::SetEnabled(true);
    PainterRig<PreviewTracer> rig(&brush);
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(100, 0);
    rig.painter.Begin();
    rig.painter.Path(path);
    ASSERT_TRUE(rig.Finish());
    const double step = std::max(brush.GetPreviewSize() * 0.25, 1.0);
    const QList<QPointF> points = rig.tracer->DabPoints();
    // The end point gets no dab: a step of 7.5 would give 14, the last at 97.5, and a step of 10
    // would give 10, the last at 90.
    ASSERT_EQ(points.size(), int(std::ceil(100.0 / step)));
    for (int i = 0; i < points.size(); ++i)
        EXPECT_NEAR(points[i].x(), i * step, 1e-3) << i;
    {
        QMutexLocker guard(&brush.lock);
        ASSERT_EQ(brush.strokePositions.size(), points.size());
        // Stroke positions are fractions of the path's length, here 100 px.
        EXPECT_DOUBLE_EQ(brush.strokePositions[1], step / 100.0);
    }
    EXPECT_EQ(rig.tracer->invalidated.available(), 0);
    EXPECT_TRUE(rig.tracer->HandOvers().isEmpty());
    EXPECT_EQ(rig.tracer->dualDabs.size(), 20);  // 10 px tip at 50 %: 5 px
    // A single entry: the combine mode is used once for the whole preview, not once per dab.
    EXPECT_EQ(rig.tracer->combineModes, QList<int>{brush.GetCombineMode()});
}

TEST(VLBrushTraceWalk, TheThumbnailTapersBetweenItsSizesWithAnInvalidatePerDab)
{
    RecordingBrush brush(30, 25.0);
    brush.VLBrushShapePart::SetEnabled(true);
    brush.SetStrokeTaperEnabled(true);
    const int largest = std::max(brush.GetStrokeSize(), 1);
    const int smallest = std::max(brush.GetStrokeMinimumSize(), 1);
    // With equal sizes the spacing checks below could not tell a tapered stroke from an even one.
    ASSERT_GT(largest, smallest);
    const double spacing = std::max(brush.GetStrokeSpacing() * 0.01, 0.01);
    const double roundness = brush.GetStrokeRoundness() * 0.01;
    PainterRig<ThumbnailTracer> rig(&brush);
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(200, 0);
    rig.painter.Begin();
    rig.painter.Path(path);
    ASSERT_TRUE(rig.Finish());
    const QList<QPointF> points = rig.tracer->DabPoints();
    ASSERT_GT(points.size(), 3);
    // Nothing here acquires the semaphore, so what is available is the full count of
    // invalidations.
    EXPECT_EQ(int(rig.tracer->invalidated.available()), points.size());
    // The taper starts from the smallest size, so the first gap is that size's step; the later
    // gaps may grow up to the step of the largest.
    EXPECT_NEAR(points[1].x() - points[0].x(), std::max(smallest * roundness * spacing, 1.0), 1e-3);
    for (int i = 1; i < points.size(); ++i)
        EXPECT_LE(points[i].x() - points[i - 1].x(), std::max(largest * roundness * spacing, 1.0) + 1e-3) << i;
}

TEST(VLBrushTraceWalk, PointsThatAreNotFiniteAreDropped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    RecordingBrush brush(30, 25.0);
    PainterRig<PaintingTracer> rig(&brush);
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(nan, 0), Pen());
    rig.painter.MoveTo(QPointF(0, 0), Pen());
    rig.painter.LineTo(QPointF(nan, 0), Pen());
    // One coordinate that is not finite drops the whole point, though x = 10 is usable. What
    // remains is a line from 0 through 20 to 25, with the same dabs as if the bad points had never
    // been sent.
    rig.painter.LineTo(QPointF(10, inf), Pen());
    rig.painter.Dab(QPointF(nan, nan), Pen());
    rig.painter.LineTo(QPointF(20, 0), Pen());
    QPainterPath path;
    path.moveTo(20, 0);
    path.lineTo(25, 0);
    path.lineTo(25, nan);
    rig.painter.Path(path);
    ASSERT_TRUE(rig.Finish());
    ExpectNear(Xs(rig.tracer->DabPoints()), {0.0, 7.5, 15.0, 22.5});
}

TEST(VLBrushTraceWalk, OutsideThePaintBoundsTheWalkOnlyCarries)
{
    struct Case
    {
        QPointF from, to;
        bool back;  // then back into the bounds to (100, 100)
        int least, most;
    };
    // 4000 / 7.5 is 533.3, so dabs from 0 to 3997.5 make 534; coming in from far left, the carry
    // decides between 533 and 534. The slanted line crosses about 4472 px inside, near 596 dabs.
    // Out and back gives 534 plus some 520 over the 3900 px to x = 100.
    const Case cases[] = {{QPointF(0, 10), QPointF(1e9, 10), false, 534, 534},
                          {QPointF(-1e9, 10), QPointF(1e9, 10), false, 533, 534},
                          {QPointF(-1e9, -5e8), QPointF(1e9, 5e8 + 20), false, 590, 600},
                          {QPointF(0, 10), QPointF(1e9, 10), true, 1000, 1100}};
    for (const Case& c : cases) {
        RecordingBrush brush(30, 25.0);
        PainterRig<PaintingTracer> rig(&brush);
        rig.tracer->SetPaintBounds(QRectF(0, 0, 4000, 3000));
        rig.painter.Begin();
        rig.painter.MoveTo(c.from, Pen());
        rig.painter.LineTo(c.to, Pen());
        if (c.back)
            rig.painter.LineTo(QPointF(100, 100), Pen());
        ASSERT_TRUE(rig.Finish());
        const QList<QPointF> points = rig.tracer->DabPoints();
        EXPECT_GE(points.size(), c.least) << c.from.x();
        EXPECT_LE(points.size(), c.most) << c.from.x();
        for (const QPointF& point : points)
            EXPECT_TRUE(QRectF(0, 0, 4000, 3000).contains(point)) << point.x() << " " << point.y();
        // The way out and back is left out because its dabs jump once, from the right edge near y
        // = 10 to the return line near y = 100.
        for (int i = 1; i < points.size() && !c.back; ++i)
            EXPECT_NEAR(QLineF(points[i - 1], points[i]).length(), 7.5, 1e-2) << i;
    }
}
