/*
 * Checks VLCoverageRaster's 8-bit coverage masks against two independent references: the alpha
 * QPainter leaves for the same path, and the polygon area worked out exactly for one pixel at a
 * time. Small helpers build the paths, and a table of cases carries each with its mask size and
 * how strictly it is compared. The scale throughout is 256 times the covered fraction, capped at
 * 255, so half a pixel gives 128. Further tests hold a fill in bands equal to a single fill, pin
 * how a winding number folds into a level, and feed in extreme outlines. The tests share no
 * mutable state, so their order does not matter.
 */
#include "VLCoverageRaster.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The painter's anti-aliased coverage of the path: the alpha of opaque
// black filled into a transparent premultiplied image.
std::vector<quint8> PainterCoverage(const QPainterPath& path, int width, int height)
{
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(0);
    {
        // The inner scope destroys the painter, which ends painting on the canvas before its
        // pixels are read below.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // A pen would stroke the outline as well and add coverage outside the filled shape.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 255));
        painter.drawPath(path);
    }
    std::vector<quint8> alpha(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[std::size_t(y) * width + x] = quint8(qAlpha(row[x]));
    }
    return alpha;
}

QPainterPath Polygon(const std::vector<QPointF>& points, Qt::FillRule rule)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QVector<QPointF>(points.begin(), points.end())));
    path.closeSubpath();
    path.setFillRule(rule);
    return path;
}

// Places points on a circle, visiting every step-th one. With step 1 the odd points drop to the
// inner radius, so 400 points make 200 spikes. With 5 points and step 2 the order is 0, 2, 4, 1,
// 3, all at the outer radius, which gives a self-crossing pentagram; the inner radius is then
// ignored.
QPainterPath Star(QPointF centre, int spikes, double inner, double outer, int step, Qt::FillRule rule)
{
    std::vector<QPointF> points;
    for (int i = 0; i < spikes; ++i) {
        const int k = (i * step) % spikes;
        const double angle = 2 * kPi * k / spikes + 0.1;
        const double radius = step == 1 && i % 2 ? inner : outer;
        points.emplace_back(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
    }
    return Polygon(points, rule);
}

struct Case
{
    const char* name;
    QPainterPath path;
    int width;
    int height;
    bool exact;  // axis-aligned edges: the painter's levels exactly
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    const auto rect = [](QRectF r) {
        QPainterPath p;
        p.addRect(r);
        return p;
    };
    cases.push_back({"whole-pixel rectangle", rect(QRectF(10, 7, 120, 33)), 160, 60, true});
    // Left column 10, right column 110 and top row 7 are half covered, their two shared corners a
    // quarter; the bottom edge falls on the whole coordinate 38.
    cases.push_back({"half-pixel rectangle", rect(QRectF(10.5, 7.5, 100, 30.5)), 160, 60, true});
    // Spans x from -20.5 to 199.5 and y from -3 to 87, so all 160 by 60 pixels are fully covered.
    cases.push_back({"rectangle past every side", rect(QRectF(-20.5, -3, 220, 90)), 160, 60, true});
    {
        // Two rectangles wound the same way overlap: inside both under
        // non-zero, a hole under even-odd.
        QPainterPath p = rect(QRectF(5, 5, 80, 40));
        p.addPath(rect(QRectF(40, 20, 90, 35)));
        cases.push_back({"overlapping rectangles, non-zero", p, 160, 60, true});
        p.setFillRule(Qt::OddEvenFill);
        cases.push_back({"overlapping rectangles, even-odd", p, 160, 60, true});
    }
    cases.push_back({"pentagram, non-zero", Star({80, 60}, 5, 0, 55, 2, Qt::WindingFill), 160, 120, false});
    cases.push_back({"pentagram, even-odd", Star({80, 60}, 5, 0, 55, 2, Qt::OddEvenFill), 160, 120, false});
    cases.push_back({"star of 200 spikes", Star({150, 100}, 400, 60, 95, 1, Qt::WindingFill), 300, 200, false});
    cases.push_back(
        {"bow tie", Polygon({{10, 10}, {150, 90}, {150, 10}, {10, 90}}, Qt::WindingFill), 160, 100, false});
    cases.push_back({"self-crossing loop, even-odd",
                     Polygon({{20, 80}, {140, 10}, {150, 95}, {40, 5}, {60, 90}, {130, 40.3}}, Qt::OddEvenFill), 160,
                     100, false});
    cases.push_back({"self-crossing loop, non-zero",
                     Polygon({{20, 80}, {140, 10}, {150, 95}, {40, 5}, {60, 90}, {130, 40.3}}, Qt::WindingFill), 160,
                     100, false});
    // Over the corners of 256-pixel tiles and out of the mask on both sides.
    cases.push_back({"thin wedges over tile edges",
                     Polygon({{-30, 250.2}, {530, 255.7}, {300.4, 262.1}, {257.3, 600}, {254.1, -40}, {250.6, 258.9}},
                             Qt::WindingFill),
                     520, 520, false});
    return cases;
}

// The exact area of one pixel inside a simple polygon: the polygon clipped
// to the pixel's square, its signed area.
double ExactCoverage(const QPolygonF& polygon, int x, int y)
{
    std::vector<QPointF> points(polygon.begin(), polygon.end());
    const auto clip = [&](auto inside, auto cross) {
        std::vector<QPointF> out;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QPointF a = points[i];
            const QPointF b = points[(i + 1) % points.size()];
            if (inside(a))
                out.push_back(a);
            // The crossing is computed only when the two ends lie on different sides, so their
            // coordinates differ and the division in the crossing functions never has a zero
            // divisor.
            if (inside(a) != inside(b))
                out.push_back(cross(a, b));
        }
        points = out;
    };
    const auto atX = [](double edge) {
        return [edge](QPointF a, QPointF b) {
            return QPointF(edge, a.y() + (b.y() - a.y()) * (edge - a.x()) / (b.x() - a.x()));
        };
    };
    const auto atY = [](double edge) {
        return [edge](QPointF a, QPointF b) {
            return QPointF(a.x() + (b.x() - a.x()) * (edge - a.y()) / (b.y() - a.y()), edge);
        };
    };
    clip([x](QPointF p) { return p.x() >= x; }, atX(x));
    clip([x](QPointF p) { return p.x() <= x + 1; }, atX(x + 1));
    clip([y](QPointF p) { return p.y() >= y; }, atY(y));
    clip([y](QPointF p) { return p.y() <= y + 1; }, atY(y + 1));
    double area = 0;
    // Sums twice the signed area. A full pixel at the origin gives 0 + 1 + 1 + 0 = 2, halved to 1.
    // With nothing left after clipping the loop does not run and the area is 0.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF a = points[i];
        const QPointF b = points[(i + 1) % points.size()];
        area += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(area) / 2;
}

} // namespace

// Against the exact area of simple polygons the raster gives the closest
// level. (The painter's own rasteriser runs up to two levels above it on
// slanted edges, from its subpixel steps.)
TEST(VLCoverageRaster, WithinHalfALevelOfTheExactArea)
{
    // Rounds corners to 1/64 pixel: 10.3 * 64 = 659.2 becomes 659, or 10.296875. Only the
    // reference polygon is rounded here; the raster receives the original points, so the bound
    // below holds it to the area on this grid.
    const auto snapped = [](std::vector<QPointF> points) {
        for (QPointF& p : points)
            p = QPointF(std::floor(p.x() * 64 + 0.5) / 64, std::floor(p.y() * 64 + 0.5) / 64);
        return QPolygonF(QVector<QPointF>(points.begin(), points.end()));
    };
    std::vector<QPointF> star;
    for (int i = 0; i < 120; ++i) {
        const double angle = 2 * kPi * i / 120 + 0.1;
        const double radius = i % 2 ? 30.3 : 57.9;
        star.emplace_back(64.2 + radius * std::cos(angle), 61.7 + radius * std::sin(angle));
    }
    const std::vector<std::vector<QPointF>> polygons = {
        {{10.3, 10.1}, {120.7, 60.2}, {20.2, 90.9}},
        {{3.1, 60}, {64, 2.4}, {125.9, 60}, {64, 123.3}},
        star,
    };
    for (const std::vector<QPointF>& points : polygons) {
        const QPolygonF polygon = snapped(points);
        const int width = 128;
        const int height = 128;
        std::vector<quint8> plane(std::size_t(width) * height, 0);
        VLCoverageRaster(Polygon(points, Qt::WindingFill), width, height).Fill(plane.data(), nullptr);
        double worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The cap matters for full pixels, where 256 would not fit a byte.
                const double exact = std::min(255.0, 256.0 * ExactCoverage(polygon, x, y));
                worst = std::max(worst, std::abs(plane[std::size_t(y) * width + x] - exact));
            }
        // Rounding to the nearest level costs at most 0.5; the rest is slack for floating point.
        EXPECT_LE(worst, 0.51);
    }
}

TEST(VLCoverageRaster, CloseToThePainterAndExactOnAxisAlignedEdges)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<quint8> expected = PainterCoverage(c.path, c.width, c.height);
        std::vector<quint8> plane(expected.size(), 0);
        std::vector<quint32> words(expected.size(), 0);
        VLCoverageRaster(c.path, c.width, c.height).Fill(plane.data(), words.data());
        int worst = 0;
        int differing = 0;
        int far = 0;
        long ours = 0;
        long theirs = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const int d = std::abs(int(plane[i]) - int(expected[i]));
            worst = std::max(worst, d);
            differing += d != 0;
            far += d > 1;
            ours += plane[i];
            theirs += expected[i];
            // The word form is the same level in the top byte with the colour bits zero, which is
            // premultiplied black. A mismatch here leaves the whole test, so later cases do not
            // run.
            ASSERT_EQ(words[i], quint32(plane[i]) << 24) << "pixel " << i;
        }
        // One level, two on the few pixels where the painter's subpixel
        // steps add up (tips of thin spikes).
        EXPECT_LE(worst, 2);
        // Half a percent of the pixels may be two levels off: 48 in a 160 by 60 mask.
        EXPECT_LE(far, int(expected.size() / 200));
        if (c.exact) {
            EXPECT_EQ(differing, 0);
        }
        // Guards against a blank reference, which a blank mask would match.
        EXPECT_GT(theirs, 0);
        // Catches a small bias in one direction that the per-pixel limits would let through. The
        // extra 255 allows one full pixel.
        EXPECT_NEAR(double(ours), double(theirs), 0.002 * double(theirs) + 255);
    }
}

TEST(VLCoverageRaster, BandsGiveTheRowsOfOneRunAndCurvesTheirArea)
{
    QPainterPath path;
    // The ellipse and the rectangle do not overlap: the corner (50, 50) still lies outside the
    // curve. Their areas therefore simply add up in the expected value, whatever the fill rule.
    path.addEllipse(QRectF(30.3, 20.7, 700.2, 500.9));
    path.addRect(QRectF(0, 0, 50, 50));
    const int width = 800;
    const int height = 600;
    std::vector<quint8> whole(std::size_t(width) * height, 0);
    std::vector<quint8> rows(whole.size(), 0);
    const VLCoverageRaster raster(path, width, height);
    raster.Fill(whole.data(), nullptr);
    // The last band asks for rows 592 to 629 while the buffer ends at 600, so FillRows itself has
    // to stop at the mask's height.
    for (int y = 0; y < height; y += 37)
        raster.FillRows(y, y + 37, rows.data(), nullptr);
    EXPECT_EQ(whole, rows);
    double area = 0;
    for (quint8 v : whole)
        area += v / 255.0;
    const double expected = kPi * 350.1 * 250.45 + 50 * 50;
    EXPECT_NEAR(area, expected, expected * 0.005);
}

TEST(VLCoverageRaster, FillRulesFoldTheWinding)
{
    // Non-zero: any winding is inside; even-odd: odd windings are.
    EXPECT_EQ(VLCoverageRaster::Level(0.0, false), 0);
    // 0.5 * 256 = 128.
    EXPECT_EQ(VLCoverageRaster::Level(0.5, false), 128);
    EXPECT_EQ(VLCoverageRaster::Level(-1.0, false), 255);
    EXPECT_EQ(VLCoverageRaster::Level(2.0, false), 255);
    EXPECT_EQ(VLCoverageRaster::Level(2.0, true), 0);
    EXPECT_EQ(VLCoverageRaster::Level(-1.5, true), 128);
    // Under even-odd, 1.25 lies 0.75 from the nearest even winding, and 0.75 * 256 = 192. In the
    // same way -1.5 folds to 0.5 and 3.0 to 1.
    EXPECT_EQ(VLCoverageRaster::Level(1.25, true), 192);
    EXPECT_EQ(VLCoverageRaster::Level(3.0, true), 255);
}

TEST(VLCoverageRaster, OutlinesFarOutsideOrBrokenFillWithoutHarm)
{
    const int width = 64;
    const int height = 48;
    std::vector<quint8> plane(std::size_t(width) * height, 0);
    // Corners far beyond the mask: the mask is inside, whole.
    VLCoverageRaster(Polygon({{-1e9, -1e9}, {1e9, -1e9}, {1e9, 1e9}, {-1e9, 1e9}}, Qt::WindingFill), width, height)
        .Fill(plane.data(), nullptr);
    for (quint8 v : plane)
        ASSERT_EQ(v, 255);
    // A curve with an unbounded bend and corners that are not numbers.
    QPainterPath broken;
    broken.moveTo(10, 10);
    broken.cubicTo(1e300, -1e300, 20, 30, 40, 40);
    broken.lineTo(std::nan(""), 5);
    broken.closeSubpath();
    std::vector<quint8> other(plane.size(), 0);
    VLCoverageRaster(broken, width, height).Fill(other.data(), nullptr);
    VLCoverageRaster(QPainterPath(), width, height).Fill(other.data(), nullptr);
    // A mask of no pixels has nothing to write, so both buffers are null.
    VLCoverageRaster(broken, 0, 0).Fill(nullptr, nullptr);
}
